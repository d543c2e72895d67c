// The diff tree, change events, create-on-read and the key setter.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/flex_data.h"

using Velmo::Data::FlexData;
using Kind = FlexData::Kind;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

struct Heard {
  std::string node;  // the node the handler sits on
  std::string name;  // the name the event carries
  std::optional<std::string> value;
};

// Records every event raised on the given nodes.
struct Recorder {
  std::vector<Heard> heard;
  void On(FlexData& node) {
    node.OnChange.Subscribe([this](const std::string& name, const std::optional<std::string>& value, FlexData& at) {
      heard.push_back({at.Name(), name, value});
    });
  }
};

// A synced document as the backend keeps it: a tree with a counting diff tree attached.
struct Synced {
  FlexData::Ptr diff = FlexData::New();
  FlexData::Ptr tree = FlexData::Pars(ordered_json::parse(R"({"x":{"y":1},"keep":"old"})"), diff);
};

}  // namespace

TEST(FlexDataDiff, SequenceOfWritesGivesExactlyTheLatestValueOfEachWrittenNode) {
  Synced doc;
  int diffEvents = 0;
  doc.diff->OnChange.Subscribe([&](const std::string&, const std::optional<std::string>&, FlexData&) { ++diffEvents; });
  auto& t = *doc.tree;

  t["x"]["y"].asInt(5);
  t["x"]["y"].asInt(6);  // the later value wins
  t["name"].asString("علی");
  t["f"].asFloat(1.5f);  // a float is a text
  t["flag"].asBool(true);
  EXPECT_EQ(t["r"]["s"].asString(), "");  // reading creates in the tree only
  t["p"].asString(std::nullopt);          // unset travels as null
  t["deep"]["er"]["est"].asInt(-1);
  t["kind"].asInt(1);
  t["kind"].asString("now text");  // the diff takes the latest kind too
  t["j"].asJobject(json{{"k", 1}});
  t["e"].asEntity("Cars", "Pride");

  EXPECT_EQ(doc.diff->ToOrderedJObject(), ordered_json::parse(R"({
    "x": {"y": 6}, "name": "علی", "f": "1.5", "flag": true, "p": null,
    "deep": {"er": {"est": -1}}, "kind": "now text", "j": "{\n  \"k\": 1\n}", "e": "Cars,Pride"})"));
  EXPECT_EQ(doc.diff->ChangeId(), 11);  // one per write, heard on the diff root
  EXPECT_EQ(diffEvents, 11);
  EXPECT_FALSE(doc.diff->Exist("keep"));
  EXPECT_FALSE(doc.diff->Exist("r"));
  // Every node of the tree shares the diff tree.
  EXPECT_EQ(t["keep"].Diff(), doc.diff);
  EXPECT_EQ(t["r"]["s"].Diff(), doc.diff);
}

TEST(FlexDataDiff, ClearingTheDiffAfterTakingItStartsAFreshOne) {
  Synced doc;
  (*doc.tree)["x"]["y"].asInt(2);
  (*doc.tree)["a"].asString("1");
  const json taken = doc.diff->ToJObject();
  EXPECT_EQ(taken, json::parse(R"({"x":{"y":2},"a":"1"})"));

  int heard = 0;
  doc.diff->OnChange.Subscribe([&](const std::string&, const std::optional<std::string>&, FlexData&) { ++heard; });
  doc.diff->Clear();
  EXPECT_EQ(heard, 1);  // clearing is a write of the diff root itself
  EXPECT_TRUE(doc.diff->GetProperties().empty());
  EXPECT_EQ(doc.diff->ToJObject(), json::object());
  EXPECT_EQ(taken, json::parse(R"({"x":{"y":2},"a":"1"})"));  // what was taken is a copy

  (*doc.tree)["b"].asBool(false);
  EXPECT_EQ(doc.diff->ToJObject(), json::parse(R"({"b":false})"));
  // The tree itself is untouched by clearing its diff.
  EXPECT_EQ(doc.tree->ToJObject(), json::parse(R"({"x":{"y":2},"keep":"old","a":"1","b":false})"));
}

