#pragma once
// The tags of the tagged value written and read by BinaryWriterUtil.
#include <cstdint>

namespace Velmo::GameNetwork::General::detail {

// One byte before the payload.
enum class NetValueTag : uint8_t {
  Bool = 1,
  Int32 = 2,
  Single = 3,
  String = 4,
  Byte = 5,
  Char = 6,
  Double = 7,
  Int64 = 8,
  Int16 = 9,
  Vector3 = 10,
  Quaternion = 11,
  FlexData = 12,
  Null = 100,
  Other = 200,
};

}  // namespace Velmo::GameNetwork::General::detail
