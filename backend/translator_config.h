#pragma once
// TranslatorConfig: the localisation asset "Translator", keys to seven-language texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/l_string.h"

namespace backend {

class TranslatorConfig {
 public:
  struct Item {
    std::string key;
    Velmo::Data::LString text;
  };
  std::vector<Item> items;

  // The text of the first item with exactly this key; none when there is none.
  const Velmo::Data::LString* Get(std::string_view key) const;

  // {"items": [{"key": text, "text": {"Fa": .., "En": .., ...}}, ...]}; items that are not
  // objects or whose text is not an object are skipped.
  static TranslatorConfig FromJson(const nlohmann::json& asset);
  // The built asset (content file "Translator"); none when missing or unreadable.
  static std::optional<TranslatorConfig> Load();
  static constexpr const char* kResourceName = "Translator";
};

}  // namespace backend
