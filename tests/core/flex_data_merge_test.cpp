// Merging JSON objects and trees into a tree.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/flex_data.h"

using Velmo::Data::FlexData;
using Kind = FlexData::Kind;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// One change event as a subscribed handler got it. node is the name of the FlexData passed as the
// handler's third argument, which is the node that was subscribed to and not the leaf that was
// written: a write to b under a reaches a listener on the root as ROOT:b=1.
struct Heard {
  std::string node;
  std::string name;
  // Without a value the event carried an unset text, printed as <unset>, which differs from an
  // empty text.
  std::optional<std::string> value;
  bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Heard& h, std::ostream* os) { *os << h.node << ":" << h.name << "=" << h.value.value_or("<unset>"); }

// The handler captures this, so a Recorder must stay at its address, uncopied, for as long as the
// node can raise events.
struct Recorder {
  std::vector<Heard> heard;
  void On(FlexData& node) {
    node.OnChange.Subscribe([this](const std::string& name, const std::optional<std::string>& value, FlexData& at) {
      heard.push_back({at.Name(), name, value});
    });
  }
};

// A tree that records its local writes into diff. The members are initialized in declaration order
// and tree's initializer reads diff, so diff has to stay first. The starting content is not
// recorded: the diff begins empty.
struct Synced {
  FlexData::Ptr diff = FlexData::New();
  FlexData::Ptr tree =
      FlexData::Pars(ordered_json::parse(R"({"Prefs":{"music":"True","lang":"en"},"shared":0,"Timers":{}})"), diff);
};

}  // namespace

// A local and a pushed write meet on the same member: shared is 1 locally and 7 in the push. The
// tree ends with 7 while the diff still holds 1.
TEST(FlexDataMerge, ServerDiffMergesBesideLocalUnsentChangesWithoutEcho) {
  Synced doc;
  auto& t = *doc.tree;
  // Local changes not yet sent.
  t["Prefs"]["music"].asString("False");
  t["Timers"]["car_1"]["exist"].asBool(true);
  t["shared"].asInt(1);
  // Both snapshots have to be taken after the local writes and before Combine, as they are the
  // state that the push must leave alone.
  const json unsent = doc.diff->ToJObject();
  const int64_t diffHeard = doc.diff->ChangeId();
  Recorder rec;
  rec.On(t);

  // The server's own change, merged as a push is: not into the diff, events on.
  const auto result =
      t.Combine(ordered_json::parse(R"({"Prefs":{"lang":"fa"},"shared":7,"new":{"n":true}})"), false, true);
  ASSERT_TRUE(result) << result.ErrorMessage;

  EXPECT_EQ(t.ToJObject(), json::parse(R"({"Prefs":{"music":"False","lang":"fa"},"shared":7,
                                           "Timers":{"car_1":{"exist":true}},"new":{"n":true}})"));
  // The unsent local changes are still waiting, unchanged, and nothing of the push joined them:
  // the local "shared" = 1 will still be sent.
  EXPECT_EQ(doc.diff->ToJObject(), unsent);
  EXPECT_EQ(doc.diff->ChangeId(), diffHeard);  // the document is not marked for a sync
  // Listeners heard each leaf write and the root's member events.
  const std::vector<Heard> onRoot = {
      {"ROOT", "lang", "fa"},  {"ROOT", "ROOT", "{\n  \"lang\": \"fa\"\n}"},
      {"ROOT", "shared", "7"}, {"ROOT", "ROOT", "7"},
      {"ROOT", "n", "True"},   {"ROOT", "ROOT", "{\n  \"n\": true\n}"},
  };
  // The comparison includes the order. The push is parsed as ordered_json, so its members come as
  // Prefs, shared, new; plain json sorts its keys and would give Prefs, new, shared. Each leaf
  // write is followed by the event of the root's member, which has the name ROOT and the member's
  // JSON as its value.
  EXPECT_EQ(rec.heard, onRoot);

  // After the push, local writes are recorded as before.
  t["Prefs"]["lang"].asString("de");
  EXPECT_EQ((*doc.diff)["Prefs"]["lang"].asString(), "de");
}

