#pragma once
// Velmo::Data::LString: a player-facing text in seven languages with numbered parameters.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Velmo::Data {

// One parameter filled into a "[P<index>]" marker.
struct LParam {
  std::string value;
  LParam() = default;
  explicit LParam(std::string v) : value(std::move(v)) {}
};

class LString {
 public:
  std::string Farsi;
  std::string English;
  std::string Arabic;
  std::string Russian;
  std::string Deutsch;
  std::string French;
  std::string Spanish;
  std::optional<std::vector<LParam>> Params;

  LString() = default;
  // The text becomes the Persian, English, Arabic, Russian and German text; French and Spanish
  // stay empty and so show the English one.
  explicit LString(const std::string& text);

  // Reads "Fa", "En", "Ar", "Ru", "De", "Fr", "Es" (missing ones empty). Throws
  // std::invalid_argument when the text is not a JSON object.
  static LString Parse(std::string_view jsonText);
  static LString FromJson(const nlohmann::json& object);

  void SetParam(std::vector<LParam> params) { Params = std::move(params); }
  void SetParam(const std::vector<std::string>& params);

  // The text to show in the backend client's current language, with its nickname.
  std::string Value() const;
  // The same for a language number (0 Farsi .. 6 Spanish) and a nickname.
  std::string ValueFor(int language, std::string_view nickname) const;

  // The stored text of a language number; none outside 0..6.
  const std::string* TextOf(int language) const;
};

}  // namespace Velmo::Data
