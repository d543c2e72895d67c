/*
 * Decides whether a car is owned and stores new car records among the player's public objects.
 * GiveCar builds a record and passes it to GiveCarRecord, where the ownership test, the storing
 * and the menu refresh happen in that order.
 */
#include "campaign/owned_cars.h"

#include <nlohmann/json.hpp>

#include "core/car_record.h"
#include "core/util_old.h"
#include "engine/random.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"

namespace campaign {

using Zandrel::GameNetwork;

namespace {

// Lets the plate generator, which writes through ICarRecord, fill a JSON object directly. It holds
// a reference, so the object must outlive it.
class JsonRecord : public Velmo::Core::ICarRecord {
 public:
  explicit JsonRecord(nlohmann::json& j) : j_(j) {}
  void SetString(std::string_view key, std::string_view value) override { j_[std::string(key)] = std::string(value); }
  void SetInteger(std::string_view key, int32_t value) override { j_[std::string(key)] = value; }

 private:
  nlohmann::json& j_;
};

void ReloadMenuCars() {
  frontend::MenuManager* menu = frontend::MenuManager::p();
  if (!menu) return;
  // The list is reloaded before an index is chosen from it. With four cars stored the index is 3,
  // which is the new car as long as the latest one is listed last.
  menu->LoadData();
  menu->ShowMyCar(static_cast<int>(GameNetwork::GetPublicObjectsByTag("CAR").size()) - 1);
}

}  // namespace

bool OwnsCar(const std::string& codeName) {
  if (codeName.empty()) return false;
  for (const auto& car : GameNetwork::GetPublicObjectsByTag("CAR"))
    if (car.is_object() && car.value("name", std::string()) == codeName) return true;
  // Also looks under the storage key, for a record whose "name" field is missing or differs from
  // it.
  const auto stored = GameNetwork::GetPublicObject("CAR", codeName);
  return stored.is_object() && !stored.empty();
}

bool GiveCarRecord(const nlohmann::json& record) {
  if (!record.is_object()) return false;
  const std::string codeName = record.value("name", std::string());
  if (codeName.empty() || OwnsCar(codeName)) return false;
  GameNetwork::SetPublicObject("CAR", codeName, record);
  ReloadMenuCars();
  return true;
}

bool GiveCar(const std::string& codeName) {
  nlohmann::json record = {{"name", codeName}};
  JsonRecord plate(record);
  Velmo::Core::Util_old::SetRandomPelak(plate, engine::Random::seed());
  return GiveCarRecord(record);
}

}  // namespace campaign
