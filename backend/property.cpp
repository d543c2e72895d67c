/*
 * Keeps a property's value as text and converts it when a typed getter asks. Numbers, booleans and
 * entity lists are worked out anew on each call, while the curve, the single entity and the
 * localized text are cached until set_data replaces the text. Entity addresses of the form
 * "group>name" are resolved through the backend client's entity list.
 */
#include "backend/property.h"

#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "backend/entity.h"
#include "core/force_fix_util.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_services.h"
#include "engine/json_reader.h"

using backend::VelmoServer;

namespace Velmo {
namespace {

// The position is the number of the Type value, in both directions, so the order must follow the
// enum and a new type needs an entry here.
constexpr std::array<const char*, 12> kTypeNames = {"None",        "String",     "Float",       "Int",
                                                    "Curve",       "Bool",       "AssetBundle", "Entity",
                                                    "ArrayEntity", "Dictionary", "ArrayString", "LString"};

// Returns a view into the caller's text, which must outlive it. The casts matter because isspace
// is undefined for negative char values.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

template <class T>
T ReadNumber(const std::optional<std::string>& data, const char* what) {
  const std::string_view text = Trimmed(data ? std::string_view(*data) : std::string_view());
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not accept a leading plus, so it is skipped here: "+5" reads as 5.
  if (begin != end && *begin == '+') ++begin;
  T value{};
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be the number: empty text, "12abc", a value out of range or, for an
  // integer, "12.5" all throw.
  if (begin == end || ec != std::errc() || ptr != end)
    throw std::invalid_argument(std::string("property text is not ") + what);
  return value;
}

// Gives one part more than there are separators, empty ones included: "a,,b" yields "a", "" and
// "b", and an empty text yields one empty part. The parts are views into the given text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

Property::Property(std::string propertyName, Type propertyType, std::optional<std::string> text)
    : name(std::move(propertyName)), type(propertyType), data_(std::move(text)) {}

// A negative value turns into a huge index in the cast, so one comparison covers both ends of the
// range.
const char* Property::TypeName(Type t) {
  const auto i = static_cast<size_t>(t);
  return i < kTypeNames.size() ? kTypeNames[i] : "None";
}

// Accepts the exact name or its number as text: "Int" and "3" both give Int, while "12" and "3x"
// give None.
Property::Type Property::TypeFromText(std::string_view text) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (text == kTypeNames[i]) return static_cast<Type>(i);
  int number = -1;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc() && ptr == text.data() + text.size() && number >= 0 &&
      number < static_cast<int>(kTypeNames.size()))
    return static_cast<Type>(number);
  return Type::None;
}

std::shared_ptr<Property> Property::Parse(const nlohmann::json& obj) {
  if (!obj.is_object()) throw std::invalid_argument("a property is not an object");
  auto p = std::make_shared<Property>();
  if (const auto it = obj.find("name"); it != obj.end() && it->is_string()) p->name = it->get<std::string>();
  // Data that is no string is kept as its JSON text, so an inline entity object can later be read
  // by AsEntity.
  if (const auto it = obj.find("data"); it != obj.end() && !it->is_null())
    p->data_.SetValue(it->is_string() ? it->get<std::string>() : it->dump());
  // A numeric type goes through its text form to share the range check of TypeFromText; a type of
  // any other kind leaves the default.
  if (const auto it = obj.find("type"); it != obj.end()) {
    if (it->is_string())
      p->type = TypeFromText(it->get_ref<const std::string&>());
    else if (it->is_number_integer())
      p->type = TypeFromText(std::to_string(it->get<int64_t>()));
  }
  return p;
}

nlohmann::ordered_json Property::ToJObject() const {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["type"] = TypeName(type);
  const auto text = data_.Value();
  j["data"] = text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
  return j;
}

// The cached values were derived from the old text and must go with it. Resetting the flag to 0
// lets AsEntity try the new text as JSON. A curve or entity handed out earlier stays with its
// holders.
void Property::set_data(std::optional<std::string> text) {
  data_.SetValue(text);
  curve_.reset();
  entity_.reset();
  lString_.reset();
  is_sub_entity_ = 0;
}

int32_t Property::AsInt() const { return ReadNumber<int32_t>(data_.Value(), "an integer"); }

// The temporary string lives until the end of this statement; keeping the trimmed view in a local
// variable would leave it dangling.
float Property::AsFloat() const { return Core::ForceFixUtil::FloatParse(Trimmed(data_.Value().value_or(""))); }

// Ignores case and surrounding blanks, so " True " is true; other texts, "1" among them, throw.
bool Property::AsBool() const {
  const auto data = data_.Value();
  std::string text(Trimmed(data ? std::string_view(*data) : std::string_view()));
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "true") return true;
  if (text == "false") return false;
  throw std::invalid_argument("property text is not a boolean");
}

// Callers share the one cached curve, so keys added through one pointer are seen through the
// others.
std::shared_ptr<DataCurve> Property::AsCurve() {
  if (curve_) return curve_;
  curve_ = std::make_shared<DataCurve>();
  curve_->AddPairs(data_.Value().value_or(""));
  return curve_;
}

std::shared_ptr<Entity> Property::AsEntity() {
  if (entity_) return entity_;
  const auto data = data_.Value();
  if (!data || data->empty()) return nullptr;
  const auto parts = Split(*data, '>');
  if (parts.size() == 2) {
    // The address has the group first but the lookup takes the name first: "Global>Params" asks
    // for Params in Global. An entity not found is not remembered, so a later call looks again.
    if (auto found = VelmoServer::EntityManager::GetEntity(parts[1], parts[0])) {
      entity_ = found;
      return entity_;
    }
  }
  // The flag is 0 while untried, 1 for an entity read from the text itself and -1 when the JSON is
  // no entity, which spares later calls the same parse.
  if (is_sub_entity_ == 0) {
    const auto parsed = engine::ReadJson(*data);
    try {
      if (!parsed.is_object()) throw std::invalid_argument("not an entity");
      entity_ = Entity::Parse(parsed);
      is_sub_entity_ = 1;
    } catch (const std::exception&) {
      is_sub_entity_ = -1;
    }
  }
  return entity_;
}

// Entries without '>' or with no matching entity are dropped, so positions in the result need not
// match those in the text. Blanks are not trimmed and count as part of the group or name.
std::vector<std::shared_ptr<Entity>> Property::AsArrayEntity() const {
  std::vector<std::shared_ptr<Entity>> out;
  const auto data = data_.Value();
  if (!data) return out;
  for (const auto part : Split(*data, ',')) {
    const auto address = Split(part, '>');
    if (address.size() < 2) continue;
    if (auto e = VelmoServer::EntityManager::GetEntity(address[1], address[0])) out.push_back(std::move(e));
  }
  return out;
}

// The reference points into the cache and is good only until set_data is called.
const Data::LString& Property::AsLString() {
  if (!lString_) lString_ = Data::LString::Parse(data_.Value().value_or(""));
  return *lString_;
}

}  // namespace Velmo