// Runs the same change through the four combinations of the two flags, with a fresh diff and tree
// for each.
TEST(FlexDataMerge, FlagsChooseDiffRecordingAndMemberEvents) {
  const json change = json::parse(R"({"a":{"b":1},"c":"x"})");
  for (const bool addToDiff : {false, true}) {
    for (const bool events : {false, true}) {
      SCOPED_TRACE(testing::Message() << "AddToDiff " << addToDiff << ", HasChangeEvent " << events);
      const auto diff = FlexData::New();
      const auto tree = FlexData::Pars(json::object(), diff);
      Recorder root, a;
      root.On(*tree);
      // Indexing creates the node a before the merge. The merge has to write into this existing
      // node, since replacing it would leave the listener on a silent.
      a.On((*tree)["a"]);
      ASSERT_TRUE(tree->Combine(change, addToDiff, events));
      EXPECT_EQ(tree->ToJObject(), change);
      // An unused diff gives an empty object and not null, so the expected value is
      // json::object().
      EXPECT_EQ(diff->ToJObject(), addToDiff ? change : json::object());

      // Leaf writes are always heard up to the root; member events only on their holder.
      std::vector<Heard> expectA = {{"a", "b", "1"}};
      std::vector<Heard> expectRoot = {{"ROOT", "b", "1"}};
      if (events) {
        // The member event for b is raised on a with b's JSON, and the root does not hear it. The
        // root's own event follows with the whole of a.
        expectA.push_back({"a", "ROOT", "1"});
        expectRoot.push_back({"ROOT", "ROOT", "{\n  \"b\": 1\n}"});
      }
      expectRoot.push_back({"ROOT", "c", "x"});
      // A member event carries JSON, so the text x comes in quotes here, while the leaf write
      // above carries it bare.
      if (events) expectRoot.push_back({"ROOT", "ROOT", "\"x\""});
      EXPECT_EQ(a.heard, expectA);
      EXPECT_EQ(root.heard, expectRoot);
    }
  }
}

TEST(FlexDataMerge, ChangeIdCountsWriteAndMemberEventsOnTheRoot) {
  const auto withEvents = FlexData::New();
  // nlohmann reads a braced list of pairs that start with a string as an object, so this is
  // {"i":5}. It counts 2: the write of i and its member event.
  ASSERT_TRUE(withEvents->Combine(json{{"i", 5}}, true, true));
  EXPECT_EQ(withEvents->ChangeId(), 2);
  const auto without = FlexData::New();
  ASSERT_TRUE(without->Combine(json{{"i", 5}}, true, false));
  EXPECT_EQ(without->ChangeId(), 1);
  // A member event is raised on its holder only.
  const auto nested = FlexData::New();
  // The write of i rises from o to the root and counts there. The member event of i stays on o, so
  // the total is 2 and not 3.
  ASSERT_TRUE(nested->Combine(json{{"o", {{"i", 5}}}}, true, true));
  EXPECT_EQ(nested->ChangeId(), 2);  // the write of i, the member event of o
}

