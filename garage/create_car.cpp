/*
 * Builds a car object from a record and attaches the garage components in the order their data
 * requires. If the record's model cannot be used, the record itself is renamed to the fallback, so
 * the caller's record may come back changed. Binding the record comes late because it needs the
 * ladders and parts to be in place.
 */
#include "garage/create_car.h"

#include "engine/log.h"
#include "garage/car_catalog.h"
#include "garage/car_customize.h"
#include "garage/car_property.h"
#include "garage/car_upgrade.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"

namespace garage {

engine::Object* CreateCar::Create(const std::shared_ptr<CarData>& record, const engine::Vector3& position,
                                  float heading) {
  if (!record) return nullptr;
  // Only a catalogue code name names a model file; anything else takes the fallback model.
  const bool listed = CarCatalog::Get().Find(record->CodeName()) != nullptr;
  auto tuning = listed ? vehicle::CarFactory::Load(record->CodeName())
                       : Velmo::Core::FuncResult<vehicle::CarTuning>::Error("not in the catalogue");
  if (!tuning.Success) {
    engine::Log::Warning("CreateCar: no model \"" + record->CodeName() + "\"; using \"" + kFallbackModel + "\"");
    // Renamed before the catalogue lookup below, so the ladders, star class and parts match the
    // model that is really loaded.
    record->SetCodeName(kFallbackModel);
    tuning = vehicle::CarFactory::Load(kFallbackModel);
    if (!tuning.Success) {
      engine::Log::Error(std::string("CreateCar: the fallback model is unreadable: ") + tuning.ErrorMessage);
      return nullptr;
    }
  }
  vehicle::Car* car = vehicle::CarFactory::Create(tuning.Item, position, heading);
  if (!car) return nullptr;
  engine::Object& object = car->gameObject();
  // Taken after any renaming, and shared by all three components so that they agree on the model's
  // data.
  const ShopCarDetail detail = CarCatalog::Get().DetailOrDefault(record->CodeName());
  auto* upgrade = object.AddComponent<CarUpgrade>();
  upgrade->SetModel(detail);
  auto* customize = object.AddComponent<CarCustomize>();
  customize->Build(record->CodeName(), tuning.Item.colliderSize, detail.fromStar, detail.toStar);
  auto* property = object.AddComponent<CarProperty>();
  property->codeName = record->CodeName();
  property->fromStar = detail.fromStar;
  property->toStar = detail.toStar;
  // Needs SetModel to have run: the record's levels mean nothing until the upgrade groups have
  // their ladders.
  property->SetCarData(record);
  object.set_name(record->CodeName());
  return &object;
}

}  // namespace garage
