/*
 * Shaping works line by line: each letter in range is replaced by the form that suits its two
 * neighbours, then the line is mirrored for drawing from left to right. Stretches of other
 * characters are reversed beforehand, so the mirroring restores their reading order. Letter forms
 * and joining rules come from lookup tables built once from kLetters. The result is for display
 * only: shaping it again would mirror it back, so callers must keep the logical text.
 */
#include "ui/farsi_old.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/utf8.h"

namespace ui {

namespace {

// One row of the table. The order of forms is fixed by the index computed in convertChar_old, and
// isolatedKey is a second code under which the same letter is found.
struct Letter {
  char16_t code;
  char16_t isolatedKey;
  std::array<char16_t, 4> forms;  // isolated, final, initial, medial
  bool joinsNext;
};

// The 41 letters; a letter that does not join the next one has initial = isolated and
// medial = final.
constexpr Letter kLetters[] = {
    {0x0627, 0xFE8D, {0x0627, 0xFE8E, 0xFE8D, 0xFE8E}, false},  // alef
    {0x0628, 0xFE8F, {0x0628, 0xFE90, 0xFE91, 0xFE92}, true},   // beh
    {0x067E, 0xFB56, {0x067E, 0xFB57, 0xFB58, 0xFB59}, true},   // peh
    {0x062A, 0xFE95, {0x062A, 0xFE96, 0xFE97, 0xFE98}, true},   // teh
    {0x062B, 0xFE99, {0x062B, 0xFE9A, 0xFE9B, 0xFE9C}, true},   // theh
    {0x062C, 0xFE9D, {0x062C, 0xFE9E, 0xFE9F, 0xFEA0}, true},   // jeem
    {0x0686, 0xFB7A, {0x0686, 0xFB7B, 0xFB7C, 0xFB7D}, true},   // tcheh
    {0x062D, 0xFEA1, {0x062D, 0xFEA2, 0xFEA3, 0xFEA4}, true},   // hah
    {0x062E, 0xFEA5, {0x062E, 0xFEA6, 0xFEA7, 0xFEA8}, true},   // khah
    {0x062F, 0xFEA9, {0x062F, 0xFEAA, 0xFEA9, 0xFEAA}, false},  // dal
    {0x0630, 0xFEAB, {0x0630, 0xFEAC, 0xFEAB, 0xFEAC}, false},  // thal
    {0x0631, 0xFEAD, {0x0631, 0xFEAE, 0xFEAD, 0xFEAE}, false},  // reh
    {0x0632, 0xFEAF, {0x0632, 0xFEB0, 0xFEAF, 0xFEB0}, false},  // zain
    {0x0698, 0xFB8A, {0x0698, 0xFB8B, 0xFB8A, 0xFB8B}, false},  // jeh
    {0x0633, 0xFEB1, {0x0633, 0xFEB2, 0xFEB3, 0xFEB4}, true},   // seen
    {0x0634, 0xFEB5, {0x0634, 0xFEB6, 0xFEB7, 0xFEB8}, true},   // sheen
    {0x0635, 0xFEB9, {0x0635, 0xFEBA, 0xFEBB, 0xFEBC}, true},   // sad
    {0x0636, 0xFEBD, {0x0636, 0xFEBE, 0xFEBF, 0xFEC0}, true},   // dad
    {0x0637, 0xFEC1, {0x0637, 0xFEC2, 0xFEC3, 0xFEC4}, true},   // tah
    {0x0638, 0xFEC5, {0x0638, 0xFEC6, 0xFEC7, 0xFEC8}, true},   // zah
    {0x0639, 0xFEC9, {0x0639, 0xFECA, 0xFECB, 0xFECC}, true},   // ain
    {0x063A, 0xFECD, {0x063A, 0xFECE, 0xFECF, 0xFED0}, true},   // ghain
    {0x0641, 0xFED1, {0x0641, 0xFED2, 0xFED3, 0xFED4}, true},   // feh
    {0x0642, 0xFED5, {0x0642, 0xFED6, 0xFED7, 0xFED8}, true},   // qaf
    {0x06A9, 0xFB8E, {0x06A9, 0xFB8F, 0xFB90, 0xFB91}, true},   // keheh
    {0x06AF, 0xFB92, {0x06AF, 0xFB93, 0xFB94, 0xFB95}, true},   // gaf
    {0x0644, 0xFEDD, {0x0644, 0xFEDE, 0xFEDF, 0xFEE0}, true},   // lam
    {0x0645, 0xFEE1, {0x0645, 0xFEE2, 0xFEE3, 0xFEE4}, true},   // meem
    {0x0646, 0xFEE5, {0x0646, 0xFEE6, 0xFEE7, 0xFEE8}, true},   // noon
    {0x0648, 0xFEED, {0x0648, 0xFEEE, 0xFEED, 0xFEEE}, false},  // waw
    {0x0647, 0xFEE9, {0x0647, 0xFEEA, 0xFEEB, 0xFEEC}, true},   // heh
    {0x06CC, 0xFBFC, {0x06CC, 0xFBFD, 0xFBFE, 0xFBFF}, true},   // farsi yeh
    {0x0622, 0xFE81, {0x0622, 0xFE82, 0xFE81, 0xFE82}, false},  // alef with madda above
    {0x064A, 0xFEF1, {0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4}, true},   // yeh
    {0x0629, 0xFE93, {0xFE93, 0xFE94, 0xFE93, 0xFE94}, false},  // teh marbuta
    {0x0649, 0xFEEF, {0xFEEF, 0xFEF0, 0xFEEF, 0xFEF0}, false},  // alef maksura
    {0x0624, 0xFE85, {0xFE85, 0xFE86, 0xFE85, 0xFE86}, false},  // waw with hamza above
    {0x0623, 0xFE83, {0xFE83, 0xFE84, 0xFE83, 0xFE84}, false},  // alef with hamza above
    {0x0625, 0xFE87, {0xFE87, 0xFE88, 0xFE87, 0xFE88}, false},  // alef with hamza below
    {0x0643, 0xFED9, {0xFED9, 0xFEDA, 0xFEDB, 0xFEDC}, true},   // kaf
    {0x0626, 0xFE89, {0xFE89, 0xFE8A, 0xFE8B, 0xFE8C}, true},   // yeh with hamza above
};

struct Tables {
  std::unordered_map<char16_t, std::array<char16_t, 4>> charStorage;
  std::unordered_map<char16_t, std::array<bool, 2>> boolStorage;  // [0] joins next, [1] joins previous

