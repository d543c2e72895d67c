// FlexData against nlohmann-json's own parse and dump of the same documents.
//
// Each FlexData benchmark first times the baseline (nlohmann parse + dump of the document the
// operation works on) in the same run, then itself; the counter "ratio" is FlexData's time per
// operation over the baseline's.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_baseline.h"

#include "core/flex_data.h"

using Velmo::Data::FlexData;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A player document of about 10,000 nodes: prefs, timers, public objects and statistics.
const std::string& LargeDocument() {
  static const std::string text = [] {
    ordered_json doc;
    auto& prefs = doc["Prefs"];
    for (int i = 0; i < 3000; ++i) {
      const std::string key = "pref_" + std::to_string(i);
      switch (i % 4) {
        case 0: prefs[key] = "value " + std::to_string(i); break;
        case 1: prefs[key] = i * 37; break;
        case 2: prefs[key] = (i % 3) == 0; break;
        default: prefs[key] = i * 0.25; break;
      }
    }
    auto& timers = doc["Timers"];
    for (int i = 0; i < 1000; ++i) {
      auto& t = timers["car_" + std::to_string(i) + "_engine"];
      t["exist"] = true;
      t["time"] = std::to_string(3600 + i);
      t["startTime"] = "12/25/2023 3:04:05 PM";
    }
    auto& cars = doc["PublicObject"]["CAR"];
    for (int i = 0; i < 500; ++i) {
      cars["car" + std::to_string(i)] = json{{"name", "car" + std::to_string(i)}, {"engine", i % 5}, {"body", "red"}}.dump();
    }
    auto& stats = doc["Stats"];
    for (int i = 0; i < 600; ++i) {
      auto& s = stats["level_" + std::to_string(i)];
      s["win"] = i % 7;
      s["lose"] = i % 3;
      s["best"] = 12.5 + i;
    }
    return doc.dump();
  }();
  return text;
}

// A server diff touching 2,000 leaves of the large document.
const std::string& LargeDiff() {
  static const std::string text = [] {
    ordered_json diff;
    for (int i = 0; i < 1000; ++i) diff["Prefs"]["pref_" + std::to_string(i * 3)] = i;
    for (int i = 0; i < 1000; ++i) diff["Timers"]["car_" + std::to_string(i) + "_engine"]["exist"] = (i % 2) == 0;
    return diff.dump();
  }();
  return text;
}

void ParseAndDump(const std::string& text) {
  const auto doc = json::parse(text);
  benchmark::DoNotOptimize(doc.dump());
}

// Runs `op` under the benchmark's timing and reports its ratio to the nlohmann baseline.
template <class Op, class Baseline>
void RunAgainst(benchmark::State& state, Op&& op, Baseline&& baseline) {
  bench_support::RunAgainst(state, op, baseline, "flexdata_us", "nlohmann_us");
}

void BM_Nlohmann_ParseDump_LargeDocument(benchmark::State& state) {
  for (auto _ : state) ParseAndDump(LargeDocument());
}

void BM_FlexData_BuildFromLargeDocument(benchmark::State& state) {
  state.counters["nodes"] = 0;
  RunAgainst(
      state, [] { benchmark::DoNotOptimize(FlexData::Parse(LargeDocument())); },
      [] { ParseAndDump(LargeDocument()); });
  const auto tree = FlexData::Parse(LargeDocument());
  int64_t nodes = 0;
  const auto count = [&](const auto& self, const FlexData& node) -> void {
    for (const auto& child : node.Children()) {
      ++nodes;
      self(self, *child);
    }
  };
  count(count, *tree);
  state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_FlexData_LargeDocumentToText(benchmark::State& state) {
  const auto tree = FlexData::Parse(LargeDocument());
  RunAgainst(
      state, [&] { benchmark::DoNotOptimize(tree->ToString()); }, [] { ParseAndDump(LargeDocument()); });
}

void BM_FlexData_Write1000KeysAndTakeDiff(benchmark::State& state) {
  const auto diff = FlexData::New();
  const auto tree = FlexData::Pars(ordered_json::parse(LargeDocument()), diff);
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("pref_" + std::to_string(i * 3));
  auto& prefs = (*tree)["Prefs"];
  int round = 0;
  std::string taken;
  const auto writeAndTake = [&] {
    ++round;
    for (int i = 0; i < 1000; ++i) prefs[keys[i]].asInt(round + i);
    taken = diff->ToOrderedJObject().dump();
    diff->Clear();
  };
  writeAndTake();
  const std::string diffText = taken;
  RunAgainst(state, writeAndTake, [&] { ParseAndDump(diffText); });
  state.counters["diff_bytes"] = static_cast<double>(taken.size());
}

void BM_FlexData_MergeLargeDiff(benchmark::State& state) {
  const auto diff = FlexData::New();
  const auto tree = FlexData::Pars(ordered_json::parse(LargeDocument()), diff);
  int heard = 0;
  tree->OnChange.Subscribe([&](const std::string&, const std::optional<std::string>&, FlexData&) { ++heard; });
  const auto push = ordered_json::parse(LargeDiff());
  RunAgainst(
      state, [&] { benchmark::DoNotOptimize(tree->Combine(push, false, true)); }, [] { ParseAndDump(LargeDiff()); });
  benchmark::DoNotOptimize(heard);
}

}  // namespace

BENCHMARK(BM_Nlohmann_ParseDump_LargeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_BuildFromLargeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_LargeDocumentToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_Write1000KeysAndTakeDiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_MergeLargeDiff)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
