#include "race/race_scenes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "race/game_starter.h"
#include "race/inverse_indicator.h"
#include "race/level_object.h"
#include "race/offline_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "ui/small_components.h"
#include "vehicle/input_manager.h"
#include "vehicle/layers.h"

namespace race {

namespace {

constexpr const char* kRecord = "race_scenes";
constexpr size_t kMaxLayouts = 16;
constexpr size_t kMaxLights = 8;
constexpr size_t kMaxName = 64;

using nlohmann::json;

bool PlainName(const std::string& s) {
  return !s.empty() && s.size() <= kMaxName && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

engine::Color ReadColor(const json& j, engine::Color fallback) {
  if (!j.is_array() || j.size() != 4) return fallback;
  float c[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!j[i].is_number()) return fallback;
    c[i] = std::clamp(j[i].get<float>(), 0.0f, 1.0f);
  }
  return {c[0], c[1], c[2], c[3]};
}

engine::Object* Child(engine::Object* parent, const std::string& name) {
  engine::Object* o = engine::Object::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  return o;
}

// The layout's engine-revving starter with its launch view.
CountDowndEngineGameStarter* MakeStarter(engine::Object* level) {
  engine::Object* o = Child(level, "GameStarter");
  auto* starter = o->AddComponent<CountDowndEngineGameStarter>();
  engine::Object* view = Child(o, "EngineView");
  engine::Object* meter = Child(view, "RPMMeter");
  starter->rpmMeter = meter->AddComponent<EngineRPMMeter>();
  auto* meterExit = meter->AddComponent<engine::Animation>();
  meterExit->AddClip("Exit", 0.5f);
  meterExit->playAutomatically = false;
  starter->rpmMeter->exitAnim = meterExit;
  engine::Object* counter = Child(view, "CountDown");
  auto* countDowner = counter->AddComponent<ui::CountDowner>();
  for (int i = 0; i < 4; ++i) countDowner->texts.emplace_back(Child(counter, std::to_string(i)));
  countDowner->Show(-1);
  starter->countDowner = countDowner;
  engine::Object* pedal = Child(view, "Pedal");
  auto* release = pedal->AddComponent<engine::Animation>();
  release->AddClip("Release", 0.3f);
  release->playAutomatically = false;
  starter->pedal = pedal;
  starter->PedalGlow = Child(view, "PedalGlow");
  starter->engineViewroot = view;
  return starter;
}

EndAnim* MakeEndAnim(engine::Object* level) {
  engine::Object* o = Child(level, "EndAnim");
  auto* anim = o->AddComponent<engine::Animation>();
  anim->playAutomatically = false;
  anim->AddClip("Anim2", 4.0f);
  anim->AddClip("Anim3", 4.0f);
  o->AddComponent<engine::AudioSource>();
  auto* end = o->AddComponent<EndAnim>();
  engine::Object* cam = Child(o, "EndCamera");
  end->camera = cam->AddComponent<engine::Camera>();
  cam->SetActive(false);
  return end;
}

void Build(const std::string& sceneName) {
  const auto record = engine::Resources::LoadJson(kRecord);
  const json* layouts = nullptr;
  const json* lights = nullptr;
  if (!record || !record->is_object()) {
    engine::Log::Error(std::string("Race scene ") + sceneName + ": the content \"" + kRecord + "\" is missing");
  } else {
    if (const auto s = record->find("scenes"); s != record->end() && s->is_object())
      if (const auto l = s->find(sceneName); l != s->end() && l->is_array()) layouts = &*l;
    if (const auto l = record->find("lights"); l != record->end() && l->is_array()) lights = &*l;
    if (!layouts) engine::Log::Error("Race scene " + sceneName + ": no layouts listed");
  }

  if (!Velmo::Core::Util_old::p()) engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  engine::Object::Create("InputManager")->AddComponent<vehicle::InputManager>();
  engine::Object* camera = engine::Object::Create("Main Camera");
  camera->set_tag("MainCamera");
  camera->AddComponent<engine::Camera>();
  engine::Object* notifs = engine::Object::Create("NotifManager");
  auto* notifManager = notifs->AddComponent<ui::NotifManager>();
  notifManager->defaultNotif = engine::ObjectTemplate([] {
    engine::Object* n = engine::Object::Create("Notif");
    n->AddComponent<ui::Notif>();
    return n;
  });
  engine::Object* indicator = engine::Object::Create("InverseIndicator");
  indicator->AddComponent<InverseIndicator>()->view = Child(indicator, "View");
  auto* hud = engine::Object::Create("HUD")->AddComponent<ui::Page>();

  engine::Object* root = engine::Object::Create("UniversalGameMnager");
  root->SetActive(false);  // wired before it wakes
  auto* director = root->AddComponent<UniversalGameMnager>();
  director->hud = hud;
  director->hitMask = 1 << vehicle::layers::Ground;

  if (layouts) {
    size_t k = 0;
    for (const auto& entry : *layouts) {
      if (k == kMaxLayouts) {
        engine::Log::Warning("Race scene " + sceneName + ": layouts past " + std::to_string(kMaxLayouts) +
                             " are left out");
        break;
      }
      engine::Object* levelObj = engine::Object::Create("Level " + std::to_string(k++));
      auto* level = levelObj->AddComponent<LevelObject>();
      director->levels.emplace_back(level);
      const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
      if (!PlainName(name)) {
        engine::Log::Error("Race scene " + sceneName + ": " + entry.dump().substr(0, kMaxName) +
                           " is not a track record name");
        continue;
      }
      auto parsed = vehicle::TrackBuilder::Load(name);
      if (!parsed.Success) {
        engine::Log::Error("Race scene " + sceneName + ": " + parsed.ErrorMessage);
        continue;
      }
      if (parsed.Item.checkpoints.size() != 10)
        engine::Log::Warning("Race scene " + sceneName + ": track " + name + " has " +
                             std::to_string(parsed.Item.checkpoints.size()) + " checkpoints, not ten");
      level->layout = std::move(parsed.Item);
      level->gameStarter = MakeStarter(levelObj);
      level->finishLine = Child(levelObj, "FinishLine");
      level->endAnim = MakeEndAnim(levelObj);
      levelObj->SetActive(false);
    }
  }
  engine::Object* story = engine::Object::Create("OfflineGameManager");
  auto* storyMode = story->AddComponent<OfflineGameManager>();
  storyMode->hud = hud;
  storyMode->hudPosLap = Child(&hud->gameObject(), "PosLap");
  director->offlineRaceGameManager = storyMode;

  if (lights) {
    size_t k = 0;
    for (const auto& entry : *lights) {
      if (k == kMaxLights || !entry.is_object()) break;
      auto* preset = engine::Object::Create("LevelInit " + std::to_string(k++))->AddComponent<LevelInit>();
      const auto sky = entry.find("skyBox");
      if (sky != entry.end() && sky->is_string() && sky->get_ref<const std::string&>().size() <= kMaxName)
        preset->skyBox = *sky;
      preset->ambientColor = ReadColor(entry.value("ambient", json()), preset->ambientColor);
      preset->fogColor = ReadColor(entry.value("fog", json()), preset->fogColor);
      director->levelLights.emplace_back(preset);
    }
  }
  root->SetActive(true);
}

}  // namespace

void RegisterRaceScenes() {
  for (const char* name : kRaceScenes) engine::SceneManager::Register(name, [n = std::string(name)] { Build(n); });
}

}  // namespace race
