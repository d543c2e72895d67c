/*
 * Runs the first-session race from car set-up to the result. InitGame builds two cars from JSON
 * records, and the layout's starter calls back by name into SetGameRunning, which lets Update
 * begin its work. While the race runs, Update measures the frame rate, watches for the finish and
 * reports progress steps. SetTutorialEnd turns the measured rate into graphics settings and starts
 * EndSequence, which plays the end scene and shows the result. isTutorial, isGameRunning and ended
 * decide which of these stages may act.
 */
#include "race/tutorial_game_manager.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "network/settings_menu.h"
#include "race/detail/two_car_start.h"
#include "race/game_player.h"
#include "race/game_starter.h"
#include "race/level_object.h"
#include "race/main_camera.h"
#include "race/offline_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/fade_manager.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "ui/small_components.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"

namespace race {

namespace {

// Kept in engine state, so the car data and the chosen graphics can be read after the manager is
// gone.
struct TutorialState {
  engine::Ref<TutorialGameManager> current;
  nlohmann::json myCarData;
  std::string graphicLvl;
  int32_t graphicLevel = 0;
};
TutorialState& State() { return engine::State<TutorialState>(); }

constexpr const char* kFunnel = "FirstSession";
// Shares of the track at which steps 14 to 19 are reported; the index is shared with wayPonitDone,
// so the two must have the same length.
constexpr float kStepAt[6] = {0.1f, 0.3f, 0.5f, 0.65f, 0.75f, 0.9f};

// The size is tested before parsing, so an oversized record costs no parse. The parser is told not
// to throw: malformed text comes back as discarded and, like valid JSON that is not an object,
// ends in the error below.
std::optional<nlohmann::json> Record(const std::string& text, const char* which) {
  if (text.size() <= OfflineGameManager::kMaxRecordBytes) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_discarded() && j.is_object()) return j;
  }
  engine::Log::Error(std::string("Race: the tutorial's ") + which + " car record is not readable");
  return std::nullopt;
}

void Cinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

}  // namespace

TutorialGameManager* TutorialGameManager::p() { return State().current.get(); }
nlohmann::json& TutorialGameManager::myCarData() { return State().myCarData; }
std::string& TutorialGameManager::graphicLvl() { return State().graphicLvl; }
int32_t& TutorialGameManager::graphicLevel() { return State().graphicLevel; }

void TutorialGameManager::Awake() { State().current = this; }

void TutorialGameManager::OnDestroy() {
  // The network holds a plain pointer to a member of this object, so it must be cleared before the
  // object goes. A handler that someone else has installed since is left alone.
  if (handlerInstalled_ && Zandrel::GameNetwork::GetEventHandler() == &handler_)
    Zandrel::GameNetwork::SetEventHandler(nullptr);
  if (State().current == this) State().current = nullptr;
}

const engine::MethodTable& TutorialGameManager::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods())
          .Add("StartedCountDown", &TutorialGameManager::StartedCountDown)
          .Add("SetGameRunning", &TutorialGameManager::SetGameRunning)
          .Add("TutorialShowPerfectLaunch", &TutorialGameManager::TutorialShowPerfectLaunch)
          .Add("TutorialContinueGame", &TutorialGameManager::TutorialContinueGame)
          .Add("SetGameEnd", &TutorialGameManager::SetTutorialEnd);
  return table;
}

// Picks the tier from the average frame rate, level 0 being the richest. The borders are uneven:
// 41 gets level 0, 40 and 25 get level 1, 24 and 19 get level 2, and 18 gets level 3. An average
// of 0 also lands in the lowest tier.
TutorialGameManager::Graphics TutorialGameManager::GraphicsFor(int average) {
  if (average > 40) return {"بسیار بالا", 0, 0, true, true, 60};
  if (average >= 25) return {"بالا", 1, 0, true, false, 30};
  if (average >= 19) return {"متوسط", 2, 1, false, false, 30};
  return {"پایین", 3, 1, false, false, 30};
}

