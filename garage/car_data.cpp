/*
 * Keeps one car as a JSON object plus a code name, and turns loosely typed stored values into
 * integers, floats and strings. Reads go through Find and fall back to the caller's default, while
 * typed writes go through Write, which stores first and then raises the change event. The code
 * name is held apart from the object and is copied back into it when GetJson runs.
 */
#include "garage/car_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/object.h"
#include "garage/car_customize.h"
#include "garage/create_car.h"
#include "network/game_network.h"

namespace garage {

namespace {

// The public objects of one tag as stored text, so that a damaged one can be named.
std::vector<nlohmann::json> StoredRecords() { return Zandrel::GameNetwork::GetPublicObjectsByTag(CarData::kTag); }

}  // namespace

CarData::CarData() : json_(nlohmann::json::object()) {}

// A value that is not an object leaves json_ empty, so reads default and HasJson() is false. An
// object without a string "name" is kept, with an empty code name.
CarData::CarData(nlohmann::json object) : json_(std::move(object)) {
  if (!json_->is_object()) {
    engine::Log::Info("ErrorJson : " + json_->dump());
    json_.reset();
    return;
  }
  const auto name = json_->find("name");
  if (name == json_->end() || !name->is_string()) {
    engine::Log::Info("ErrorJson : " + json_->dump());
    return;
  }
  codeName_ = name->get<std::string>();
}

std::shared_ptr<CarData> CarData::FromText(const std::string& text) {
  auto parsed = engine::ReadJson(text);
  if (parsed.is_discarded() || !parsed.is_object()) {
    engine::Log::Info("ErrorJson : " + text);
    auto record = std::make_shared<CarData>();
    // The default constructor has set an empty object; dropping it lets a caller tell failed text
    // from a valid but empty record through HasJson().
    record->json_.reset();
    return record;
  }
  return std::make_shared<CarData>(std::move(parsed));
}

const std::string& CarData::CodeName() {
  std::replace(codeName_.begin(), codeName_.end(), '_', ' ');
  return codeName_;
}

const nlohmann::json* CarData::Find(const std::string& key) const {
  if (!json_ || !json_->is_object()) return nullptr;
  const auto it = json_->find(key);
  return it == json_->end() ? nullptr : &*it;
}

int32_t CarData::GetInteger(const std::string& key, int32_t alter) const {
  const nlohmann::json* v = Find(key);
  if (!v) return alter;
  if (v->is_number_integer()) {
    // An unsigned value is capped before the cast to signed: 18446744073709551615 gives
    // 2147483647, where a plain cast would turn it into -1.
    const int64_t n = v->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v->get<uint64_t>(), INT32_MAX))
                                              : v->get<int64_t>();
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (!std::isfinite(d)) return alter;
    // Truncates towards zero (2.9 gives 2, -2.9 gives -2) and clamps before the cast, because
    // converting an out-of-range double to int32_t is undefined.
    return static_cast<int32_t>(std::clamp<double>(std::trunc(d), INT32_MIN, INT32_MAX));
  }
  return alter;
}

float CarData::GetFloat(const std::string& key, float alter) const {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_number()) return alter;
  const double d = v->get<double>();
  return std::isfinite(d) ? static_cast<float>(d) : alter;
}

std::string CarData::GetString(const std::string& key, const std::string& alter) const {
  const nlohmann::json* v = Find(key);
  return v && v->is_string() ? v->get<std::string>() : alter;
}

void CarData::Write(const std::string& key, nlohmann::json value) {
  if (!json_ || !json_->is_object()) json_ = nlohmann::json::object();
  (*json_)[key] = std::move(value);
  if (onDataChanged.HasSubscribers()) onDataChanged.Raise();
}

void CarData::SetInteger(const std::string& key, int32_t value) { Write(key, value); }
// JSON has no NaN or infinity and the library would dump them as null, so they are stored as 0.
void CarData::SetFloat(const std::string& key, float value) { Write(key, std::isfinite(value) ? value : 0.0f); }
void CarData::SetString(const std::string& key, const std::string& value) { Write(key, value); }

nlohmann::json& CarData::GetJson() {
  if (!json_ || !json_->is_object()) json_ = nlohmann::json::object();
  (*json_)["name"] = CodeName();
  return *json_;
}

std::vector<std::shared_ptr<CarData>> CarData::LoadPlayerCars() {
  std::vector<std::shared_ptr<CarData>> out;
  for (auto& stored : StoredRecords()) {
    if (!stored.is_object()) {
      engine::Log::Error("Garage: a \"CAR\" record that is not an object is skipped");
      continue;
    }
    if (stored.size() > kMaxKeys) {
      engine::Log::Error("Garage: a \"CAR\" record of " + std::to_string(stored.size()) + " keys is skipped");
      continue;
    }
    // Counts accepted records, so skipped ones do not use up the 512; the 513th usable record ends
    // the loop.
    if (out.size() >= kMaxRecords) {
      engine::Log::Error("Garage: more than " + std::to_string(kMaxRecords) + " \"CAR\" records; the rest are skipped");
      break;
    }
    out.push_back(std::make_shared<CarData>(std::move(stored)));
  }
  return out;
}

std::shared_ptr<CarData> CarData::LoadPlayerCar(const std::string& codeName) {
  // Code names read with blanks for underscores, so either spelling finds the car.
  std::string wanted = codeName;
  std::replace(wanted.begin(), wanted.end(), '_', ' ');
  // Each call reloads the list and builds new records, so two calls for one car give separate
  // objects.
  for (auto& record : LoadPlayerCars())
    if (record->CodeName() == wanted) return record;
  return nullptr;
}

std::shared_ptr<CarData> CarData::GetRandomCarDataOf(const std::string& codeName) {
  auto record = std::make_shared<CarData>();
  record->SetCodeName(codeName);
  // The car is built just so that its CarCustomize can write a look into the shared record;
  // without a car the record returns with its name alone.
  engine::Object* car = CreateCar::Create(record, {0.0f, 0.0f, 0.0f}, 0.0f);
  if (!car) return record;
  if (auto* customize = car->GetComponent<CarCustomize>()) customize->Randomize(-1);
  engine::Object::DestroyImmediate(car);
  return record;
}

}  // namespace garage
