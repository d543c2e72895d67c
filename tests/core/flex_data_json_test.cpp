// JSON text <-> tree: kinds, texts, order, and what bad input gives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/flex_data.h"
#include "core/force_fix_util.h"

using Velmo::Data::FlexData;
using Velmo::Data::FlexDataError;
using Kind = FlexData::Kind;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

std::string Compact(const std::string& indented) { return ordered_json::parse(indented).dump(); }

struct RoundTrip {
  const char* what;
  const char* input;     // a JSON object text
  const char* expected;  // the compact form of the tree's JSON text
};

}  // namespace

TEST(FlexDataJson, RoundTripKeepsValuesKindsAndOrder) {
  const std::vector<RoundTrip> cases = {
      {"empty root", R"({})", R"({})"},
      {"nested and empty objects", R"({"a":{"b":{"c":1},"e":{}},"z":{}})", R"({"a":{"b":{"c":1},"e":{}},"z":{}})"},
      {"member order kept, not sorted", R"({"zeta":1,"Alpha":2,"beta":3})", R"({"zeta":1,"Alpha":2,"beta":3})"},
      {"32-bit edges", R"({"max":2147483647,"min":-2147483648,"zero":0})",
       R"({"max":2147483647,"min":-2147483648,"zero":0})"},
      {"just past 32 bits", R"({"over":2147483648,"under":-2147483649})", R"({"over":2147483648,"under":-2147483649})"},
      {"64-bit edges", R"({"max":9223372036854775807,"min":-9223372036854775808,"umax":18446744073709551615})",
       R"({"max":9223372036854775807,"min":-9223372036854775808,"umax":18446744073709551615})"},
      {"booleans", R"({"t":true,"f":false})", R"({"t":true,"f":false})"},
      {"floats become en-US texts", R"({"half":1.5,"neg":-0.25,"whole":2.0,"big":1e20})",
       R"({"half":"1.5","neg":"-0.25","whole":"2","big":"1E+20"})"},
      {"null becomes an empty text", R"({"n":null})", R"({"n":""})"},
      {"embedded JSON stays a text", R"({"j":"{\"k\": [1, 2]}"})", R"({"j":"{\"k\": [1, 2]}"})"},
      {"arrays become their indented text", R"({"arr":[1,"x",{"k":true}],"none":[]})",
       R"({"arr":"[\n  1,\n  \"x\",\n  {\n    \"k\": true\n  }\n]","none":"[]"})"},
      {"entity references", R"({"car":"Cars,Pride"})", R"({"car":"Cars,Pride"})"},
      {"ISO dates become en-US date texts",
       R"({"utc":"2023-12-25T15:04:05Z","plain":"2024-02-29T00:00:00.1234567","noon":"2023-01-05T12:30:00Z"})",
       R"({"utc":"12/25/2023 3:04:05 PM","plain":"2/29/2024 12:00:00 AM","noon":"1/5/2023 12:30:00 PM"})"},
      {"date-like texts that are no dates stay",
       R"({"short":"2023-12-25","month":"2023-13-25T15:04:05Z","space":"2023-12-25 15:04:05","tail":"2023-12-25T15:04:05Zx"})",
       R"({"short":"2023-12-25","month":"2023-13-25T15:04:05Z","space":"2023-12-25 15:04:05","tail":"2023-12-25T15:04:05Zx"})"},
      {"Persian and other non-ASCII texts", R"({"fa":"سلام دنیا ۱۲۳","emoji":"🚗💨","de":"Straße","ک":"کلید"})",
       R"({"fa":"سلام دنیا ۱۲۳","emoji":"🚗💨","de":"Straße","ک":"کلید"})"},
      {"escapes are decoded", R"({"esc":"\u0627\u0628 \"q\" \\ \t\n"})", R"({"esc":"اب \"q\" \\ \t\n"})"},
      {"a repeated key keeps its first place and its last value", R"({"a":1,"b":2,"a":{"x":3}})",
       R"({"a":{"x":3},"b":2})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tree = FlexData::Parse(c.input);
    const std::string text = tree->ToString();
    EXPECT_EQ(Compact(text), c.expected);
    // A second trip changes nothing more.
    EXPECT_EQ(FlexData::Parse(text)->ToString(), text);
    // The object forms agree with the text.
    EXPECT_EQ(tree->ToOrderedJObject().dump(), c.expected);
    EXPECT_EQ(tree->ToJObject(), json::parse(c.expected));
  }
}