// Distance left, rounded to tens: at progress 0.75 on a track of 1234 m, 308.5 m becomes 310. With
// the default rounding mode a tie goes to the even ten, so 45 m becomes 40.
int TutorialGameManager::HurryMetres(float normalProgress, float trackLength) {
  const double metres = (1.0 - static_cast<double>(normalProgress)) * static_cast<double>(trackLength);
  return static_cast<int>(std::nearbyint(metres / 10.0)) * 10;
}

// --- set-up ---

void TutorialGameManager::InitGame(const GameProperty& gp) {
  ui::TutorialManager::TutorialStep(8, kFunnel);
  gameProperty = gp;
  engine::Log::Info("Game Mode : Tutorial");
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || director->startPoses.size() < 2) {
    engine::Log::Error("Race: the tutorial's layout has no grid for two cars");
    return;
  }
  auto mine = Record(myCarJson, "player's");
  auto theirs = Record(otherCarJson, "opponent's");
  // Both records are checked before a car is created, so one bad record leaves no half-built grid.
  if (!mine || !theirs) return;
  (*mine)["nitros"] = 17;
  myCarData() = *mine;
  const Placement first = director->startPoses[0];
  vehicle::Car* car = RaceHooks::CreateCar(*mine, first.position, first.heading);
  if (!car) {
    engine::Log::Error("Race: the tutorial's car could not be made; no tutorial");
    return;
  }
  // Set only once the player's car exists. SetGameRunning and Update return while it is false, so
  // a failed set-up can't start a race.
  isTutorial = true;
  currentCar = car;
  car->currentCarStatus.topSpeed = 35.0f;
  car->coliisonMultiplyer = 0.3f;
  UniversalGameMnager::SetCurrentCar(car, "Player");
  if (auto* ai = car->GetComponent<vehicle::AICAR>()) {
    ai->aiType = gp.aiDrivesPlayer ? vehicle::AIType::Opponent : vehicle::AIType::Player;
    if (gp.aiDrivesPlayer) car->ctrlType = vehicle::Car::CarCtrlType::aiInput;
  }
  car->PlaceOnGround();

  LevelObject* layout = director->GetLevel(0);
  gameStarter = layout ? layout->gameStarter : nullptr;
  targetLaps = 1;

  const Placement second = director->startPoses[1];
  if (vehicle::Car* other = RaceHooks::CreateCar(*theirs, second.position, second.heading)) {
    opponent = other;
    UniversalGameMnager::AddPlayer(other, "بازیکن 1");
    if (auto* ai = other->GetComponent<vehicle::AICAR>()) {
      ai->aiType = vehicle::AIType::Opponent;
      ai->SetDeltaPowerThanPlayer(-10);
    }
    // The opponent is rated 20 below the player's car, so it has to be created after that car.
    other->SetScoreForAi(car->score - 20, other->minCarStatus, other->maxCarStatus);
    other->PlaceOnGround();
  } else {
    engine::Log::Error("Race: the tutorial's opponent could not be made; the player races alone");
  }

  if (ui::Page* page = startPage.get()) page->Hide();
  isGameRunning = false;
  if (auto* starter = dynamic_cast<CountDowndEngineGameStarter*>(gameStarter.get())) {
    starter->SetBestRpm(4.0f);
    starter->autoPedal = gp.aiDrivesPlayer;
  }
  if (GameStarter* starter = gameStarter.get()) {
    starter->StartGame(car, 0);
    starter->SetStartFunc(&gameObject(), "StartedCountDown");
    starter->SetEndFunc(&gameObject(), "SetGameRunning");
  } else {
    engine::Log::Error("Race: the tutorial's layout has no starter; it starts at once");
    // The direct call works because isTutorial and currentCar are already set. The argument is
    // ignored. The rest of this method still runs after it.
    SetGameRunning("BAD");
  }

  Zandrel::GameNetwork::SetEventHandler(&handler_);
  handlerInstalled_ = true;
  // Lowered for the race in the settings object only, not in the prefs; ApplyGraphics replaces
  // these values at the end.
  if (auto settings = Zandrel::SettingsMenu::GetSettings()) {
    settings->motionBlurStatus = false;
    settings->lensFlareEffect = false;
    settings->graphicLevel = 2;
    settings->resoulationStatus = 1;
  }
  // The main camera's texture follows the lowered settings, and its far and flare cameras follow it.
  if (ui::MatchScreenSize* view = screenView.get()) view->Init(engine::Camera::main());
  if (MainCamera* main = MainCamera::p()) main->InitOtherCameras();
  if (engine::Object* o = tutorialSceneObjects.get()) o->SetActive(true);
}

