#pragma once
// The online race's part of a race scene: the online mode with its start page and wait text,
// the in-race chat page with its two balloons, emojis and canned texts (from the scene record's
// "chat" section), and the badge manager.
#include <nlohmann/json_fwd.hpp>

namespace engine {
class Object;
}  // namespace engine

namespace ui {
class Page;
}  // namespace ui

namespace race {

class UniversalGameMnager;

void BuildOnlineRace(UniversalGameMnager& director, ui::Page* hud, engine::Object* hudPosLap,
                     const nlohmann::json& chat);

}  // namespace race
