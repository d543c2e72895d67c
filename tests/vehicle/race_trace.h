#pragma once
// Eight cars on the built-in track, driven by scripted inputs drawn from the shared generator,
// hashed pose by pose. Needs a current engine; resets it first.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/util_old.h"
#include "engine/engine.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"
#include "vehicle/race_services.h"
#include "vehicle/track_builder.h"

namespace vehicle_test {

// FNV-1a over the bits of every car's position, heading and speed after each physics step;
// 0 when a pose stops being finite.
inline uint64_t RaceTrace(int32_t seed, int steps) {
  engine::Runtime::Reset();
  engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  engine::Random::InitState(seed);
  const vehicle::Track track = vehicle::TrackBuilder::Build(vehicle::TrackBuilder::Load("kavir").Item);
  const char* models[] = {"pejvak", "tondar", "simorgh"};
  std::vector<vehicle::Car*> cars;
  for (int i = 0; i < 8; ++i) {
    const auto [pos, heading] = track.StartPose(i);
    vehicle::Car* car = vehicle::CarFactory::Create(vehicle::CarFactory::Load(models[i % 3]).Item, pos, heading);
    car->ctrlType = vehicle::Car::CarCtrlType::aiInput;
    car->canMove = true;
    cars.push_back(car);
  }
  vehicle::RaceServices::hooks().getCurrentCar = [&cars] { return cars[0]; };
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  };
  for (int s = 0; s < steps; ++s) {
    if (s % 25 == 0)
      for (vehicle::Car* car : cars) {
        car->SetInputMove(engine::Random::Range(0.4f, 1.3f));
        car->SetInputSteer(engine::Random::Range(-1.0f, 1.0f));
        car->SetInputBrake(engine::Random::value() < 0.15f ? 1.0f : 0.0f);
        car->SetInputNitro(engine::Random::value() < 0.3f);
      }
    engine::Loop::Frame(engine::Time::fixedDeltaTime());
    for (vehicle::Car* car : cars) {
      const engine::Vector3 p = car->GetPosition();
      mix(p.x);
      mix(p.y);
      mix(p.z);
      mix(car->RotationY);
      mix(car->speed + car->nitroSpeed);
      if (!std::isfinite(p.x + p.y + p.z + car->RotationY + car->speed)) return 0;
    }
  }
  vehicle::RaceServices::hooks().getCurrentCar = {};  // it reads the list, which goes here
  return hash;
}

}  // namespace vehicle_test