void TutorialGameManager::StartedCountDown() { detail::ShowHint(tutorials, 0); }

void TutorialGameManager::TutorialShowPerfectLaunch() { detail::ShowHint(tutorials, 1); }

void TutorialGameManager::TutorialContinueGame() { detail::ContinueTwoCarRun(currentCar.get()); }

// --- the race ---

void TutorialGameManager::SetGameRunning(std::string /*start*/) {
  vehicle::Car* me = currentCar.get();
  if (!isTutorial || !me) return;
  ui::TutorialManager::TutorialStep(13, kFunnel);
  detail::StartTwoCarRun(*me, startPage.get(), hud.get(), tutorials, isGameRunning);
  StartRoutine(ControlChoiceLater(), "ControlChoiceLater");
}

// Lets the race run for a moment before the steering choice covers it. The pages are looked up
// after the wait, since they may have gone in the meantime.
engine::Routine TutorialGameManager::ControlChoiceLater() {
  co_await engine::WaitSeconds(kControlChoiceAfter);
  if (ui::Page* h = hud.get()) h->Hide();
  if (ui::Page* choice = selectCtrlPage.get()) choice->Show(hud.get());
}

void TutorialGameManager::Update() {
  if (!isTutorial || !isGameRunning) return;
  MeasureFrame();
  EndCheck();
  // EndCheck may have just ended the race, and then no hint or step should follow.
  if (!isGameRunning) return;
  if (GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer()) {
    Hurry(*me);
    ProgressSteps(*me);
  }
}

// Counts frames in windows of at least one second and adds each full window to sum and count. At a
// steady 0.25 s per frame a window closes with 4 frames. A window still open at the end is left
// out.
void TutorialGameManager::MeasureFrame() {
  t += engine::Time::deltaTime();
  ++frames;
  if (t >= 1.0f) {
    sum += frames;
    ++count;
    t = 0.0f;
    frames = 0;
  }
}

void TutorialGameManager::EndCheck() {
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || director->players.empty()) return;
  for (const auto& racer : director->players)
    if (racer->lap == 1) racer->StopTimer();
  // Only the first racer's finish ends the tutorial; the opponent's does not.
  if (director->players.front()->ended) SetTutorialEnd();
}

// Shows the finish line and the distance left, once, while progress lies strictly between 0.6 and
// 0.8. If the finish line is already visible nothing is shown.
void TutorialGameManager::Hurry(GamePlayer& me) {
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (hurryShown || !director || !director->mainWay) return;
  engine::Object* finish = director->finishLine.get();
  if (finish && finish->activeSelf()) return;
  if (!(me.normalProgress > 0.6f && me.normalProgress < 0.8f)) return;
  hurryShown = true;
  if (finish) finish->SetActive(true);
  ui::NotifManager::ShowNotif(
      "عجله کن", std::to_string(HurryMetres(me.normalProgress, director->mainWay->lenght)) + "متر تا انتها");
}

