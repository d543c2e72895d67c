#pragma once
// Velmo::Property: one typed property of an entity, its value held as text. The readings do not
// look at the declared type; the curve, entity and seven-language readings are cached.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/data_curve.h"
#include "backend/l_string.h"
#include "core/protected_values.h"

namespace Velmo {

class Entity;

class Property {
 public:
  enum class Type {
    None = 0,
    String = 1,
    Float = 2,
    Int = 3,
    Curve = 4,
    Bool = 5,
    AssetBundle = 6,
    Entity = 7,
    ArrayEntity = 8,
    Dictionary = 9,
    ArrayString = 10,
    LString = 11
  };

  bool notExist = false;
  std::string name;
  Type type = Type::None;

  Property() = default;
  Property(std::string propertyName, Type propertyType, std::optional<std::string> text);

  // {"name", "type" (a type name, or a number as text), "data" (null: unset)}; an unknown type
  // gives None. Throws std::invalid_argument when the object is no object.
  static std::shared_ptr<Property> Parse(const nlohmann::json& obj);
  nlohmann::ordered_json ToJObject() const;
  static const char* TypeName(Type t);
  static Type TypeFromText(std::string_view text);

  // The raw text; none when unset.
  std::optional<std::string> data() const { return data_.Value(); }
  void set_data(std::optional<std::string> text);

  std::string AsString() const { return data_.Value().value_or(std::string()); }
  // The readings below throw std::invalid_argument when the text is not of the type.
  int32_t AsInt() const;
  float AsFloat() const;
  bool AsBool() const;
  bool AsBoolDef(bool def) const { return notExist ? def : AsBool(); }
  // Read once as "time,value," pairs and cached.
  std::shared_ptr<DataCurve> AsCurve();
  // A "group>name" reference looked up in the backend client's entities, or an embedded entity's
  // JSON (parsed once); none otherwise.
  std::shared_ptr<Entity> AsEntity();
  // "group>name,group>name,...": the listed entities found, in order.
  std::vector<std::shared_ptr<Entity>> AsArrayEntity() const;
  // Read once with LString::Parse and cached.
  const Data::LString& AsLString();

 private:
  Core::SString data_;  // the value text, protected in memory
  std::shared_ptr<DataCurve> curve_;
  std::shared_ptr<Entity> entity_;
  std::optional<Data::LString> lString_;
  int32_t is_sub_entity_ = 0;
};

}  // namespace Velmo
