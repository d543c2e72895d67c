// A garage of 50 stored "CAR" records: reading them from the profile and creating each car with
// its upgrades and record bound, against the vehicle layer alone doing the same (the same texts
// parsed, the same models loaded and created). ratio = garage / vehicle only.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_baseline.h"
#include "core/util_old.h"
#include "engine/engine.h"
#include "garage/car_data.h"
#include "garage/create_car.h"
#include "network/game_network.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"

namespace {

constexpr int kRecords = 50;

void MakeGarage() {
  engine::Runtime::Reset();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  // The content has four models: the 50 records share them, each under a key of its own, with
  // levels and looks as a played garage holds them.
  const char* models[] = {"Samand", "pejvak", "tondar", "simorgh"};
  for (int i = 0; i < kRecords; ++i) {
    const std::string name = models[i % 4];
    nlohmann::json record = {{"name", name},      {"engine", i % 8},     {"gearbox", (i + 1) % 8},
                             {"wheels", i % 5},   {"nitros", i % 3},     {"body", i % 7},
                             {"paint", "c" + std::to_string(i)},          {"wheels.selectedWheel", i % 4},
                             {"DriveTime", i * 10.5}, {"DriveDistance", i * 1000.25}};
    Zandrel::GameNetwork::SetPublicObject("CAR", "slot_" + std::to_string(i), record);
  }
}

void BM_LoadAndCreateGarage(benchmark::State& state) {
  MakeGarage();
  std::vector<engine::Object*> made;
  const auto garage = [&made] {
    for (const auto& record : garage::CarData::LoadPlayerCars())
      made.push_back(garage::CreateCar::Create(record, engine::Vector3(0.0f), 0.0f));
    for (engine::Object* o : made)
      if (o) engine::Object::DestroyImmediate(o);
    made.clear();
  };
  const auto vehicleOnly = [&made] {
    for (const auto& stored : Zandrel::GameNetwork::GetPublicObjectsByTag("CAR")) {
      auto tuning = vehicle::CarFactory::Load(stored.value("name", std::string()));
      vehicle::Car* car = vehicle::CarFactory::Create(tuning.Item, engine::Vector3(0.0f), 0.0f);
      made.push_back(car ? &car->gameObject() : nullptr);
    }
    for (engine::Object* o : made)
      if (o) engine::Object::DestroyImmediate(o);
    made.clear();
  };
  if (garage::CarData::LoadPlayerCars().size() != kRecords) state.SkipWithError("the records did not load");
  const double perGarage = bench_support::RunAgainst(state, garage, vehicleOnly, "garage_us", "vehicle_only_us");
  state.counters["per_car_us"] = perGarage * 1e6 / kRecords;
}
BENCHMARK(BM_LoadAndCreateGarage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