  // Each letter is entered under two keys. Under isolatedKey the isolated form is that key itself,
  // so a lone 0xFE8F stays 0xFE8F, while a lone 0x0628 stays 0x0628.
  Tables() {
    for (const Letter& l : kLetters) {
      charStorage[l.code] = l.forms;
      auto fromIsolated = l.forms;
      fromIsolated[0] = l.isolatedKey;
      charStorage[l.isolatedKey] = fromIsolated;
      // Every table letter joins a previous one that allows it, so the second flag is true
      // throughout; characters that never join are simply absent from the map.
      boolStorage[l.code] = {l.joinsNext, true};
      boolStorage[l.isolatedKey] = {l.joinsNext, true};
    }
  }
};

// The tables are built on the first call and are read-only afterwards.
const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

bool Farsi_old::isFarsi_old(char16_t c) { return (c >= 0x0600 && c <= 0x06FF) || (c >= 0xFE70 && c <= 0xFEFF); }

char16_t Farsi_old::convertChar_old(char16_t prev, char16_t cur, char16_t next) {
  const Tables& t = T();
  int p = 0, q = 0;
  // p is 1 when the previous letter reaches forward to this one. Alef does not, so a beh after it
  // starts afresh. A space or the 0 at a line end is not in the map and leaves the flag at 0.
  if (auto it = t.boolStorage.find(prev); it != t.boolStorage.end()) p = it->second[0] ? 1 : 0;
  if (auto it = t.boolStorage.find(next); it != t.boolStorage.end()) q = it->second[1] ? 1 : 0;
  // The index is 0 isolated, 1 final, 2 initial, 3 medial. For two behs in a row the first has p 0
  // and q 1, giving 0xFE91, and the second has p 1 and q 0, giving 0xFE90.
  if (auto it = t.charStorage.find(cur); it != t.charStorage.end()) return it->second[static_cast<size_t>(p + 2 * q)];
  return cur;
}

std::u16string Farsi_old::faConvertLine_old(std::u16string_view c) {
  std::u16string run, out;
  out.reserve(c.size());
  const size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    if (isFarsi_old(c[i])) {
      // Neighbours are taken from the input, not from out, because final and medial forms are not
      // table keys and would break the join.
      const char16_t prev = i == 0 ? 0 : c[i - 1];
      const char16_t next = i + 1 == n ? 0 : c[i + 1];
      // The waiting run goes in backwards before the letter. Letters X and Y followed by "12"
      // collect as X Y 2 1, and the final reverse gives 1 2 Y X, with the number still readable.
      out.append(run.rbegin(), run.rend());
      run.clear();
      out += convertChar_old(prev, c[i], next);
    } else {
      run += c[i];
    }
  }
  // A line may end in a run that no letter has flushed.
  out.append(run.rbegin(), run.rend());
  std::reverse(out.begin(), out.end());
  return out;
}

// Lines are converted separately so that mirroring never changes their order from top to bottom.
// Empty lines between breaks are kept, but a break at the very end adds nothing: "a\n" gives "a".
std::u16string Farsi_old::ToFarsi_old(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t start = 0;
  bool first = true;
  const size_t n = text.size();
  while (start < n) {
    size_t end = start;
    while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
    if (!first) out += u'\n';
    first = false;
    out += faConvertLine_old(text.substr(start, end - start));
    // A carriage return followed by a line feed is one break; without this step it would produce
    // an extra empty line.
    if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return out;
}

std::string Farsi_old::ToFarsi_old(std::string_view text) {
  return engine::Utf::ToUtf8(ToFarsi_old(std::u16string_view(engine::Utf::ToUtf16(text))));
}

}  // namespace ui
