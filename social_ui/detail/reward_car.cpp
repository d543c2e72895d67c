/*
 * Turns a reward into a car the player owns. GiveCar brings its input into the shape of a record,
 * refuses a duplicate through OwnsCar, has a plate written in through JsonRecord, then publishes
 * the result and refreshes the menu if there is one.
 */
#include "social_ui/detail/reward_car.h"

#include "core/car_record.h"
#include "core/util_old.h"
#include "engine/random.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"

namespace social_ui::detail {

namespace {
// A car record as the plate writer sees it.
struct JsonRecord : Velmo::Core::ICarRecord {
  // A reference, so the plate's fields land in GiveCar's own record, which must outlive this
  // adapter.
  nlohmann::json& object;
  explicit JsonRecord(nlohmann::json& o) : object(o) {}
  void SetString(std::string_view key, std::string_view value) override { object[std::string(key)] = std::string(value); }
  void SetInteger(std::string_view key, int32_t value) override { object[std::string(key)] = value; }
};
}  // namespace

bool OwnsCar(const std::string& codeName) {
  const nlohmann::json car = Zandrel::GameNetwork::GetPublicObject(frontend::MenuManager::kCarTag, codeName);
  return car.is_object() && !car.empty();
}

bool GiveCar(const nlohmann::json& given) {
  nlohmann::json car = given.is_object() ? given : nlohmann::json{{"name", given.is_string() ? given.get<std::string>() : ""}};
  const std::string codeName = frontend::MenuManager::CodeName(car);
  if (codeName.empty() || OwnsCar(codeName)) return false;
  JsonRecord record(car);
  // The plate goes in before the record is published, or the stored car would lack it.
  Velmo::Core::Util_old::SetRandomPelak(record, engine::Random::seed());
  Zandrel::GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, codeName, car);
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) {
    menu->LoadData();
    menu->currentCarIndex = static_cast<int>(menu->myCarsData.size()) - 1;
  }
  return true;
}

}  // namespace social_ui::detail
