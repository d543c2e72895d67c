/*
 * Reads the localisation asset into a list of items and finds texts in it by a linear scan. Load
 * checks that the asset exists, loads its JSON and passes it to FromJson, which skips malformed
 * elements instead of failing.
 */
#include "backend/translator_config.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace backend {

// The pointer leads into items, so it holds only until that vector changes.
const Velmo::Data::LString* TranslatorConfig::Get(std::string_view key) const {
  for (const auto& item : items)
    if (item.key == key) return &item.text;
  return nullptr;
}

TranslatorConfig TranslatorConfig::FromJson(const nlohmann::json& asset) {
  TranslatorConfig config;
  // An asset of the wrong shape gives a config without items, not none.
  if (!asset.is_object()) return config;
  const auto it = asset.find("items");
  if (it == asset.end() || !it->is_array()) return config;
  for (const auto& element : *it) {
    if (!element.is_object()) continue;
    const auto text = element.find("text");
    if (text == element.end() || !text->is_object()) continue;
    Item item;
    const auto key = element.find("key");
    if (key != element.end() && key->is_string()) item.key = key->get<std::string>();
    item.text = Velmo::Data::LString::FromJson(*text);
    config.items.push_back(std::move(item));
  }
  return config;
}

std::optional<TranslatorConfig> TranslatorConfig::Load() {
  if (!engine::Resources::Exists(kResourceName)) return std::nullopt;
  const auto asset = engine::Resources::LoadJson(kResourceName);
  if (!asset) return std::nullopt;
  return FromJson(*asset);
}

}  // namespace backend