// The tree's text is the JSON writer's indented form of its object, character for character.
TEST(FlexDataJson, TextIsTheIndentedFormOfTheObject) {
  const auto tree = FlexData::Parse(R"({"a":{"b":{"c":1},"e":{}},"s":"x\"\\\u0001\u001f\u007f/","fa":"سلام","t":true,"f":false,
                                        "n":null,"u":18446744073709551615,"neg":-9223372036854775808,"z":{}})");
  auto& more = (*tree)["more"];
  more["unset"].asString(std::nullopt);
  more["bad utf8 \xC3"].asString(std::string("x\xFF\xC3y"));
  more["padded int"].asInt(0);
  more["padded int"].Data(std::string(" +007 "));
  more["bool text"].asBool(true);
  more["bool text"].Data(std::string("TRUE"));
  more["leaf with children"].asString(std::string("kept"));
  more["leaf with children"]["below"].asInt(3);
  auto* deep = &more["deep"];
  for (int i = 0; i < 40; ++i) deep = &(*deep)["d" + std::to_string(i)];
  deep->asInt(-1);
  const std::string expected =
      tree->ToOrderedJObject().dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
  EXPECT_EQ(tree->ToString(), expected);
  EXPECT_NE(expected.find("\\u0001"), std::string::npos);
  EXPECT_NE(expected.find("\"padded int\": 7"), std::string::npos);
  EXPECT_EQ(FlexData::New()->ToString(), "{}");

  // Texts of embedded objects: the same form for every JSON type.
  const auto obj = json::parse(R"({"f":1.5,"big":1e20,"tiny":-2.5e-7,"arr":[[],[1,[{}]],{"k":null}],"o":{},
                                   "q":"\"\u0002é","u":18446744073709551615,"i":-3,"b":false})");
  more["embedded"].asJobject(obj);
  EXPECT_EQ(more["embedded"].Data(), obj.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace));
}

TEST(FlexDataJson, LeafKindsAndTextsFromEachJsonType) {
  // integer, boolean, string, float, null, array, empty object: 6, 9, 8, 8, 8, 8, 1.
  const auto tree =
      FlexData::Parse(R"({"i":-7,"b":true,"s":"x","f":1.5,"n":null,"a":[1,2],"o":{},"big":9223372036854775807})");
  struct Expect {
    const char* key;
    Kind kind;
    std::optional<std::string> text;
  };
  for (const auto& e : std::vector<Expect>{{"i", Kind::Integer, "-7"},
                                           {"b", Kind::Boolean, "True"},
                                           {"s", Kind::String, "x"},
                                           {"f", Kind::String, "1.5"},
                                           {"n", Kind::String, ""},
                                           {"a", Kind::String, "[\n  1,\n  2\n]"},
                                           {"o", Kind::Object, std::nullopt},
                                           {"big", Kind::Integer, "9223372036854775807"}}) {
    SCOPED_TRACE(e.key);
    ASSERT_TRUE(tree->Exist(e.key));
    EXPECT_EQ((*tree)[e.key].Type(), e.kind);
    EXPECT_EQ((*tree)[e.key].Data(), e.text);
  }
  EXPECT_EQ(tree->GetProperties(), (std::vector<std::string>{"i", "b", "s", "f", "n", "a", "o", "big"}));
  EXPECT_EQ(tree->Name(), "ROOT");
  EXPECT_EQ((*tree)["i"].Parent(), tree);
  // A 64-bit leaf is no 32-bit integer: asInt falls back, the text keeps the value.
  EXPECT_EQ((*tree)["big"].asIntDef(-1), -1);
  EXPECT_EQ((*tree)["i"].asInt(), -7);
}

