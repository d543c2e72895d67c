/*
 * Sets up and runs a two-car race whose steps are mostly called by name through the method table.
 * InitGame places the cars and schedules SetGameRunning, which hands over to the start code shared
 * with the tutorial. The current manager and the player's car data live in engine state rather
 * than in the component, so the car data stays after the manager is destroyed.
 */
#include "race/test_game_manager.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "network/settings_menu.h"
#include "race/detail/two_car_start.h"
#include "race/game_starter.h"
#include "race/level_object.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/fade_manager.h"
#include "ui/loading_manager.h"
#include "ui/page.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"

namespace race {

namespace {
struct TestState {
  engine::Ref<TestGameManager> current;
  nlohmann::json myCarData;
};
TestState& State() { return engine::State<TestState>(); }
}  // namespace

TestGameManager* TestGameManager::p() { return State().current.get(); }
nlohmann::json& TestGameManager::myCarData() { return State().myCarData; }

void TestGameManager::Awake() { State().current = this; }

// Clears the entry only if it is still this one, so a manager that registered in the meantime is
// not lost.
void TestGameManager::OnDestroy() {
  if (State().current == this) State().current = nullptr;
}

const engine::MethodTable& TestGameManager::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods())
          .Add("SetGameRunning", &TestGameManager::SetGameRunning)
          .Add("StartedCountDown", &TestGameManager::StartedCountDown)
          .Add("TutorialShowPerfectLaunch", &TestGameManager::TutorialShowPerfectLaunch)
          .Add("TutorialContinueGame", &TestGameManager::TutorialContinueGame)
          .Add("TutorialGotoMenu", &TestGameManager::TutorialGotoMenu)
          .Add("SetGameEnd", &TestGameManager::SetTestEnd);
  return table;
}

// Needs two start poses and the player's car; without either it logs and returns before the run is
// scheduled. A missing opponent is only logged, and the player then races alone.
void TestGameManager::InitGame(const GameProperty& gp) {
  engine::Log::Info("Game Mode : Tutorial");
  isTutorial = true;
  gameProperty = gp;
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || director->startPoses.size() < 2) {
    engine::Log::Error("Race: the test race's layout has no grid for two cars");
    return;
  }
  myCarData() = {{"name", myCarCodeName}};
  const Placement first = director->startPoses[0];
  vehicle::Car* car = RaceHooks::CreateCar(myCarData(), first.position, first.heading);
  // Code names are cut to 64 characters in the log, which bounds the line whatever the scene data
  // holds.
  if (!car) {
    engine::Log::Error("Race: the test race's car \"" + myCarCodeName.substr(0, 64) + "\" could not be made");
    return;
  }
  currentCar = car;
  UniversalGameMnager::SetCurrentCar(car, "Player");
  if (auto* ai = car->GetComponent<vehicle::AICAR>()) ai->aiType = vehicle::AIType::Player;
  car->PlaceOnGround();
  car->SetScoreForAi(myScore, car->minCarStatus, car->maxCarStatus);

  LevelObject* layout = director->GetLevel(0);
  gameStarter = layout ? layout->gameStarter : nullptr;
  targetLaps = 1;

  const Placement second = director->startPoses[1];
  if (vehicle::Car* other = RaceHooks::CreateCar({{"name", otherCarCodeName}}, second.position, second.heading)) {
    opponent = other;
    other->SetScoreForAi(otherScore, other->minCarStatus, other->maxCarStatus);
    UniversalGameMnager::AddPlayer(other, "بازیکن 1");
    if (auto* ai = other->GetComponent<vehicle::AICAR>()) ai->aiType = vehicle::AIType::Opponent;
    other->PlaceOnGround();
  } else {
    engine::Log::Error("Race: the test race's opponent \"" + otherCarCodeName.substr(0, 64) + "\" could not be made");
  }
  if (ui::Page* page = startPage.get()) page->Hide();
  isGameRunning = false;
  // SetGameRunning is found by this string in the method table, so renaming the entry there would
  // break the start.
  Invoke("SetGameRunning", kRunAfter);
}

void TestGameManager::SetGameRunning() {
  vehicle::Car* me = currentCar.get();
  // Without the player's car there is nothing to start, and isGameRunning stays false.
  if (!me) return;
  detail::StartTwoCarRun(*me, startPage.get(), hud.get(), tutorials, isGameRunning);
}

void TestGameManager::StartedCountDown() { detail::ShowHint(tutorials, 0); }

void TestGameManager::TutorialShowPerfectLaunch() { detail::ShowHint(tutorials, 1); }

void TestGameManager::TutorialContinueGame() { detail::ContinueTwoCarRun(currentCar.get()); }

// Marks the first tutorial as shown before the scene changes, because the state is reached through
// the current TutorialManager.
void TestGameManager::TutorialGotoMenu() {
  if (ui::TutorialManager* tm = ui::TutorialManager::p())
    if (auto* state = tm->GetState("first_FirstTutorial")) state->SetShowed(true);
  ui::LoadingManager::LoadScene("Menu");
}

// Takes control from the player, stops both engines and writes low graphics both to the live
// settings and to the prefs, so that they apply now and are there for a later load. The closing
// window comes last because its text tells the player about that change.
void TestGameManager::SetTestEnd() {
  if (ui::Page* h = hud.get()) h->Hide();
  isGameRunning = false;
  if (ui::FadeManager::p()) ui::FadeManager::SetFade(true);
  if (vehicle::Car* me = currentCar.get()) {
    me->canMove = false;
    me->SetEngineWorking(false);
  }
  // Index 1 is the opponent, added after the player's own car; in a race without one the result is
  // null and is skipped.
  if (vehicle::Car* other = UniversalGameMnager::GetGamePlayerCarAt(1)) other->SetEngineWorking(false);
  if (auto settings = Zandrel::SettingsMenu::GetSettings()) {
    settings->graphicLevel = 3;
    settings->resoulationStatus = 2;
    settings->fps = 30;
  }
  Zandrel::GameNetwork::SetInteger("Settings.graphicLevel", 3);
  Zandrel::GameNetwork::SetInteger("Settings.resoulationStatus", 2);
  if (ui::TutorialWindow* w = endTutorial.get()) {
    // The message goes into the second text, so the list is first grown to hold it.
    if (w->texts.size() < 2) w->texts.resize(2);
    w->texts[1] = kLowGraphicsText;
    w->Show();
  }
}

}  // namespace race
