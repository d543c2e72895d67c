#include "network/detail/prefs_tree.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/force_fix_util.h"

namespace Zandrel::detail {
namespace {

using Velmo::Core::ForceFixUtil;
using Velmo::Data::FlexData;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<int32_t> ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

FlexData& PrefsTree::Node(std::string_view key) const {
  FlexData* node = &document_["Prefs"];
  size_t start = 0;
  for (;;) {
    const size_t dot = key.find('.', start);
    node = &(*node)[key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)];
    if (dot == std::string_view::npos) return *node;
    start = dot + 1;
  }
}

bool PrefsTree::HasKey(std::string_view key) const {
  const size_t lastDot = key.rfind('.');
  if (lastDot == std::string_view::npos) return document_["Prefs"].Exist(key);
  return Node(key.substr(0, lastDot)).Exist(key.substr(lastDot + 1));
}

std::string PrefsTree::GetValue(std::string_view key, std::string_view alter) const {
  const auto text = Node(key).Data();
  return text ? *text : std::string(alter);
}

void PrefsTree::SetValue(std::string_view key, std::string_view value) const { Node(key).asString(std::string(value)); }

bool PrefsTree::GetBoolean(std::string_view key, bool alter) const {
  const std::string text = GetValue(key, BoolText(alter));
  const std::string_view t = Trim(text);
  if (EqualsNoCase(t, "True")) return true;
  if (EqualsNoCase(t, "False")) return false;
  return alter;
}

void PrefsTree::SetBoolean(std::string_view key, bool value) const { SetValue(key, BoolText(value)); }

int32_t PrefsTree::GetInteger(std::string_view key, int32_t alter) const {
  return ParseInt(GetValue(key, std::to_string(alter))).value_or(alter);
}

void PrefsTree::SetInteger(std::string_view key, int32_t value) const { SetValue(key, std::to_string(value)); }

float PrefsTree::GetFloat(std::string_view key, float alter) const {
  return ForceFixUtil::TryFloatParse(Trim(GetValue(key, ForceFixUtil::FloatToString(alter)))).value_or(alter);
}

void PrefsTree::SetFloat(std::string_view key, float value) const { SetValue(key, ForceFixUtil::FloatToString(value)); }

double PrefsTree::GetDouble(std::string_view key, double alter) const {
  return ForceFixUtil::TryDoubleParse(Trim(GetValue(key, ForceFixUtil::DoubleToString(alter)))).value_or(alter);
}

void PrefsTree::SetDouble(std::string_view key, double value) const {
  SetValue(key, ForceFixUtil::DoubleToString(value));
}

std::string PrefsTree::FloatsText(const float* values, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += ForceFixUtil::FloatToString(values[i]);
  }
  return text;
}

bool PrefsTree::ReadFloats(std::string_view key, float* out, int count) const {
  const std::string text = GetValue(key, "");
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    if (start > text.size()) return false;
    const size_t comma = text.find(',', start);
    const auto part =
        std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto value = ForceFixUtil::TryFloatParse(Trim(part));
    if (!value) return false;
    out[i] = *value;
    start = comma == std::string::npos ? text.size() + 1 : comma + 1;
  }
  return true;
}

engine::Vector3 PrefsTree::GetVector3(std::string_view key, const engine::Vector3& alter) const {
  float v[3];
  if (!HasKey(key) || !ReadFloats(key, v, 3)) return alter;
  return {v[0], v[1], v[2]};
}

void PrefsTree::SetVector3(std::string_view key, const engine::Vector3& value) const {
  const float v[3] = {value.x, value.y, value.z};
  SetValue(key, FloatsText(v, 3));
}

engine::Quaternion PrefsTree::GetQuaternion(std::string_view key, const engine::Quaternion& alter) const {
  float v[4];
  if (!HasKey(key) || !ReadFloats(key, v, 4)) return alter;
  return engine::Quaternion(v[3], v[0], v[1], v[2]);
}

void PrefsTree::SetQuaternion(std::string_view key, const engine::Quaternion& value) const {
  const float v[4] = {value.x, value.y, value.z, value.w};
  SetValue(key, FloatsText(v, 4));
}

engine::Color PrefsTree::GetColor(std::string_view key, const engine::Color& alter) const {
  float v[4];
  if (!HasKey(key) || !ReadFloats(key, v, 4)) return alter;
  return {v[0], v[1], v[2], v[3]};
}

void PrefsTree::SetColor(std::string_view key, const engine::Color& value) const {
  const float v[4] = {value.r, value.g, value.b, value.a};
  SetValue(key, FloatsText(v, 4));
}

}  // namespace Zandrel::detail
