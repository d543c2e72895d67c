#pragma once
// The older server's message envelope: a type, an optional GUID and a payload of named values,
// every value held as a JSON string. The facade's request records build their payloads on it too.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/guid.h"
#include "engine/math.h"

namespace Zandrel::classes {

class DataFrame {
 public:
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };

  // {"type": "", "payload": {}}; `type` stays none until set.
  DataFrame();
  explicit DataFrame(std::string type);
  // A received frame: the object is kept as it is. Throws std::invalid_argument when it is no
  // object or has no "type" member.
  static DataFrame FromJson(nlohmann::json object);

  const std::optional<std::string>& type() const { return type_; }
  void set_type(std::string type) { type_ = std::move(type); }
  const Velmo::Core::Guid& id() const { return id_; }
  void set_id(const Velmo::Core::Guid& id) { id_ = id; }

  // Readers of the payload value under the key. GetString gives none for a missing member; the
  // others throw std::invalid_argument when the member is missing or its text does not parse.
  std::optional<std::string> GetString(std::string_view key) const;
  int32_t GetInt(std::string_view key) const;
  int64_t GetLong(std::string_view key) const;
  bool GetBoolean(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  double GetDouble(std::string_view key) const;
  engine::Vector2 GetVector2(std::string_view key) const;
  engine::Vector3 GetVector3(std::string_view key) const;
  engine::Quaternion GetQuaternion(std::string_view key) const;
  Rect GetRect(std::string_view key) const;
  bool HasKey(std::string_view key) const;

  // Writers: the value's text stored as a JSON string, replacing an earlier value.
  void SetValue(std::string_view key, std::string_view value);
  void SetValue(std::string_view key, const char* value) { SetValue(key, std::string_view(value)); }
  void SetValue(std::string_view key, const std::string& value) { SetValue(key, std::string_view(value)); }
  void SetValue(std::string_view key, int32_t value);
  void SetValue(std::string_view key, int64_t value);
  void SetValue(std::string_view key, bool value);
  void SetValue(std::string_view key, float value);
  void SetValue(std::string_view key, double value);
  void SetValue(std::string_view key, const engine::Vector2& v);
  void SetValue(std::string_view key, const engine::Vector3& v);
  void SetValue(std::string_view key, const engine::Quaternion& q);
  void SetValue(std::string_view key, const Rect& r);

  // The JSON form ("id" only when the GUID is not empty).
  nlohmann::json ToJsonObject();
  std::string ToString();
  // The payload member's text form (a string as it is; any other value as its JSON text).
  std::optional<std::string> ValueText(std::string_view key) const;

 private:
  const nlohmann::json* Member(std::string_view key) const;
  std::string Required(std::string_view key) const;

  std::optional<std::string> type_;
  Velmo::Core::Guid id_;
  nlohmann::json jObject_;
};

}  // namespace Zandrel::classes
