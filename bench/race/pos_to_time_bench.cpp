// The drive time nearest to a position on a recorded drive of 4000 keys, as the network car and
// the cut-scene ask it: our box-tree search against the plain scan of every counted key (the
// baseline; ratio = ours / scan per query, both giving the same answer).
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_baseline.h"
#include "race/craft_data.h"

namespace {

race::CraftData Lap(int keys) {
  race::CraftData d;
  for (int i = 0; i < keys; ++i) {
    const float t = 0.1f * static_cast<float>(i);
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(keys);
    d.SetPosition({600.0f * std::cos(a) + 20.0f * std::sin(7 * a), 10.0f, 400.0f * std::sin(a)}, t);
  }
  return d;
}

void BM_PosToTime(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const race::CraftData d = Lap(keys);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> along(0.0f, 0.1f * static_cast<float>(keys - 1)), off(-15.0f, 15.0f);
  std::vector<engine::Vector3> queries;
  for (int q = 0; q < 256; ++q) queries.push_back(d.GetPosition(along(rng)) + engine::Vector3(off(rng), 0, off(rng)));
  size_t qi = 0, bi = 0;
  float sink = 0.0f;
  // Both must give the same answer, and a real one, or the figure stands on nothing.
  for (const auto& q : queries)
    if (d.PosToTime(q) != d.PosToTimeScan(q) || d.PosToTime(q) < 0.0f) {
      state.SkipWithError("the box tree and the scan disagree");
      return;
    }
  bench_support::RunAgainst(
      state, [&] { sink += d.PosToTime(queries[qi++ & 255]); }, [&] { sink += d.PosToTimeScan(queries[bi++ & 255]); });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PosToTime)->Arg(4000)->Arg(16000);

}  // namespace