TEST(FlexDataMerge, MemberKindsAndTexts) {
  const auto tree = FlexData::New();
  (*tree)["obj"]["old"].asInt(1);
  (*tree)["text"].asString("leaf");
  (*tree)["num"].asInt(3);
  // The integers sit on the edges of 32-bit signed, 64-bit signed and 64-bit unsigned. The value
  // of u does not fit a signed 64-bit integer, so its text is right only if the merge keeps
  // unsigned numbers apart.
  ASSERT_TRUE(tree->Combine(ordered_json::parse(R"({
    "i": -2147483648, "l": 9223372036854775807, "u": 18446744073709551615, "b": false,
    "s": "سلام", "f": 0.5, "n": null, "e": {},
    "obj": {"new": true}, "text": {"under": 1}, "num": {"k": 2}})"),
                            true, false));
  struct Expect {
    const char* key;
    Kind kind;
    std::optional<std::string> text;
  };
  for (const auto& e : std::vector<Expect>{{"i", Kind::Integer, "-2147483648"},
                                           {"l", Kind::Integer, "9223372036854775807"},
                                           {"u", Kind::Integer, "18446744073709551615"},
                                           {"b", Kind::Boolean, "False"},
                                           {"s", Kind::String, "سلام"},
                                           {"f", Kind::String, "0.5"},
                                           {"n", Kind::String, std::nullopt},  // unset, not ""
                                           {"e", Kind::Object, std::nullopt},
                                           {"text", Kind::String, "leaf"},
                                           {"num", Kind::Integer, "3"}}) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ((*tree)[e.key].Type(), e.kind);
    // Data gives the raw optional text. asString would turn an unset leaf into "" and hide the
    // difference for n and e.
    EXPECT_EQ((*tree)[e.key].Data(), e.text);
  }
  // Objects merge into what is there; a leaf given children keeps its kind and JSON form.
  EXPECT_EQ(tree->ToJObject()["obj"], json::parse(R"({"old":1,"new":true})"));
  // The child can be reached through the tree, yet the JSON of text is still just "leaf", so under
  // does not appear there.
  EXPECT_EQ((*tree)["text"]["under"].asInt(), 1);
  EXPECT_EQ(tree->ToJObject()["text"], "leaf");
  EXPECT_EQ(tree->ToJObject()["num"], 3);
  EXPECT_EQ(tree->ToJObject()["n"], nullptr);
}

TEST(FlexDataMerge, DatesFromJsonAreWrittenInTheInvariantForm) {
  const auto tree = FlexData::New();
  ASSERT_TRUE(tree->Combine(json::parse(R"({"start":"2023-12-25T15:04:05Z","text":"2023-12-25"})"), true, true));
  // The hour stays in 24-hour form and is not shifted for the Z. A text with a date only, as in
  // the second member, is not converted.
  EXPECT_EQ((*tree)["start"].asString(), "12/25/2023 15:04:05");
  EXPECT_EQ((*tree)["start"].asDatetime(), Velmo::Core::DateTime(2023, 12, 25, 15, 4, 5));
  EXPECT_EQ((*tree)["text"].asString(), "2023-12-25");
  // A tree holds texts only: merging one keeps a date-like text as it is.
  const auto other = FlexData::New();
  (*other)["start"].asString("2024-01-01T00:00:00Z");
  ASSERT_TRUE(tree->Combine(*other, true, true));
  EXPECT_EQ((*tree)["start"].asString(), "2024-01-01T00:00:00Z");
}

