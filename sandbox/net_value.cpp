/*
 * Names the type a value holds by indexing a table that must follow the order of NetValue's
 * alternatives.
 */
#include "sandbox/net_value.h"

namespace Velmo::GameNetwork::General {

const char* NetValueTypeName(const NetValue& v) {
  static constexpr const char* kNames[] = {"null",     "bool",   "int32",  "float",  "string",  "byte",
                                           "char",     "double", "int64",  "int16",  "Vector3", "Quaternion",
                                           "FlexData", "uint32", "uint64", "Vector2"};
  // Catches a missing name, but not two names swapped.
  static_assert(std::size(kNames) == std::variant_size_v<NetValue>);
  return kNames[v.index()];
}

}  // namespace Velmo::GameNetwork::General
