/*
 * Assembles the online race's objects in code and wires them into the director and the HUD.
 * BuildOnlineRace creates the start page first, because the online mode takes a reference to it,
 * then the mode, the chat page and last the badge manager. The HUD and the chase camera may be
 * missing. The chat lists pass through a filter that bounds what the scene record can add.
 */
#include "race/online_scene.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "race/car_follow.h"
#include "race/game_starter.h"
#include "race/hud_page.h"
#include "race/in_game_chat_menu.h"
#include "race/map_viewer.h"
#include "race/online_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/page.h"
#include "ui/scene_build.h"

namespace race {

namespace {

constexpr size_t kMaxItems = 32;
constexpr size_t kMaxItemText = 128;

using ui::build::Child;
using ui::build::Text;

// The section's list of short texts, bounded in count and size.
std::vector<std::string> Items(const nlohmann::json& chat, const char* key) {
  std::vector<std::string> out;
  if (!chat.is_object()) return out;
  const auto list = chat.find(key);
  if (list == chat.end() || !list->is_array()) return out;
  for (const auto& item : *list) {
    // The cap counts accepted texts, so skipped entries use up no room; once 32 are held, the next
    // entry of any kind triggers the warning and ends the scan.
    if (out.size() == kMaxItems) {
      engine::Log::Warning(std::string("Race scene: chat ") + key + " past " + std::to_string(kMaxItems) +
                           " are left out");
      break;
    }
    // The limit is in bytes and inclusive: a UTF-8 text of two-byte letters fits up to 64 of them.
    // The type test must come first, since get_ref throws on a non-string.
    if (item.is_string() && item.get_ref<const std::string&>().size() <= kMaxItemText) out.push_back(item);
  }
  return out;
}

// Leaves the balloon inactive, with its 0.3 s clip set not to start by itself, so nothing shows
// until it is activated.
InGameChatBaloon* Baloon(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  auto* b = o->AddComponent<InGameChatBaloon>();
  b->profileImage = Child(o, "Profile");
  b->txt = Text(o, "Text");
  b->emoji = Child(o, "Emoji")->AddComponent<engine::SpriteRenderer>();
  b->dialouge = Child(o, "Dialouge")->AddComponent<engine::SpriteRenderer>();
  auto* anim = o->AddComponent<engine::Animation>();
  anim->AddClip("Show", 0.3f);
  anim->playAutomatically = false;
  b->anim = anim;
  o->SetActive(false);
  return b;
}

}  // namespace

void BuildOnlineRace(UniversalGameMnager& director, ui::Page* hud, engine::Object* hudPosLap,
                     const nlohmann::json& chat) {
  engine::Object* startObj = engine::Object::Create("StartGamePage");
  auto* start = startObj->AddComponent<StartGamePage>();
  start->waitingText = Text(startObj, "WaitingText");

  engine::Object* online = engine::Object::Create("OnlineGameManager");
  auto* mode = online->AddComponent<OnlineGameManager>();
  mode->hud = hud;
  mode->startPage = start;
  mode->hudPosLap = hudPosLap;
  if (engine::Camera* chase = director.followCamera.get()) mode->followCamera = chase->GetComponent<CarFollow>();
  if (hud) mode->hudTimeGame = hud->gameObject().GetComponentInChildren<HUDTimeOfGame>(true);
  // Finds only a viewer that already exists, so the minimap has to be built before this call.
  mode->map = engine::Object::FindObjectOfType<MapViewer>(true);
  mode->waitingForPlayersTimeTxt = Text(startObj, "WaitTime");
  director.onlineGameNanager = mode;

  engine::Object* chatObj = engine::Object::Create("InGameChatMenu");
  auto* menu = chatObj->AddComponent<InGameChatMenu>();
  if (auto* page = dynamic_cast<HUDPage*>(hud)) page->ingameChatMenu = menu;
  if (hud) menu->ShowChatBtn = Child(&hud->gameObject(), "ShowChatBtn");
  // MyBaloon goes in at index 0 and OtherBaloon at 1; without a HUD both hang under the chat
  // object.
  menu->chatBaloons.emplace_back(Baloon(hud ? &hud->gameObject() : chatObj, "MyBaloon"));
  menu->chatBaloons.emplace_back(Baloon(hud ? &hud->gameObject() : chatObj, "OtherBaloon"));
  for (const auto& name : Items(chat, "emojis")) {
    auto* sprite = Child(chatObj, "Emoji " + name)->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = std::make_shared<engine::Sprite>(engine::Sprite{"Emoji/" + name});
    menu->emojies.emplace_back(sprite);
  }
  int k = 0;
  for (const auto& text : Items(chat, "texts")) {
    // k numbers the accepted texts, so names run Text 0, Text 1 without gaps even when Items
    // dropped an entry between them.
    ui::CustomTextMesh* t = Text(chatObj, "Text " + std::to_string(k++));
    t->SetText(text);
    menu->texts.emplace_back(t);
  }

  engine::Object::Create("AvatarViewerMnager")->AddComponent<AvatarViewerMnager>();
}

}  // namespace race
