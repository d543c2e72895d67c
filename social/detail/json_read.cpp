/*
 * Reads single members out of JSON objects and converts between close types instead of failing.
 * Most readers go through Find, which folds "not an object", "no such key" and null into one null
 * pointer, and then test the member's type before taking its value. Objects and arrays are
 * returned as copies, so they outlive the source document.
 */
#include "social/detail/json_read.h"

#include "backend/detail/date_text.h"
#include "engine/json_reader.h"

namespace social::detail {

using nlohmann::json;

const json* Find(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

std::string Text(const json& obj, const char* key, const std::string& def) {
  const json* m = Find(obj, key);
  if (!m) return def;
  // Strings are taken before dump() is considered, since dump() would put quotes around them. The
  // number 42 gives "42".
  if (m->is_string()) return m->get<std::string>();
  if (m->is_number() || m->is_boolean()) return m->dump();
  return def;
}

int64_t Long(const json& obj, const char* key, int64_t def) {
  const json* m = Find(obj, key);
  if (!m) return def;
  if (m->is_number_integer()) return m->get<int64_t>();
  if (m->is_number_float()) {
    const double d = m->get<double>();
    // The range test comes before the cast because converting a double outside int64_t is
    // undefined; NaN fails both comparisons and gives the default. 3.9 becomes 3.
    return d > -9.2e18 && d < 9.2e18 ? static_cast<int64_t>(d) : def;
  }
  if (m->is_string()) {
    try {
      size_t used = 0;
      const std::string& text = m->get_ref<const std::string&>();
      const int64_t v = std::stoll(text, &used);
      // The whole text must be a number: for "12ab" stoll stops after 2 of 4 characters, so the
      // default is returned. Text with no digits, or out of range, throws and ends at the default
      // too.
      return used == text.size() ? v : def;
    } catch (const std::exception&) {
    }
  }
  return def;
}

int32_t Int(const json& obj, const char* key, int32_t def) {
  const int64_t v = Long(obj, key, def);
  // Out-of-range values fall back to the default rather than wrap: 3000000000 gives def.
  return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : def;
}

double Number(const json& obj, const char* key, double def) {
  const json* m = Find(obj, key);
  if (!m) return def;
  if (m->is_number()) return m->get<double>();
  if (m->is_string()) {
    try {
      size_t used = 0;
      const std::string& text = m->get_ref<const std::string&>();
      const double v = std::stod(text, &used);
      return used == text.size() ? v : def;
    } catch (const std::exception&) {
    }
  }
  return def;
}

bool Bool(const json& obj, const char* key, bool def) {
  const json* m = Find(obj, key);
  if (!m) return def;
  if (m->is_boolean()) return m->get<bool>();
  if (m->is_string()) {
    const std::string& t = m->get_ref<const std::string&>();
    if (t == "true" || t == "True") return true;
    if (t == "false" || t == "False") return false;
  }
  // Numbers are not converted, so 1 gives the default, not true.
  return def;
}

Velmo::Core::DateTime Date(const json& obj, const char* key) {
  if (!obj.is_object()) return {};
  return Velmo::detail::ReadJsonDate(obj, key).value_or(Velmo::Core::DateTime());
}

std::optional<json> Object(const json& obj, const char* key) {
  const json* m = Find(obj, key);
  if (!m) return std::nullopt;
  if (m->is_object()) return *m;
  if (m->is_string()) {
    json parsed = engine::ReadJson(m->get_ref<const std::string&>());
    if (parsed.is_object()) return parsed;
  }
  return std::nullopt;
}

Velmo::Data::FlexData::Ptr Tree(const json& obj, const char* key) {
  const json* m = Find(obj, key);
  if (!m) return Velmo::Data::FlexData::New();
  if (m->is_object()) return Velmo::Data::FlexData::Parse(*m);
  if (m->is_string()) return Velmo::Data::FlexData::Parse(m->get_ref<const std::string&>());
  return Velmo::Data::FlexData::New();
}

json Array(const json& obj, const char* key) {
  const json* m = Find(obj, key);
  return m && m->is_array() ? *m : json::array();
}

float Resource(const json& resources, const std::string& name, float fallback) {
  if (!resources.is_object()) return fallback;
  const auto it = resources.find(name);
  // Unlike Number, this does not parse numeric strings; they give the fallback.
  if (it == resources.end() || !it->is_number()) return fallback;
  return it->get<float>();
}

}  // namespace social::detail
