#pragma once
// GameNetwork::GetObject and SetObject: player prefs holding a value's JSON text. Apart from
// the facade so that only their users pay for the JSON library.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "network/game_network.h"
#include "engine/json_reader.h"

namespace Zandrel {

template <class T>
std::optional<T> GameNetwork::GetObject(const std::string& key) {
  if (!HasKey("obj", key)) return std::nullopt;
  const auto parsed = engine::ReadJson(GetString(key, ""));
  if (parsed.is_discarded()) return std::nullopt;
  try {
    return parsed.get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

template <class T>
void GameNetwork::SetObject(const std::string& key, const T& value) {
  SetString(key, nlohmann::json(value).dump());
}
}  // namespace Zandrel