// Reports each step once. A jump in progress reports all the steps it passed in the same frame:
// from 0.05 to 0.52 gives steps 14, 15 and 16.
void TutorialGameManager::ProgressSteps(const GamePlayer& me) {
  for (size_t i = 0; i < wayPonitDone.size(); ++i)
    if (!wayPonitDone[i] && me.normalProgress >= kStepAt[i]) {
      wayPonitDone[i] = true;
      ui::TutorialManager::TutorialStep(14 + static_cast<int>(i), kFunnel);
    }
}

// --- the end ---

void TutorialGameManager::ApplyGraphics() {
  const Graphics g = GraphicsFor(AverageFps());
  // Kept beside the settings because EndSequence copies both values into the result.
  graphicLvl() = g.name;
  graphicLevel() = g.graphicLevel;
  if (auto settings = Zandrel::SettingsMenu::GetSettings()) {
    settings->graphicLevel = g.graphicLevel;
    settings->resoulationStatus = g.resoulationStatus;
    settings->motionBlurStatus = g.motionBlur;
    settings->lensFlareEffect = g.lensFlare;
    settings->fps = g.fps;
  }
  Zandrel::GameNetwork::SetInteger("Settings.graphicLevel", g.graphicLevel);
  Zandrel::GameNetwork::SetInteger("Settings.resoulationStatus", g.resoulationStatus);
  Zandrel::GameNetwork::SetBoolean("Settings.motionBlurStatus", g.motionBlur);
  Zandrel::GameNetwork::SetBoolean("Settings.lensFlareEffect", g.lensFlare);
}

// Can be reached from EndCheck and by name as "SetGameEnd", so the ended flag lets only the first
// call through. Graphics are applied before EndSequence starts, as the result reports the chosen
// level.
void TutorialGameManager::SetTutorialEnd() {
  if (ended) return;
  ended = true;
  if (ui::Page* h = hud.get()) h->Hide();
  isGameRunning = false;
  ApplyGraphics();
  if (ui::TutorialManager* tm = ui::TutorialManager::p()) {
    if (auto* state = tm->GetState("first_FirstTutorial"))
      state->SetShowed(true);
    else
      engine::Log::Warning("Race: the tutorial state \"first_FirstTutorial\" is not listed");
  }
  ui::TutorialManager::TutorialStep(20, kFunnel);
  StartRoutine(EndSequence(), "EndSequence");
}

// Clears the screen for the end scene, waits while it plays and then shows the result. The place
// is always 1 and a win, whoever crossed the line first.
engine::Routine TutorialGameManager::EndSequence() {
  if (ui::FadeManager::p()) ui::FadeManager::FlashWhite(1.0f, 0.5f);
  if (ui::Page* h = hud.get()) h->Hide();
  if (vehicle::Car* me = currentCar.get()) me->TurnOffAllSounds();
  Cinematic(true);
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (director)
    if (engine::Object* finish = director->finishLine.get()) finish->SetActive(false);
  if (engine::Object* o = tutorialSceneObjects.get()) o->SetActive(false);
  if (director && !director->players.empty()) {
    GamePlayer* me = director->players.front().get();
    GamePlayer* second = director->players.size() > 1 ? director->players[1].get() : nullptr;
    if (LevelObject* layout = director->GetLevel(0))
      if (EndAnim* anim = layout->endAnim.get()) anim->StartAnim(me, second);
  }
  co_await engine::WaitSeconds(kEndSceneSeconds);
  RaceResult result;
  result.mode = GameProperty::GameType::tutorial;
  result.place = 1;
  result.win = true;
  // Looked up again because the race may have changed during the wait; without a player the time
  // keeps its default.
  if (const GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer()) result.playerTime = me->time;
  result.graphicLevel = graphicLevel();
  result.graphicLvl = graphicLvl();
  RaceHooks::ShowResult(result);
  // The cinematic fade is lifted only a little after the result has been shown.
  co_await engine::WaitSeconds(1.2);
  Cinematic(false);
}

}  // namespace race