TEST(FlexDataJson, BuildingFromJsonObjectsOfEitherFlavour) {
  const json sorted = json::parse(R"({"b":{"y":true},"a":3})");
  const auto fromSorted = FlexData::Parse(sorted);
  EXPECT_EQ(fromSorted->GetProperties(), (std::vector<std::string>{"a", "b"}));  // the object's own order
  EXPECT_EQ(fromSorted->ToJObject(), sorted);

  const ordered_json ordered = ordered_json::parse(R"({"b":{"y":true},"a":3})");
  const auto fromOrdered = FlexData::Pars(ordered, nullptr);
  EXPECT_EQ(fromOrdered->GetProperties(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(fromOrdered->ToOrderedJObject(), ordered);
  EXPECT_EQ((*fromOrdered)["b"]["y"].Parent().get(), &(*fromOrdered)["b"]);

  const auto named = FlexData::New("Avatar", json::parse(R"({"hair":2})"));
  EXPECT_EQ(named->Name(), "Avatar");
  EXPECT_EQ((*named)["hair"].asInt(), 2);
  EXPECT_TRUE(FlexData::New("x", json::array({1}))->Children().empty());
}

TEST(FlexDataJson, BadTextGivesAnEmptyCountingTree) {
  const std::vector<std::string> bad = {
      "",
      "null",
      "   ",
      "{",
      R"({"a":1,})",
      R"({"a":1} trailing)",
      R"([{"a":1}])",
      "42",
      R"("text")",
      R"({'a':1})",
      "{\"a\":\"\xff\xfe\"}",  // not UTF-8
      std::string(600, '[') + std::string(600, ']'),
      "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
      [] {
        std::string deep;
        for (int i = 0; i < FlexData::kMaxDepth + 5; ++i) deep += "{\"d\":";
        deep += "1";
        for (int i = 0; i < FlexData::kMaxDepth + 5; ++i) deep += "}";
        return deep;
      }(),
  };
  for (const auto& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto tree = FlexData::Parse(text);
    EXPECT_EQ(tree->Name(), "ROOT");
    EXPECT_TRUE(tree->Children().empty());
    EXPECT_EQ(tree->ToString(), "{}");
    // Made like New(): it counts its events.
    tree->Item("k")->asInt(1);
    EXPECT_EQ(tree->ChangeId(), 1);
  }
  // A valid text makes a tree that does not count.
  const auto good = FlexData::Parse(R"({"k":0})");
  (*good)["k"].asInt(1);
  EXPECT_EQ(good->ChangeId(), 0);
  // Nesting up to the limit is fine.
  std::string deep;
  for (int i = 0; i < FlexData::kMaxDepth; ++i) deep += "{\"d\":";
  deep += "1";
  for (int i = 0; i < FlexData::kMaxDepth; ++i) deep += "}";
  EXPECT_EQ(FlexData::Parse(deep)->GetProperties().size(), 1u);
}

TEST(FlexDataJson, DatesWithAnOffsetAreReadAsTheDevicesLocalTime) {
  using Velmo::Core::DateTime;
  using Velmo::Core::DateTimeKind;
  const auto localText = [](DateTime utc) { return Velmo::Core::ForceFixUtil::DateTimeToString(utc.ToLocalTime()); };
  const auto fromText = FlexData::Parse(R"({"d":"2023-12-25T15:04:05+01:00","e":"2023-12-25T15:04:05-0030"})");
  EXPECT_EQ((*fromText)["d"].asString(), localText(DateTime(2023, 12, 25, 14, 4, 5, DateTimeKind::Utc)));
  EXPECT_EQ((*fromText)["e"].asString(), localText(DateTime(2023, 12, 25, 15, 34, 5, DateTimeKind::Utc)));
  const auto fromObject = FlexData::Parse(json::parse(R"({"d":"2023-12-25T15:04:05+03:30"})"));
  EXPECT_EQ((*fromObject)["d"].asString(), localText(DateTime(2023, 12, 25, 11, 34, 5, DateTimeKind::Utc)));
}

TEST(FlexDataJson, TooDeepJsonObjectIsRefusedWithAnError) {
  json deep = 1;
  for (int i = 0; i < FlexData::kMaxDepth + 2; ++i) deep = json{{"d", std::move(deep)}};
  EXPECT_THROW(FlexData::Parse(deep), FlexDataError);
  EXPECT_THROW(FlexData::New("n", deep), FlexDataError);
}

TEST(FlexDataJson, LeavesWhoseTextDoesNotFitTheirKindFailToConvert) {
  struct Case {
    const char* what;
    Kind kind;
    std::optional<std::string> text;
  };
  for (const auto& c : std::vector<Case>{{"integer text abc", Kind::Integer, "abc"},
                                         {"integer with a fraction", Kind::Integer, "1.5"},
                                         {"integer past 64 bits", Kind::Integer, "18446744073709551616"},
                                         {"unset integer", Kind::Integer, std::nullopt},
                                         {"boolean text yes", Kind::Boolean, "yes"},
                                         {"unset boolean", Kind::Boolean, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    const auto tree = FlexData::New();
    auto& leaf = (*tree)["deep"]["leaf"];
    if (c.kind == Kind::Integer)
      leaf.asInt(0);
    else
      leaf.asBool(false);
    leaf.Data(c.text);  // the raw setter keeps the kind
    EXPECT_THROW(tree->ToJObject(), FlexDataError);
    EXPECT_THROW(tree->ToOrderedJObject(), FlexDataError);
    EXPECT_THROW(tree->ToString(), FlexDataError);
  }
  // Readable forms of both kinds convert.
  const auto tree = FlexData::New();
  (*tree)["i"].asInt(0);
  (*tree)["i"].Data(" +42 ");
  (*tree)["b"].asBool(false);
  (*tree)["b"].Data("tRUE");
  EXPECT_EQ(tree->ToJObject(), json::parse(R"({"i":42,"b":true})"));
}

TEST(FlexDataJson, KindDecidesTheJsonFormEvenWithChildren) {
  const auto tree = FlexData::New();
  (*tree)["leaf"].asString("text");
  (*tree)["leaf"]["hidden"].asInt(1);  // a leaf may carry children; its JSON form is its text
  (*tree)["unset"].asString(std::nullopt);
  EXPECT_EQ(tree->ToJObject(), json::parse(R"({"leaf":"text","unset":null})"));
}
