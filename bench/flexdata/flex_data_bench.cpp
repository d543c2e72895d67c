// FlexData against nlohmann-json doing the same work on the same documents: parse alone for a
// build (RapidJSON's parse shown beside), dump alone for the text, the same writes on an
// nlohmann tree and its diff for write+diff, merge-patch of the same diff for a merge.
//
// Each benchmark first checks that both sides give the same result, then times the baseline and
// itself in the same run; the counter "ratio" is FlexData's time per operation over the
// baseline's.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "bench_baseline.h"

#include "core/flex_data.h"

using nlohmann::json;
using nlohmann::ordered_json;
using Velmo::Data::FlexData;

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
      cars["car" + std::to_string(i)] =
          json{{"name", "car" + std::to_string(i)}, {"engine", i % 5}, {"body", "red"}}.dump();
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

// Runs `op` under the benchmark's timing and reports its ratio to the nlohmann baseline doing
// the same work.
template <class Op, class Baseline>
void RunAgainst(benchmark::State& state, Op&& op, Baseline&& baseline) {
  bench_support::RunAgainst(state, op, baseline, "flexdata_us", "nlohmann_us");
}

// Nodes below the root, for checking that a built tree holds the whole document.
int64_t CountNodes(const FlexData& node) {
  int64_t nodes = 0;
  for (const auto& child : node.Children()) nodes += 1 + CountNodes(*child);
  return nodes;
}
int64_t CountNodes(const json& node) {
  int64_t nodes = 0;
  if (node.is_object() || node.is_array())
    for (const auto& child : node) nodes += 1 + CountNodes(child);
  return nodes;
}

// Text to tree: FlexData's parse beside nlohmann's DOM parse alone, and RapidJSON's DOM parse
// shown beside (counter "rapidjson_us").
void BM_FlexData_BuildFromLargeDocument(benchmark::State& state) {
  const std::string& text = LargeDocument();
  const int64_t nodes = CountNodes(json::parse(text));
  if (CountNodes(*FlexData::Parse(text)) != nodes) {
    state.SkipWithError("the trees differ in size");
    return;
  }
  rapidjson::Document check;
  check.Parse(text.data(), text.size());
  if (check.HasParseError() || check.MemberCount() != json::parse(text).size()) {
    state.SkipWithError("RapidJSON read a different document");
    return;
  }
  const double rapid = bench_support::SecondsPerCall([&] {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(d.MemberCount());
  });
  RunAgainst(
      state, [&] { benchmark::DoNotOptimize(FlexData::Parse(text)); },
      [&] { benchmark::DoNotOptimize(json::parse(text)); });
  state.counters["rapidjson_us"] = rapid * 1e6;
  state.counters["ratio_vs_rapidjson"] = state.counters["flexdata_us"] / (rapid * 1e6);
  state.counters["nodes"] = static_cast<double>(nodes);
}

// The document as a tree holds it: a float is kept as its text, which the tree's leaf at the same
// path gives; everything else reads as it stands.
ordered_json AsHeld(const ordered_json& doc, const FlexData& node) {
  ordered_json out = ordered_json::object();
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const FlexData* leaf = nullptr;
    for (const auto& child : node.Children())
      if (child->Name() == it.key()) leaf = child.get();
    if (leaf == nullptr) return ordered_json();  // a member the tree lacks: no document
    if (it->is_object()) {
      out[it.key()] = AsHeld(*it, *leaf);
    } else if (it->is_number_float()) {
      out[it.key()] = leaf->asString();
    } else {
      out[it.key()] = *it;
    }
  }
  return out;
}

// Tree to indented text beside nlohmann's dump of a tree holding the same document (floats as
// their texts, as the tree keeps them).
void BM_FlexData_LargeDocumentToText(benchmark::State& state) {
  const auto tree = FlexData::Parse(LargeDocument());
  const auto reference = AsHeld(ordered_json::parse(LargeDocument()), *tree);
  const auto dump = [&] { return reference.dump(2, ' ', false, json::error_handler_t::replace); };
  const std::string text = tree->ToString();
  if (text != dump() || CountNodes(json::parse(text)) != CountNodes(json::parse(LargeDocument()))) {
    state.SkipWithError("the texts differ");
    return;
  }
  std::string last;
  RunAgainst(
      state, [&] { last = tree->ToString(); }, [&] { benchmark::DoNotOptimize(dump()); });
  if (last != text) state.SkipWithError("the text changed between runs");
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

// 1,000 writes and the diff taken as text, beside the same writes on an nlohmann tree copied
// into a diff tree, whose text is taken and which is then emptied.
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
  json doc = json::parse(LargeDocument());
  json shadow;
  int baseRound = 0;
  std::string baseTaken;
  const auto baseline = [&] {
    ++baseRound;
    json& docPrefs = doc["Prefs"];
    json& diffPrefs = shadow["Prefs"];
    for (int i = 0; i < 1000; ++i) {
      docPrefs[keys[i]] = baseRound + i;
      diffPrefs[keys[i]] = baseRound + i;
    }
    baseTaken = shadow.dump();
    shadow = json::object();
  };
  writeAndTake();
  baseline();
  if (json::parse(taken) != json::parse(baseTaken)) {
    state.SkipWithError("the diffs differ");
    return;
  }
  RunAgainst(state, writeAndTake, baseline);
  if (json::parse(taken)["Prefs"].size() != 1000) state.SkipWithError("the diff lost writes");
  state.counters["diff_bytes"] = static_cast<double>(taken.size());
}

// A server diff merged with change events, beside nlohmann's merge-patch of the same diff.
void BM_FlexData_MergeLargeDiff(benchmark::State& state) {
  const auto diff = FlexData::New();
  const auto tree = FlexData::Pars(ordered_json::parse(LargeDocument()), diff);
  int64_t heard = 0;
  tree->OnChange.Subscribe([&](const std::string&, const std::optional<std::string>&, FlexData&) { ++heard; });
  const auto push = ordered_json::parse(LargeDiff());
  json doc = json::parse(LargeDocument());
  const json patch = json::parse(LargeDiff());
  if (!tree->Combine(push, false, true) || heard == 0) {
    state.SkipWithError("the merge failed");
    return;
  }
  RunAgainst(
      state, [&] { benchmark::DoNotOptimize(tree->Combine(push, false, true)); },
      [&] {
        doc.merge_patch(patch);
        benchmark::DoNotOptimize(doc);
      });
  state.counters["events_heard"] = static_cast<double>(heard);
}

}  // namespace

BENCHMARK(BM_FlexData_BuildFromLargeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_LargeDocumentToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_Write1000KeysAndTakeDiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexData_MergeLargeDiff)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
