/*
 * Builds a race scene in code when the scene manager asks for it by name. Build reads one content
 * record, creates the cameras, HUD, pause menu, levels and race mode managers, and ties them
 * together through references held by one director object. The modes share one HUD, and some also
 * share its timer or its position display. Small readers turn content values into bounded values
 * or fallbacks, so missing content gives a smaller scene and does not stop the build. The director
 * stays inactive until its references are filled, so new wiring belongs before its activation at
 * the end of Build.
 */
#include "race/race_scenes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "race/challenge_meters.h"
#include "race/craft_data.h"
#include "race/game_starter.h"
#include "race/game_story.h"
#include "race/car_follow.h"
#include "race/hud_page.h"
#include "race/input_manager.h"
#include "race/inverse_indicator.h"
#include "race/main_camera.h"
#include "race/pause_menu.h"
#include "race/select_ctrl_mode_menu.h"
#include "race/level_object.h"
#include "race/offline_drift_game_manager.h"
#include "race/offline_game_manager.h"
#include "race/offline_lader_game_manager.h"
#include "race/offline_speed_cam_game_manager.h"
#include "race/online_scene.h"
#include "race/test_game_manager.h"
#include "race/tutorial_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/notif_manager.h"
#include "ui/custom_text_mesh.h"
#include "ui/page.h"
#include "ui/scene_build.h"
#include "ui/shadow_text.h"
#include "ui/small_components.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "vehicle/input_manager.h"
#include "vehicle/layers.h"

namespace race {

namespace {

constexpr const char* kRecord = "race_scenes";
// Ceilings on what a scene takes from the content. List entries past a count are dropped, and a
// text past its length counts as absent; it is not cut short.
constexpr size_t kMaxLayouts = 16;
constexpr size_t kMaxLights = 8;
constexpr size_t kMaxName = 64;
constexpr size_t kMaxSpeedCams = 32;
constexpr size_t kMaxCarRecord = 4096;

using nlohmann::json;

// Accepts 1 to 64 lower-case letters, digits and underscores: "track_01" passes, "Track-1" fails
// on the capital and the hyphen. Dots and slashes are refused too, so a name joined to "drives/"
// stays a single path element.
bool PlainName(const std::string& s) {
  return !s.empty() && s.size() <= kMaxName && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// All or nothing: a list that is not exactly four numbers gives the whole fallback, even when some
// components were readable. Good components are clamped, so [2, 0.5, 0, 1] becomes 1, 0.5, 0, 1.
engine::Color ReadColor(const json& j, engine::Color fallback) {
  if (!j.is_array() || j.size() != 4) return fallback;
  float c[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!j[i].is_number()) return fallback;
    c[i] = std::clamp(j[i].get<float>(), 0.0f, 1.0f);
  }
  return {c[0], c[1], c[2], c[3]};
}

float Number(const json& j, const char* key, float fallback, float lo, float hi) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const float v = it->get<float>();
  // The finite test has to come before the clamp, which would turn an infinity into one of the
  // limits. The fallback is returned as given, without being held to lo and hi.
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

std::vector<LevelObject::SpeedCamSpot> ReadSpeedCams(const json& list, const std::string& sceneName) {
  std::vector<LevelObject::SpeedCamSpot> spots;
  if (!list.is_array()) return spots;
  for (const auto& entry : list) {
    // Tested before the entry is read, so a list of exactly 32 cameras gives no warning and a 33rd
    // entry does. Entries that are not objects are skipped without using up a place.
    if (spots.size() == kMaxSpeedCams) {
      engine::Log::Warning("Race scene " + sceneName + ": speed cameras past " + std::to_string(kMaxSpeedCams) +
                           " are left out");
      break;
    }
    if (!entry.is_object()) continue;
    LevelObject::SpeedCamSpot spot;
    // Each field has its own default and range, so a bad one does not cost the whole camera: a
    // radius of 500 becomes 100, and a missing maxSpeed becomes 80.
    spot.progress = Number(entry, "progress", 0.0f, 0.0f, 1e5f);
    spot.side = Number(entry, "side", 0.0f, -50.0f, 50.0f);
    spot.radius = Number(entry, "radius", 10.0f, 1.0f, 100.0f);
    spot.maxSpeed = Number(entry, "maxSpeed", 80.0f, 0.0f, 1000.0f);
    spots.push_back(spot);
  }
  return spots;
}

// A car record kept as text in the scene, or empty when the content has none fit to keep.
std::string CarJson(const json& section, const char* key) {
  const auto it = section.find(key);
  if (it == section.end() || !it->is_object()) return {};
  // The limit applies to the compact dump, so spacing in the content file does not count. A record
  // that is too long is dropped whole, because a cut one would no longer parse as JSON.
  std::string text = it->dump();
  return text.size() <= kMaxCarRecord ? text : std::string();
}

// Gives an empty string when the key is missing, is not a string or is longer than 64 bytes, so
// callers cannot tell these cases apart. It shares its name with ui::build::Text below; the first
// argument, a JSON section or a scene object, picks between them.
std::string Text(const json& section, const char* key) {
  const auto it = section.find(key);
  if (it == section.end() || !it->is_string() || it->get_ref<const std::string&>().size() > kMaxName) return {};
  return *it;
}

int Integer(const json& section, const char* key, int fallback) {
  const auto it = section.find(key);
  if (it == section.end() || !it->is_number_integer()) return fallback;
  // Clamped as a 64-bit value before the cast, so 5000000000 becomes 100000 and does not wrap in
  // an int. Negative numbers become 0, and a number written as 3.0 is not an integer here and
  // gives the fallback.
  return static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), 0, 100000));
}

