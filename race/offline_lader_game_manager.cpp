/*
 * Runs one ladder step, a race that is won only if no opponent has finished when the player does.
 * InitGame refuses a step it cannot stage, places the opponents ahead of the player on the grid
 * and gives the layout's starter SetGameRunning by name, whose argument grades the player's start.
 * Update then checks the laps each frame, and the player's finish leads to Result in the same
 * frame, with no end scene between. The isLader flag is raised once the player's car exists; until
 * then both SetGameRunning and Update do nothing.
 */
#include "race/offline_lader_game_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/car_record.h"
#include "core/util_old.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "race/challenge_game_manager.h"
#include "race/game_starter.h"
#include "race/offline_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"

namespace race {

namespace {

struct LaderState {
  engine::Ref<OfflineLaderGameManager> current;
  nlohmann::json myCarData;
};
LaderState& State() { return engine::State<LaderState>(); }

// A car record in JSON as the plate writer sees it.
class JsonRecord : public Velmo::Core::ICarRecord {
 public:
  // The adapter holds a reference and writes straight into the record, so the record must outlive
  // it.
  explicit JsonRecord(nlohmann::json& j) : j_(j) {}
  void SetString(std::string_view key, std::string_view value) override { j_[std::string(key)] = std::string(value); }
  void SetInteger(std::string_view key, int32_t value) override { j_[std::string(key)] = value; }

 private:
  nlohmann::json& j_;
};

}  // namespace

OfflineLaderGameManager* OfflineLaderGameManager::p() { return State().current.get(); }
nlohmann::json& OfflineLaderGameManager::myCarData() { return State().myCarData; }

void OfflineLaderGameManager::Awake() { State().current = this; }

void OfflineLaderGameManager::OnDestroy() {
  // Cleared only while the entry still names this manager, so a newer one stays registered.
  if (State().current == this) State().current = nullptr;
}

const engine::MethodTable& OfflineLaderGameManager::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("SetGameRunning", &OfflineLaderGameManager::SetGameRunning);
  return table;
}

std::string OfflineLaderGameManager::ProgressionName(int chapter, int level) {
  char buf[48];
  // Chapter 3, level 5 gives "LadderCh3L05". Two ints of 11 characters need 32 bytes with the
  // terminator, so 48 is enough.
  std::snprintf(buf, sizeof buf, "LadderCh%dL%02d", chapter, level);
  return buf;
}

void OfflineLaderGameManager::InitGame(const GameProperty& gp) {
  gameProperty = gp;
  engine::Log::Info("Game Mode : OfflineLader");
  UniversalGameMnager* director = UniversalGameMnager::p();
  const size_t slots = director ? director->startPoses.size() : 0;
  std::vector<OtherPlayer> others = gp.others.value_or(std::vector<OtherPlayer>{});
  // This and the refusals below return before isLader is set, so a refused step leaves Update
  // idle.
  if (others.empty()) {
    engine::Log::Error("Race: a ladder step without an opponent is refused");
    return;
  }
  if (slots < 2) {
    engine::Log::Error("Race: the layout's grid has no room for a ladder step");
    return;
  }
  // The player needs one slot: four opponents on a grid of four are cut to three.
  if (others.size() + 1 > slots) {
    engine::Log::Warning("Race: " + std::to_string(others.size()) + " ladder opponents on a grid of " +
                         std::to_string(slots) + "; the last are left out");
    others.resize(slots - 1);
  }
  // The step is driven with the car chosen for the story race. The record is copied, so a later
  // change to either one does not reach the other.
  myCarData() = OfflineGameManager::myCarData();
  const int slot = static_cast<int>(others.size());
  const Placement at = director->startPoses[static_cast<size_t>(slot)];
  vehicle::Car* car = RaceHooks::CreateCar(myCarData(), at.position, at.heading);
  if (!car) {
    engine::Log::Error("Race: the player's car could not be made from its record; no ladder step");
    return;
  }
  // Set only after the last refusal, and before the starter, because SetGameRunning returns at
  // once without it.
  isLader = true;
  currentCar = car;
  UniversalGameMnager::SetCurrentCar(car, Zandrel::GameNetwork::GetNickname());
  if (auto* ai = car->GetComponent<vehicle::AICAR>()) {
    ai->aiType = gp.aiDrivesPlayer ? vehicle::AIType::Opponent : vehicle::AIType::Player;
    if (gp.aiDrivesPlayer) car->ctrlType = vehicle::Car::CarCtrlType::aiInput;
  }
  car->PlaceOnGround();
  // Needs currentCar, since the opponents' power is set relative to the player's score.
  MakeOpponents(others);

  LevelObject* layout = director->GetLevel(gp.levelIndex);
  if (!layout) layout = director->GetLevel(0);
  gameStarter = layout ? layout->gameStarter : nullptr;
  targetLaps = std::max(1, gp.targetLaps);
  if (engine::Object* o = hudPosLap.get()) o->SetActive(true);
  platform::Analytics::ProgressionEvent(platform::Analytics::ProgressionStatus::Start, "StoryMode",
                                        ProgressionName(gp.chapter, gp.level));

  if (ui::Page* page = startPage.get()) page->Hide();
  if (auto* starter = dynamic_cast<CountDowndEngineGameStarter*>(gameStarter.get())) {
    starter->SetBestRpm(static_cast<float>(engine::Random::Range(3, 6)));
    starter->autoPedal = gp.aiDrivesPlayer;
  }
  // Cleared before the starter branch, because without a starter SetGameRunning is called right
  // here and sets it to true.
  isGameRunning = false;
  if (GameStarter* starter = gameStarter.get()) {
    starter->StartGame(car, slot);
    starter->SetEndFunc(&gameObject(), "SetGameRunning");
  } else {
    engine::Log::Error("Race: the layout has no starter; the ladder step starts at once");
    SetGameRunning("BAD");
  }
}

