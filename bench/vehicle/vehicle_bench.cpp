// The car model on the built-in track, against baselines timed in the same run:
// - physics steps of 1 and 8 cars (the whole frame: cars, spheres, road edges, engine contacts),
//   reported as steps per second and as times real time, beside the bare speed-and-heading law of
//   the same cars without the engine (ratio = ours / baseline per step);
// - a progress query on the track's centre line beside a brute-force nearest sample every 0.1 m.
#include <chrono>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/util_old.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "vehicle/ai_car.h"
#include "vehicle/car_factory.h"
#include "vehicle/car_sounds.h"
#include "vehicle/engine_sound.h"
#include "vehicle/skidmark_maker.h"
#include "vehicle/race_services.h"
#include "vehicle/track_builder.h"

namespace {

using engine::Vector3;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Race {
  Track track;
  std::vector<Car*> cars;
};

Race MakeRace(int count) {
  engine::Runtime::Reset();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  engine::Random::InitState(7);
  Race race{TrackBuilder::Build(TrackBuilder::Load("kavir").Item), {}};
  const char* models[] = {"pejvak", "tondar", "simorgh"};
  for (int i = 0; i < count; ++i) {
    const auto [pos, heading] = race.track.StartPose(i);
    Car* car = CarFactory::Create(CarFactory::Load(models[i % 3]).Item, pos, heading);
    car->ctrlType = Car::CarCtrlType::aiInput;
    car->canMove = true;
    race.cars.push_back(car);
  }
  if (!race.cars.empty()) {
    Car* first = race.cars.front();
    RaceServices::hooks().getCurrentCar = [first] { return first; };
  }
  return race;
}

// Inputs that keep the cars on the road: steer toward a point ahead on the centre line.
void Drive(Race& race) {
  PathCurve* way = race.track.mainWay;
  for (Car* car : race.cars) {
    const Vector3 p = car->GetPosition();
    const float s = way->PosToProgress(p);
    const Vector3 target = way->ProgressToPos(PathCurve::Repeat(s + 25.0f, way->lenght));
    const Vector3 f = car->transform().forward(), r = car->transform().right();
    const Vector3 d = engine::Vec3::Normalized(target - p);
    car->SetInputSteer(engine::Mathf::Clamp(engine::Vec3::Dot(r, d) * 3.0f, -1.0f, 1.0f));
    car->SetInputMove(engine::Vec3::Dot(f, d) > 0.9f ? 1.0f : 0.5f);
    car->SetInputNitro(engine::Random::value() < 0.1f);
  }
}

// The speed and heading laws of the same cars, integrated with no engine around them.
struct BareCar {
  float speed = 0, heading = 0, x = 0, z = 0, steer = 0;
};
void BareStep(std::vector<BareCar>& cars, float dt) {
  for (BareCar& c : cars) {
    const float k = c.speed * 3.6f;
    const float f = (k - 100.0f) / (60.0f * 3.6f - 100.0f);
    c.speed += (k < 100.0f ? 6.0f : engine::Mathf::Lerp(6.0f, 0.0f, f * f)) * dt;
    const float st = engine::Mathf::Lerp(75.0f * 0.5f, 75.0f / 18.0f, std::fabs(c.speed) / 45.0f);
    c.heading += c.speed * c.steer / 3.0f * st * dt;
    const float h = c.heading * engine::Mathf::Deg2Rad;
    c.x += std::sin(h) * c.speed * dt;
    c.z += std::cos(h) * c.speed * dt;
    c.steer = std::sin(c.heading * 0.01f);
  }
}

void BM_RaceSteps(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int perFrame = static_cast<int>(state.range(1));
  Race race = MakeRace(count);
  const float dt = engine::Time::fixedDeltaTime();
  for (int i = 0; i < 50; ++i) engine::Loop::Frame(dt);  // started and rolling
  int64_t steps = 0;
  double ours = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; i += perFrame) {
      if (i % 10 == 0) Drive(race);
      engine::Loop::Frame(dt * static_cast<float>(perFrame));
    }
    ours += Seconds(t0, Clock::now());
    steps += 100;
  }
  state.counters["objects"] = static_cast<double>(engine::Object::All().size());
  std::vector<BareCar> bare(static_cast<size_t>(count));
  const auto b0 = Clock::now();
  for (int64_t i = 0; i < steps; ++i) BareStep(bare, dt);
  const double base = Seconds(b0, Clock::now());
  benchmark::DoNotOptimize(bare.data());
  state.counters["steps_per_s"] = static_cast<double>(steps) / ours;
  state.counters["x_realtime"] = static_cast<double>(steps) * dt / ours;
  state.counters["us_per_step"] = ours * 1e6 / static_cast<double>(steps);
  state.counters["base_us_per_step"] = base * 1e6 / static_cast<double>(steps);
  state.counters["ratio"] = ours / base;
  engine::Runtime::Reset();
}
// Eight AI drivers racing, with the sounds and effects of every car on, or all of them off.
void BM_AiRace(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  Race race = MakeRace(8);
  PathCurve* way = race.track.mainWay;
  std::vector<float> progress(race.cars.size()), laps(race.cars.size());
  RaceServices::hooks().mainWay = [way] { return way; };
  RaceServices::hooks().getSettings = [effects] { return std::optional<CarSoundSettings>(CarSoundSettings{effects, effects}); };
  for (Car* car : race.cars) {
    auto* ai = car->GetComponent<AICAR>();
    ai->aiType = AIType::Opponent;
    auto* es = car->GetComponent<EngineSound>();
    es->settings = {effects, effects};
    if (effects) {
      car->GetComponent<CarSounds>()->Init();
      es->CanWork(true);
    } else {
      car->TurnOffAllSounds();
      for (auto* s : car->skidmarks) s->set_enabled(false);
      for (auto* ps : car->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true)) ps->set_enabled(false);
    }
  }
  const float dt = engine::Time::fixedDeltaTime();
  engine::Loop::Frame(dt);
  for (Car* car : race.cars) car->gameObject().SendMessage("GO");
  for (int i = 0; i < 50; ++i) engine::Loop::Frame(dt);
  int64_t steps = 0;
  double ours = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i) engine::Loop::Frame(dt);
    ours += Seconds(t0, Clock::now());
    steps += 100;
  }
  state.counters["steps_per_s"] = static_cast<double>(steps) / ours;
  state.counters["x_realtime"] = static_cast<double>(steps) * dt / ours;
  state.counters["us_per_step"] = ours * 1e6 / static_cast<double>(steps);
  engine::Runtime::Reset();
}
BENCHMARK(BM_AiRace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RaceSteps)->Args({0, 1})->Args({1, 1})->Args({8, 1})->Args({8, 5})->Unit(benchmark::kMillisecond);

