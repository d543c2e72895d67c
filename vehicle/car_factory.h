#pragma once
// Car models from their records: the stats, gear table, nitro and the model's dimensions, read
// from the content "cars/<name>" and checked, then built into a car object with its pivots,
// wheels, collision spheres, rigid collider, exhaust, skid-mark makers, lights and sounds.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/func_result.h"
#include "core/util.h"
#include "vehicle/car.h"

namespace vehicle {

struct CarTuning {
  std::string name;
  Car::CarStatus minCarStatus, maxCarStatus;
  Car::CarStatus upgrade;  // installed level of each group, 0..1
  std::vector<Car::Gear> gears;
  float collisionForce = 2.0f;
  float collisionRotationForce = 10.0f;
  int skipFrameCount = 5;
  // The model, in metres from the car's origin on the ground (+z forward, +x right).
  float sphereRadius = 1.1f;
  float sphereFront = 1.3f, sphereBack = -1.3f;
  float wheelRadius = 0.33f;
  float springH = 0.15f;
  float wheelFront = 1.3f, wheelBack = -1.25f, wheelTrack = 0.8f;
  engine::Vector3 colliderSize{1.8f, 1.3f, 4.2f};
  int exhausts = 1;
  // Engine recording and effect clips by resource name (empty: silent).
  std::string engineClip, gearUpClip, gearDownClip, crashClip, nitroClip, nitroEndClip, addNitroClip, driftClip,
      windClip;
};

class CarFactory {
 public:
  // The record checked: stats, gear table and geometry must be finite and in range; optional
  // tuning missing or absurd falls back to its default with a warning.
  static Velmo::Core::FuncResult<CarTuning> Parse(const nlohmann::json& record, const std::string& name);
  static Velmo::Core::FuncResult<CarTuning> Load(const std::string& name);
  // A car of the model at the position and heading, upgrades installed, placed on the ground.
  static Car* Create(const CarTuning& tuning, const engine::Vector3& position, float heading);
};

}  // namespace vehicle
