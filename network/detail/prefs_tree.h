#pragma once
// Player prefs: text values under "Prefs" of a document tree, one level per '.'-separated part
// of the key ("Settings.inputType" is Prefs / Settings / inputType). Every value is held as
// text; the typed reads parse it and fall back to the default when the pref is missing or its
// text is not of the kind asked for.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/flex_data.h"
#include "engine/color.h"
#include "engine/math.h"

namespace Zandrel::detail {

class PrefsTree {
 public:
  // The document whose "Prefs" child holds the prefs (made on first use).
  explicit PrefsTree(Velmo::Data::FlexData& document) : document_(document) {}
  // The same, keeping the document alive (none: an empty document of its own).
  explicit PrefsTree(Velmo::Data::FlexData::Ptr document)
      : keep_(document ? std::move(document) : Velmo::Data::FlexData::New()), document_(*keep_) {}

  // Whether the last part names a child of the node the other parts lead to (those are made
  // on the way; the test itself makes nothing).
  bool HasKey(std::string_view key) const;
  // The leaf's text, or `alter` when it holds none; the path is made on the way.
  std::string GetValue(std::string_view key, std::string_view alter) const;
  // Stores the text in the leaf through the tree's write path, so the document syncs it.
  void SetValue(std::string_view key, std::string_view value) const;
  std::string GetString(std::string_view key, std::string_view alter) const { return GetValue(key, alter); }
  void SetString(std::string_view key, std::string_view value) const { SetValue(key, value); }

  bool GetBoolean(std::string_view key, bool alter) const;
  void SetBoolean(std::string_view key, bool value) const;
  int32_t GetInteger(std::string_view key, int32_t alter) const;
  void SetInteger(std::string_view key, int32_t value) const;
  float GetFloat(std::string_view key, float alter) const;
  void SetFloat(std::string_view key, float value) const;
  double GetDouble(std::string_view key, double alter) const;
  void SetDouble(std::string_view key, double value) const;
  engine::Vector3 GetVector3(std::string_view key, const engine::Vector3& alter) const;
  void SetVector3(std::string_view key, const engine::Vector3& value) const;
  engine::Quaternion GetQuaternion(std::string_view key, const engine::Quaternion& alter) const;
  void SetQuaternion(std::string_view key, const engine::Quaternion& value) const;
  engine::Color GetColor(std::string_view key, const engine::Color& alter) const;
  void SetColor(std::string_view key, const engine::Color& value) const;

  // Text forms of the kinds ("True"/"False", en-US numbers, "x,y,z").
  static std::string BoolText(bool value) { return value ? "True" : "False"; }
  static std::string FloatsText(const float* values, int count);

 private:
  Velmo::Data::FlexData& Node(std::string_view key) const;
  // The first `count` parts of the text split at ',', parsed en-US; false when fewer parts
  // or a part is no number.
  bool ReadFloats(std::string_view key, float* out, int count) const;

  Velmo::Data::FlexData::Ptr keep_;
  Velmo::Data::FlexData& document_;
};

}  // namespace Zandrel::detail
