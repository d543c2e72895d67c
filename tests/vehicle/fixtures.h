#pragma once
// Small scenes for the vehicle tests: paths through given points, circles, spheres.
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "vehicle/path_curve.h"

namespace vehicle_test {

inline vehicle::PathCurve* MakePath(const std::vector<engine::Vector3>& points, const std::string& name = "path") {
  engine::Object* root = engine::Object::Create(name);
  int i = 0;
  for (const auto& p : points) {
    engine::Object* n = engine::Object::Create("node" + std::to_string(i++));
    n->transform().SetParent(&root->transform());
    n->transform().set_position(p);
    n->AddComponent<vehicle::PathNode>();
  }
  auto* path = root->AddComponent<vehicle::PathCurve>();
  path->ForceRefresh();
  return path;
}

// A closed clockwise circle (seen from above) of `count` segments through (0, y, r) at the start,
// heading along +x there.
inline std::vector<engine::Vector3> CirclePoints(float r, int count, float y = 0.0f) {
  std::vector<engine::Vector3> pts;
  for (int k = 0; k <= count; ++k) {
    const double a = 2.0 * 3.14159265358979323846 * (k % count) / count;
    pts.push_back({static_cast<float>(r * std::sin(a)), y, static_cast<float>(r * std::cos(a))});
  }
  return pts;
}

}  // namespace vehicle_test

#include "core/util_old.h"
#include "engine/physics.h"
#include "test_support.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"
#include "vehicle/input_manager.h"
#include "vehicle/layers.h"
#include "vehicle/race_services.h"

namespace vehicle_test {

// A car model with plain stats: the given ones at every upgrade level.
inline vehicle::CarTuning PlainTuning(vehicle::Car::CarStatus stats = {100.0f, 60.0f, 75.0f, 14.7f}) {
  vehicle::CarTuning tuning;
  tuning.name = "test";
  tuning.minCarStatus = tuning.maxCarStatus = stats;
  tuning.gears = {{0, 15, 1, 1000, 5000}, {15, 30, 1, 3000, 6000}, {30, 60, 1, 4000, 7000}};
  return tuning;
}

// A flat world: ground at y = 0 over a 4 km square, the frame-length keeper and the input holder.
class CarWorld : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
    input = engine::Object::Create("Input")->AddComponent<vehicle::InputManager>();
    Ground({0, -0.5f, 0}, {4000, 1, 4000});
    Step();  // the keeper has seen one step
  }
  static engine::Object* Ground(engine::Vector3 centre, engine::Vector3 size) {
    engine::Object* g = engine::Object::Create("ground");
    g->set_layer(vehicle::layers::Ground);
    g->transform().set_position(centre);
    g->AddComponent<engine::BoxCollider>()->size = size;
    return g;
  }
  vehicle::Car* MakeCar(const vehicle::CarTuning& tuning = PlainTuning(), engine::Vector3 pos = {0, 0, 0},
                        float heading = 0.0f, bool player = true) {
    vehicle::Car* car = vehicle::CarFactory::Create(tuning, pos, heading);
    car->ctrlType = player ? vehicle::Car::CarCtrlType::player : vehicle::Car::CarCtrlType::aiInput;
    if (player) vehicle::RaceServices::hooks().getCurrentCar = [car] { return car; };
    return car;
  }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Loop::Frame(engine::Time::fixedDeltaTime());
  }
  vehicle::InputManager* input = nullptr;
};

}  // namespace vehicle_test

#include "vehicle/ai_car.h"
#include "vehicle/track_builder.h"

namespace vehicle_test {

// What the race director would keep for the cars: laps counted at the lap line, the race
// position and the gap between two cars along the race, for the hooks the cars and drivers use.
class RaceBook {
 public:
  explicit RaceBook(vehicle::Track t) : track(std::move(t)) {
    auto& h = vehicle::RaceServices::hooks();
    h.mainWay = [this] { return track.mainWay; };
    h.getDeltaPos = [this](const vehicle::Car& from, const vehicle::Car& to) {
      return (Distance(to) - Distance(from));
    };
    h.getRankByCar = [this](const vehicle::Car& c) {
      int rank = 1;
      for (const auto& e : entries)
        if (e.car != &c && Distance(*e.car) > Distance(c)) ++rank;
      return rank;
    };
  }
  void Add(vehicle::Car* car) { entries.push_back({car, track.mainWay->PosToProgress(car->GetPosition()), 0}); }
  // Call after each physics step.
  void Update() {
    const float L = track.mainWay->lenght;
    for (auto& e : entries) {
      const float p = track.mainWay->PosToProgress(e.car->GetPosition());
      if (e.progress > 0.8f * L && p < 0.2f * L) ++e.laps;
      if (e.progress < 0.2f * L && p > 0.8f * L) --e.laps;
      e.progress = p;
    }
  }
  int Laps(const vehicle::Car& c) const {
    for (const auto& e : entries)
      if (e.car == &c) return e.laps;
    return 0;
  }
  float Distance(const vehicle::Car& c) const {
    for (const auto& e : entries)
      if (e.car == &c) return static_cast<float>(e.laps) * track.mainWay->lenght + e.progress;
    return 0.0f;
  }

  vehicle::Track track;
  struct Entry {
    vehicle::Car* car;
    float progress;
    int laps;
  };
  std::vector<Entry> entries;
};

}  // namespace vehicle_test
