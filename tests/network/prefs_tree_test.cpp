// Player prefs by dotted key on a document tree.
#include <gtest/gtest.h>

#include "core/culture.h"
#include "network/detail/prefs_tree.h"
#include "test_support.h"

namespace {

using Velmo::Data::FlexData;
using Zandrel::detail::PrefsTree;

// Checks how PrefsTree keeps typed values as text below the "Prefs" node of a document. A dotted
// key is split into levels; setters write the text form and getters parse it back, giving the
// caller's default when the text is missing or does not fit. The tests compare what the getters
// return with the raw nodes, so both the stored form and the reading rules are pinned.
class PrefsTreeTest : public testing_support::EngineTest {
 protected:
  FlexData::Ptr doc = FlexData::New();
  // Built from *doc, so doc has to stay declared above it.
  PrefsTree prefs{*doc};
  // Indexing creates a node that is not there, so tests that ask about absence use HasKey or Exist
  // instead.
  FlexData& Prefs() { return (*doc)["Prefs"]; }
};

TEST_F(PrefsTreeTest, DottedKeysAreTreeLevels) {
  prefs.SetInteger("a.b.c", 5);
  EXPECT_EQ(Prefs()["a"]["b"]["c"].Data().value_or(""), "5");
  EXPECT_EQ(Prefs()["a"]["b"]["c"].Type(), FlexData::Kind::String);
  EXPECT_EQ(prefs.GetInteger("a.b.c", 0), 5);
  EXPECT_TRUE(prefs.HasKey("a.b.c"));
  EXPECT_TRUE(prefs.HasKey("a.b"));
  EXPECT_FALSE(prefs.HasKey("a.x"));
  prefs.SetString("plain", "v");  // a key without dots is a direct child
  EXPECT_EQ(Prefs()["plain"].Data().value_or(""), "v");
  // Two dots in a row are not merged: the levels are "x", "" and "y".
  prefs.SetString("x..y", "empty level");
  EXPECT_TRUE(Prefs()["x"].Exist(""));
  EXPECT_EQ(prefs.GetString("x..y", ""), "empty level");
}

TEST_F(PrefsTreeTest, MissingPrefsGiveTheDefaultAndLeaveAnEmptyPath) {
  EXPECT_TRUE(prefs.GetBoolean("m.n", true));
  EXPECT_FALSE(prefs.GetBoolean("m.n", false));
  EXPECT_EQ(prefs.GetInteger("m.i", -7), -7);
  EXPECT_FLOAT_EQ(prefs.GetFloat("m.f", 2.5f), 2.5f);
  EXPECT_DOUBLE_EQ(prefs.GetDouble("m.d", 0.125), 0.125);
  EXPECT_EQ(prefs.GetString("m.s", "alt"), "alt");
  // The reads made the path but stored nothing.
  EXPECT_TRUE(prefs.HasKey("m.n"));
  // HasKey is true for a bare node, so it does not prove that a value was stored; the empty Data()
  // shows that none was.
  EXPECT_FALSE(Prefs()["m"]["n"].Data());
  // The vector kinds ask first and make nothing for a missing key.
  EXPECT_EQ(prefs.GetVector3("v.p", {1, 2, 3}), engine::Vector3(1, 2, 3));
  EXPECT_FALSE(prefs.HasKey("v.p"));
}

TEST_F(PrefsTreeTest, TypedTextForms) {
  prefs.SetBoolean("k", true);
  EXPECT_EQ(prefs.GetString("k", ""), "True");
  prefs.SetBoolean("k", false);
  EXPECT_EQ(prefs.GetString("k", ""), "False");
  prefs.SetInteger("i", -42);
  EXPECT_EQ(prefs.GetString("i", ""), "-42");
  prefs.SetFloat("f", 0.1f);
  // The shortest text that reads back as the same float is kept, not the digits of 0.1f widened to
  // double.
  EXPECT_EQ(prefs.GetString("f", ""), "0.1");
  EXPECT_FLOAT_EQ(prefs.GetFloat("f", 0), 0.1f);
  prefs.SetDouble("d", 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(prefs.GetDouble("d", 0), 1.0 / 3.0);
  prefs.SetQuaternion("q", engine::Quaternion(0.5f, 0.1f, 0.2f, 0.3f));  // w first in glm
  // The text order is x, y, z, w, so the 0.5 given first to the constructor comes last.
  EXPECT_EQ(prefs.GetString("q", ""), "0.1,0.2,0.3,0.5");
  EXPECT_EQ(prefs.GetQuaternion("q", {}), engine::Quaternion(0.5f, 0.1f, 0.2f, 0.3f));
  prefs.SetColor("c", {1, 0.5f, 0.25f, 0});
  EXPECT_EQ(prefs.GetString("c", ""), "1,0.5,0.25,0");
  EXPECT_EQ(prefs.GetColor("c", {}), engine::Color(1, 0.5f, 0.25f, 0));
}

TEST_F(PrefsTreeTest, NumbersAreStoredInEnUsWhateverTheDeviceCulture) {
  // German text uses a decimal comma, which would run into the commas between vector parts: 1.5
  // would read as two parts.
  Velmo::Core::Culture::SetDevice("de-DE");
  prefs.SetVector3("v", {1.5f, -2, 0.25f});
  EXPECT_EQ(prefs.GetString("v", ""), "1.5,-2,0.25");
  EXPECT_EQ(prefs.GetVector3("v", {}), engine::Vector3(1.5f, -2, 0.25f));
  prefs.SetFloat("f", 2.75f);
  EXPECT_EQ(prefs.GetString("f", ""), "2.75");
  // A failed EXPECT does not leave the test, so the culture is put back even after a mismatch
  // above.
  Velmo::Core::Culture::SetDevice("en-US");
}

TEST_F(PrefsTreeTest, TextOfAnotherKindGivesTheDefault) {
  struct Case {
    const char* text;
    bool boolean;
    int32_t integer;
    float number;
  };
  // Defaults: true, 9, 4.5. Numbers read as en-US, where "1,5" is fifteen.
  for (const Case& c : std::vector<Case>{{"TRUE", true, 9, 4.5f},
                                         {" false ", false, 9, 4.5f},
                                         {"yes", true, 9, 4.5f},
                                         {"12", true, 12, 12.0f},
                                         {"+12", true, 12, 12.0f},
                                         {"1.5", true, 9, 1.5f},
                                         {"99999999999", true, 9, 99999999999.0f},
                                         {"", true, 9, 4.5f},
                                         {"1,5", true, 9, 15.0f}}) {
    // Booleans ignore case and outer spaces. Integers take a leading plus but no fraction, no
    // group comma and nothing beyond int32, so "99999999999" gives 9 while the float read accepts
    // it.
    prefs.SetString("t", c.text);
    EXPECT_EQ(prefs.GetBoolean("t", true), c.boolean) << c.text;
    EXPECT_EQ(prefs.GetInteger("t", 9), c.integer) << c.text;
    EXPECT_FLOAT_EQ(prefs.GetFloat("t", 4.5f), c.number) << c.text;
  }
  // Covers too few parts, one bad part among three, no text, and four parts that are not numbers.
  // A single bad part drops the whole value; no half-read vector comes back.
  for (const char* text : {"1,2", "1,x,3", "", "a,b,c,d"}) {
    prefs.SetString("v", text);
    EXPECT_EQ(prefs.GetVector3("v", {7, 7, 7}), engine::Vector3(7, 7, 7)) << text;
    EXPECT_EQ(prefs.GetColor("v", engine::Color::white()), engine::Color::white()) << text;
  }
  // The text stays as it was: a failed read loses nothing.
  EXPECT_EQ(prefs.GetString("v", "?"), "a,b,c,d");
}

TEST_F(PrefsTreeTest, WritesGoThroughTheDocumentsDiff) {
  auto diff = FlexData::New();
  // The second argument collects later changes. "old" comes from the parsed input, so it is absent
  // from the diff below, which holds just the changed path.
  auto synced = FlexData::Pars(nlohmann::json{{"Prefs", {{"old", "1"}}}}, diff);
  PrefsTree tree(*synced);
  EXPECT_EQ(tree.GetString("old", ""), "1");
  tree.SetInteger("Settings.graphicLevel", 2);
  EXPECT_EQ(diff->ToJObject(), (nlohmann::json{{"Prefs", {{"Settings", {{"graphicLevel", "2"}}}}}}));
}

}  // namespace
