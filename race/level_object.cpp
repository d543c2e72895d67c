/*
 * Builds a raced level from its layout record, writes its lighting preset, stages the end of the
 * race and runs the flags and traffic lights. Build has to come first for whatever needs mainWay
 * or startPoses. StartAnim stops the cars, chooses a clip from how close the finish was, and then
 * hangs the cars under the animated object.
 */
#include "race/level_object.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "network/settings_menu.h"
#include "race/game_player.h"
#include "race/speed_camera.h"
#include "race/universal_game_mnager.h"
#include "ui/notif_manager.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"
#include "vehicle/share_resource.h"

namespace race {

namespace {

void Burst(const engine::Vector3& at, const engine::Quaternion& rotation) {
  const auto& burst = vehicle::ShareResource::instance().nitroParticleTemplate;
  if (!burst) return;
  // The effect object is removed after two seconds, so bursts do not pile up in the scene.
  if (engine::Object* fx = burst.Instantiate(at, rotation)) engine::Object::Destroy(fx, 2.0f);
}

void FaceCamera(const engine::Ref<engine::Object>& root) {
  float heading = 0.0f;
  // Only the turn about the vertical axis is set, so the object stays upright however the camera
  // is pitched.
  if (engine::Object* r = root.get(); r && MainCameraHeading(heading))
    r->transform().set_eulerAngles({0.0f, heading, 0.0f});
}

}  // namespace

bool MainCameraHeading(float& heading) {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  const engine::Vector3 f = cam->transform().forward();
  // Measured from +z towards +x: a view along +z gives 0 degrees, one along +x gives 90.
  heading = std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
  return true;
}

void LevelObject::Build() {
  // A track that is already built is kept, so a second call adds no duplicate markers or cameras.
  if (track_ || !layout) return;
  track_ = vehicle::TrackBuilder::Build(*layout);
  mainWay = track_->mainWay;
  startPoses.clear();
  for (int slot = 0; slot < kGridSlots; ++slot) {
    const auto [position, heading] = track_->StartPose(slot);
    startPoses.push_back({position, heading});
  }
  for (size_t k = 0; k < layout->checkpoints.size(); ++k) {
    engine::Object* marker = engine::Object::Create("CheckPoint " + std::to_string(k));
    marker->transform().SetParent(&transform(), false);
    // The position is set after parenting, so the marker lands on the centre line wherever the
    // level object itself stands.
    marker->transform().set_position(mainWay->ProgressToPos(layout->checkpoints[k]));
  }
  for (size_t k = 0; k < speedCams.size(); ++k) {
    const SpeedCamSpot& spot = speedCams[k];
    engine::Object* o = engine::Object::Create("SpeedCamera " + std::to_string(k));
    o->transform().SetParent(&transform(), false);
    const engine::Vector3 dir = mainWay->ProgressToDir(spot.progress);
    // The direction turned a quarter to the right on the ground: (0, 0, 1) gives (1, 0, 0). A
    // negative side therefore puts the camera on the left.
    const engine::Vector3 right = engine::Vec3::Normalized(engine::Vector3(dir.z, 0.0f, -dir.x));
    o->transform().set_position(mainWay->ProgressToPos(spot.progress) + right * spot.side);
    auto* cam = o->AddComponent<SpeedCamera>();
    cam->radius = spot.radius;
    cam->maxSpeed = spot.maxSpeed;
  }
}

RaceRenderSettings& RaceRenderSettings::Get() { return engine::State<RaceRenderSettings>(); }

void LevelInit::Init() {
  if (skyBox.empty()) return;
  RaceRenderSettings& s = RaceRenderSettings::Get();
  s.skybox = skyBox;
  s.ambientLight = ambientColor;
  s.fogColor = fogColor;
}

// Either player may be null or have no car; the steps for that car are then skipped.
void EndAnim::StartAnim(GamePlayer* winner, GamePlayer* loser) {
  vehicle::Car* win = winner ? winner->currentCar.get() : nullptr;
  vehicle::Car* lose = loser ? loser->currentCar.get() : nullptr;
  for (vehicle::Car* car : {win, lose}) {
    if (!car) continue;
    car->set_enabled(false);
    car->TurnOffAllSounds();
    car->SetSpeedToZero();
  }
  if (vehicle::Car* local = UniversalGameMnager::GetCurrentCar()) local->SetSpeedToZero();

  auto* anim = GetComponent<engine::Animation>();
  auto play = [&](const char* clip) {
    played_ = clip;
    if (anim) anim->Play(clip);
  };
  // The null check keeps a missing winner from matching a missing local player.
  const bool localWins = winner && winner == UniversalGameMnager::GetCurrentGamePlayer();
  if (localWins) {
    if (win) win->gameObject().set_name("Car");
    // With one of the cars missing the distance counts as 0, which picks the close finish.
    const float apart = win && lose ? std::fabs(UniversalGameMnager::GetDeltaPos(*lose, *win)) : 0.0f;
    // At 120 metres apart both cars are shown with "Anim2"; at 200 the loser is hidden and "Anim3"
    // plays.
    if (apart < kCloseMetres) {
      if (lose) lose->gameObject().SetActive(true);
      play("Anim2");
    } else {
      if (lose) lose->gameObject().SetActive(false);
      play("Anim3");
      engine::Log::Info("Faaaaaaaaaaaaaar");
    }
  } else {
    play("Anim2");
    // Here closeness goes by finish times, and only once the loser has finished: 61.0 and 63.5
    // seconds are close, 61.0 and 64.0 are not.
    const bool close = loser && winner && loser->ended && std::fabs(winner->time - loser->time) < 3.0f;
    if (win) win->gameObject().set_name(close ? "Car" : "CarWinned");
  }
  if (win) win->transform().SetParent(&transform());
  if (lose) {
    lose->transform().SetParent(&transform());
    lose->gameObject().set_name("CarLoser");
  }
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  if (settings && settings->fxSoundStatus)
    if (auto* audio = GetComponent<engine::AudioSource>()) audio->Play();
  if (engine::Camera* cam = camera.get()) {
    cam->gameObject().SetActive(true);
    cam->nearClipPlane = cameraNearDis;
    cam->farClipPlane = cameraFarDis;
  }
}

void FlagCheckPoint::Start() {
  if (const vehicle::PathCurve* way = UniversalGameMnager::GetMainCurve()) wayLength = way->lenght;
}

void FlagCheckPoint::Update() { FaceCamera(root); }

void FlagCheckPoint::Pick(GamePlayer* gp) {
  // The first pick wins. One with a null player also uses up the flag, leaving it owned without an
  // owner.
  if (owned) return;
  engine::Object* carObj = gp ? gp->carObj.get() : nullptr;
  engine::Log::Info("Picked " + gameObject().name() + " by " + (carObj ? carObj->name() : std::string("?")));
  if (UniversalGameMnager* director = UniversalGameMnager::p()) director->ShowNextFlag();
  owner = gp;
  owned = true;
  if (gp && gp == UniversalGameMnager::GetCurrentGamePlayer()) ui::NotifManager::ShowFlagAdded();
  // Update keeps root turned to the camera's heading, so the burst takes that rotation when there
  // is a root.
  const engine::Quaternion rot = root ? root->transform().rotation() : transform().rotation();
  Burst(transform().position(), rot);
}

void YellowTerrafic::Start() { StartRoutine(Blink(), "Blink"); }

engine::Routine YellowTerrafic::Blink() {
  auto* anim = light ? light->GetComponent<engine::Animation>() : nullptr;
  if (anim) anim->Stop();
  // A random wait of up to a second puts lights that start together out of step.
  co_await engine::WaitSeconds(engine::Random::Range(0.0f, 1.0f));
  // The light is looked up again because it may have gone during the wait.
  if (light && (anim = light->GetComponent<engine::Animation>())) anim->Play();
}

}  // namespace race