void BM_ProgressQuery(benchmark::State& state) {
  Race race = MakeRace(0);
  PathCurve* way = race.track.mainWay;
  std::vector<Vector3> samples;
  for (float s = 0; s < way->lenght; s += 0.1f) samples.push_back(way->ProgressToPos(s));
  std::vector<Vector3> queries;
  engine::RandomGenerator rng(3);
  for (int i = 0; i < 1000; ++i)
    queries.push_back(way->ProgressToSidePos(rng.Range(0.0f, way->lenght), rng.Range(-7.0f, 7.0f)));
  for (const Vector3& q : queries) way->PosToProgress(q);  // the cells are known
  int64_t n = 0;
  double ours = 0;
  float sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Vector3& q : queries) sink += way->PosToProgress(q);
    ours += Seconds(t0, Clock::now());
    n += static_cast<int64_t>(queries.size());
  }
  const auto b0 = Clock::now();
  const int64_t baseQueries = std::min<int64_t>(n, 200);
  for (int64_t i = 0; i < baseQueries; ++i) {
    const Vector3& q = queries[static_cast<size_t>(i) % queries.size()];
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t k = 0; k < samples.size(); ++k) {
      const float d = engine::Vec3::SqrMagnitude(samples[k] - q);
      if (d < bestD) bestD = d, best = k;
    }
    sink += static_cast<float>(best) * 0.1f;
  }
  const double base = Seconds(b0, Clock::now());
  benchmark::DoNotOptimize(sink);
  state.counters["ns_per_query"] = ours * 1e9 / static_cast<double>(n);
  state.counters["base_ns_per_query"] = base * 1e9 / static_cast<double>(baseQueries);
  state.counters["ratio"] = (ours / static_cast<double>(n)) / (base / static_cast<double>(baseQueries));
  engine::Runtime::Reset();
}
BENCHMARK(BM_ProgressQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