TEST(FlexDataMerge, AFailedMergeWritesNothing) {
  Synced doc;
  (*doc.tree)["shared"].asInt(1);
  const json treeBefore = doc.tree->ToJObject();
  const json diffBefore = doc.diff->ToJObject();
  Recorder rec;
  rec.On(*doc.tree);

  json tooDeep = 1;
  // Builds the nesting from the inside out, two levels more than kMaxDepth. Moving the value
  // avoids copying the whole nest at each turn.
  for (int i = 0; i < FlexData::kMaxDepth + 2; ++i) tooDeep = json{{"d", std::move(tooDeep)}};
  struct Bad {
    const char* what;
    json value;
    const char* mentions;
  };
  // Several cases put a good member ahead of the bad one, such as lang before list. A merge that
  // wrote while it was still checking would leave lang changed.
  const std::vector<Bad> cases = {
      {"an array after good members", json::parse(R"({"a":1,"Prefs":{"lang":"fa","list":[1,2]},"z":2})"), "list"},
      {"an empty array", json::parse(R"({"shared":5,"arr":[]})"), "arr"},
      {"an array value", json::array({1, 2}), "not a JSON object"},
      {"null", json(nullptr), "not a JSON object"},
      {"a string", json("text"), "not a JSON object"},
      {"a number", json(5), "not a JSON object"},
      {"too deep", json{{"shared", 9}, {"x", tooDeep}}, "deeper"},
  };
  for (const auto& c : cases) {
    for (const bool addToDiff : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << ", AddToDiff " << addToDiff);
      // The event flag is the opposite of addToDiff, so two runs per case use both values of both
      // flags.
      const auto result = doc.tree->Combine(c.value, addToDiff, !addToDiff);
      EXPECT_FALSE(result);
      EXPECT_NE(result.ErrorMessage.find(c.mentions), std::string::npos) << result.ErrorMessage;
      EXPECT_EQ(doc.tree->ToJObject(), treeBefore);
      EXPECT_EQ(doc.diff->ToJObject(), diffBefore);
      // The recorder is attached once, so this stays empty over all the runs together, not just
      // for the latest one.
      EXPECT_TRUE(rec.heard.empty());
    }
  }

  // Both flags are off after a failed merge: writes are recorded and member events raised again.
  ASSERT_FALSE(doc.tree->Combine(cases[0].value, false, false));
  (*doc.tree)["after"].asInt(1);
  EXPECT_TRUE(doc.diff->Exist("after"));
  ASSERT_TRUE(doc.tree->Combine(json{{"m", 1}}, true, true));
  // The merge of m raises the leaf write first and the member event second. With member events
  // still off, the last entry would be ROOT:m=1.
  EXPECT_EQ(rec.heard.back(), (Heard{"ROOT", "ROOT", "1"}));
}

TEST(FlexDataMerge, MergingATree) {
  Synced doc;
  const auto other = FlexData::Parse(R"({"Prefs":{"lang":"fa"},"count":4,"on":true})");
  ASSERT_TRUE(doc.tree->Combine(*other, true, false));
  EXPECT_EQ((*doc.tree)["Prefs"]["lang"].asString(), "fa");
  EXPECT_EQ((*doc.tree)["count"].Type(), Kind::Integer);
  // The diff holds just what the other tree brought. The untouched music is not in it.
  EXPECT_EQ(doc.diff->ToJObject(), json::parse(R"({"Prefs":{"lang":"fa"},"count":4,"on":true})"));

  // A tree that cannot be turned into JSON is refused before anything is written.
  (*other)["count"].Data("four");
  const json before = doc.tree->ToJObject();
  // Data changes the text and keeps the kind, so count is now an Integer leaf with the text
  // "four", which has no JSON number. The error names that member.
  const auto result = doc.tree->Combine(*other, true, true);
  EXPECT_FALSE(result);
  EXPECT_NE(result.ErrorMessage.find("count"), std::string::npos);
  EXPECT_EQ(doc.tree->ToJObject(), before);
}

// The flags are not kept per tree: the inner merge runs on other, yet its end also ends the outer
// merge's "not into the diff". So first is left out of the diff and second gets in, although both
// belong to one Combine call.
TEST(FlexDataMerge, AMergeStartedFromAHandlerSwitchesTheFlagsOffForTheOuterOneToo) {
  Synced doc;
  const auto other = FlexData::New();
  bool nested = false;
  doc.tree->OnChange.Subscribe([&](const std::string& name, const std::optional<std::string>&, FlexData&) {
    // exchange sets nested before the inner merge starts, so that merge runs once at most. The
    // name is tested first, so other events leave nested as it is.
    if (name == "first" && !std::exchange(nested, true)) {
      // A failing ASSERT_TRUE returns from the lambda only, not from the test.
      ASSERT_TRUE(other->Combine(json{{"x", 1}}, true, true));
    }
  });
  ASSERT_TRUE(doc.tree->Combine(ordered_json::parse(R"({"first":1,"second":2})"), false, true));
  EXPECT_FALSE(doc.diff->Exist("first"));
  EXPECT_TRUE(doc.diff->Exist("second"));  // recorded once the inner merge ended
}