TEST(FlexDataDiff, RootWritesAndDetachedDiffs) {
  const auto diff = FlexData::New();
  const auto tree = FlexData::Pars(json::object(), diff);
  tree->asInt(3);  // a root mirrors into the diff child named like itself
  EXPECT_EQ(diff->ToJObject(), json::parse(R"({"ROOT":3})"));

  tree->SetDiff(nullptr);
  (*tree)["later"].asInt(1);
  EXPECT_FALSE(diff->Exist("later"));
  EXPECT_EQ((*tree)["later"].Diff(), nullptr);

  // A tree parsed without a diff records nothing anywhere.
  const auto plain = FlexData::Parse(R"({"a":1})");
  (*plain)["a"].asInt(2);
  EXPECT_EQ((*plain)["a"].Diff(), nullptr);
}

TEST(FlexDataDiff, ReadingAMissingKeyCreatesItSilently) {
  Synced doc;
  Recorder rec;
  rec.On(*doc.tree);
  auto& t = *doc.tree;
  EXPECT_FALSE(t.Exist("a"));
  EXPECT_FALSE(t.Exist("a"));  // asking creates nothing

  EXPECT_EQ(t["a"]["b"].asString(), "");
  EXPECT_TRUE(t.Exist("a"));
  EXPECT_TRUE(t["a"].Exist("b"));
  EXPECT_EQ(t["a"].Type(), Kind::Object);
  EXPECT_EQ(t["a"]["b"].Data(), std::nullopt);
  EXPECT_EQ(t["a"]["b"].Parent().get(), &t["a"]);
  EXPECT_EQ(t.ToJObject()["a"], json::parse(R"({"b":{}})"));
  EXPECT_EQ(t[7].Name(), "7");  // an integer index is its decimal key
  EXPECT_TRUE(rec.heard.empty());
  EXPECT_TRUE(doc.diff->GetProperties().empty());
  EXPECT_EQ(t.Item("a").get(), &t["a"]);
}

TEST(FlexDataDiff, ChangeEventsReachTheNodeAndEveryAncestorOncePerWrite) {
  const auto root = FlexData::New();
  auto& leaf = (*root)["a"]["b"]["c"];
  Recorder rec;
  rec.On(leaf);
  rec.On((*root)["a"]["b"]);
  rec.On((*root)["a"]);
  rec.On(*root);
  rec.On((*root)["a"]["sibling"]);  // not on the path: hears nothing

  leaf.asInt(9);
  ASSERT_EQ(rec.heard.size(), 4u);
  const std::vector<std::string> order = {"c", "b", "a", "ROOT"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rec.heard[i].node, order[i]);
    EXPECT_EQ(rec.heard[i].name, "c");
    EXPECT_EQ(rec.heard[i].value, "9");
  }
  EXPECT_EQ(root->ChangeId(), 1);

  rec.heard.clear();
  (*root)["a"]["b"].asString(std::nullopt);  // a write in the middle goes up only
  ASSERT_EQ(rec.heard.size(), 3u);
  EXPECT_EQ(rec.heard[0].node, "b");
  EXPECT_EQ(rec.heard[2].node, "ROOT");
  EXPECT_EQ(rec.heard[0].value, std::nullopt);
  EXPECT_EQ(root->ChangeId(), 2);

  // Trees made by Pars or a named constructor do not count.
  const auto parsed = FlexData::Pars(json::object(), nullptr);
  (*parsed)["k"].asInt(1);
  EXPECT_EQ(parsed->ChangeId(), 0);
  const auto named = FlexData::New("named");
  (*named)["k"].asInt(1);
  EXPECT_EQ(named->ChangeId(), 0);
  // The conversions write once into a counting root.
  EXPECT_EQ(FlexData::FromInt(4)->ChangeId(), 1);
}