void OfflineLaderGameManager::MakeOpponents(const std::vector<OtherPlayer>& others) {
  UniversalGameMnager* director = UniversalGameMnager::p();
  const vehicle::Car* me = currentCar.get();
  const int r = gameProperty.recomandedScore;
  // Seeding by the level index gives the draws below the same starting point on each try at the
  // step.
  engine::Random::InitState(gameProperty.levelIndex + 65);
  for (size_t i = 0; i < others.size(); ++i) {
    const std::string name = "بازیکن " + std::to_string(engine::Random::Range(1, 9));
    nlohmann::json record;
    // Text over the limit is not parsed and leaves the record null. The parser runs with
    // exceptions off and returns a discarded value for bad text, so the one test below catches
    // both cases.
    if (others[i].jsonStr.size() <= OfflineGameManager::kMaxRecordBytes)
      record = nlohmann::json::parse(others[i].jsonStr, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
      engine::Log::Error("Race: ladder opponent " + std::to_string(i) + " has no readable car record; left out");
      continue;
    }
    JsonRecord plate(record);
    // The plate has to be in the record before CreateCar is given it.
    Velmo::Core::Util_old::SetRandomPelak(plate, gameProperty.level);
    const Placement at = director->startPoses[i];
    vehicle::Car* car = RaceHooks::CreateCar(record, at.position, at.heading);
    if (!car) {
      engine::Log::Error("Race: ladder opponent " + std::to_string(i) + ": its car could not be made; left out");
      continue;
    }
    car->PlaceOnGround();
    UniversalGameMnager::AddPlayer(car, name);
    opponentAvatars.push_back("default:" + std::to_string(engine::Random::Range(3, 15)));
    if (auto* ai = car->GetComponent<vehicle::AICAR>()) ai->aiType = vehicle::AIType::Opponent;
    // The first opponent races at exactly the recommended score and the others are drawn around
    // it: 150 gives a range from 130 up to 155.
    const int score = i == 0 ? r : engine::Random::Range(r - 20, r + 5);
    opponentScores.push_back(score);
    if (auto* ai = car->GetComponent<vehicle::AICAR>()) ai->SetDeltaPowerThanPlayer(score - (me ? me->score : 0));
    // The tuning stays within the opponent's own minimum and maximum status, unlike the story
    // race, which uses the player's.
    car->SetScoreForAi(score, car->minCarStatus, car->maxCarStatus);
    // The first car that was really made becomes the opponent; if the first entry was left out,
    // that is a later one.
    if (!opponent) opponent = car;
  }
}

