#pragma once
// Car objects from car records: the model of the record's code name (the fallback model
// "Samand" when there is none, the record renamed to it) with the garage's components, the
// record bound so that its upgrade levels are installed.
#include <memory>

#include "engine/math.h"
#include "engine/object.h"
#include "garage/car_data.h"

namespace garage {

class CreateCar {
 public:
  static constexpr const char* kFallbackModel = "Samand";
  // None (logged) only when not even the fallback model loads.
  static engine::Object* Create(const std::shared_ptr<CarData>& record, const engine::Vector3& position, float heading);
};

}  // namespace garage
