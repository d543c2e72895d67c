// The director's per-step lap counter: eight racers going round the longest layout, each physics
// step sampled, checkpointed and lap-tested as the race does it. The baseline does the same work
// with the obvious progress query, the nearest of the centre line's points every metre
// (ratio = ours / baseline per step; both include the same frame of the engine).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_baseline.h"
#include "engine/engine.h"
#include "race/game_player.h"
#include "vehicle/path_curve.h"
#include "vehicle/track_builder.h"

namespace {

using engine::Vector3;

constexpr int kRacers = 8;

// Runs the counter of every racer in each physics step, the race's way or the naive way.
class LapCounter : public engine::Component {
 public:
  std::vector<race::GamePlayer>* racers = nullptr;
  vehicle::PathCurve* way = nullptr;
  bool naive = false;
  std::vector<Vector3> samples;  // the centre line every metre, for the naive query
  std::vector<float> nextSample;
  std::vector<int> laps;

  void FixedUpdate() override {
    if (!naive) {
      for (race::GamePlayer& r : *racers) r.ProcessLap(*way);
      return;
    }
    // The same bookkeeping with a linear nearest-point search in place of the path's query.
    const float now = engine::Time::fixedTime();
    for (size_t i = 0; i < racers->size(); ++i) {
      race::GamePlayer& r = (*racers)[i];
      if (now < nextSample[i] && r.normalProgress < 0.85f) continue;
      nextSample[i] = now + 0.15f;
      const Vector3 p = r.carObj->transform().position();
      float best = std::numeric_limits<float>::max();
      size_t at = 0;
      for (size_t k = 0; k < samples.size(); ++k) {
        const Vector3 d = samples[k] - p;
        const float e = d.x * d.x + d.y * d.y + d.z * d.z;
        if (e < best) best = e, at = k;
      }
      const float last = r.normalProgress;
      r.normalProgress = static_cast<float>(at) / static_cast<float>(samples.size());
      const int c = std::clamp(static_cast<int>(r.normalProgress * 10), 0, 9);
      bool all = true;
      for (int j = 0; j < c; ++j) all = all && r.checkPoints[j];
      r.checkPoints[c] = all;
      bool lapOk = true;
      for (bool b : r.checkPoints) lapOk = lapOk && b;
      if (lapOk && r.normalProgress < 0.1f && last > 0.95f) {
        r.checkPoints.fill(false);
        ++laps[i];
      }
    }
  }
};

struct Track {
  vehicle::PathCurve* way = nullptr;
  std::vector<engine::Object*> cars;
  std::vector<race::GamePlayer> racers;
  std::vector<float> distance;  // metres driven by each racer
  LapCounter* counter = nullptr;
};

Track MakeTrack(bool naive) {
  engine::Runtime::Reset();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Random::InitState(11);
  Track t;
  t.way = vehicle::TrackBuilder::Build(vehicle::TrackBuilder::Load("borj").Item).mainWay;
  for (int i = 0; i < kRacers; ++i) {
    t.cars.push_back(engine::Object::Create("car" + std::to_string(i)));
    t.distance.push_back(40.0f - 10.0f * static_cast<float>(i / 2));
  }
  for (engine::Object* car : t.cars) t.racers.emplace_back(car);
  for (race::GamePlayer& r : t.racers) r.StartTimer();
  t.counter = engine::Object::Create("counter")->AddComponent<LapCounter>();
  t.counter->racers = &t.racers;
  t.counter->way = t.way;
  t.counter->naive = naive;
  for (float s = 0; s < t.way->lenght; s += 1.0f) t.counter->samples.push_back(t.way->ProgressToPos(s));
  t.counter->nextSample.assign(kRacers, 0.0f);
  t.counter->laps.assign(kRacers, 0);
  return t;
}

// One physics step: every racer moves on at its own speed (45 to 59 m/s), then the counter runs.
void Step(Track& t) {
  for (int i = 0; i < kRacers; ++i) {
    t.distance[i] += (45.0f + 2.0f * static_cast<float>(i)) * 0.02f;
    const float s = vehicle::PathCurve::Repeat(t.distance[i], t.way->lenght);
    t.cars[i]->transform().set_position(t.way->ProgressToPos(s) + Vector3(static_cast<float>(i % 2) * 3.0f, 0, 0));
  }
  engine::Loop::Frame(0.02f);
}

void BM_LapCounter8Racers(benchmark::State& state) {
  // Each racer's laps are the whole lengths it drove past the line (one either way for where the
  // counting starts); a counter that missed laps or counted extra ones is wrong. The library's
  // first run of a single step drives no lap at all: only a run of two laps or more is checked.
  const auto lapsOff = [](const Track& t, const auto& lapsOf) {
    for (int i = 0; i < kRacers; ++i) {
      const int driven = static_cast<int>(std::floor(t.distance[i] / t.way->lenght));
      if (driven >= 2 && std::abs(lapsOf(i) - driven) > 1) return true;
    }
    return false;
  };
  Track naive = MakeTrack(true);
  // Both counters are timed on their own engine run; the naive one first.
  const double baseline = bench_support::SecondsPerCall([&] { Step(naive); });
  int naiveLaps = 0;
  for (int l : naive.counter->laps) naiveLaps += l;
  // Read now: making the next track ends the engine run that holds this one.
  const bool naiveOff = lapsOff(naive, [&](int i) { return naive.counter->laps[i]; });
  Track ours = MakeTrack(false);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (auto _ : state) Step(ours);
  const double perStep = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
  int laps = 0;
  for (const race::GamePlayer& r : ours.racers) laps += r.lap;
  if (naiveOff || lapsOff(ours, [&](int i) { return ours.racers[i].lap; })) {
    state.SkipWithError("a counter lost or invented laps");
    return;
  }
  state.counters["us_per_step"] = perStep * 1e6;
  state.counters["baseline_us"] = baseline * 1e6;
  state.counters["ratio"] = perStep / baseline;
  state.counters["laps"] = laps;
  state.counters["baseline_laps"] = naiveLaps;
}
BENCHMARK(BM_LapCounter8Racers)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
