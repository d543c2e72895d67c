#pragma once
// Hexadecimal digits: bytes as two digits each (high half first), a number's digits lowest
// first, and random digits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine::hex {

enum class Case { Lower, Upper };

constexpr char Digit(unsigned value, Case c = Case::Lower) {
  return (c == Case::Lower ? "0123456789abcdef" : "0123456789ABCDEF")[value & 15];
}

// Two digits per byte, the high half first.
inline void AppendBytes(std::string& out, std::span<const uint8_t> bytes, Case c = Case::Lower) {
  out.reserve(out.size() + 2 * bytes.size());
  for (const uint8_t b : bytes) {
    out.push_back(Digit(b >> 4, c));
    out.push_back(Digit(b, c));
  }
}

inline std::string FromBytes(std::span<const uint8_t> bytes, Case c = Case::Lower) {
  std::string out;
  AppendBytes(out, bytes, c);
  return out;
}

// The lowest `count` digits of `value`, the lowest first.
inline void AppendDigitsLowFirst(std::string& out, uint64_t value, int count, Case c = Case::Lower) {
  for (int i = 0; i < count; ++i, value >>= 4) out.push_back(Digit(static_cast<unsigned>(value), c));
}

// `count` digits, each from a fresh draw of `random` (any callable returning an unsigned number).
template <class Random>
void AppendRandomDigits(std::string& out, size_t count, Random&& random, Case c = Case::Lower) {
  for (size_t i = 0; i < count; ++i) out.push_back(Digit(static_cast<unsigned>(random()), c));
}

}  // namespace engine::hex