void OfflineLaderGameManager::SetGameRunning(std::string start) {
  vehicle::Car* me = currentCar.get();
  if (!isLader || !me) return;
  me->canMove = true;
  UniversalGameMnager* director = UniversalGameMnager::p();
  const auto& players = director->players;
  if (players.size() >= 2 && players[1]->currentCar) {
    if (players.size() == 2) {
      vehicle::Car* other = players[1]->currentCar.get();
      other->gameObject().SendMessage("GO");
      if (other != me) {
        // The better the player's start, the slower the opponent leaves: standing still after
        // PERFECT, 3 to 6 after GOOD, and 5 to 10 after anything else, which includes the "BAD"
        // passed when there is no starter.
        if (start == "PERFECT")
          other->speed = 0.0f;
        else if (start == "GOOD")
          other->speed = engine::Random::Range(3.0f, 6.0f);
        else
          other->speed = engine::Random::Range(5.0f, 10.0f);
        launchSpeed = other->speed;
      }
    } else {
      // In a larger field the grade is not used; each opponent leaves within 2 of the player's
      // speed, so a player at 8 gets 6 to 10.
      const float launch = me->speed;
      for (const auto& racer : players) {
        vehicle::Car* car = racer->currentCar.get();
        if (!car) continue;
        car->gameObject().SendMessage("GO");
        if (car != me) car->speed = launch + engine::Random::Range(-2.0f, 2.0f);
      }
    }
  }
  // The loop for larger fields has already sent GO to the player's car; in a duel only the
  // opponent got it, so autoplay needs it here.
  if (gameProperty.aiDrivesPlayer && players.size() <= 2) me->gameObject().SendMessage("GO");
  if (ui::Page* page = startPage.get()) page->Hide();
  if (ui::Page* h = hud.get()) h->Show();
  isGameRunning = true;
  UniversalGameMnager::StartGamePlayers();
  RaceHooks::MissionInit(*me);
}

void OfflineLaderGameManager::SetGameEnd() {
  if (ui::Page* h = hud.get()) h->Hide();
  // Stops EndCheck from calling Result a second time.
  isGameRunning = false;
  if (vehicle::Car* me = currentCar.get()) {
    me->canMove = false;
    me->SetEngineWorking(false);
    me->UpdateDriveTimeDistance();
  }
  if (vehicle::Car* other = UniversalGameMnager::GetGamePlayerCarAt(1)) other->SetEngineWorking(false);
}

void OfflineLaderGameManager::Update() {
  if (!isLader) return;
  EndCheck();
  Hurry();
}

void OfflineLaderGameManager::EndCheck() {
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || director->players.empty()) return;
  auto& players = director->players;
  // All timers are stopped before the result is judged, so an opponent that finishes in the same
  // frame as the player counts as ahead and the step is lost.
  for (const auto& racer : players)
    if (racer->lap == targetLaps) racer->StopTimer();
  if (!isGameRunning) {
    // Once the step is over, the first opponent's time is sent again on each frame after its
    // finish, so the hook has to accept the same time repeatedly.
    if (ended && players.size() > 1 && players[1]->ended) RaceHooks::SetOpponentRecord(players[1]->time);
    return;
  }
  if (!players.front()->ended) return;
  bool beaten = false;
  for (size_t i = 1; i < players.size(); ++i) beaten = beaten || players[i]->ended;
  Result(!beaten);
}

void OfflineLaderGameManager::Hurry() {
  UniversalGameMnager* director = UniversalGameMnager::p();
  GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  if (!director || !me || !director->mainWay || hurryShown || !isGameRunning) return;
  engine::Object* finish = director->finishLine.get();
  if (finish && finish->activeSelf()) return;
  // Shown on the last lap, strictly between 60% and 80% of it: with two laps to drive the lap
  // count must be 1.
  if (!(me->normalProgress > 0.6f && me->normalProgress < 0.8f) || targetLaps != me->lap + 1) return;
  hurryShown = true;
  if (finish) finish->SetActive(true);
  ui::NotifManager::ShowNotif(
      "عجله کن",
      std::to_string(OfflineGameManager::HurryMetres(me->normalProgress, director->mainWay->lenght)) + "متر تا انتها");
}

void OfflineLaderGameManager::Result(bool win) {
  // Comes first, so that the cars are stopped and the race is closed before the result opens.
  SetGameEnd();
  ended = true;
  won = win;
  UniversalGameMnager* director = UniversalGameMnager::p();
  const GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  const float time = me ? me->time : 0.0f;
  RaceResult result;
  result.mode = GameProperty::GameType::offlineLader;
  result.win = win;
  int place = 1;
  // Each opponent already home moves the player down one place: two of them make it third.
  for (size_t i = 1; director && i < director->players.size(); ++i) place += director->players[i]->ended ? 1 : 0;
  result.place = place;
  result.playerTime = time;
  // If the first opponent is still driving, the field keeps its default, and EndCheck delivers the
  // time later.
  if (director && director->players.size() > 1 && director->players[1]->ended)
    result.opponentTime = director->players[1]->time;
  RaceHooks::ShowResult(result);
  // Called for a lost step as well as for a won one.
  ChallengeGameManager::KeepBestTime(gameProperty.chapter, gameProperty.level, time);
  platform::Analytics::ProgressionEvent(
      win ? platform::Analytics::ProgressionStatus::Complete : platform::Analytics::ProgressionStatus::Fail,
      "StoryMode", ProgressionName(gameProperty.chapter, gameProperty.level));
}

}  // namespace race
