#pragma once
// Texts, vectors and the zero-terminated parameter list of the binary messages.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "sandbox/binary_reader.h"
#include "sandbox/binary_writer.h"
#include "sandbox/net_value.h"

namespace Velmo::Core {

class BinaryUtil {
 public:
  using BinaryReader = Velmo::GameNetwork::General::BinaryReader;
  using BinaryWriter = Velmo::GameNetwork::General::BinaryWriter;
  // One value of a parameter list; JSON objects and arrays (codes 10 and 11) are JSON values.
  using Param = std::variant<int32_t, float, bool, std::string, engine::Vector3, engine::Vector2, int64_t, uint8_t,
                             Velmo::GameNetwork::General::FlexDataPtr, nlohmann::json, double, int16_t>;

  static std::string ReadUtf8String(BinaryReader& r) { return r.ReadString32(); }
  // With the flag a str32, without it a str7.
  static void Write(BinaryWriter& w, std::string_view text, bool asUtf8);
  static void Write(BinaryWriter& w, const engine::Vector3& v);
  static engine::Vector3 ReadVector3(BinaryReader& r);
  // Code and value pairs up to the code 0; unknown codes carry no value and are skipped.
  // JSON that does not parse, or is not of the kind its code names, is bad data.
  static std::vector<Param> ReadParams(BinaryReader& r);
};

}  // namespace Velmo::Core
