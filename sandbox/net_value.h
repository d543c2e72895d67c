#pragma once
// The boxed value of one synchronised parameter or remote-call argument.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/math.h"

namespace Velmo::Data {
class FlexData;
}

namespace Velmo::GameNetwork::General {

using FlexDataPtr = std::shared_ptr<Velmo::Data::FlexData>;

// std::monostate is null. uint32, uint64 and 2-vectors have no wire tag of their own: they are
// written as "any other type" and arrive as null.
using NetValue =
    std::variant<std::monostate, bool, int32_t, float, std::string, uint8_t, char16_t, double, int64_t, int16_t,
                 engine::Vector3, engine::Quaternion, FlexDataPtr, uint32_t, uint64_t, engine::Vector2>;

inline bool IsNull(const NetValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return true;
  if (const auto* tree = std::get_if<FlexDataPtr>(&v)) return !*tree;
  return false;
}

// The value type's name, for log lines.
const char* NetValueTypeName(const NetValue& v);

}  // namespace Velmo::GameNetwork::General
