/*
 * Checks how a localized text is resolved: which language's text is picked, how markers are filled
 * in, which digits are used, and how the text is read from JSON. The tests build an LString by
 * hand, by constructor or by Parse, optionally give it parameters, and compare the result of
 * ValueFor for a given language and nickname. The last test needs the engine fixture because Value
 * takes the language from the backend client instead of an argument.
 */
#include <string>
#include <vector>

#include "backend/l_string.h"
#include "backend/velmo_server.h"
#include "test_support.h"

using backend::VelmoServer;
using testing_support::EngineTest;
using Velmo::Data::LParam;
using Velmo::Data::LString;

namespace {

// The indices ValueFor takes. They run from 0 to 6, so the loops below stop before 7, and the
// table uses 9 as an index out of range.
constexpr int kFa = 0, kEn = 1, kAr = 2, kRu = 3, kDe = 4, kFr = 5, kEs = 6;

struct Case {
  const char* name;
  LString text;
  std::vector<std::string> params;  // none when empty
  int language;
  const char* nickname;
  std::string expected;
};

// Leaves the other six texts empty, so asking for another language goes through the fallback to
// English.
LString EnglishOnly(const std::string& en) {
  LString s;
  s.English = en;
  return s;
}

// Each text differs from the rest, so a mixed-up index shows in the result.
LString AllSeven() {
  LString s;
  s.Farsi = "fa";
  s.English = "en";
  s.Arabic = "ar";
  s.Russian = "ru";
  s.Deutsch = "de";
  s.French = "fr";
  s.Spanish = "es";
  return s;
}

}  // namespace

TEST(LStringTest, ValueTable) {
  const std::string fa25 = "\xDB\xB2\xDB\xB5";  // U+06F2 U+06F5
  const std::vector<Case> cases = {
      {"each language picks its own text", AllSeven(), {}, kDe, "", "de"},
      {"spanish", AllSeven(), {}, kEs, "", "es"},
      {"empty own text falls back to English", EnglishOnly("hello"), {}, kFr, "", "hello"},
      {"language out of range shows NONE", AllSeven(), {}, 9, "", "NONE"},
      {"parameter in Persian gets Persian digits",
       EnglishOnly("got [P0] coins"),
       {"25"},
       kFa,
       "",
       "got " + fa25 + " coins"},
      {"Arabic also gets Persian digits", EnglishOnly("[P0]"), {"25"}, kAr, "", fa25},
      {"parameter in Russian keeps ASCII digits", EnglishOnly("got [P0] coins"), {"25"}, kRu, "", "got 25 coins"},
      {"a marker without its parameter stays", EnglishOnly("[P0] and [P1]"), {"a"}, kEn, "", "a and [P1]"},
      {"every occurrence is replaced", EnglishOnly("[P0]-[P0]-[P1]"), {"x", "y"}, kEn, "", "x-x-y"},
      {"[P1] is not mistaken inside [P10]", EnglishOnly("[P1][P10]"), {"0", "one"}, kEn, "", "one[P10]"},
      {"nickname digits stay as written in Persian",
       EnglishOnly("hi [NICKNAME] 7"),
       {},
       kFa,
       "Ali12",
       "hi Ali12 \xDB\xB7"},
      {"no nickname removes the marker", EnglishOnly("[NICKNAME]!"), {}, kEn, "", "!"},
      {"non-ASCII text is kept around replaced digits",
       EnglishOnly("\xD8\xB3\xDA\xA9\xD9\x87 1"),
       {},
       kFa,
       "",
       "\xD8\xB3\xDA\xA9\xD9\x87 \xDB\xB1"},
  };
  for (const auto& c : cases) {
    // SetParam changes the text and the table is const, so each case works on a copy.
    LString s = c.text;
    if (!c.params.empty()) s.SetParam(c.params);
    EXPECT_EQ(s.ValueFor(c.language, c.nickname), c.expected) << c.name;
  }
}

TEST(LStringTest, ParameterWithoutValueRemovesItsMarker) {
  LString s = EnglishOnly("a[P0]b");
  // A parameter that is given but holds no value erases its marker, unlike a parameter that is not
  // given at all, whose marker stays in the text.
  s.SetParam(std::vector<LParam>{LParam()});
  EXPECT_EQ(s.ValueFor(kEn, ""), "ab");
}

TEST(LStringTest, OneTextConstructorShowsInEveryLanguage) {
  const LString s("same");
  // The constructor does not copy its text into these two fields, so French and Spanish show it
  // through the fallback.
  EXPECT_TRUE(s.French.empty());
  EXPECT_TRUE(s.Spanish.empty());
  for (int lan = 0; lan < 7; ++lan) EXPECT_EQ(s.ValueFor(lan, ""), "same") << lan;
}

TEST(LStringTest, ParseReadsTheSevenKeysAndRejectsNonObjects) {
  const LString only = LString::Parse(R"({"En": "x"})");
  for (int lan = 0; lan < 7; ++lan) EXPECT_EQ(only.ValueFor(lan, ""), "x");
  EXPECT_TRUE(only.Farsi.empty());

  // The extra key Zz is ignored and does not make the parse fail.
  const LString all = LString::Parse(R"({"Fa":"1","En":"2","Ar":"3","Ru":"4","De":"5","Fr":"6","Es":"7","Zz":"8"})");
  EXPECT_EQ(
      std::vector<std::string>({all.Farsi, all.English, all.Arabic, all.Russian, all.Deutsch, all.French, all.Spanish}),
      std::vector<std::string>({"1", "2", "3", "4", "5", "6", "7"}));

  // A null member reads as empty text and is not an error.
  const LString nulls = LString::Parse(R"({"En": null, "Fa": "f"})");
  EXPECT_EQ(nulls.English, "");
  // Valid JSON that is not an object fails with the same exception type as malformed text.
  EXPECT_THROW(LString::Parse("[1,2]"), std::invalid_argument);
  EXPECT_THROW(LString::Parse("not json"), std::invalid_argument);
}

TEST_F(EngineTest, ValueFollowsTheBackendClientsLanguage) {
  LString s = AllSeven();
  // The language is looked up at each call, so the same object changes its answer without being
  // rebuilt.
  VelmoServer::language() = VelmoServer::Language::Russian;
  EXPECT_EQ(s.Value(), "ru");
  VelmoServer::language() = VelmoServer::Language::Spanish;
  EXPECT_EQ(s.Value(), "es");
}
