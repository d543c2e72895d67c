/*
 * Builds the text shown to a player from its stored translations. ValueFor picks the language,
 * falls back to English, fills the parameters, converts digits and inserts the nickname, in that
 * order; Value calls it with the backend client's current language and nickname.
 */
#include "backend/l_string.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"
#include "engine/json_reader.h"

using backend::VelmoServer;

namespace Velmo::Data {
namespace {

// The search resumes behind the inserted text, so a replacement that contains its own marker
// cannot loop forever. An empty marker would match at every position, hence the early return.
void ReplaceAll(std::string& text, std::string_view marker, std::string_view with) {
  if (marker.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(marker, pos)) != std::string::npos) {
    text.replace(pos, marker.size(), with);
    pos += with.size();
  }
}

// ASCII digits to the Persian digits U+06F0..U+06F9 (UTF-8 DB B0..DB B9). ASCII bytes never occur
// inside a multi-byte UTF-8 sequence, so a byte-wise pass is safe.
std::string PersianDigits(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      out.push_back(static_cast<char>(0xDB));
      // The second byte carries the digit: '3' becomes DB B3. Each digit grows from one byte to
      // two.
      out.push_back(static_cast<char>(0xB0 + (c - '0')));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A member's text: empty when missing or null, the JSON text of a member that is no string.
std::string TextMember(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

LString::LString(const std::string& text) : Farsi(text), English(text), Arabic(text), Russian(text), Deutsch(text) {}

LString LString::Parse(std::string_view jsonText) {
  const auto object = engine::ReadJson(jsonText);
  if (!object.is_object()) throw std::invalid_argument("LString text is not a JSON object");
  return FromJson(object);
}

// Leaves Params unset, so "[P0]" markers stay visible in the result until SetParam is called.
LString LString::FromJson(const nlohmann::json& object) {
  if (!object.is_object()) throw std::invalid_argument("LString text is not a JSON object");
  LString s;
  s.Farsi = TextMember(object, "Fa");
  s.English = TextMember(object, "En");
  s.Arabic = TextMember(object, "Ar");
  s.Russian = TextMember(object, "Ru");
  s.Deutsch = TextMember(object, "De");
  s.French = TextMember(object, "Fr");
  s.Spanish = TextMember(object, "Es");
  return s;
}

void LString::SetParam(const std::vector<std::string>& params) {
  std::vector<LParam> list;
  list.reserve(params.size());
  for (const auto& p : params) list.emplace_back(p);
  Params = std::move(list);
}

// The numbers must agree with VelmoServer::Language, which Value() casts to int.
const std::string* LString::TextOf(int language) const {
  switch (language) {
    case 0: return &Farsi;
    case 1: return &English;
    case 2: return &Arabic;
    case 3: return &Russian;
    case 4: return &Deutsch;
    case 5: return &French;
    case 6: return &Spanish;
    default: return nullptr;
  }
}

std::string LString::Value() const {
  return ValueFor(static_cast<int>(VelmoServer::language()), VelmoServer::Nickname());
}

std::string LString::ValueFor(int language, std::string_view nickname) const {
  const std::string* own = TextOf(language);
  // An unknown language number shows "NONE"; only a known language with an empty text falls back
  // to English.
  std::string text = own ? *own : std::string("NONE");
  if (text.empty()) text = English;
  if (Params) {
    // Filled in index order over the whole text, so a "[P1]" brought in by parameter 0 is filled
    // in turn. The closing bracket keeps "[P1]" from matching inside "[P10]".
    for (size_t i = 0; i < Params->size(); ++i) ReplaceAll(text, "[P" + std::to_string(i) + "]", (*Params)[i].value);
  }
  // Must follow the parameters: converting earlier would change the digit in "[P0]" and the marker
  // would not be found. Parameter digits are converted too, while the nickname comes later and
  // keeps its own, so "Fox7" stays "Fox7".
  if (language == 0 || language == 2) text = PersianDigits(text);
  ReplaceAll(text, "[NICKNAME]", nickname);
  return text;
}

}  // namespace Velmo::Data
