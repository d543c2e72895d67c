/*
 * Binds a record to a car object, passes it to the upgrade, look and drive counter components, and
 * saves it after writes once SetToMyCar has subscribed. SetCarData has to come before SetToMyCar,
 * which does nothing without a record; codeName must be set by then too, as the subscription
 * copies it.
 */
#include "garage/car_property.h"

#include "frontend/menu_manager.h"
#include "garage/car_customize.h"
#include "garage/car_upgrade.h"
#include "network/game_network.h"
#include "vehicle/car.h"
#include "vehicle/car_property.h"

namespace garage {

void CarProperty::Awake() {
  car = gameObject().GetComponent<vehicle::Car>();
  upgrade = gameObject().GetComponent<CarUpgrade>();
}

void CarProperty::SetCarData(std::shared_ptr<CarData> cd) {
  carData = std::move(cd);
  if (!carData) return;
  jsonStr = carData->GetJson().dump();
  if (!upgrade) upgrade = gameObject().GetComponent<CarUpgrade>();
  if (upgrade) upgrade->Init(carData);
  if (auto* customize = gameObject().GetComponent<CarCustomize>()) customize->Init(carData);
  // The car hands its drive counters to the record it is bound to.
  if (auto* counters = gameObject().GetComponent<vehicle::CarProperty>()) {
    // Held weakly so the counters do not keep a replaced record alive; an amount for a record that
    // is gone is dropped.
    std::weak_ptr<CarData> weak = carData;
    counters->addToRecord = [weak](const std::string& key, float amount) {
      if (auto record = weak.lock()) record->SetFloat(key, record->GetFloat(key, 0.0f) + amount);
    };
  }
}

void CarProperty::SetToMyCar() {
  if (!carData || carData->onDataChangedSetted) return;
  carData->onDataChangedSetted = true;
  engine::Ref<CarProperty> self(this);
  // The handler is stored inside the record, so a shared pointer here would be a cycle that never
  // frees it.
  std::weak_ptr<CarData> weak = carData;
  const std::string name = codeName;
  carData->onDataChanged.Subscribe([self, weak, name] {
    auto record = weak.lock();
    if (!record) return;
    // The component may be destroyed or bound to another record by now; then this record is saved
    // directly under the copied name.
    if (CarProperty* p = self.get(); p && p->carData == record) {
      p->OnDataChanged();
      return;
    }
    Save(name, *record);
  });
}

void CarProperty::OnDataChanged() {
  if (!carData) return;
  Save(codeName, *carData);
  jsonStr = carData->GetJson().dump();
}

void CarProperty::Save(const std::string& name, CarData& record) {
  // In the menu scene the menu's car list takes the record too, so the next page, race or
  // showroom rebuild starts from it rather than from the list loaded before.
  const nlohmann::json& json = record.GetJson();
  frontend::MenuManager* menu = frontend::MenuManager::p();
  if (menu && frontend::MenuManager::CodeName(json) == name) {
    menu->UpdateMyCarData(json);
    return;
  }
  Zandrel::GameNetwork::SetPublicObject(CarData::kTag, name, json);
}

float CarProperty::GetDriveTime() const { return carData ? carData->GetFloat("DriveTime", 0.0f) : 0.0f; }
float CarProperty::GetDriveDistance() const { return carData ? carData->GetFloat("DriveDistance", 0.0f) : 0.0f; }
void CarProperty::AddDriveTime(float t) {
  // A stored 40 plus 2.5 is written as 42.5, and the write raises the change event like any other.
  if (carData) carData->SetFloat("DriveTime", GetDriveTime() + t);
}
void CarProperty::AddDriveDistance(float d) {
  if (carData) carData->SetFloat("DriveDistance", GetDriveDistance() + d);
}

}  // namespace garage
