// The car model on the built-in track:
// - physics steps of 1 and 8 cars (the whole frame: cars, spheres, road edges, engine contacts),
//   reported as times real time and as µs per step and per car per step;
// - a progress query on the track's centre line beside nanoflann's nearest sample every 0.1 m
//   (ratio = ours / index) and a brute-force scan of the same samples.
// With SPEED_HASH set, the AI race also prints a hash of its poses over 3,000 steps (effects off
// and on), so that builds can be compared pose for pose.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include "core/util_old.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "vehicle/ai_car.h"
#include "vehicle/car_factory.h"
#include "vehicle/car_sounds.h"
#include "vehicle/detail/engine_sound.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/path_curve.h"
#include "vehicle/race_services.h"
#include "vehicle/track_builder.h"

namespace {

using namespace vehicle;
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

// Steps as times real time and as µs per step and per car per step; a race whose cars did not
// move is an error (nothing of the step was dropped).
void ReportSteps(benchmark::State& state, const Race& race, int64_t steps, double seconds) {
  for (Car* car : race.cars)
    if (!std::isfinite(car->GetPosition().x) || engine::Vec3::SqrMagnitude(car->GetPosition()) == 0.0f)
      state.SkipWithError("a car was lost");
  const float dt = engine::Time::fixedDeltaTime();
  state.counters["steps_per_s"] = static_cast<double>(steps) / seconds;
  state.counters["x_realtime"] = static_cast<double>(steps) * dt / seconds;
  state.counters["us_per_step"] = seconds * 1e6 / static_cast<double>(steps);
  if (!race.cars.empty())
    state.counters["us_per_car_step"] = seconds * 1e6 / static_cast<double>(steps * std::ssize(race.cars));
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
  ReportSteps(state, race, steps, ours);
  engine::Runtime::Reset();
}
// Eight AI drivers racing, with the sounds and effects of every car on, or all of them off.
void BM_AiRace(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  Race race = MakeRace(8);
  PathCurve* way = race.track.mainWay;
  std::vector<float> progress(race.cars.size()), laps(race.cars.size());
  RaceServices::hooks().mainWay = [way] { return way; };
  RaceServices::hooks().getSettings = [effects] {
    return std::optional<CarSoundSettings>(CarSoundSettings{effects, effects});
  };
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
  if (std::getenv("SPEED_HASH")) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 3000; ++i) {
      engine::Loop::Frame(dt);
      for (Car* car : race.cars) {
        const Vector3 p = car->GetPosition();
        for (float v : {p.x, p.y, p.z, car->RotationY, car->speed}) {
          uint32_t b; std::memcpy(&b, &v, 4); h = (h ^ b) * 1099511628211ull;
        }
      }
    }
    std::printf("ai-hash %d %016llx\n", effects ? 1 : 0, static_cast<unsigned long long>(h));
  }
  int64_t steps = 0;
  double ours = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i) engine::Loop::Frame(dt);
    ours += Seconds(t0, Clock::now());
    steps += 100;
  }
  ReportSteps(state, race, steps, ours);
  engine::Runtime::Reset();
}
BENCHMARK(BM_AiRace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RaceSteps)->Args({0, 1})->Args({1, 1})->Args({8, 1})->Args({8, 5})->Unit(benchmark::kMillisecond);

// Samples of the centre line every 0.1 m, as a point cloud for nanoflann.
struct Samples {
  std::vector<Vector3> points;
  size_t kdtree_get_point_count() const { return points.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return points[i][static_cast<int>(dim)]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
using SampleTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Samples>, Samples, 3>;

// The progress query beside a real index, nanoflann's nearest sample every 0.1 m of the centre
// line (the baseline of the ratio), and a brute-force scan of the same samples.
void BM_ProgressQuery(benchmark::State& state) {
  Race race = MakeRace(0);
  PathCurve* way = race.track.mainWay;
  Samples samples;
  for (float s = 0; s < way->lenght; s += 0.1f) samples.points.push_back(way->ProgressToPos(s));
  const SampleTree index(3, samples, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  const auto nearestSample = [&](const Vector3& q) {
    uint32_t found = 0;
    float dist = 0;
    index.knnSearch(&q.x, 1, &found, &dist);
    return static_cast<float>(found) * 0.1f;
  };
  std::vector<Vector3> queries;
  engine::RandomGenerator rng(3);
  for (int i = 0; i < 1000; ++i)
    queries.push_back(way->ProgressToSidePos(rng.Range(0.0f, way->lenght), rng.Range(-7.0f, 7.0f)));
  int agree = 0;
  for (const Vector3& q : queries) {  // the cells are known; both find the same place
    const float d = std::fabs(way->PosToProgress(q) - nearestSample(q));
    agree += std::min(d, way->lenght - d) < 1.0f ? 1 : 0;
  }
  if (agree < 990) {
    state.SkipWithError("progress and nearest sample disagree");
    return;
  }
  int64_t n = 0;
  double ours = 0, indexed = 0;
  float sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Vector3& q : queries) sink += way->PosToProgress(q);
    const auto t1 = Clock::now();
    for (const Vector3& q : queries) sink += nearestSample(q);
    ours += Seconds(t0, t1);
    indexed += Seconds(t1, Clock::now());
    n += static_cast<int64_t>(queries.size());
  }
  const auto b0 = Clock::now();
  const int64_t baseQueries = std::min<int64_t>(n, 200);
  for (int64_t i = 0; i < baseQueries; ++i) {
    const Vector3& q = queries[static_cast<size_t>(i) % queries.size()];
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t k = 0; k < samples.points.size(); ++k) {
      const float d = engine::Vec3::SqrMagnitude(samples.points[k] - q);
      if (d < bestD) bestD = d, best = k;
    }
    sink += static_cast<float>(best) * 0.1f;
  }
  const double scan = Seconds(b0, Clock::now());
  benchmark::DoNotOptimize(sink);
  state.counters["ns_per_query"] = ours * 1e9 / static_cast<double>(n);
  state.counters["base_ns_per_query"] = indexed * 1e9 / static_cast<double>(n);
  state.counters["scan_ns_per_query"] = scan * 1e9 / static_cast<double>(baseQueries);
  state.counters["ratio"] = ours / indexed;
  state.counters["ratio_vs_scan"] = (ours / static_cast<double>(n)) / (scan / static_cast<double>(baseQueries));
  engine::Runtime::Reset();
}
BENCHMARK(BM_ProgressQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
