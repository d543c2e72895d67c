#pragma once
// Lenient reads of the server's records: a missing key or one of another JSON type gives the
// default, never an exception, so a damaged push is read whole before anything changes.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "core/flex_data.h"

namespace social::detail {

// The member when obj is an object that has it (null members count as missing).
const nlohmann::json* Find(const nlohmann::json& obj, const char* key);
// A string member; numbers and booleans give their JSON text; anything else the default.
std::string Text(const nlohmann::json& obj, const char* key, const std::string& def = "");
int32_t Int(const nlohmann::json& obj, const char* key, int32_t def = 0);
int64_t Long(const nlohmann::json& obj, const char* key, int64_t def = 0);
double Number(const nlohmann::json& obj, const char* key, double def = 0);
bool Bool(const nlohmann::json& obj, const char* key, bool def = false);
Velmo::Core::DateTime Date(const nlohmann::json& obj, const char* key);
// A data tree from a member holding JSON object text (or an object): empty when missing,
// empty or unreadable.
Velmo::Data::FlexData::Ptr Tree(const nlohmann::json& obj, const char* key);
// An object member, or a string member holding object text; none otherwise.
std::optional<nlohmann::json> Object(const nlohmann::json& obj, const char* key);
// The array member's elements; an empty array when missing or of another type.
nlohmann::json Array(const nlohmann::json& obj, const char* key);
// A resource value under the name in a resource object; the fallback when absent or no number.
float Resource(const nlohmann::json& resources, const std::string& name, float fallback);

}  // namespace social::detail
