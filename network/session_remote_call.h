#pragma once
// The payload of a session remote call: marker 1, the method id (first four bytes of the MD5 of
// the operation's name, little-endian), one tagged value per argument, end tag 0.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/flex_data.h"
#include "engine/math.h"

struct SessionJsonObject {
  nlohmann::json value;
};
struct SessionJsonArray {
  nlohmann::json value;
};

// One argument. monostate stands for a missing (null) argument, which writes nothing.
using SessionValue = std::variant<std::monostate, int32_t, float, bool, std::string, engine::Vector3, engine::Vector2,
                                  int64_t, uint8_t, Velmo::Data::FlexData::Ptr, SessionJsonObject, SessionJsonArray>;

struct SessionRemoteCall {
  static constexpr uint8_t kMarker = 1;
  enum Tag : uint8_t {
    End = 0,
    Int = 1,
    Float = 2,
    Bool = 3,
    Text = 4,
    Vector3 = 5,
    Vector2 = 6,
    Long = 7,
    Byte = 8,
    FlexData = 9,
    JObject = 10,
    JArray = 11,
  };

  int32_t methodId = 0;
  std::vector<SessionValue> arguments;

  static int32_t MethodId(std::string_view name);
  static std::vector<uint8_t> Write(int32_t methodId, std::span<const SessionValue> arguments);
  // None when the first byte is not the marker (such a payload is no call). Throws
  // std::runtime_error when the payload ends before its end tag or a value cannot be read; a
  // tag above 11 is skipped on its own.
  static std::optional<SessionRemoteCall> Read(std::span<const uint8_t> payload);
};

// The argument's type as the error lines name it.
std::string SessionValueTypeName(const SessionValue& value);