using ui::build::Child;
using ui::build::Shadow;
using ui::build::Text;

// The layout's engine-revving starter with its launch view.
CountDowndEngineGameStarter* MakeStarter(engine::Object* level) {
  engine::Object* o = Child(level, "GameStarter");
  auto* starter = o->AddComponent<CountDowndEngineGameStarter>();
  engine::Object* view = Child(o, "EngineView");
  engine::Object* meter = Child(view, "RPMMeter");
  starter->rpmMeter = meter->AddComponent<EngineRPMMeter>();
  auto* meterExit = meter->AddComponent<engine::Animation>();
  meterExit->AddClip("Exit", 0.5f);
  // Without this the meter's exit would play as soon as the level is activated. The pedal's
  // release clip below is held back in the same way.
  meterExit->playAutomatically = false;
  starter->rpmMeter->exitAnim = meterExit;
  engine::Object* counter = Child(view, "CountDown");
  auto* countDowner = counter->AddComponent<ui::CountDowner>();
  // The texts are stored in the order of their names, "0" to "3", so an index into the list is
  // also the digit it shows.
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

// Makes the finish sequence's object with two four-second clips that wait to be played. Its camera
// sits on a child object that starts inactive, so it draws nothing over the race view until that
// child is activated.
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

// Carries on when the record is missing or malformed: the error is logged, the layout and light
// loops are skipped, and the sections read later come back empty. The managers are still created,
// but the director then has no levels.
void Build(const std::string& sceneName) {
  const auto record = engine::Resources::LoadJson(kRecord);
  const json* layouts = nullptr;
  const json* lights = nullptr;
  if (!record || !record->is_object()) {
    engine::Log::Error(std::string("Race scene ") + sceneName + ": the content \"" + kRecord + "\" is missing");
  } else {
    // Both pointers lead into the loaded record, so they are good only while `record` lives, which
    // is until Build returns. A scene listed with an empty array is accepted without the error
    // below; only a missing or non-array entry leaves `layouts` null.
    if (const auto s = record->find("scenes"); s != record->end() && s->is_object())
      if (const auto l = s->find(sceneName); l != s->end() && l->is_array()) layouts = &*l;
    if (const auto l = record->find("lights"); l != record->end() && l->is_array()) lights = &*l;
    if (!layouts) engine::Log::Error("Race scene " + sceneName + ": no layouts listed");
  }

  // Made only when p() finds none, so a build that runs while one already exists keeps using it.
  if (!Velmo::Core::Util_old::p()) engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  engine::Object::Create("InputManager")->AddComponent<InputManager>();
  engine::Object* camera = engine::Object::Create("Main Camera");
  camera->set_tag("MainCamera");
  camera->AddComponent<engine::Camera>();
  // The chase camera comes before the main camera's component because MainCamera takes it as its
  // target. The director is given the same camera further down.
  engine::Object* chase = engine::Object::Create("CarFollow");
  auto* chaseCamera = chase->AddComponent<engine::Camera>();
  chase->AddComponent<CarFollow>();
  camera->SetActive(false);  // wired before it wakes
  camera->AddComponent<MainCamera>()->targetCamera = chaseCamera;
  camera->SetActive(true);
  // The tutorial's quad showing the main camera: set up at load, again when the tutorial lowers
  // the graphics.
  ui::MatchScreenSize* screenView = nullptr;
  if (sceneName == kTutorialScene) {
    engine::Object* quad = engine::Object::Create("ScreenView");
    quad->AddComponent<engine::Renderer>();
    // Kept for the tutorial mode, which receives it near the end of this function. In the other
    // scenes the pointer stays null.
    screenView = quad->AddComponent<ui::MatchScreenSize>();
  }
  engine::Object* notifs = engine::Object::Create("NotifManager");
  auto* notifManager = notifs->AddComponent<ui::NotifManager>();
  // A recipe and not a finished object: each use of the template runs the lambda and gets a new
  // Notif. It captures nothing, so it can run long after Build has returned.
  notifManager->defaultNotif = engine::ObjectTemplate([] {
    engine::Object* n = engine::Object::Create("Notif");
    n->AddComponent<ui::Notif>();
    return n;
  });
  engine::Object* indicator = engine::Object::Create("InverseIndicator");
  // The view is a separate child so that it can be hidden while the component on the parent object
  // stays active and able to show it again.
  engine::Object* indicatorView = Child(indicator, "View");
  indicatorView->SetActive(false);
  indicator->AddComponent<InverseIndicator>()->view = indicatorView;
  auto* hud = engine::Object::Create("HUD")->AddComponent<HUDPage>();
  engine::Object* clockObj = Child(&hud->gameObject(), "TimeOfGame");
  auto* clock = clockObj->AddComponent<HUDTimeOfGame>();
  clock->root = Child(clockObj, "Root");
  clock->timeBig = Shadow(clock->root.get(), "Big");
  clock->timeSmall = Shadow(clock->root.get(), "Small");
  clock->showing = true;
  engine::Object* gauges = Child(&hud->gameObject(), "Gauges");
  auto* speedo = gauges->AddComponent<SpeedMeter>();
  speedo->text = Child(gauges, "Speed")->AddComponent<engine::TextMesh>();
  speedo->aghrabe = Child(gauges, "Needle");
  engine::Object* nitroGauge = Child(&hud->gameObject(), "NitroDisplay");
  auto* nitroDisplay = nitroGauge->AddComponent<NitroDisplay>();
  nitroDisplay->rootView = Child(nitroGauge, "Root");
  nitroDisplay->progress = Child(nitroDisplay->rootView.get(), "Progress")->AddComponent<engine::SpriteRenderer>();
  engine::Object* pauseObj = engine::Object::Create("PauseMenu");
  auto* pause = pauseObj->AddComponent<PauseMenu>();
  pause->rootView = Child(pauseObj, "Root");
  pause->viewOnline = Child(pause->rootView.get(), "Online");
  pause->viewOffline = Child(pause->rootView.get(), "Offline");
  pause->camParent = Child(pauseObj, "CamParent");
  engine::Object* pauseCam = Child(pause->camParent.get(), "Camera");
  // The offset is local to CamParent: 2.5 units up and 6 back. Moving or turning CamParent
  // therefore carries the camera around with it.
  pauseCam->transform().set_localPosition({0.0f, 2.5f, -6.0f});
  pause->camera = pauseCam->AddComponent<engine::Camera>();

  engine::Object* root = engine::Object::Create("UniversalGameMnager");
  root->SetActive(false);  // wired before it wakes
  auto* director = root->AddComponent<UniversalGameMnager>();
  director->hud = hud;
  director->pauseMenu = pause;
  director->followCamera = chaseCamera;
  // A mask has one bit for each layer, so the layer's index is shifted into place: an index of 3
  // would give 8. Using the index itself would select other layers.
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
      // Added before the track is checked, so an entry that fails below still takes up its place
      // and the numbering follows the content. If entry 1 has a bad name, entry 2 is still
      // levels[2]. Such a level has no starter, finish line or end sequence.
      director->levels.emplace_back(level);
      const json* track = &entry;
      // An entry is either a bare track name or an object with "track" and optional "speedCams".
      // An object without "track" sets the pointer to null, which gives an empty name and is
      // refused below.
      if (entry.is_object()) {
        const auto t = entry.find("track");
        track = t != entry.end() ? &*t : nullptr;
        if (const auto cams = entry.find("speedCams"); cams != entry.end())
          level->speedCams = ReadSpeedCams(*cams, sceneName);
      }
      const std::string name = track && track->is_string() ? track->get<std::string>() : std::string();
      if (!PlainName(name)) {
        // Shows the track value, or the whole entry when it has none, cut to 64 characters to keep
        // the log line short.
        engine::Log::Error("Race scene " + sceneName + ": " + (track ? *track : entry).dump().substr(0, kMaxName) +
                           " is not a track record name");
        continue;
      }
      auto parsed = vehicle::TrackBuilder::Load(name);
      if (!parsed.Success) {
        engine::Log::Error("Race scene " + sceneName + ": " + parsed.ErrorMessage);
        continue;
      }
      // A different count is only reported; the track is still used. The test must stay above the
      // move below, which empties parsed.Item.
      if (parsed.Item.checkpoints.size() != 10)
        engine::Log::Warning("Race scene " + sceneName + ": track " + name + " has " +
                             std::to_string(parsed.Item.checkpoints.size()) + " checkpoints, not ten");
      level->layout = std::move(parsed.Item);
      level->gameStarter = MakeStarter(levelObj);
      level->finishLine = Child(levelObj, "FinishLine");
      level->endAnim = MakeEndAnim(levelObj);
      // A finished level waits inactive, which keeps its starter, finish line and end sequence
      // asleep along with it until the level is activated.
      levelObj->SetActive(false);
    }
  }
  engine::Object* story = engine::Object::Create("OfflineGameManager");
  auto* storyMode = story->AddComponent<OfflineGameManager>();
  storyMode->hud = hud;
  // One position and lap display serves several modes: the ladder manager and the online race
  // below are given this same object. A change to its layout shows in all of them.
  storyMode->hudPosLap = Child(&hud->gameObject(), "PosLap");
  auto* posLap = storyMode->hudPosLap->AddComponent<HudPosLapViewer>();
  posLap->posTxt = Shadow(storyMode->hudPosLap.get(), "Pos");
  posLap->totalPosTxt = Shadow(storyMode->hudPosLap.get(), "TotalPos");
  posLap->lapTxt = Shadow(storyMode->hudPosLap.get(), "Lap");
  posLap->totalLapTxt = Shadow(storyMode->hudPosLap.get(), "TotalLap");
  director->offlineRaceGameManager = storyMode;

  // Stands in for any section that is missing or not an object. It needs a name because the lambda
  // below returns a reference, and a temporary would be gone before the caller read it.
  const json none = json::object();
  auto section = [&](const char* key) -> const json& {
    if (!record || !record->is_object()) return none;
    const auto it = record->find(key);
    return it != record->end() && it->is_object() ? *it : none;
  };

  // The drift and the speed-camera modes both hold this one timer, so a change made to it by one
  // is seen by the other.
  engine::Object* timerObj = Child(&hud->gameObject(), "HUDTimer");
  auto* timer = timerObj->AddComponent<HUDTimer>();
  timer->root = Child(timerObj, "Root");
  timer->title = Text(timer->root.get(), "Title");
  timer->timeBig = Text(timer->root.get(), "Big");
  timer->timeSmall = Text(timer->root.get(), "Small");
  const std::vector<engine::Color> targetColors{
      {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f}, {1.0f, 0.45f, 0.1f, 1.0f}, {0.9f, 0.1f, 0.1f, 1.0f}};
  auto* drift = engine::Object::Create("OfflineDriftGameManager")->AddComponent<OfflineDriftGameManager>();
  drift->hud = hud;
  drift->hudTimer = timer;
  engine::Object* driftObj = Child(&hud->gameObject(), "DriftMeter");
  drift->driftMeter = driftObj->AddComponent<DriftMeter>();
  drift->driftMeter->rootView = Child(driftObj, "Root");
  drift->driftMeter->DriftDistanceRoot = Child(driftObj, "Total");
  drift->driftMeter->totalDriftDistanceTxt = Text(drift->driftMeter->DriftDistanceRoot.get(), "Distance");
  drift->driftMeter->targetTotalDriftTimeTxt = Text(drift->driftMeter->DriftDistanceRoot.get(), "Target");
  // The total starts hidden while the meter's own Root does not. They are siblings, so either can
  // be switched without touching the other.
  drift->driftMeter->DriftDistanceRoot->SetActive(false);
  drift->targetColors = targetColors;
  director->offlineDrfitGameManager = drift;
  auto* speedCam = engine::Object::Create("OfflineSpeedCamGameManager")->AddComponent<OfflineSpeedCamGameManager>();
  speedCam->hud = hud;
  speedCam->hudTimer = timer;
  engine::Object* sumObj = Child(&hud->gameObject(), "SpeedMeter");
  // A second SpeedMeter, separate from the one under Gauges: that one is given the speed text and
  // needle, this one only the running sum and its target. The sum view starts hidden.
  speedCam->speedMeter = sumObj->AddComponent<SpeedMeter>();
  speedCam->speedMeter->sumSpeedView = Child(sumObj, "Sum");
  speedCam->speedMeter->sumSpeedsTxt = Text(speedCam->speedMeter->sumSpeedView.get(), "Sum");
  speedCam->speedMeter->targetSumSpeedsTxt = Text(speedCam->speedMeter->sumSpeedView.get(), "Target");
  speedCam->speedMeter->sumSpeedView->SetActive(false);
  speedCam->targetColors = targetColors;
  director->offlineSpeedCamGameManager = speedCam;
  auto* lader = engine::Object::Create("OfflineLaderGameManager")->AddComponent<OfflineLaderGameManager>();
  lader->hud = hud;
  lader->hudPosLap = storyMode->hudPosLap;
  director->offlineLaderGameManager = lader;

  // Has to come after the HUD, the position display and the director, all of which it is handed.
  // Without a "chat" section it receives an empty object.
  BuildOnlineRace(*director, hud, storyMode->hudPosLap.get(), section("chat"));

  // The test mode is added to every scene built here. Without a "test" section its car code names
  // are empty and both scores are 0.
  const json& test = section("test");
  auto* testMode = engine::Object::Create("TestGameManager")->AddComponent<TestGameManager>();
  testMode->hud = hud;
  testMode->myCarCodeName = Text(test, "myCarCodeName");
  testMode->otherCarCodeName = Text(test, "otherCarCodeName");
  testMode->myScore = Integer(test, "myScore", 0);
  testMode->otherScore = Integer(test, "otherScore", 0);
  testMode->endTutorial = Child(&testMode->gameObject(), "EndTutorial")->AddComponent<ui::TutorialWindow>();
  director->testGameManager = testMode;

  if (sceneName == kTutorialScene) {
    const json& tutorial = section("tutorial");
    auto* tutorialMode = engine::Object::Create("TutorialGameManager")->AddComponent<TutorialGameManager>();
    tutorialMode->hud = hud;
    // The cars are handed over as JSON text, not as parsed records. An empty text means the
    // content had no usable record, so a reader must check for that before parsing.
    tutorialMode->myCarJson = CarJson(tutorial, "myCar");
    tutorialMode->otherCarJson = CarJson(tutorial, "otherCar");
    tutorialMode->selectCtrlPage = engine::Object::Create("SelectControl")->AddComponent<SelectCtrlModeMenu>();
    for (int i = 0; i < 2; ++i)
      tutorialMode->tutorials.emplace_back(Child(&tutorialMode->gameObject(), "Hint " + std::to_string(i))
                                               ->AddComponent<ui::TutorialMiniCircleWindow>());
    tutorialMode->tutorialSceneObjects = Child(&tutorialMode->gameObject(), "TutorialObjects");
    tutorialMode->tutorialSceneObjects->SetActive(false);
    tutorialMode->screenView = screenView;
    director->tutroialGameManager = tutorialMode;
    // The scene's hints: the race marks the first one done at its end.
    auto* hints = engine::Object::Create("TutorialManager")->AddComponent<ui::TutorialManager>();
    hints->tutorials.push_back({"first_FirstTutorial", false});
  }

  // The "stories" section maps a scene's name to its drive. A scene without one yields an empty
  // text, which PlainName refuses, so the cut-scene is skipped without an error.
  if (const auto drive = Text(section("stories"), sceneName.c_str()); PlainName(drive)) {
    engine::Object* storyObj = engine::Object::Create("GameStory");
    auto* holder = Child(storyObj, "Drive")->AddComponent<CraftDataHolder>();
    // The camera, clip and GameStory component are added only once the drive has loaded. After a
    // failed load the GameStory object holds nothing but its Drive child.
    if (holder->Load("drives/" + drive)) {
      engine::Object* cut = Child(storyObj, "cutCam");
      cut->AddComponent<engine::Camera>();
      auto* anim = storyObj->AddComponent<engine::Animation>();
      anim->playAutomatically = false;
      auto clip = std::make_shared<engine::AnimationClip>();
      clip->name = GameStory::kPlayClip;
      const auto& keys = holder->data.posX.keys();
      // The clip lasts as long as the recorded drive, from the first key to the last: keys from
      // 2.0 to 14.5 seconds give 12.5. The empty test protects front() and back(), which need at
      // least one key.
      clip->length = keys.empty() ? 0.0f : keys.back().time - keys.front().time;
      // The clip gets no curves here and serves as a timer, firing this event at its very end. The
      // handler is named as text, so the compiler will not notice if it is renamed.
      clip->events.push_back({clip->length, "GotoPlayMode", {}});
      anim->AddClip(std::move(clip));
      auto* cutScene = storyObj->AddComponent<GameStory>();
      cutScene->player.craftDataHolder = holder;
    }
  }

  if (lights) {
    size_t k = 0;
    for (const auto& entry : *lights) {
      // The list ends without a message after eight presets or at the first entry that is not an
      // object, so later entries are not read in either case.
      if (k == kMaxLights || !entry.is_object()) break;
      auto* preset = engine::Object::Create("LevelInit " + std::to_string(k++))->AddComponent<LevelInit>();
      const auto sky = entry.find("skyBox");
      if (sky != entry.end() && sky->is_string() && sky->get_ref<const std::string&>().size() <= kMaxName)
        preset->skyBox = *sky;
      // A missing colour is passed on as a null value, which ReadColor refuses, so the preset
      // keeps the colour it was constructed with.
      preset->ambientColor = ReadColor(entry.value("ambient", json()), preset->ambientColor);
      preset->fogColor = ReadColor(entry.value("fog", json()), preset->fogColor);
      director->levelLights.emplace_back(preset);
    }
  }
  // Wakes the director now that the levels, modes and lights are in place. Activated any earlier,
  // it could start with null managers and an empty level list.
  root->SetActive(true);
}

}  // namespace

// Hands over builders without building anything; Build runs when one of them is called. Each
// lambda owns a copy of its scene's name. The tutorial is registered separately because it is not
// in kRaceScenes.
void RegisterRaceScenes() {
  for (const char* name : kRaceScenes) engine::SceneManager::Register(name, [n = std::string(name)] { Build(n); });
  engine::SceneManager::Register(kTutorialScene, [] { Build(kTutorialScene); });
}

}  // namespace race
