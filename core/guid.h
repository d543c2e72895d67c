#pragma once
// A 128-bit globally unique identifier; its text form is 36 lower-case characters
// (8-4-4-4-12 hex digits joined by hyphens). The empty GUID is all zero.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmo::Core {

class Guid {
 public:
  Guid() = default;
  explicit Guid(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

  // A new random (version 4) GUID.
  static Guid NewGuid();
  static const Guid& Empty();
  // The standard form, with or without braces, any letter case; none when it is not a GUID.
  static std::optional<Guid> Parse(std::string_view text);

  bool IsEmpty() const;
  std::string ToString() const;
  const std::array<uint8_t, 16>& bytes() const { return bytes_; }
  bool operator==(const Guid&) const = default;

 private:
  std::array<uint8_t, 16> bytes_{};
};

}  // namespace Velmo::Core
