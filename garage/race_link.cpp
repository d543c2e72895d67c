/*
 * Plugs garage functions into the race's hook table, through which a race makes its cars, spends
 * fuel and opens the fuel page.
 */
#include "garage/race_link.h"

#include <memory>

#include "engine/object.h"
#include "garage/car_data.h"
#include "garage/create_car.h"
#include "garage/service_car_page.h"
#include "race/race_hooks.h"
#include "vehicle/car.h"

namespace garage {

void InstallRaceHooks() {
  auto& hooks = race::RaceHooks::Get();
  hooks.createCar = [](const nlohmann::json& record, const engine::Vector3& position, float heading) -> vehicle::Car* {
    // A null return covers a record that is not a JSON object, a car that could not be made and an
    // object without a Car component.
    if (!record.is_object()) return nullptr;
    engine::Object* object = CreateCar::Create(std::make_shared<CarData>(record), position, heading);
    return object ? object->GetComponent<vehicle::Car>() : nullptr;
  };
  hooks.decreaseFuel = [](int units) { return ServiceCarPage::DecreaseFuel(units); };
  hooks.getFuel = [] { return ServiceCarPage::GetFuel(); };
  // A race scene holds no garage page: the fuel page is made there on first use.
  hooks.showCarService = [](ui::Page* back) {
    ServiceCarPage* page = ServiceCarPage::p();
    // The page registers itself in Awake, so later calls find it through p() until it is
    // destroyed.
    if (!page) page = engine::Object::Create("ServiceCarPage")->AddComponent<ServiceCarPage>();
    page->ShowCarService(back);
  };
}

}  // namespace garage
