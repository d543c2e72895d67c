// The in-race mission tracker fed one collision per physics step for a 3-minute race (9,000
// steps at 0.02 s) among 600 track props, most hit again and again; the tracker keeps the
// distinct objects in a set. Baseline: the same distinct count kept in a list searched on each
// hit, as a plain list of hit objects would be. ratio = tracker / list.
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_baseline.h"
#include "campaign/mission_manager.h"
#include "engine/engine.h"
#include "engine/physics.h"

namespace {

constexpr int kSteps = 9000;
constexpr int kProps = 600;

void BM_TrackerCollisionEveryStep(benchmark::State& state) {
  engine::Runtime::Reset();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  std::vector<engine::Object*> props;
  for (int i = 0; i < kProps; ++i) props.push_back(engine::Object::Create("Prop"));
  // Which prop each step hits: a walk along the track that hits neighbours again.
  std::vector<int> hits;
  uint32_t seed = 12345;
  for (int s = 0; s < kSteps; ++s) {
    seed = seed * 1664525u + 1013904223u;
    hits.push_back(static_cast<int>((s / 15 + (seed >> 28)) % kProps));
  }
  using campaign::MissionManager;
  MissionManager::Mission never{false, false, MissionManager::MissionType::destroyObjects, 1.0e6f};
  int trackerCount = 0, listCount = 0;
  const auto tracker = [&] {
    auto* m = engine::Object::Create("MissionManager")->AddComponent<MissionManager>();
    m->ownSet.missions = {never, never};
    m->missionSet = &m->ownSet;
    engine::Collision c;
    for (const int h : hits) {
      c.gameObject = props[h];
      m->CarCollidPhysics_onCollisionEnter(c);
    }
    trackerCount = m->GetTotalDestroyObjectsCount();
    engine::Object::DestroyImmediate(&m->gameObject());
  };
  const auto list = [&] {
    std::vector<const engine::Object*> seen;
    for (const int h : hits)
      if (std::find(seen.begin(), seen.end(), props[h]) == seen.end()) seen.push_back(props[h]);
    listCount = static_cast<int>(seen.size());
    benchmark::DoNotOptimize(seen.data());
  };
  tracker();
  list();
  if (trackerCount != listCount || trackerCount == 0) state.SkipWithError("the two counts differ");
  const double perRace = bench_support::RunAgainst(state, tracker, list, "tracker_us", "list_us");
  state.counters["per_step_ns"] = perRace * 1e9 / kSteps;
  state.counters["distinct"] = trackerCount;
}
BENCHMARK(BM_TrackerCollisionEveryStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
