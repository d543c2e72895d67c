/*
 * Makes, prints and reads 16-byte identifiers. Bytes are kept in the order in which their hex
 * pairs appear in the text, so Parse restores what ToString wrote.
 */
#include "core/guid.h"

#include <mutex>
#include <random>

#include "engine/hex.h"

namespace Velmo::Core {

Guid Guid::NewGuid() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::array<uint8_t, 16> b{};
  {
    // The generator is shared by all callers and is not thread-safe, so both draws are made under
    // the lock.
    std::lock_guard lock(mutex);
    const uint64_t hi = generator(), lo = generator();
    for (int i = 0; i < 8; ++i) {
      b[static_cast<size_t>(i)] = static_cast<uint8_t>(hi >> (8 * i));
      b[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(lo >> (8 * i));
    }
  }
  // The high bits are overwritten to mark version 4 and the standard variant: 0xAB becomes 0x4B
  // here, and 0xFF becomes 0xBF below.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  return Guid(b);
}

const Guid& Guid::Empty() {
  static const Guid empty;
  return empty;
}

bool Guid::IsEmpty() const {
  for (uint8_t v : bytes_)
    if (v) return false;
  return true;
}

std::string Guid::ToString() const {
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    engine::hex::AppendBytes(out, std::span(bytes_).subspan(i, 1));
  }
  return out;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::array<uint8_t, 16> b{};
  size_t byte = 0;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // Each group has an even number of digits, so a pair never straddles a hyphen and i + 1 stays
    // within the 36 characters.
    const int h = hex(text[i]), l = hex(text[i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    b[byte++] = static_cast<uint8_t>(h << 4 | l);
    i += 2;
  }
  return Guid(b);
}

}  // namespace Velmo::Core