TEST(FlexDataDiff, HandlersMayReshapeTheTreeWhileAnEventIsUnderWay) {
  const auto root = FlexData::New();
  std::weak_ptr<FlexData> watched = (*root)["a"]["b"].shared_from_this();
  int heardOnA = 0;
  bool cleared = false;
  (*root)["a"].OnChange.Subscribe([&](const std::string&, const std::optional<std::string>&, FlexData& a) {
    ++heardOnA;
    if (!std::exchange(cleared, true)) a.Clear();  // drops the written node while its event climbs
  });
  (*root)["a"]["b"].asInt(1);
  EXPECT_EQ(heardOnA, 2);  // the write of b, then Clear's own write of a
  EXPECT_EQ(root->ChangeId(), 2);
  EXPECT_TRUE((*root)["a"].Children().empty());
  EXPECT_TRUE(watched.expired());

  // A node kept after its tree is gone can still be written.
  FlexData::Ptr orphan;
  {
    const auto tree = FlexData::New();
    orphan = (*tree)["x"]["y"].shared_from_this();
  }
  orphan->asInt(3);
  EXPECT_EQ(orphan->asInt(), 3);
  EXPECT_EQ(orphan->Parent(), nullptr);
}

TEST(FlexDataDiff, ClearMakesAnEmptyObjectAndTellsTheDiffOnlyOfItsOwnWrite) {
  Synced doc;
  Recorder rec;
  rec.On(*doc.tree);
  (*doc.tree)["x"]["z"].asInt(1);
  rec.heard.clear();

  (*doc.tree)["x"].Clear();
  EXPECT_EQ((*doc.tree)["x"].Type(), Kind::Object);
  EXPECT_TRUE((*doc.tree)["x"].Children().empty());
  ASSERT_EQ(rec.heard.size(), 1u);
  EXPECT_EQ(rec.heard[0].name, "x");
  EXPECT_EQ(rec.heard[0].value, std::nullopt);
  // In the diff x is a removal: what was written below it before went with it.
  EXPECT_EQ(doc.diff->ToJObject(), json::parse(R"({"x":{}})"));
  EXPECT_EQ(doc.diff->DiffToJObject(), json::parse(R"({"x":null})"));

  (*doc.tree)["keep"].Clear();  // a leaf becomes an empty object
  EXPECT_EQ(doc.tree->ToJObject()["keep"], json::object());
  EXPECT_EQ((*doc.diff)["keep"].Type(), Kind::Object);
}

TEST(FlexDataDiff, KeySetterCopiesTheValueInPlaceAndSyncsAllOfIt) {
  Synced doc;
  auto& t = *doc.tree;
  t["after"].asInt(0);
  doc.diff->Clear();
  const auto oldChild = t.Item("x");
  Recorder rec;
  rec.On(t);

  const auto value = FlexData::Parse(R"({"n":{"deep":2},"s":"v"})");
  t.Set("x", *value);
  EXPECT_EQ(t.GetProperties(), (std::vector<std::string>{"x", "keep", "after"}));  // same place
  EXPECT_EQ(oldChild->Parent(), nullptr);
  EXPECT_NE(t.Item("x"), oldChild);
  EXPECT_EQ(t["x"].Parent().get(), &t);
  EXPECT_EQ(t.ToJObject()["x"], json::parse(R"({"n":{"deep":2},"s":"v"})"));
  ASSERT_EQ(rec.heard.size(), 1u);  // one write: the node itself
  EXPECT_EQ(rec.heard[0].name, "x");

  // A copy, not a share.
  (*value)["s"].asString("changed");
  EXPECT_EQ(t["x"]["s"].asString(), "v");

  // The diff holds the whole new subtree, and later writes below it are recorded too.
  EXPECT_EQ(doc.diff->ToJObject(), json::parse(R"({"x":{"n":{"deep":2},"s":"v"}})"));
  doc.diff->Clear();
  t["x"]["n"]["deep"].asInt(3);
  EXPECT_EQ(doc.diff->ToJObject(), json::parse(R"({"x":{"n":{"deep":3}}})"));

  // A leaf value brings its kind and text; a new key is appended.
  t.Set("count", *FlexData::FromInt(5));
  EXPECT_EQ(t["count"].Type(), Kind::Integer);
  EXPECT_EQ(t["count"].asInt(), 5);
  EXPECT_EQ(t.GetProperties().back(), "count");
  t.Set(2, *FlexData::FromBool(true));
  EXPECT_TRUE(t["2"].asBool());

  // Setting a child from itself is safe.
  t.Set("x", t["x"]);
  EXPECT_EQ(t.ToJObject()["x"], json::parse(R"({"n":{"deep":3},"s":"v"})"));
}

