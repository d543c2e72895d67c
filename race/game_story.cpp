/*
 * Runs the cut-scene before a story race and the hand-over that follows it. Starting the scene and
 * leaving it change the same state in opposite directions: the cut camera, the car's canMove and
 * ctrlType, and the cinematic fade. The entry points are also in a method table, so they can be
 * called by name.
 */
#include "race/game_story.h"

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "race/craft_data.h"
#include "race/offline_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/fade_manager.h"
#include "vehicle/car.h"

namespace race {

namespace {
void Cinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}
}  // namespace

void GameStory::Awake() { Init(); }

const engine::MethodTable& GameStory::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("Init", &GameStory::Init)
                                               .Add("Play", &GameStory::Play)
                                               .Add("GotoPlayMode", &GameStory::GotoPlayMode);
  return table;
}

void GameStory::Init() {
  for (engine::Transform* child : transform().children())
    if (child->gameObject().name() == "cutCam") cutCam = child->gameObject().GetComponent<engine::Camera>();
  animator = GetComponent<engine::Animation>();
  if (engine::Camera* cam = cutCam.get()) cam->set_enabled(false);
  inited = true;
}

void GameStory::Play() {
  if (!inited) Init();
  vehicle::Car* car = UniversalGameMnager::GetCurrentCar();
  // Leaving here, before the camera or the fade is touched, keeps the view unchanged when there is
  // no car.
  if (!car) {
    engine::Log::Error("Race: the cut-scene has no player's car to drive");
    return;
  }
  // An existing Craft is reused, so playing the scene again does not add a second one.
  Craft* craft = car->GetComponent<Craft>();
  if (!craft) craft = car->gameObject().AddComponent<Craft>();
  player.craft = craft;
  if (engine::Camera* cam = cutCam.get()) cam->set_enabled(true);
  // A missing drive is only logged: the clip still plays and the car is still held until
  // GotoPlayMode.
  if (CraftDataHolder* holder = player.craftDataHolder.get())
    craft->Play(holder);
  else
    engine::Log::Error("Race: the cut-scene has no drive to play");
  if (engine::Animation* anim = animator.get()) anim->Play(kPlayClip);
  car->canMove = false;
  car->ctrlType = vehicle::Car::CarCtrlType::craft;
  Cinematic(true);
}

void GameStory::GotoPlayMode() {
  if (Craft* craft = player.craft.get()) craft->SetMode(Craft::CraftMode::Stop);
  if (engine::Camera* cam = cutCam.get()) cam->set_enabled(false);
  if (vehicle::Car* car = UniversalGameMnager::GetCurrentCar()) {
    car->canMove = true;
    car->ctrlType = vehicle::Car::CarCtrlType::player;
  }
  Cinematic(false);
  if (OfflineGameManager* story = OfflineGameManager::p()) story->SetGameRunning("GOOD");
}

}  // namespace race
