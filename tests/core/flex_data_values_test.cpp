// Typed writes and reads of leaves: texts, kinds, defaults for unset and unreadable texts.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/flex_data.h"

using Velmo::Core::DateTime;
using Velmo::Data::FlexData;
using Kind = FlexData::Kind;
using nlohmann::json;

namespace Velmo {
// The tests' stand-in for the backend's entity record.
class Entity {
 public:
  // The tests build the record with braces, as in Entity{"Cars", "Pride"}, so the order group,
  // name matters.
  std::string group, name;
};
}  // namespace Velmo

namespace {

// A leaf holding the given raw text (none: unset).
FlexData::Ptr Leaf(std::optional<std::string> text) {
  // The local tree pointer is gone when this returns, so the leaf has to stay usable through its
  // own Ptr. The tests that call this therefore read a leaf whose tree they do not hold.
  auto tree = FlexData::New();
  // asString makes the leaf a String whatever the text looks like, so "5" is read from a text and
  // not from an Integer leaf.
  tree->Item("v")->asString(std::move(text));
  return tree->Item("v");
}

}  // namespace

// Runs each typed setter on a leaf that already holds an integer, then checks the kind and the
// exact text it leaves.
TEST(FlexDataValues, SettersChooseKindAndText) {
  const auto tree = FlexData::New();
  auto& t = *tree;
  struct Case {
    // Doubles as the key of the leaf in the tree. It has to be unique, and the checks after the
    // loop look up "float" and "true" by it.
    const char* what;
    std::function<void(FlexData&)> write;
    Kind kind;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {"text", [](FlexData& n) { n.asString("سلام"); }, Kind::String, "سلام"},
      {"unset text", [](FlexData& n) { n.asString(std::nullopt); }, Kind::String, std::nullopt},
      {"negative integer", [](FlexData& n) { n.asInt(-2147483647 - 1); }, Kind::Integer, "-2147483648"},
      {"float", [](FlexData& n) { n.asFloat(1.5f); }, Kind::String, "1.5"},
      {"negative float", [](FlexData& n) { n.asFloat(-0.125f); }, Kind::String, "-0.125"},
      {"true", [](FlexData& n) { n.asBool(true); }, Kind::Boolean, "True"},
      {"false", [](FlexData& n) { n.asBool(false); }, Kind::Boolean, "False"},
      {"object",
       [](FlexData& n) {
         // The object is stored as one text, indented by two spaces, in a String leaf. It does not
         // become child nodes, so the kind is not Object.
         n.asJobject(json{{"a", 1}});
       },
       Kind::String, "{\n  \"a\": 1\n}"},
      {"empty object", [](FlexData& n) { n.asJobject(json::object()); }, Kind::String, "{}"},
      {"entity", [](FlexData& n) { n.asEntity("Global", "Params"); }, Kind::String, "Global,Params"},
      {"date", [](FlexData& n) { n.asDatetime(DateTime(2023, 12, 25, 15, 4, 5)); }, Kind::String,
       "12/25/2023 3:04:05 PM"},
      {"morning date", [](FlexData& n) { n.asDatetime(DateTime(2024, 1, 2, 0, 5, 9)); }, Kind::String,
       "1/2/2024 12:05:09 AM"},
      {"entity record",
       [](FlexData& n) {
         // The record is written in the same "group,name" form as the two-string overload above.
         n.asEntity(Velmo::Entity{"Cars", "Pride"});
       },
       Kind::String, "Cars,Pride"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& leaf = t[c.what];
    // The leaf starts as Integer "0", so a setter that changed only the text would fail the check
    // of the kind.
    leaf.asInt(0);  // a kind to overwrite
    c.write(leaf);
    EXPECT_EQ(leaf.Type(), c.kind);
    EXPECT_EQ(leaf.Data(), c.text);
  }
  // A float leaf is a text in the tree's JSON.
  EXPECT_EQ(t.ToJObject()["float"], "1.5");
  // The raw setter keeps the kind.
  t["true"].Data("False");
  // The text was replaced through Data, and the leaf is still the Boolean that asBool made it.
  EXPECT_EQ(t["true"].Type(), Kind::Boolean);
}

// An integer text may have spaces around it and one sign. Anything else, including a value outside
// 32 bits, gives the default.
TEST(FlexDataValues, IntegerReadsAreDecimalAndFallBack) {
  struct Case {
    std::optional<std::string> text;
    int32_t expected;  // with the default -9
  };
  // The bounds come in pairs: 2147483647 is read, while 2147483648 falls back and does not wrap to
  // a negative number. The minimum is written as -2147483647 - 1 because 2147483648 does not fit
  // an int before the minus is applied.
  for (const auto& c : std::vector<Case>{{"5", 5},
                                         {" -12 ", -12},
                                         {"+7", 7},
                                         {"2147483647", 2147483647},
                                         {"-2147483648", -2147483647 - 1},
                                         {"2147483648", -9},
                                         {"-2147483649", -9},
                                         {"9223372036854775807", -9},
                                         {"1.5", -9},
                                         {"1,000", -9},
                                         {"0x10", -9},
                                         {"+-1", -9},
                                         {"abc", -9},
                                         {"", -9},
                                         {std::nullopt, -9}}) {
    SCOPED_TRACE(c.text.value_or("<unset>"));
    const auto leaf = Leaf(c.text);
    EXPECT_EQ(leaf->asIntDef(-9), c.expected);
    // asInt falls back to 0. Here -9 marks an unreadable text, so a case whose real value is -9
    // would need another default.
    EXPECT_EQ(leaf->asInt(), c.expected == -9 ? 0 : c.expected);
  }
}

TEST(FlexDataValues, FloatBoolAndTextReadsFallBack) {
  // 1.5 and -2.25 are exact in binary, so comparing floats for equality holds.
  EXPECT_EQ(Leaf("1.5")->asFloat(), 1.5f);
  EXPECT_EQ(Leaf("-2.25")->asFloatDef(7.0f), -2.25f);
  EXPECT_EQ(Leaf("abc")->asFloatDef(7.0f), 7.0f);
  EXPECT_EQ(Leaf("abc")->asFloat(), 0.0f);
  EXPECT_EQ(Leaf(std::nullopt)->asFloatDef(7.0f), 7.0f);

  struct BoolCase {
    std::optional<std::string> text;
    std::optional<bool> value;  // none: falls back
  };
  // Case and surrounding spaces do not matter, but only the words true and false count. "1" and
  // "yes" are not read as true.
  for (const auto& c : std::vector<BoolCase>{{"True", true},
                                             {"false", false},
                                             {"TRUE", true},
                                             {" fAlSe ", false},
                                             {"yes", std::nullopt},
                                             {"1", std::nullopt},
                                             {"", std::nullopt},
                                             {std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(c.text.value_or("<unset>"));
    const auto leaf = Leaf(c.text);
    // Both defaults are needed to tell a read value from a fallback: "yes" gives true and then
    // false, following the default, while "True" gives true both times.
    EXPECT_EQ(leaf->asBoolDef(true), c.value.value_or(true));
    EXPECT_EQ(leaf->asBoolDef(false), c.value.value_or(false));
    EXPECT_EQ(leaf->asBool(), c.value.value_or(false));
  }

  EXPECT_EQ(Leaf(std::nullopt)->asString(), "");
  EXPECT_EQ(Leaf(std::nullopt)->asStringDef("d"), "d");
  // An empty text is a set value, so the default is not used. Only an unset leaf takes it.
  EXPECT_EQ(Leaf("")->asStringDef("d"), "");
  EXPECT_EQ(Leaf("x")->asStringDef("d"), "x");
}

TEST(FlexDataValues, DateReadsAreEnUSAndFallBack) {
  const DateTime when(2023, 12, 25, 15, 4, 5);
  // Differs from DateTime::MinValue, so the fallback of asDatetimeDef cannot be mistaken for that
  // of asDatetime.
  const DateTime def(2000, 1, 1);
  struct Case {
    std::optional<std::string> text;
    std::optional<DateTime> date;  // none: falls back
  };
  // The first two texts give the same moment from the 12-hour and the 24-hour form, and a date
  // alone means midnight.
  for (const auto& c : std::vector<Case>{{"12/25/2023 3:04:05 PM", when},
                                         {"12/25/2023 15:04:05", when},  // the merge's invariant form
                                         {"12/25/2023", DateTime(2023, 12, 25)},
                                         {"25/12/2023 15:04:05", std::nullopt},  // day first is no en-US date
                                         {"abc", std::nullopt},
                                         {"", std::nullopt},
                                         {std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(c.text.value_or("<unset>"));
    const auto leaf = Leaf(c.text);
    EXPECT_EQ(leaf->asDatetimeDef(def), c.date.value_or(def));
    EXPECT_EQ(leaf->asDatetime(), c.date.value_or(DateTime::MinValue()));
  }
  // The root itself is the leaf here: it holds the date's text, and that single write makes its
  // ChangeId 1.
  const auto tree = FlexData::FromDatetime(when);
  EXPECT_EQ(tree->asDatetime(), when);
  EXPECT_EQ(tree->ChangeId(), 1);
}

TEST(FlexDataValues, EmbeddedObjectsReadBackOrGiveAnEmptyObject) {
  const auto tree = FlexData::New();
  (*tree)["o"].asJobject(json::parse(R"({"name":"Pride","engine":3,"parts":{"hood":1}})"));
  EXPECT_EQ((*tree)["o"].asJobject(), json::parse(R"({"name":"Pride","engine":3,"parts":{"hood":1}})"));
  // "[1,2]" and "5" are valid JSON but no objects, while "abc" and "{" do not parse at all. Both
  // kinds end in the same empty object.
  for (const auto& text : std::vector<std::optional<std::string>>{std::nullopt, "", "abc", "[1,2]", "5", "{"}) {
    SCOPED_TRACE(text.value_or("<unset>"));
    const auto read = Leaf(text)->asJobject();
    // This check is needed beside empty(), because a JSON null is also empty.
    EXPECT_TRUE(read.is_object());
    EXPECT_TRUE(read.empty());
  }
}

TEST(FlexDataValues, EntityReferencesAreFoundThroughTheRegisteredLookup) {
  const auto known = std::make_shared<Velmo::Entity>(Velmo::Entity{"Global", "Params"});
  std::vector<std::pair<std::string, std::string>> asked;
  // EntityLookup is shared by all FlexData, and this handler refers to locals of the test. It must
  // be taken out again before they go out of scope.
  FlexData::EntityLookup = [&](const std::string& group, const std::string& name) -> std::shared_ptr<Velmo::Entity> {
    asked.emplace_back(group, name);
    return group == known->group && name == known->name ? known : nullptr;
  };
  // Compares the pointers, so the very object that the lookup returned has to come back, not an
  // equal copy.
  EXPECT_EQ(Leaf("Global,Params")->asEntity(), known);
  EXPECT_EQ(Leaf("Global,Params,extra")->asEntity(), known);  // the third part is ignored
  EXPECT_EQ(Leaf("Global,Other")->asEntity(), nullptr);
  EXPECT_EQ(Leaf("Global")->asEntity(), nullptr);  // no comma: not even looked up
  EXPECT_EQ(Leaf(std::nullopt)->asEntity(), nullptr);
  // Five reads led to three lookups: "Global" and the unset leaf gave null without asking.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                       {"Global", "Params"}, {"Global", "Params"}, {"Global", "Other"}}));
  // Removes the handler before known and asked are destroyed, and also sets up the last check:
  // with no lookup registered, a well-formed reference gives null.
  FlexData::EntityLookup = nullptr;
  EXPECT_EQ(Leaf("Global,Params")->asEntity(), nullptr);
}

// "12" reads as an integer and a float but not as a bool, an object or an entity, so the calls
// cover both successful reads and fallbacks. Neither may be stored back into the leaf.
TEST(FlexDataValues, ReadsChangeNothingAndRaiseNothing) {
  const auto diff = FlexData::New();
  const auto tree = FlexData::Pars(json::parse(R"({"v":"12"})"), diff);
  int heard = 0;
  // Subscribed after the tree is built, so that only events from the reads could be counted.
  tree->OnChange.Subscribe([&](const std::string&, const std::optional<std::string>&, FlexData&) { ++heard; });
  auto& v = (*tree)["v"];
  (void)v.asString();
  (void)v.asInt();
  (void)v.asFloat();
  (void)v.asBool();
  (void)v.asJobject();
  (void)v.asEntity();
  (void)v.Data();
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(diff->GetProperties().empty());
  EXPECT_EQ(v.Data(), "12");
  // A successful asInt does not turn the text leaf into an Integer.
  EXPECT_EQ(v.Type(), Kind::String);
}