TEST(FlexDataDiff, ManyChildrenKeepOrderAndLookUpByKey) {
  Synced doc;
  auto& t = (*doc.tree)["wide"];
  for (int i = 0; i < 200; ++i) t[std::to_string(199 - i)].asInt(i);
  t.Set("150", *FlexData::FromString("replaced"));
  const auto keys = t.GetProperties();
  ASSERT_EQ(keys.size(), 200u);
  EXPECT_EQ(keys.front(), "199");
  EXPECT_EQ(keys[49], "150");
  EXPECT_EQ(t["150"].asString(), "replaced");
  EXPECT_EQ(t["0"].asInt(), 199);
  EXPECT_TRUE(t.Exist("42"));
  EXPECT_FALSE(t.Exist("200"));
  EXPECT_EQ((*doc.diff)["wide"].GetProperties().size(), 200u);

  // Emptied and filled again, a wide node finds only its new children.
  t.Clear();
  EXPECT_FALSE(t.Exist("150"));
  for (int i = 0; i < 40; ++i) t["k" + std::to_string(i)].asInt(i);
  EXPECT_EQ(t.GetProperties().size(), 40u);
  EXPECT_EQ(t["k39"].asInt(), 39);
  EXPECT_FALSE(t.Exist("150"));

  // A repeated key in a wide text keeps its first place and its last value.
  std::string text = "{";
  for (int i = 0; i < 50; ++i) text += "\"p" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"p7\":\"again\"}";
  const auto parsed = FlexData::Parse(text);
  ASSERT_EQ(parsed->GetProperties().size(), 50u);
  EXPECT_EQ(parsed->GetProperties()[7], "p7");
  EXPECT_EQ((*parsed)["p7"].asString(), "again");
  EXPECT_EQ((*parsed)["p49"].asInt(), 49);
}

// What a sync sends: unset values and cleared nodes as null; a node cleared (or set to an object)
// and written below again as a removal first, then its new values.
TEST(FlexDataDiff, RemovalsAreNullAndARefilledNodeIsRemovedFirst) {
  struct Case {
    const char* name;
    void (*write)(FlexData& tree);
    const char* diff;
    const char* removals;
  };
  const std::vector<Case> cases = {
      {"unset text", [](FlexData& t) { t["keep"].asString(std::nullopt); }, R"({"keep":null})", "{}"},
      {"unset integer", [](FlexData& t) { t["x"]["y"].Data(std::nullopt); }, R"({"x":{"y":null}})", "{}"},
      {"cleared node", [](FlexData& t) { t["x"].Clear(); }, R"({"x":null})", "{}"},
      {"written below, then cleared",
       [](FlexData& t) {
         t["x"]["z"].asInt(2);
         t["x"].Clear();
       },
       R"({"x":null})", "{}"},
      {"cleared, then filled again",
       [](FlexData& t) {
         t["x"].Clear();
         t["x"]["w"].asInt(4);
       },
       R"({"x":{"w":4}})", R"({"x":null})"},
      {"unset, then set again",
       [](FlexData& t) {
         t["keep"].asString(std::nullopt);
         t["keep"].asString("new");
       },
       R"({"keep":"new"})", "{}"},
      {"key set to an object", [](FlexData& t) { t.Set("x", *FlexData::Parse(R"({"v":true})")); }, R"({"x":{"v":true}})",
       R"({"x":null})"},
      {"a plain write", [](FlexData& t) { t["x"]["y"].asInt(5); }, R"({"x":{"y":5}})", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Synced doc;
    c.write(*doc.tree);
    EXPECT_EQ(doc.diff->DiffToJObject(), json::parse(c.diff));
    EXPECT_EQ(doc.diff->DiffRemovals(), json::parse(c.removals));
    doc.diff->Clear();
    EXPECT_EQ(doc.diff->DiffToJObject(), json::object());
    EXPECT_EQ(doc.diff->DiffRemovals(), json::object());
  }
}
