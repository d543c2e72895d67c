/*
 * Directs a race scene: Awake takes over the waiting race request, and Start builds the track
 * layout, picks the mode that fits the race type and hands it the request. After that FixedUpdate
 * counts laps and turns a player who drives the wrong way, while pausing, flags, screenshots and
 * the video offer are called from outside. The static queries go through the current director, and
 * the vehicle code reaches them by hooks installed in Awake. They share the players list, whose
 * slot 0 is the local player, and mainWay, whose length turns lap fractions into metres.
 */
#include "race/universal_game_mnager.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "network/settings_menu.h"
#include "platform/analytics.h"
#include "race/car_follow.h"
#include "race/in_game_chat_menu.h"
#include "race/inverse_indicator.h"
#include "race/main_camera.h"
#include "race/pause_menu.h"
#include "race/race_hooks.h"
#include "ui/android_bridge.h"
#include "ui/fade_manager.h"
#include "ui/menu_sound_manager.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "ui/toast_manager.h"
#include "ui/video_ad.h"
#include "vehicle/car.h"
#include "vehicle/car_sounds.h"
#include "vehicle/path_curve.h"
#include "vehicle/race_services.h"
#include "vehicle/share_resource.h"

namespace race {

using Type = GameProperty::GameType;

namespace {

// Kept apart from the director object, so the request and the tutorial flag can be set before a
// director exists and are read in its Awake.
struct DirectorState {
  engine::Ref<UniversalGameMnager> current;
  std::optional<GameProperty> gameProperty;
  bool isTutorial = false;
};

DirectorState& State() { return engine::State<DirectorState>(); }

// Strips whitespace at both ends and keeps it inside: " Red Fox\n" becomes "Red Fox". Text of
// nothing but whitespace gives an empty string, which the early return needs because there is no
// last character to cut at.
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool FacadeConnected() { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; }

void ShowIndicator(bool on) {
  if (InverseIndicator* i = InverseIndicator::p()) on ? i->Show() : i->Hide();
}

void SetFade(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFade(on);
}

void SetCinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

constexpr int kMaxFlags = 64;
constexpr float kBackFromPauseBlend = 8.0f;
constexpr float kBackToRoadCameraDistance = 7.0f;

}  // namespace

// --- statics of the run ---

UniversalGameMnager* UniversalGameMnager::p() { return State().current.get(); }
std::optional<GameProperty>& UniversalGameMnager::_gameProperty() { return State().gameProperty; }
bool& UniversalGameMnager::_isTutorial() { return State().isTutorial; }

// --- life cycle ---

void UniversalGameMnager::Awake() {
  State().current = this;
  InstallVehicleServices();
  if (!environmentScene.empty()) engine::SceneManager::LoadScene(environmentScene, engine::LoadSceneMode::Additive);
  // Racers already in the list survive only in test mode. The type tested is the scene's own,
  // since the request replaces gameProperty further down.
  if (gameProperty.type != Type::testMode) players.clear();
  if (State().isTutorial) {
    // The flag is used up here, so it marks one director only and the next race is normal unless
    // the flag is set again.
    State().isTutorial = false;
    isTutorial = true;
  }
  if (State().gameProperty) gameProperty = *State().gameProperty;
}

void UniversalGameMnager::OnDestroy() {
  // Another director may have taken the place in its own Awake before this one is destroyed; its
  // entry must then stay.
  if (State().current == this) State().current = nullptr;
}

void UniversalGameMnager::Start() {
  RaceHooks::SetDailyMissionsInGame(true);
  const bool connected = FacadeConnected();
  // Only test mode may run without a connection; offline race types are sent to the login scene
  // too.
  if (!connected && gameProperty.type != Type::testMode) {
    engine::SceneManager::LoadScene("Login");
    return;
  }
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  engine::Application::targetFrameRate() = isTutorial ? 60 : (settings ? settings->fps : 30);
  // Comes before the choice of mode because the layout supplies mainWay, the start poses and the
  // finish line. Without a usable track no mode is started.
  if (!InitLevel(gameProperty.levelIndex)) return;
  if (connected)
    if (ui::MenuSoundManager* sound = ui::MenuSoundManager::p()) sound->PlayRandomGameMusic();

  // The tutorial skips the session check, the seed and the lighting choice. It also returns before
  // initedmanager is set, and IsGameRunning answers false for as long as that flag is false, which
  // keeps the wrong-way check, the escape key and SetGameEnd idle.
  if (isTutorial) {
    currentManager = tutroialGameManager;
    if (BaseGameManager* m = currentManager.get()) m->InitGame(gameProperty);
    StartRoutine(PlaceCarsOnGround(), "PlaceCarsOnGround");
    return;
  }

  engine::Ref<BaseGameManager> manager;
  int32_t seed = 0;
  // Chooses the mode and the seed for the lighting. Offline seeds depend on the layout and the
  // type alone, so layout 2 in an offline race gives 760 each time and therefore the same lights;
  // online the seed comes from the session.
  switch (gameProperty.type) {
    case Type::onlineLeague:
    case Type::onlineDuel:
    case Type::onlineFriendly: {
      const auto session = Zandrel::GameNetwork::GetSession();
      if (!session || !session->isInSession || !onlineGameNanager) {
        engine::Log::Error(std::string("Race: an online race (") + GameTypeName(gameProperty.type) +
                           ") needs a matched session and the online race manager; a request without a type "
                           "counts as online, so an offline race must set its type");
        return;
      }
      manager = onlineGameNanager;
      seed = session->seed;
      break;
    }
    case Type::offlineRace: manager = offlineRaceGameManager, seed = gameProperty.levelIndex + 758; break;
    case Type::offlineSpeed: manager = offlineSpeedCamGameManager, seed = gameProperty.levelIndex + 5864; break;
    case Type::offlinedrift: manager = offlineDrfitGameManager, seed = gameProperty.levelIndex + 5486; break;
    case Type::offlineLader: manager = offlineLaderGameManager, seed = gameProperty.levelIndex + 1258; break;
    case Type::testMode: manager = testGameManager, seed = 0; break;
    case Type::tutorial: break;  // without the tutorial flag no mode runs
  }
  if (gameProperty.type != Type::tutorial && !manager) {
    engine::Log::Error(std::string("Race: this scene has no mode for the race type ") +
                       GameTypeName(gameProperty.type));
    return;
  }
  currentManager = manager;
  if (BaseGameManager* m = currentManager.get()) m->InitGame(gameProperty);
  // Seeded after InitGame and right before the draw, so random numbers used while the mode sets up
  // cannot change which lights are picked.
  engine::Random::InitState(seed);
  if (!levelLights.empty()) InitLevelLights(engine::Random::Range(0, static_cast<int32_t>(levelLights.size())));
  StartRoutine(PlaceCarsOnGround(), "PlaceCarsOnGround");
  // Set last, so IsGameRunning cannot report a running race through this path before the mode has
  // had its InitGame.
  initedmanager = currentManager.get() != nullptr;
}

// Lets three rounds of frame end and next frame pass before touching the cars. The list is read
// after the wait, so racers added in the meantime are placed as well.
engine::Routine UniversalGameMnager::PlaceCarsOnGround() {
  for (int i = 0; i < 3; ++i) {
    co_await engine::EndOfFrame();
    co_await engine::NextFrame();
  }
  for (const auto& racer : players)
    if (vehicle::Car* car = racer->currentCar.get()) car->PlaceOnGround();
  // Covers the loose bodies of the whole scene, not just the cars, and removes speed gathered
  // while things settled. Kinematic bodies are left alone.
  for (engine::Rigidbody* body : engine::Object::FindObjectsOfType<engine::Rigidbody>())
    if (!body->isKinematic) body->velocity = engine::Vector3(0.0f);
}

void UniversalGameMnager::Update() {
  if (engine::Input::GetKeyUp("escape") && IsGameRunning() && !isTutorial && !paused) Pause();
}

void UniversalGameMnager::FixedUpdate() {
  // Stops lap counting and the wrong-way timer in an online pause as well, although the cars keep
  // driving there.
  if (paused) return;
  // Runs before the check for a running race, so progress is followed before the start and after
  // the finish too.
  if (mainWay)
    for (const auto& racer : players) racer->ProcessLap(*mainWay);
  if (!IsGameRunning() || players.empty()) return;
  GamePlayer& me = *players.front();
  if (me.IsInverse()) {
    ShowIndicator(true);
    inverseTime += engine::Time::fixedDeltaTime();
    // The timer measures one unbroken stretch: a single step in the right direction sets it back
    // to zero. It is cleared before the turn so that the next step does not trigger another one at
    // once.
    if (inverseTime > kTurnBackAfter) {
      inverseTime = 0.0f;
      GetPlayerBackToRoad();
    }
  } else {
    ShowIndicator(false);
    inverseTime = 0.0f;
  }
}

// --- layouts and lighting ---

bool UniversalGameMnager::InitLevel(int index) {
  if (levels.empty()) {
    engine::Log::Error("Race: the scene has no track layout");
    return false;
  }
  if (index < 0 || index >= static_cast<int>(levels.size()) || !levels[index]) {
    engine::Log::Error("Race: no track layout " + std::to_string(index) + " in this scene (it has " +
                       std::to_string(levels.size()) + "); layout 0 is raced");
    index = 0;
  }
  for (size_t i = 0; i < levels.size(); ++i)
    if (LevelObject* l = levels[i].get()) l->gameObject().SetActive(static_cast<int>(i) == index);
  LevelObject* level = levels[index].get();
  // Must precede the test below, which judges the track as Build leaves it. Writing the test as
  // not greater than zero also rejects a length that is not a number.
  if (level) level->Build();
  if (!level || !level->mainWay || !(level->mainWay->lenght > 0.0f)) {
    engine::Log::Error("Race: track layout " + std::to_string(index) + " has no track of any length");
    mainWay = nullptr;
    return false;
  }
  mainWay = level->mainWay;
  startPoses = level->startPoses;
  finishLine = level->finishLine;
  if (engine::Object* f = finishLine.get()) f->SetActive(false);
  return true;
}

// An index outside the list changes nothing, so the lights already on stay on.
void UniversalGameMnager::InitLevelLights(int index) {
  if (index < 0 || index >= static_cast<int>(levelLights.size())) return;
  for (size_t i = 0; i < levelLights.size(); ++i)
    if (LevelInit* l = levelLights[i].get()) l->gameObject().SetActive(static_cast<int>(i) == index);
  if (LevelInit* l = levelLights[index].get()) l->Init();
}

LevelObject* UniversalGameMnager::GetLevel(int index) const {
  if (index < 0 || index >= static_cast<int>(levels.size())) return nullptr;
  return levels[index].get();
}

// --- pausing and the end ---

void UniversalGameMnager::Pause() {
  paused = true;
  if (ui::Page* h = hud.get()) h->Hide();
  AvatarViewerMnager::SetShow(false);
  SetCinematic(true);
  const bool online = IsOnline();
  if (PauseMenu* menu = pauseMenu.get()) online ? menu->ShowPauseOnline() : menu->ShowPauseOffline();
  if (!online)
    for (const auto& racer : players)
      if (vehicle::Car* car = racer->currentCar.get()) car->Pause();
}

void UniversalGameMnager::UnPause() {
  paused = false;
  if (ui::Page* h = hud.get()) h->Show();
  if (PauseMenu* menu = pauseMenu.get()) menu->Hide();
  AvatarViewerMnager::SetShow(true);
  SetCinematic(false);
  if (!IsOnline())
    for (const auto& racer : players)
      if (vehicle::Car* car = racer->currentCar.get()) car->UnPause();
  // Gives the view back to the follow camera with a blend, since the pause may have left another
  // camera in charge.
  if (MainCamera* main = MainCamera::p()) main->SetCamera(followCamera.get(), kBackFromPauseBlend);
}

void UniversalGameMnager::SetGameEnd() {
  if (IsGameRunning()) currentManager->SetGameEnd();
}

// --- the wrong way ---

void UniversalGameMnager::GetPlayerBackToRoad() {
  ShowIndicator(false);
  if (players.empty()) return;
  GamePlayer& me = *players.front();
  me.ResetInverse();
  lastProgress = mainWay ? me.normalProgress * mainWay->lenght : 0.0f;
  StopRoutine("BackToRoad");
  StartRoutine(BackToRoad(), "BackToRoad");
}

// Turns the car along the track while the screen is faded; the car is rotated, not moved. The
// rotation is applied in two successive frames, and the chase camera is reset only with the first.
engine::Routine UniversalGameMnager::BackToRoad() {
  SetFade(true);
  co_await engine::WaitSeconds(1.0);
  for (int pass = 0; pass < 2; ++pass) {
    vehicle::Car* car = GetCurrentCar();
    if (car && mainWay) {
      const engine::Vector3 dir = mainWay->ProgressToDir(lastProgress);
      // Heading in degrees from the track direction, measured from the z axis toward x: (0, 0, 1)
      // gives 0 and (1, 0, 0) gives 90.
      car->SetRotation(std::atan2(dir.x, dir.z) * engine::Mathf::Rad2Deg);
      if (pass == 0)
        if (engine::Camera* chase = followCamera.get())
          if (auto* follow = chase->GetComponent<CarFollow>()) follow->ResetCameraToCar(kBackToRoadCameraDistance);
    }
    co_await engine::EndOfFrame();
    co_await engine::NextFrame();
  }
  // Cleared a second time because the player could go on driving the wrong way during the faded
  // second.
  if (!players.empty()) players.front()->ResetInverse();
  ShowIndicator(false);
  SetFade(false);
}

// --- screenshot and the video offer ---

void UniversalGameMnager::CaptureAndShareScreenShot() {
  platform::Analytics::DesignEvent("Share:Result");
  StartRoutine(Capture(), "Capture");
}

engine::Routine UniversalGameMnager::Capture() {
  // The number comes from the director's own generator, so taking a picture does not move the
  // seeded engine::Random sequence.
  const std::string name = "Screenshot" + std::to_string(screenshotNames_.Range(0, 1000)) + ".png";
  co_await engine::EndOfFrame();
  if (ui::FadeManager::p()) ui::FadeManager::FlashWhite(1.0f, 1.0f);
  if (ui::MenuSoundManager* sound = ui::MenuSoundManager::p()) sound->PlayFx(12);
  co_await engine::WaitSeconds(0.5);
  std::string path;
  const std::string& data = engine::Application::persistentDataPath();
  if (engine::Application::platform == "Android") {
    path = data + "/" + name;
    const auto& share = vehicle::ShareResource::instance();
    ui::AndroidBridge::ShareImage(path, share.marketType == vehicle::ShareResource::MarketType::Cafebazaar
                                            ? share.shareTitleCafe
                                            : share.shareTitleMyket);
    Zandrel::GameNetwork::Hold();
  } else if (engine::Application::platform == "Editor") {
    // Drops the last six characters of the data path and puts the name in their place; a path of
    // six characters or fewer leaves the bare name.
    path = (data.size() > 6 ? data.substr(0, data.size() - 6) : std::string()) + name;
  }
  Save(path, name);
}

// Success needs both Android and the answer "Done" from the copy. On other platforms the copy is
// not even tried and the failure toast appears.
void UniversalGameMnager::Save(const std::string& imagePath, const std::string& imageName) {
  const bool saved = engine::Application::platform == "Android" &&
                     ui::AndroidBridge::CopyFile(imagePath, "Korvask", imageName) == "Done";
  ui::ToastManager::Show(saved ? "عکس در گالری ذخیره شد" : "خطا در ذخیره عکس");
}

void UniversalGameMnager::ManageVideoAd(std::function<void()> onAdReady, std::function<void()> onAdPlayed) {
  // When no ad can be shown both callbacks are dropped unused, so a caller must not wait for them.
  if (!ui::VideoAd::CanShow()) return;
  ui::VideoAd::RequestAd("Win2XPrize");
  ui::VideoAd::SetOnAdReady(std::move(onAdReady));
  ui::VideoAd::SetOnAdPlayed(std::move(onAdPlayed));
}

// --- league flags ---

void UniversalGameMnager::CreateFlags(int count) {
  allFlags.clear();
  cuurentShowingFlagIndex = 0;
  if (count > kMaxFlags) {
    engine::Log::Warning("Race: " + std::to_string(count) + " flags asked, " + std::to_string(kMaxFlags) + " placed");
    count = kMaxFlags;
  }
  if (count <= 0 || !mainWay || !flagTemplate) return;
  // Dividing by count + 1 keeps flags off the start and the finish: 3 laps with 5 flags give a
  // spacing of 0.5, so they stand at 0.5, 1, 1.5, 2 and 2.5 laps.
  const float spacing = static_cast<float>(gameProperty.targetLaps) / static_cast<float>(count + 1);
  for (int a = 1; a <= count; ++a) {
    engine::Object* o = flagTemplate.Instantiate();
    FlagCheckPoint* flag = o ? o->GetComponentInChildren<FlagCheckPoint>(true) : nullptr;
    if (!flag) {
      engine::Log::Error("Race: the flag template makes no flag");
      if (o) engine::Object::Destroy(o);
      return;
    }
    flag->posTotalProgress = spacing * static_cast<float>(a);
    // The part of a lap gives the spot on the curve, while the total keeps the lap: a flag at 1.5
    // laps stands halfway round the track.
    const float frac = flag->posTotalProgress - std::floor(flag->posTotalProgress);
    engine::Vector3 at = mainWay->ProgressToPos(frac * mainWay->lenght);
    engine::RaycastHit hit;
    // The ray starts 50 above the curve and reaches 50 below it. If it hits nothing, the flag
    // keeps the height of the curve.
    if (engine::Physics::Raycast(at + engine::Vector3(0.0f, 50.0f, 0.0f), engine::Vector3(0.0f, -1.0f, 0.0f), &hit,
                                 100.0f, hitMask))
      at.y = hit.point.y;
    o->transform().set_position(at);
    allFlags.emplace_back(flag);
    flag->Work();
    o->set_name("FlagCheckPoint " + std::to_string(a));
    o->SetActive(false);
  }
  StartRoutine(ShowFirstFlag(), "ShowFirstFlag");
}

engine::Routine UniversalGameMnager::ShowFirstFlag() {
  co_await engine::WaitSeconds(1.0);
  ShowNextFlag();
}

// The index is that of the next flag, so the visible one is just before it. With two flags the
// first call shows flag 0, the second hides it and shows flag 1, and the third hides flag 1 and
// leaves the index at 2. Further calls are harmless repeats.
void UniversalGameMnager::ShowNextFlag() {
  const int n = static_cast<int>(allFlags.size());
  if (cuurentShowingFlagIndex > 0 && cuurentShowingFlagIndex - 1 < n)
    if (FlagCheckPoint* f = allFlags[cuurentShowingFlagIndex - 1].get()) f->gameObject().SetActive(false);
  if (cuurentShowingFlagIndex < n) {
    if (FlagCheckPoint* f = allFlags[cuurentShowingFlagIndex].get()) f->gameObject().SetActive(true);
    ++cuurentShowingFlagIndex;
  }
}

// --- statics over the loaded director ---

bool UniversalGameMnager::IsOnline() {
  const UniversalGameMnager* d = p();
  return d && d->gameProperty.IsOnline();
}

// Puts the local player in slot 0, replacing whoever is there.
void UniversalGameMnager::SetSlot0(std::shared_ptr<GamePlayer> racer) {
  UniversalGameMnager* d = p();
  if (!d) return;
  if (d->players.empty()) {
    d->players.push_back(std::move(racer));
  } else {
    // The old racer is kept alive here, because the getters hand out raw pointers that other code
    // may still hold.
    d->replaced_.push_back(std::move(d->players.front()));
    d->players.front() = std::move(racer);
  }
  if (vehicle::Car* car = d->players.front()->currentCar.get())
    if (auto* sounds = car->GetComponent<vehicle::CarSounds>()) sounds->Init();
}

void UniversalGameMnager::SetCurrentCar(vehicle::Car* car, const std::string& name,
                                        std::shared_ptr<Zandrel::ZandrelPlayer> player) {
  auto racer = std::make_shared<GamePlayer>(car, Trim(name));
  racer->player = std::move(player);
  SetSlot0(std::move(racer));
}

void UniversalGameMnager::SetCurrentCar(vehicle::Car* car, std::shared_ptr<Zandrel::ZandrelPlayer> player) {
  SetSlot0(std::make_shared<GamePlayer>(car, std::move(player)));
}

// Other racers belong from slot 1 on. If the list is empty, the same car also fills slot 0 until
// SetSlot0 replaces it: adding B gives [B, B], and setting the own car A then gives [A, B].
void UniversalGameMnager::AddPlayer(vehicle::Car* car, const std::string& name) {
  UniversalGameMnager* d = p();
  if (!d) return;
  if (d->players.empty()) d->players.push_back(std::make_shared<GamePlayer>(car, Trim(name)));
  d->players.push_back(std::make_shared<GamePlayer>(car, Trim(name)));
}

void UniversalGameMnager::AddPlayer(vehicle::Car* car, std::shared_ptr<Zandrel::ZandrelPlayer> player) {
  UniversalGameMnager* d = p();
  if (!d) return;
  if (d->players.empty()) d->players.push_back(std::make_shared<GamePlayer>(car, player));
  d->players.push_back(std::make_shared<GamePlayer>(car, std::move(player)));
}

vehicle::Car* UniversalGameMnager::GetCurrentCar() {
  GamePlayer* me = GetCurrentGamePlayer();
  return me ? me->currentCar.get() : nullptr;
}

GamePlayer* UniversalGameMnager::GetCurrentGamePlayer() {
  const UniversalGameMnager* d = p();
  return d && !d->players.empty() ? d->players.front().get() : nullptr;
}

vehicle::Car* UniversalGameMnager::GetGamePlayerCarAt(int index) {
  const UniversalGameMnager* d = p();
  if (!d || index < 0 || index >= static_cast<int>(d->players.size())) return nullptr;
  return d->players[index]->currentCar.get();
}

// Returns the first match, so a car that also fills slot 0 for the time being is answered with
// that entry.
GamePlayer* UniversalGameMnager::GetGamePlayerOfCar(const vehicle::Car& c) {
  const UniversalGameMnager* d = p();
  if (!d) return nullptr;
  for (const auto& racer : d->players)
    if (racer->currentCar.get() == &c) return racer.get();
  return nullptr;
}

GamePlayer* UniversalGameMnager::GetGamePlayerByPlayer(const Zandrel::ZandrelPlayer* player) {
  const UniversalGameMnager* d = p();
  // Without the null test, a null argument would match the first racer that has no network player.
  if (!d || !player) return nullptr;
  for (const auto& racer : d->players)
    if (racer->player.get() == player) return racer.get();
  return nullptr;
}

// Sorts by progress from last to first and counts from the end: with 0.8, 1.2 and 2.0 laps the
// racer at 1.2 has index 1 of 3 and so rank 2. On a tie the one later in the players list ranks
// better. An unknown car gets rank 1.
int UniversalGameMnager::getRankByCar(const vehicle::Car& c) {
  const UniversalGameMnager* d = p();
  const GamePlayer* racer = GetGamePlayerOfCar(c);
  if (!d || !racer) return 1;
  std::vector<const GamePlayer*> order;
  for (const auto& r : d->players) order.push_back(r.get());
  std::stable_sort(order.begin(), order.end(), [](const GamePlayer* a, const GamePlayer* b) {
    return a->GetTotalProgress() < b->GetTotalProgress();
  });
  const auto i = std::find(order.begin(), order.end(), racer) - order.begin();
  return static_cast<int>(order.size() - i);
}

// Positive when the second car is ahead: 1.25 against 1.5 laps on a 1000 m track gives 250. Whole
// laps count, so this is the distance raced, not the gap between two places on the road. The
// result is 0 when a car or the track is unknown.
float UniversalGameMnager::GetDeltaPos(const vehicle::Car& from, const vehicle::Car& to) {
  const UniversalGameMnager* d = p();
  const GamePlayer* a = GetGamePlayerOfCar(from);
  const GamePlayer* b = GetGamePlayerOfCar(to);
  if (!d || !a || !b || !d->mainWay) return 0.0f;
  return (b->GetTotalProgress() - a->GetTotalProgress()) * d->mainWay->lenght;
}

void UniversalGameMnager::StartGamePlayers() {
  if (UniversalGameMnager* d = p())
    for (const auto& racer : d->players) racer->StartTimer();
}

vehicle::PathCurve* UniversalGameMnager::GetMainCurve() {
  const UniversalGameMnager* d = p();
  return d ? d->mainWay : nullptr;
}

// Other methods here use currentManager without a test of their own after this returns true, so
// the null check must stay part of it.
bool UniversalGameMnager::IsGameRunning() {
  const UniversalGameMnager* d = p();
  return d && d->initedmanager && d->currentManager && d->currentManager->isGameRunning;
}

// The hooks capture nothing and look up the director at each call, so they follow a change of
// director and give the empty answers of the getters when there is none.
void UniversalGameMnager::InstallVehicleServices() {
  auto& h = vehicle::RaceServices::hooks();
  h.getCurrentCar = [] { return GetCurrentCar(); };
  h.getRankByCar = [](const vehicle::Car& c) { return getRankByCar(c); };
  h.getGamePlayerOfCar = [](const vehicle::Car& c) { return GetGamePlayerOfCar(c); };
  h.mainWay = [] { return GetMainCurve(); };
  h.getDeltaPos = [](const vehicle::Car& from, const vehicle::Car& to) { return GetDeltaPos(from, to); };
  h.pickFlag = [](engine::Object& flagObject, GamePlayer* racer) {
    auto* flag = flagObject.GetComponent<FlagCheckPoint>();
    // The object passed in may be a child of the flag, so its parents are searched when it has no
    // flag component itself.
    if (!flag) flag = flagObject.GetComponentInParent<FlagCheckPoint>();
    if (flag) flag->Pick(racer);
  };
  h.showNotif = [](const std::string& title, const std::string& text) { ui::NotifManager::ShowNotif(title, text); };
  h.getSettings = []() -> std::optional<vehicle::CarSoundSettings> {
    const auto s = Zandrel::SettingsMenu::GetSettings();
    if (!s) return std::nullopt;
    return vehicle::CarSoundSettings{s->carSoundStatus, s->fxSoundStatus};
  };
}

}  // namespace race
