/*
 * Converts bytes to Base64 and back, and turns bytes that may not be valid UTF-8 into valid text
 * or plain ASCII. Both Base64 directions pack three bytes into a 24-bit value read as four groups
 * of six bits. Both UTF-8 functions walk their input with Utf8Sequence, moving on by the length it
 * returns, or by one byte where it finds no valid sequence.
 */
#include "core/detail/text_codec.h"

#include "core/detail/number_text.h"

namespace Velmo::Core::detail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet; '=' also gives -1, so padding has to be recognised before this is
// asked.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Length of the valid UTF-8 sequence at `at` (0 when invalid), with its code point.
size_t Utf8Sequence(std::span<const uint8_t> s, size_t at, uint32_t& cp) {
  // `at` must lie inside the span; there is no check for the end here.
  const uint8_t b0 = s[at];
  if (b0 < 0x80) return cp = b0, 1;
  size_t len;
  uint32_t min;
  if ((b0 & 0xE0) == 0xC0)
    len = 2, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0)
    len = 3, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0)
    len = 4, cp = b0 & 0x07, min = 0x10000;
  else
    return 0;
  // Written as a subtraction so that a sequence cut off by the end is refused before its bytes are
  // read.
  if (s.size() - at < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[at + i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[at + i] & 0x3F);
  }
  // `min` rejects overlong forms: C0 80 decodes to 0, which is below the 0x80 a two-byte sequence
  // starts at. Surrogates and values past 10FFFF are no characters either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounded up to whole groups of three: 4 bytes need 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[v >> 18], out += kAlphabet[(v >> 12) & 63], out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left over fills two characters and two bytes fill three; '=' completes the group of
  // four.
  if (bytes.size() - i == 1) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[v >> 18], out += kAlphabet[(v >> 12) & 63], out += "==";
  } else if (bytes.size() - i == 2) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[v >> 18], out += kAlphabet[(v >> 12) & 63], out += kAlphabet[(v >> 6) & 63], out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) clean += c;
  // Counted without blanks, so line breaks do no harm. An empty text decodes to an empty vector,
  // not to none.
  if (clean.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    int pad = 0;
    // Padding counts only at the end of the last group; an '=' elsewhere reaches Sextet and fails
    // the decode.
    if (last && clean[i + 3] == '=') pad = clean[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = clean[i + static_cast<size_t>(k)];
      int s = 0;
      // Padding places add zero bits, which keeps the bytes at their usual shifts: "TQ==" gives
      // 0x4D0000 and one byte, 0x4D.
      if (k < 4 - pad) {
        s = Sextet(c);
        if (s < 0) return std::nullopt;
      }
      v = (v << 6) | static_cast<uint32_t>(s);
    }
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

std::string Utf8FromBytes(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp;
    const size_t len = Utf8Sequence(bytes, i, cp);
    if (len == 0) {
      // One replacement per rejected byte, so a three-byte sequence cut after two bytes yields two
      // of them and the result can outgrow the reserved room.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
      i += len;
    }
  }
  return out;
}

std::vector<uint8_t> AsciiBytes(std::string_view utf8) {
  const std::span<const uint8_t> s(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  std::vector<uint8_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    const size_t len = Utf8Sequence(s, i, cp);
    // Length 1 means ASCII; a two-byte character becomes a single '?' because the index moves over
    // the whole sequence.
    out.push_back(len == 1 ? s[i] : '?');
    i += len == 0 ? 1 : len;
  }
  return out;
}

}  // namespace Velmo::Core::detail
