// Persian shaping: display order and contextual forms, checked against a table of words and
// phrases and, for the letters whose rows follow Unicode's joining rules, against FriBidi.
#include <algorithm>
#include <string>
#include <vector>

#include <fribidi.h>
#include <gtest/gtest.h>

#include "engine/utf8.h"
#include "ui/farsi_old.h"

using namespace ui;
namespace {

std::u16string Shape(std::u16string_view s) { return Farsi_old::ToFarsi_old(s); }

struct Case {
  const char* what;
  std::u16string input;
  std::u16string expected;
};

std::string Hex(const std::u16string& s) {
  std::string out;
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

}  // namespace

TEST(FarsiOld, ShapesAndMirrorsTheTableOfCases) {
  const std::vector<Case> cases = {
      {"empty", u"", u""},
      {"isolated letter", u"\u0628", u"\u0628"},
      {"initial and final", u"\u0628\u0628", u"\uFE90\uFE91"},
      {"medial", u"\u0628\u0628\u0628", u"\uFE90\uFE92\uFE91"},
      {"seen lam alef meem", u"\u0633\u0644\u0627\u0645", u"\u0645\uFE8E\uFEE0\uFEB3"},
      {"lam-alef has no ligature", u"\u0644\u0627", u"\uFE8E\uFEDF"},
      {"dal does not join the next letter", u"\u062F\u0628", u"\u0628\uFEA9"},
      {"a letter before dal joins it", u"\u0628\u062F", u"\uFEAA\uFE91"},
      {"waw between letters", u"\u0628\u0648\u0628", u"\u0628\uFEEE\uFE91"},
      {"phrase with a space", u"\u062E\u0648\u0634 \u0622\u0645\u062F\u06CC\u062F",
       u"\uFEAA\uFBFE\uFEAA\uFEE3\uFE81 \u0634\uFEEE\uFEA7"},
      {"Latin after a word keeps its order", u"\u0633\u0644\u0627\u0645 ABC", u" ABC\u0645\uFE8E\uFEE0\uFEB3"},
      {"ASCII digits between words", u"\u0628\u0628 123 \u062F", u"\u062F 123 \uFE90\uFE91"},
      {"Persian digits are mirrored one by one", u"\u06F1\u06F2\u06F3", u"\u06F3\u06F2\u06F1"},
      {"mixed run with punctuation", u"\u0628 (x1, y2) \u0628", u"\u0628 (x1, y2) \u0628"},
      {"diacritic breaks the joining", u"\u0628\u064E\u0628", u"\u0628\u064E\u0628"},
      {"zero-width non-joiner breaks the joining", u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0645",
       u"\u0645\uFE8D\uFEEE\uFEA7\u200C\uFBFD\uFEE3"},
      {"isolated forms are shaped like letters", u"\uFE8F\uFE8F", u"\uFE90\uFE91"},
      {"forms outside the range stay, yet join as neighbours", u"\u0628\uFB56", u"\uFB56\uFE91"},
      {"Arabic letters from the table", u"\u0643\u064A\u0629", u"\uFE94\uFEF4\uFEDB"},
      {"alef maksura never joins the next letter", u"\u0628\u0649\u0628", u"\u0628\uFEF0\uFE91"},
      {"CR LF becomes LF", u"\u0628\u0628\r\n\u062F", u"\uFE90\uFE91\n\u062F"},
      {"lone CR and LF end lines", u"a\rb\nc", u"a\nb\nc"},
      {"a last terminator adds no line", u"\u0628\n", u"\u0628"},
      {"empty lines stay", u"a\n\nb", u"a\n\nb"},
      {"control characters ride in the run", u"\u0628\t\u0001\u0628", u"\u0628\t\u0001\u0628"},
      {"astral characters keep their pair", u"\u0628 \U0001F600", u" \U0001F600\u0628"},
      {"unpaired surrogates are carried, not split", u"\u0628\xD800x", u"\xD800x\u0628"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Shape(c.input)), Hex(c.expected)) << c.what;
}

TEST(FarsiOld, NonJoiningLettersLeaveTheNextLetterUnjoined) {
  // alef, dal, thal, reh, zain, jeh, waw, alef madda, teh marbuta, alef maksura, waw hamza,
  // alef hamza above and below.
  const char16_t nonJoining[] = {0x0627, 0x062F, 0x0630, 0x0631, 0x0632, 0x0698, 0x0648,
                                 0x0622, 0x0629, 0x0649, 0x0624, 0x0623, 0x0625};
  for (char16_t l : nonJoining) {
    // beh after the letter: isolated at the end of the word, initial before another beh.
    EXPECT_EQ(Farsi_old::convertChar_old(l, 0x0628, 0), 0x0628) << std::hex << int(l);
    EXPECT_EQ(Farsi_old::convertChar_old(l, 0x0628, 0x0628), 0xFE91) << std::hex << int(l);
    // The letter itself takes only its isolated or final shape.
    EXPECT_EQ(Farsi_old::convertChar_old(0x0628, l, 0x0628), Farsi_old::convertChar_old(0x0628, l, 0));
  }
  EXPECT_EQ(Farsi_old::convertChar_old(0, 'x', 0), 'x');
}

TEST(FarsiOld, Utf8TextsOfAnyShapeComeBackValid) {
  EXPECT_EQ(Farsi_old::ToFarsi_old(std::string("")), "");
  EXPECT_EQ(Farsi_old::ToFarsi_old(std::string("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85")),
            engine::Utf::ToUtf8(u"\u0645\uFE8E\uFEE0\uFEB3"));
  // Malformed bytes and an encoded surrogate become U+FFFD, in the run they stand in.
  EXPECT_EQ(Farsi_old::ToFarsi_old(std::string("\xD8\xA8\xFF\xED\xA0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xD8\xA8");
  std::string longText;
  for (int i = 0; i < 20000; ++i) longText += i % 50 == 49 ? "\n" : "\xD8\xA8";
  const std::u32string shaped = engine::Utf::ToCodePoints(Farsi_old::ToFarsi_old(longText));
  EXPECT_EQ(std::count(shaped.begin(), shaped.end(), U'\n'), 399);  // the last line feed goes
  EXPECT_EQ(shaped.size(), 400u * 49u + 399u);
  EXPECT_EQ(shaped.substr(0, 3), (std::u32string{0xFE90, 0xFE92, 0xFE92}));
}

namespace {

// Logical-order shaping by FriBidi (presentation forms, no ligatures).
std::u16string FriBidiShape(const std::u16string& text) {
  std::vector<FriBidiChar> str(text.begin(), text.end());
  const auto len = static_cast<FriBidiStrIndex>(str.size());
  std::vector<FriBidiCharType> types(str.size());
  std::vector<FriBidiBracketType> brackets(str.size());
  std::vector<FriBidiLevel> levels(str.size());
  std::vector<FriBidiArabicProp> props(str.size());
  fribidi_get_bidi_types(str.data(), len, types.data());
  fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
  FriBidiParType dir = FRIBIDI_PAR_RTL;
  (void)!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, levels.data());
  fribidi_get_joining_types(str.data(), len, props.data());
  fribidi_join_arabic(types.data(), len, levels.data(), props.data());
  fribidi_shape(FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels.data(), len, props.data(), str.data());
  return std::u16string(str.begin(), str.end());
}

// An isolated letter written as its base code and as its isolated presentation form are one shape.
std::u16string Canonical(std::u16string s) {
  for (char16_t& c : s)
    if (c >= 0x0600 && c <= 0x06FF) {
      const char16_t isolated = Farsi_old::convertChar_old(0, c, 0);
      if (isolated == c) {
        // A base code left as is: map through the shaper's own isolated-form key.
        const std::u16string one(1, c);
        const std::u16string viaFribidi = FriBidiShape(one);
        c = viaFribidi[0];
      } else {
        c = isolated;
      }
    }
  return s;
}

}  // namespace

TEST(FarsiOld, JoiningFormsAgreeWithFriBidi) {
  // Words of the table's letters, with spaces, Persian digits and zero-width non-joiners
  // (alef maksura is left out: Unicode lets it join the next letter, the table does not).
  const std::vector<std::u16string> words = {
      u"\u0633\u0644\u0627\u0645",                                       // greeting
      u"\u062E\u0648\u0634 \u0622\u0645\u062F\u06CC\u062F",              // welcome
      u"\u0645\u0627\u0634\u06CC\u0646",                                 // car
      u"\u0645\u0633\u0627\u0628\u0642\u0647",                           // race
      u"\u06AF\u0627\u0631\u0627\u0698",                                 // garage
      u"\u062A\u0646\u0638\u06CC\u0645\u0627\u062A",                     // settings
      u"\u0628\u0627\u0634\u06AF\u0627\u0647",                           // club
      u"\u067E\u06CC\u0631\u0648\u0632\u06CC",                           // victory
      u"\u0634\u06A9\u0633\u062A",                                       // defeat
      u"\u0627\u0631\u062A\u0642\u0627",                                 // upgrade
      u"\u0644\u0627\u0633\u062A\u06CC\u06A9",                           // tyre
      u"\u0646\u06CC\u062A\u0631\u0648 \u0645\u0648\u062A\u0648\u0631",  // nitro engine
      u"\u062C\u0639\u0628\u0647 \u062F\u0646\u062F\u0647",              // gearbox
      u"\u0686\u0631\u062E \u0630\u062E\u06CC\u0631\u0647",              // wheel, save
      u"\u0636\u0631\u0628\u0647 \u0638\u0631\u0641\u06CC\u062A \u0637\u0644\u0627\u06CC\u06CC",
      u"\u063A\u06CC\u0631 \u0641\u0648\u0642 \u062B\u0628\u062A \u062D\u0630\u0641 \u0642\u0637\u0639\u0647 "
      u"\u0639\u0627\u0644\u06CC",
      u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",  // with a non-joiner
      u"\u0645\u0624\u0633\u0633\u0647 \u0623\u062D\u0645\u062F \u0625\u0633\u0644\u0627\u0645",
      u"\u0645\u062F\u0631\u0633\u0629 \u0643\u062A\u0627\u0628 \u064A\u0648\u0645 \u0633\u0627\u0626\u0642",
      u"\u0645\u0631\u062D\u0644\u0647 \u06F1\u06F2 \u0627\u0632 \u06F3",
      u"\u0628 \u0628\u0628 \u0628\u0628\u0628 \u0644\u0627 \u0644\u0644\u0627",
  };
  for (const auto& w : words) {
    std::u16string ours = Shape(w);
    std::reverse(ours.begin(), ours.end());  // back to logical order (no runs longer than one)
    EXPECT_EQ(Hex(Canonical(ours)), Hex(Canonical(FriBidiShape(w)))) << engine::Utf::ToUtf8(w);
  }
}
