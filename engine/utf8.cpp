/*
 * Converts between UTF-8, UTF-16 and code points, using code points as the middle step.
 * ToCodePoints does the decoding and validation, and Append does the encoding for both functions
 * that produce UTF-8. Each of them replaces bad values, so surrogates and values above 0x10FFFF do
 * not get through.
 */
#include "engine/utf8.h"

namespace engine::Utf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Shorter forms are tried first, so each value gets its shortest encoding: U+20AC becomes E2 82
// AC.
void Append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string ToCodePoints(std::string_view s) {
  std::u32string out;
  // Each code point uses at least one byte, so this is enough room for the whole result.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    // min is the smallest value that needs this sequence length. It exposes overlong forms: C0 AF
    // decodes to 0x2F, below 0x80, and is replaced.
    char32_t c = 0, min = 0;
    if (b0 < 0x80) {
      out += b0;
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    // The length test must come first, as the loop below reads the bytes that follow without
    // checking the end again.
    bool ok = i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (b & 0x3F);
    }
    if (!ok) {  // cut short: only the lead byte is lost
      // Decoding resumes at the very next byte, so valid text after a broken sequence survives: E2
      // 82 41 gives two U+FFFD and then "A".
      out += kReplacement;
      ++i;
      continue;
    }
    if (c < min || c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;  // well formed, bad value
    out += c;
    // A complete sequence is consumed whole even when its value was replaced, so ED A0 80 gives a
    // single U+FFFD.
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string FromCodePoints(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) Append(out, c);
  return out;
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (char32_t c : ToCodePoints(utf8)) {
    if (c >= 0x10000) {
      // The 20 bits left after the subtraction are split into two halves of 10: U+1F600 leaves
      // 0xF600, which becomes D83D DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      Append(out, 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      // Skips the low surrogate just used, which would otherwise be written again as U+FFFD.
      ++i;
    } else {
      Append(out, c);  // a lone surrogate becomes U+FFFD
    }
  }
  return out;
}

}  // namespace engine::Utf
