#pragma once
// Timing a benchmark against a baseline measured in the same run, so the ratio holds on a
// shared, noisy machine where absolute times mean little.
#include <chrono>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

namespace bench_support {

// Mean seconds per call of `work`, over at least 0.2 s after one warm-up call.
template <class Work>
double SecondsPerCall(Work&& work) {
  using Clock = std::chrono::steady_clock;
  work();
  int64_t calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    work();
    ++calls;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.2);
  return elapsed / static_cast<double>(calls);
}

// Runs `op` under the benchmark's timing after timing `baseline`; reports both in microseconds
// (counters `opName` and `baselineName`) and their ratio, and returns the seconds per `op`.
template <class Op, class Baseline>
double RunAgainst(benchmark::State& state, Op&& op, Baseline&& baseline, const std::string& opName = "us",
                  const std::string& baselineName = "baseline_us") {
  using Clock = std::chrono::steady_clock;
  const double baselineSeconds = SecondsPerCall(baseline);
  const auto start = Clock::now();
  for (auto _ : state) op();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double perOp = seconds / static_cast<double>(state.iterations());
  state.counters[opName] = perOp * 1e6;
  state.counters[baselineName] = baselineSeconds * 1e6;
  state.counters["ratio"] = perOp / baselineSeconds;
  return perOp;
}

}  // namespace bench_support
