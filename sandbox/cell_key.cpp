#include "sandbox/detail/cell_key.h"

#include <charconv>
#include <cmath>

#include "core/util.h"

namespace Velmo::Moudule::Cluster::detail {
namespace {

int64_t CornerAxis(float coordinate, int32_t size) {
  // The quotient in double: a float just below a multiple of the size must not round up onto it.
  return static_cast<int64_t>(std::floor(static_cast<double>(coordinate) / size)) * size;
}

char* Append(char* out, char* end, std::string_view text) {
  for (const char c : text) {
    if (out == end) break;
    *out++ = c;
  }
  return out;
}

// Writes the text into a buffer large enough for four 64-bit numbers and the labels.
std::string_view Write(char (&buffer)[96], const CellCorner& c, int32_t size) {
  char* out = buffer;
  char* const end = buffer + sizeof buffer;
  out = Append(out, end, "x=");
  out = std::to_chars(out, end, c.x).ptr;
  out = Append(out, end, "y=");
  out = std::to_chars(out, end, c.y).ptr;
  out = Append(out, end, "z=");
  out = std::to_chars(out, end, c.z).ptr;
  out = Append(out, end, "s=");
  out = std::to_chars(out, end, size).ptr;
  return {buffer, static_cast<size_t>(out - buffer)};
}

}  // namespace

bool IsCellPoint(const engine::Vector3& p) {
  // The negated form also refuses NaN.
  return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate && std::fabs(p.z) <= kMaxCoordinate;
}

std::optional<CellCorner> CornerOf(const engine::Vector3& p, int32_t size) {
  constexpr float kSafe = 1e12f;
  if (size < 1 || !(std::fabs(p.x) <= kSafe && std::fabs(p.y) <= kSafe && std::fabs(p.z) <= kSafe)) return std::nullopt;
  return CellCorner{CornerAxis(p.x, size), CornerAxis(p.y, size), CornerAxis(p.z, size)};
}

std::string CellText(const CellCorner& corner, int32_t size) {
  char buffer[96];
  return std::string(Write(buffer, corner, size));
}

int64_t CellId(const CellCorner& corner, int32_t size) {
  char buffer[96];
  return Velmo::Core::Util::CalculateHashLong(Write(buffer, corner, size));
}

}  // namespace Velmo::Moudule::Cluster::detail
