#include "network/data_frame.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "core/force_fix_util.h"

namespace Zandrel::classes {
namespace {

using Velmo::Core::ForceFixUtil;

template <class T>
T ParseInteger(const std::string& text, std::string_view key) {
  T value{};
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last)
    throw std::invalid_argument("payload value '" + std::string(key) + "' is not an integer");
  return value;
}

std::vector<float> Floats(const std::string& text, size_t count, std::string_view key) {
  std::vector<float> out;
  size_t start = 0;
  while (out.size() < count) {
    const size_t comma = text.find(',', start);
    const std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    out.push_back(ForceFixUtil::FloatParse(field));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (out.size() < count)
    throw std::invalid_argument("payload value '" + std::string(key) + "' has too few components");
  return out;
}

std::string Join(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    if (!out.empty()) out.push_back(',');
    out += ForceFixUtil::FloatToString(v);
  }
  return out;
}

}  // namespace

DataFrame::DataFrame() : jObject_({{"type", ""}, {"payload", nlohmann::json::object()}}) {}

DataFrame::DataFrame(std::string type) : DataFrame() { type_ = std::move(type); }

DataFrame DataFrame::FromJson(nlohmann::json object) {
  if (!object.is_object()) throw std::invalid_argument("frame is not a JSON object");
  auto t = object.find("type");
  if (t == object.end()) throw std::invalid_argument("frame has no type");
  DataFrame frame;
  if (t->is_string())
    frame.type_ = t->get<std::string>();
  else if (!t->is_null())
    frame.type_ = t->dump();
  if (auto id = object.find("id"); id != object.end()) {
    const std::string text = id->is_string() ? id->get<std::string>() : id->dump();
    const auto guid = Velmo::Core::Guid::Parse(text);
    if (!guid) throw std::invalid_argument("frame id is not a GUID");
    frame.id_ = *guid;
  }
  if (auto p = object.find("payload"); p == object.end() || !p->is_object())
    object["payload"] = nlohmann::json::object();
  frame.jObject_ = std::move(object);
  return frame;
}

const nlohmann::json* DataFrame::Member(std::string_view key) const {
  const auto& payload = jObject_["payload"];
  auto it = payload.find(key);
  return it == payload.end() ? nullptr : &*it;
}

std::optional<std::string> DataFrame::ValueText(std::string_view key) const {
  const nlohmann::json* m = Member(key);
  if (!m) return std::nullopt;
  if (m->is_string()) return m->get<std::string>();
  if (m->is_boolean()) return m->get<bool>() ? "True" : "False";
  return m->dump();
}

std::string DataFrame::Required(std::string_view key) const {
  auto text = ValueText(key);
  if (!text) throw std::invalid_argument("payload has no value '" + std::string(key) + "'");
  return *text;
}

std::optional<std::string> DataFrame::GetString(std::string_view key) const { return ValueText(key); }
int32_t DataFrame::GetInt(std::string_view key) const { return ParseInteger<int32_t>(Required(key), key); }
int64_t DataFrame::GetLong(std::string_view key) const { return ParseInteger<int64_t>(Required(key), key); }

bool DataFrame::GetBoolean(std::string_view key) const {
  std::string text = Required(key);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "true") return true;
  if (text == "false") return false;
  throw std::invalid_argument("payload value '" + std::string(key) + "' is not a boolean");
}

float DataFrame::GetFloat(std::string_view key) const { return ForceFixUtil::FloatParse(Required(key)); }
double DataFrame::GetDouble(std::string_view key) const { return ForceFixUtil::DoubleParse(Required(key)); }

engine::Vector2 DataFrame::GetVector2(std::string_view key) const {
  const auto f = Floats(Required(key), 2, key);
  return {f[0], f[1]};
}

engine::Vector3 DataFrame::GetVector3(std::string_view key) const {
  const auto f = Floats(Required(key), 3, key);
  return {f[0], f[1], f[2]};
}

engine::Quaternion DataFrame::GetQuaternion(std::string_view key) const {
  const auto f = Floats(Required(key), 4, key);
  return engine::Quaternion(f[3], f[0], f[1], f[2]);
}

DataFrame::Rect DataFrame::GetRect(std::string_view key) const {
  const auto f = Floats(Required(key), 4, key);
  return {f[0], f[1], f[2], f[3]};
}

bool DataFrame::HasKey(std::string_view key) const { return Member(key) != nullptr; }

void DataFrame::SetValue(std::string_view key, std::string_view value) {
  jObject_["payload"][std::string(key)] = std::string(value);
}
void DataFrame::SetValue(std::string_view key, int32_t value) { SetValue(key, std::to_string(value)); }
void DataFrame::SetValue(std::string_view key, int64_t value) { SetValue(key, std::to_string(value)); }
void DataFrame::SetValue(std::string_view key, bool value) { SetValue(key, value ? "True" : "False"); }
void DataFrame::SetValue(std::string_view key, float value) { SetValue(key, ForceFixUtil::FloatToString(value)); }
void DataFrame::SetValue(std::string_view key, double value) { SetValue(key, ForceFixUtil::DoubleToString(value)); }
void DataFrame::SetValue(std::string_view key, const engine::Vector2& v) { SetValue(key, Join({v.x, v.y})); }
void DataFrame::SetValue(std::string_view key, const engine::Vector3& v) { SetValue(key, Join({v.x, v.y, v.z})); }
void DataFrame::SetValue(std::string_view key, const engine::Quaternion& q) {
  SetValue(key, Join({q.x, q.y, q.z, q.w}));
}
void DataFrame::SetValue(std::string_view key, const Rect& r) { SetValue(key, Join({r.x, r.y, r.width, r.height})); }

nlohmann::json DataFrame::ToJsonObject() {
  jObject_["type"] = type_ ? nlohmann::json(*type_) : nlohmann::json(nullptr);
  if (!id_.IsEmpty())
    jObject_["id"] = id_.ToString();
  else
    jObject_.erase("id");
  return jObject_;
}

std::string DataFrame::ToString() { return ToJsonObject().dump(); }

}  // namespace Zandrel::classes
