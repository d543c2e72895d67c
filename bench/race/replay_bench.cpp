// The replayed opponent of an online race: each physics step reads its buffered drive at the
// display time (position now and a second before, heading, drift: eight curve reads). The
// buffer of a 300 s race holds about 2,100 keys per curve (seven samples a second). Ours finds
// the segment by binary search; the baseline reads the same curves finding the segment by a
// scan from the first key (ratio = ours / scan per step, both giving the same values).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_baseline.h"
#include "engine/curve.h"
#include "race/craft_data.h"

namespace {

// A 300 s race's samples: a lap of a loop with changing speed, 7 a second.
race::CraftData Race(int keys) {
  race::CraftData d;
  for (int i = 0; i < keys; ++i) {
    const float t = static_cast<float>(i) / 7.0f;
    const float a = 6.2831853f * static_cast<float>(i) / 700.0f;
    d.SetPosition({500.0f * std::cos(a), 10.0f + std::sin(3 * a), 300.0f * std::sin(a)}, t);
    d.SetRotation(std::fmod(57.29578f * a + 90.0f, 360.0f), t);
    d.SetDrift(std::sin(5 * a) > 0.8f ? 1.0f : 0.0f, t);
  }
  return d;
}

// The curve's value at `time` as AnimationCurve gives it, the segment found by a scan.
float ScanEvaluate(const engine::AnimationCurve& curve, float time) {
  const auto& keys = curve.keys();
  if (keys.empty()) return 0.0f;
  if (keys.size() == 1 || !(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  size_t i = 1;
  while (!(time < keys[i].time)) ++i;
  const engine::Keyframe& k1 = keys[i];
  const engine::Keyframe& k0 = keys[i - 1];
  const float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  const float t = (time - k0.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  const float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
  const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

// One step's reads, as the network car makes them.
struct Reads {
  float v[8];
  bool operator==(const Reads& o) const {
    for (int i = 0; i < 8; ++i)
      if (v[i] != o.v[i]) return false;
    return true;
  }
  float Sum() const { return v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6] + v[7]; }
};
Reads StepReads(const race::CraftData& d, float t) {
  const engine::Vector3 p = d.GetPosition(t), back = d.GetPosition(t - 1.0f);
  return {{p.x, p.y, p.z, back.x, back.y, back.z, d.GetRotation(t), d.GetDrift(t)}};
}
Reads ScanStepReads(const race::CraftData& d, float t) {
  return {{ScanEvaluate(d.posX, t), ScanEvaluate(d.posY, t), ScanEvaluate(d.posZ, t), ScanEvaluate(d.posX, t - 1.0f),
           ScanEvaluate(d.posY, t - 1.0f), ScanEvaluate(d.posZ, t - 1.0f), ScanEvaluate(d.rotate, t),
           ScanEvaluate(d.drift, t)}};
}

void BM_ReplayStep(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const race::CraftData d = Race(keys);
  const float end = static_cast<float>(keys) / 7.0f;
  // The display time walks the race in physics steps of 0.02 s, wrapping at the end.
  std::vector<float> times;
  for (float t = 1.0f; t < end; t += 0.02f) times.push_back(t);
  for (size_t i = 0; i < times.size(); i += 97)
    if (!(StepReads(d, times[i]) == ScanStepReads(d, times[i]))) {
      state.SkipWithError("the search and the scan disagree");
      return;
    }
  // A prime stride spreads even a short timing run over the whole race.
  constexpr size_t kStride = 7919;
  size_t qi = 0, bi = 0;
  float sink = 0.0f;
  bench_support::RunAgainst(
      state, [&] { sink += StepReads(d, times[(qi += kStride) % times.size()]).Sum(); },
      [&] { sink += ScanStepReads(d, times[(bi += kStride) % times.size()]).Sum(); });
  state.counters["keys"] = static_cast<double>(d.posX.keys().size());
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReplayStep)->Arg(2100)->Arg(8400);

}  // namespace
