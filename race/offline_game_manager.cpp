/*
 * Runs one story race from set-up to result. InitGame makes the player's car, then the opponents,
 * and hands over to the layout's starter, which gets SetGameRunning by name as its end function.
 * From then on Update checks the laps each frame; the player's finish starts the end coroutine,
 * and that calls Result. The player list is read by position: the front entry is the player and
 * entry 1 the first opponent. Checking goes on after the player's finish, so that a late
 * opponent's real time can replace the predicted one.
 */
#include "race/offline_game_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "race/game_starter.h"
#include "race/universal_game_mnager.h"
#include "ui/fade_manager.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "ui/tutorial_manager.h"
#include "ui/ui_services.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"
#include "engine/json_reader.h"

namespace race {

namespace {

struct StoryState {
  engine::Ref<OfflineGameManager> current;
  nlohmann::json myCarData;
};

StoryState& State() { return engine::State<StoryState>(); }

constexpr const char* kPlateLetters[] = {"آ", "ب", "پ", "ت", "ث", "ج", "چ", "ح", "خ", "د", "ذ",
                                         "ر", "ز", "ژ", "س", "ش", "ص", "ض", "ط", "ظ", "ع", "غ",
                                         "ف", "ق", "ک", "گ", "ل", "م", "ن", "و", "ه", "ی"};
static_assert(std::size(kPlateLetters) == 32);

// Chapter 0, level 0 drives the tutorial: step 34 at set-up, 35 at the start and 36 at the result.
bool ChapterLevel(const GameProperty& gp, int chapter, int level) { return gp.chapter == chapter && gp.level == level; }

void SetActive(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

void Cinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

// The size is checked first, so text over the limit never reaches the parser. Unreadable JSON and
// valid JSON that is not an object, such as an array, both give nullopt, so a caller can write
// keys into what it gets.
std::optional<nlohmann::json> ParseRecord(const std::string& text) {
  if (text.size() > OfflineGameManager::kMaxRecordBytes) return std::nullopt;
  auto j = engine::ReadJson(text);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

}  // namespace

OfflineGameManager* OfflineGameManager::p() { return State().current.get(); }
nlohmann::json& OfflineGameManager::myCarData() { return State().myCarData; }

void OfflineGameManager::Awake() { State().current = this; }

const engine::MethodTable& OfflineGameManager::methods() const {
  // InitGame hands the starter this method as a string, so the name here and the one passed to
  // SetEndFunc must stay equal.
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("SetGameRunning", &OfflineGameManager::SetGameRunning);
  return table;
}

void OfflineGameManager::OnDestroy() {
  // Another manager may have taken the entry since Awake; clearing it then would unregister the
  // live one.
  if (State().current == this) State().current = nullptr;
}

std::string OfflineGameManager::BestTimeKey(int chapter, int level) {
  // Chapter 1, level 2 gives "TimeScore.Chapter1.Level2". The same key names the stored time and
  // the leaderboard, so a changed format loses sight of the times already kept.
  return "TimeScore.Chapter" + std::to_string(chapter) + ".Level" + std::to_string(level);
}

std::string OfflineGameManager::ProgressionName(int chapter, int level) {
  // Chapter 2, level 7 gives "Ch2L07". Two ints of 11 characters still fit: 2 + 11 + 1 + 11 and
  // the terminator make 26 bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "Ch%dL%02d", chapter, level);
  return buf;
}

int OfflineGameManager::HurryMetres(float normalProgress, float trackLength) {
  // Progress 0.75 on a 1000 m track leaves 250 m, which is 2.5 hundreds and shows as 200; on a
  // 1400 m track the 350 m left show as 400.
  const double metres = (1.0 - static_cast<double>(normalProgress)) * static_cast<double>(trackLength);
  return static_cast<int>(std::nearbyint(metres / 100.0)) * 100;  // the default rounding: halves to even
}

void OfflineGameManager::KeepBestTime(int chapter, int level, float time) {
  // Runs in the editor leave the stored times and the leaderboard alone.
  if (engine::Application::platform == "Editor") return;
  const std::string key = BestTimeKey(chapter, level);
  const float best = Zandrel::GameNetwork::GetFloat(key, 0.0f);
  // A stored 0 means no time yet. Once there is a best, the negated comparison also turns away an
  // equal time and a NaN.
  if (best != 0.0f && !(time < best)) return;
  Zandrel::GameNetwork::SetFloat(key, time);
  // Milliseconds are negated so that a faster race has the higher score: 62.5 s becomes -62500.
  Zandrel::GameNetwork::SetLeaderboardScore(key, static_cast<int64_t>(-(static_cast<double>(time) * 1000.0)));
}

// --- set-up ---

void OfflineGameManager::InitGame(const GameProperty& gp) {
  if (ChapterLevel(gp, 0, 0)) ui::TutorialManager::TutorialStep(34, "FirstSession");
  gameProperty = gp;
  isOffline = true;
  engine::Log::Info("Game Mode : OfflineRace");
  // Level data from the hook wins over the caller's opponents and score, which serve only when the
  // hook has none for this chapter and level.
  if (auto level = RaceHooks::GetGameLevelData(gp.chapter, gp.level)) {
    gl = std::move(*level);
  } else {
    gl = StoryLevel{};
    gl.otherPlayers = gp.others.value_or(std::vector<OtherPlayer>{});
    gl.recomandedScore = gp.recomandedScore;
  }
  UniversalGameMnager* director = UniversalGameMnager::p();
  const size_t slots = director ? director->startPoses.size() : 0;
  if (slots == 0) {
    engine::Log::Error("Race: the layout has no grid; the story race cannot start");
    // Update does nothing while this is false, so a race that could not be set up is not checked
    // for laps.
    isOffline = false;
    return;
  }
  // One slot is kept for the player: five opponents on a grid of four are cut to three.
  if (gl.otherPlayers.size() + 1 > slots) {
    engine::Log::Warning("Race: " + std::to_string(gl.otherPlayers.size()) + " opponents on a grid of " +
                         std::to_string(slots) + "; the last are left out");
    gl.otherPlayers.resize(slots - 1);
  }
  if (gl.otherPlayers.empty()) engine::Log::Warning("Race: the level has no opponents; the player races alone");

  // The player takes the slot behind the opponents: with three of them in slots 0 to 2, the player
  // starts from slot 3. This has to come before MakeOpponents, which measures their scores against
  // the player's car.
  if (!MakePlayerCar(static_cast<int>(gl.otherPlayers.size()))) {
    isOffline = false;
    return;
  }
  MakeOpponents(gl.otherPlayers);

  LevelObject* layout = director->GetLevel(gp.levelIndex);
  // A level index without a layout falls back to the first layout; if that is missing too, there
  // is no starter.
  if (!layout) layout = director->GetLevel(0);
  gameStarter = layout ? layout->gameStarter : nullptr;
  targetLaps = std::max(1, gp.targetLaps);
  if (gp.targetLaps < 1) engine::Log::Warning("Race: a story race of no laps runs one");
  SetActive(hudPosLap.get(), true);
  const std::string progression = ProgressionName(gp.chapter, gp.level);
  platform::Analytics::ProgressionEvent(platform::Analytics::ProgressionStatus::Start, "StoryMode", progression);
  platform::Analytics::DesignEvent(std::string("Game:StartedAB:") + (ui::UiServices::IsA() ? "A" : "B") + ":Offline");

  if (ui::Page* page = startPage.get()) page->Hide();
  // The rev target and the automatic pedal exist only on the engine-revving starter; another kind
  // of starter skips this block.
  if (auto* starter = dynamic_cast<CountDowndEngineGameStarter*>(gameStarter.get())) {
    starter->SetBestRpm(static_cast<float>(engine::Random::Range(3, 6)));
    starter->autoPedal = gp.aiDrivesPlayer;
  }
  if (GameStarter* starter = gameStarter.get()) {
    starter->StartGame(currentCar.get(), static_cast<int>(gl.otherPlayers.size()));
    starter->SetEndFunc(&gameObject(), "SetGameRunning");
  } else {
    engine::Log::Error("Race: the layout has no starter; the race starts at once");
    SetGameRunning("BAD");
  }
  isGameRunning = false;
  if (vehicle::Car* car = currentCar.get()) RaceHooks::MissionInit(*car);
}

bool OfflineGameManager::MakePlayerCar(int slot) {
  UniversalGameMnager* director = UniversalGameMnager::p();
  const Placement at = director->startPoses[static_cast<size_t>(slot)];
  vehicle::Car* car = RaceHooks::CreateCar(myCarData(), at.position, at.heading);
  if (!car) {
    engine::Log::Error("Race: the player's car could not be made from its record; no race");
    return false;
  }
  currentCar = car;
  // Levels 0 to 4 scale the multiplier in steps of 0.2: level 0 gives 0.2, level 2 gives 0.6 and
  // level 4 gives 1.0. Other levels keep the value the car was made with.
  if (gameProperty.level >= 0 && gameProperty.level <= 4)
    car->coliisonMultiplyer = 0.2f * static_cast<float>(gameProperty.level) + 0.2f;
  UniversalGameMnager::SetCurrentCar(car, Zandrel::GameNetwork::GetNickname());
  // For autoplay both the driver's type and the car's input source are switched; otherwise the
  // input source stays as the car was made.
  if (auto* ai = car->GetComponent<vehicle::AICAR>()) {
    ai->aiType = gameProperty.aiDrivesPlayer ? vehicle::AIType::Opponent : vehicle::AIType::Player;
    if (gameProperty.aiDrivesPlayer) car->ctrlType = vehicle::Car::CarCtrlType::aiInput;
  }
  car->PlaceOnGround();
  return true;
}

// MakeOpponents goes on drawing scores and avatars after this call. Without the restore at the
// end, each plate would restart that sequence from the level's seed.
void OfflineGameManager::RandomPlate(nlohmann::json& record) const {
  // Drawn from the level's own seed; the generator goes on where it was.
  const engine::RandomGenerator::State kept = engine::Random::state();
  const int32_t seed = engine::Random::seed();
  engine::Random::InitState(gameProperty.level);
  const int32_t number = engine::Random::Range(100, 999);
  // The table has 32 letters, so this relies on the integer Range leaving out its upper bound.
  const char* letter = kPlateLetters[engine::Random::Range(0, 32)];
  const int32_t region = engine::Random::Range(10, 99);
  record["pelak"] = std::to_string(number) + letter + std::to_string(region);
  record["pelak.cityNo"] = engine::Random::Range(10, 99);
  engine::Random::InitState(seed);
  // InitState restarts the sequence, so the kept state must be put back after it to return to the
  // exact position.
  engine::Random::set_state(kept);
}

// The driver gets the difference to the player: a score of 140 against the player's 150 gives -10.
// The car is then tuned within the player's minimum and maximum status, not its own. Without a
// player's car the difference is the whole score and the tuning is left out.
void OfflineGameManager::SetAiScore(vehicle::Car& car, int score) const {
  const vehicle::Car* me = currentCar.get();
  if (auto* ai = car.GetComponent<vehicle::AICAR>()) ai->SetDeltaPowerThanPlayer(score - (me ? me->score : 0));
  if (me) car.SetScoreForAi(score, me->minCarStatus, me->maxCarStatus);
}

void OfflineGameManager::MakeOpponents(const std::vector<OtherPlayer>& others) {
  if (others.empty()) return;
  UniversalGameMnager* director = UniversalGameMnager::p();
  const vehicle::Car* me = currentCar.get();
  // A seed taken from the level's score gives the draws below the same starting point each time
  // the level is raced.
  engine::Random::InitState(gl.recomandedScore + 65);
  // The base score follows a strong player to within 17 points: with 120 recommended, a player at
  // 150 gives max(120, 133) = 133, while a player at 130 leaves it at 120.
  const int s = std::max(gameProperty.recomandedScore, (me ? me->score : 0) - 17);
  const int level = gameProperty.level;
  for (size_t i = 0; i < others.size(); ++i) {
    // The number is drawn even when the level's own name then replaces it, so a named character
    // does not shift the later draws.
    std::string name = "بازیکن " + std::to_string(engine::Random::Range(1, 9));
    if (!gl.charachterName.empty()) name = gl.charachterName;
    auto record = ParseRecord(others[i].jsonStr);
    if (!record) {
      engine::Log::Error("Race: opponent " + std::to_string(i) + " (" + others[i].codeName.substr(0, 64) +
                         ") has no readable car record; left out");
      continue;
    }
    RandomPlate(*record);
    // The slot goes by the opponent's index in the list, so one that was left out leaves its place
    // on the grid empty.
    const Placement at = director->startPoses[i];
    vehicle::Car* car = RaceHooks::CreateCar(*record, at.position, at.heading);
    if (!car) {
      engine::Log::Error("Race: opponent " + std::to_string(i) + " (" + others[i].codeName.substr(0, 64) +
                         "): its car could not be made; left out");
      continue;
    }
    car->TurnOffAllSounds();
    car->PlaceOnGround();
    UniversalGameMnager::AddPlayer(car, name);
    // Records and avatars are added together, and only once the car exists, so the same index in
    // both lists means the same opponent. The record kept here already carries the drawn plate.
    opponentRecords.push_back(*record);
    opponentAvatars.push_back(!gl.icon.empty() ? gl.icon : "default:" + std::to_string(engine::Random::Range(3, 15)));
    if (auto* ai = car->GetComponent<vehicle::AICAR>()) ai->aiType = vehicle::AIType::Opponent;
    if (i == 0) {
      opponent = car;
      // The early levels hold the first opponent back. With s = 133, level 2 gives a score of 133
      // + 4 - 10 = 127 and a top speed change of -4; level 4 gives 131 and -2. Other levels use s
      // as it is.
      if (level >= 0 && level <= 4) {
        SetAiScore(*car, s + 2 * level - 10);
        car->currentCarStatus.topSpeed += static_cast<float>(level - 6);
      } else {
        SetAiScore(*car, s);
      }
    } else {
      // The rest of the field is drawn below the base score: s = 133 draws from 118 up to 128. In
      // the early levels these cars lose one more unit of top speed than the first opponent.
      SetAiScore(*car, engine::Random::Range(s - 15, s - 5));
      if (level >= 0 && level <= 4) car->currentCarStatus.topSpeed += static_cast<float>(level - 7);
    }
  }
}

// --- the race ---

void OfflineGameManager::SetGameRunning(std::string /*start*/) {
  if (ChapterLevel(gameProperty, 0, 0)) ui::TutorialManager::TutorialStep(35, "FirstSession");
  vehicle::Car* me = currentCar.get();
  if (me) me->canMove = true;
  UniversalGameMnager* director = UniversalGameMnager::p();
  // Because one branch is a temporary, the conditional yields a copy of the list, and the
  // reference keeps that copy alive to the end of the method.
  const auto& players = director ? director->players : std::vector<std::shared_ptr<GamePlayer>>{};
  if (players.size() >= 2 && players[1]->currentCar) {
    // In a duel the opponent gets a rolling start that depends on the recommended score: 5 to 10
    // from 150 upwards, 3 to 6 below.
    if (players.size() == 2) {
      vehicle::Car* other = players[1]->currentCar.get();
      other->gameObject().SendMessage("GO");
      if (other != me)
        other->speed = gameProperty.recomandedScore >= 150 ? engine::Random::Range(5.0f, 10.0f)
                                                           : engine::Random::Range(3.0f, 6.0f);
    } else {
      // In a larger field the opponents leave close to the player's own speed: a player at 8 gets
      // opponents between 6 and 10. GO goes to each car here, the player's included.
      const float launch = me ? me->speed : 0.0f;
      for (const auto& racer : players) {
        vehicle::Car* car = racer->currentCar.get();
        if (!car) continue;
        car->gameObject().SendMessage("GO");
        if (car != me) car->speed = launch + engine::Random::Range(-2.0f, 2.0f);
      }
    }
  }
  // The autoplay's driver takes the wheel whatever the field (with two racers only the
  // opponent is told to go).
  if (me && gameProperty.aiDrivesPlayer && players.size() <= 2) me->gameObject().SendMessage("GO");
  if (ui::Page* page = startPage.get()) page->Hide();
  if (ui::Page* h = hud.get()) h->Show();
  isGameRunning = true;
  UniversalGameMnager::StartGamePlayers();
}

void OfflineGameManager::SetGameEnd() {
  if (ui::Page* h = hud.get()) h->Hide();
  // EndCheck starts the end scene only while this is true, so clearing it keeps the scene from
  // starting again on the next frame.
  isGameRunning = false;
  if (vehicle::Car* me = currentCar.get()) me->UpdateDriveTimeDistance();
}

void OfflineGameManager::Update() {
  if (!isOffline) return;
  EndCheck();
  Hurry();
}

void OfflineGameManager::EndCheck() {
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || director->players.empty()) return;
  auto& players = director->players;
  GamePlayer& me = *players.front();
  for (size_t i = 0; i < players.size(); ++i) {
    GamePlayer& racer = *players[i];
    if (racer.lap != targetLaps) continue;
    // Read before StopTimer, so that STOP goes out only while the racer is not yet marked as
    // ended, although this branch is entered on each frame the lap count matches.
    const bool first = !racer.ended;
    racer.StopTimer();
    vehicle::Car* car = racer.currentCar.get();
    // The opponents' drivers stop at the line, and the autoplay's too.
    if (first && car && (i > 0 || gameProperty.aiDrivesPlayer)) car->gameObject().SendMessage("STOP");
  }
  // With the player home, the first opponent's real time replaces the predicted or empty one. It
  // is passed on only once the result is open; before that, Result picks it up from
  // opponentRecord.
  if (!isGameRunning) {
    if (players.size() > 1 && players[1]->ended && players[1]->time != opponentRecord) {
      opponentRecord = players[1]->time;
      if (resultShown_) RaceHooks::SetOpponentRecord(opponentRecord);
    }
    return;
  }
  if (me.ended) {
    int place = 1;
    // The loop above has already marked this frame's finishers, so an opponent that crosses the
    // line in the same frame counts as ahead. Two ended opponents put the player third.
    for (size_t i = 1; i < players.size(); ++i) place += players[i]->ended ? 1 : 0;
    ShowEndAnim(place);
  }
}

void OfflineGameManager::Hurry() {
  UniversalGameMnager* director = UniversalGameMnager::p();
  GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  if (!director || !me || !director->mainWay || hurryShown) return;
  engine::Object* finish = director->finishLine.get();
  // A finish line that is already visible means there is nothing left to announce.
  if (finish && finish->activeSelf()) return;
  // The banner belongs to the last lap, strictly between 60% and 80% of it: in a three-lap race
  // the lap count must be 2.
  if (!(me->normalProgress > 0.6f && me->normalProgress < 0.8f) || targetLaps != me->lap + 1) return;
  hurryShown = true;
  if (finish) finish->SetActive(true);
  ui::NotifManager::ShowNotif(
      "عجله کن", std::to_string(HurryMetres(me->normalProgress, director->mainWay->lenght)) + "متر تا انتها");
}

// --- the end ---

void OfflineGameManager::ShowEndAnim(int rank) {
  engine::Log::Info("ShowEndAnim");
  endPlace = rank;
  // The race is closed before the coroutine starts, because the scene lasts several frames in
  // which Update keeps running.
  SetGameEnd();
  StartRoutine(EndSequence(rank), "EndSequence");
}

engine::Routine OfflineGameManager::EndSequence(int rank) {
  if (ui::FadeManager::p()) ui::FadeManager::FlashWhite(1.0f, 0.5f);
  if (ui::Page* h = hud.get()) h->Hide();
  if (vehicle::Car* me = currentCar.get()) me->TurnOffAllSounds();
  Cinematic(true);
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (director)
    if (engine::Object* finish = director->finishLine.get()) finish->SetActive(false);
  GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  GamePlayer* second = director && director->players.size() > 1 ? director->players[1].get() : nullptr;
  vehicle::Car* myCar = currentCar.get();
  vehicle::Car* theirs = second ? second->currentCar.get() : nullptr;
  EndAnim* anim = nullptr;
  if (director)
    if (LevelObject* layout = director->GetLevel(gameProperty.levelIndex)) anim = layout->endAnim.get();
  if (rank == 1) {
    if (me && myCar && theirs) {
      // The opponent's finish is estimated as the gap over its present speed: 40 m behind at 20
      // m/s, with the player at 60 s, gives 62 s. The floor of 1 m/s avoids a division by zero, so
      // a standing car at the same gap gets 100 s.
      const float behind = std::fabs(UniversalGameMnager::GetDeltaPos(*theirs, *myCar));
      opponentTimePredict = me->time + behind / std::max(theirs->GetVelocity(), kMinPredictSpeed);
    }
    // The winner is passed first. After a loss that is entry 1 of the player list, even when the
    // player came third or later.
    if (anim) anim->StartAnim(me, second);
  } else if (anim) {
    anim->StartAnim(second, me);
  }
  if (director)
    for (size_t i = 2; i < director->players.size(); ++i)
      if (vehicle::Car* car = director->players[i]->currentCar.get()) car->gameObject().SetActive(false);
  // None of the pointers taken above is used after this wait, in which the scene may change;
  // Result looks up what it needs again. Keep it that way when adding steps.
  co_await engine::WaitSeconds(kEndSceneSeconds);
  Result(rank == 1, rank);
  co_await engine::WaitSeconds(1.2);
  Cinematic(false);
}

void OfflineGameManager::Result(bool win, int place) {
  const GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  const float time = me ? me->time : 0.0f;
  if (ChapterLevel(gameProperty, 0, 0)) ui::TutorialManager::TutorialStep(36, "FirstSession");
  RaceHooks::MissionSetPosition(place);
  // A zero record means the first opponent has not finished, so a win shows the prediction. If it
  // came in during the end scene, EndCheck has already stored the real time and that one stands.
  if (win && opponentRecord == 0.0f) opponentRecord = opponentTimePredict;
  RaceResult result;
  result.mode = GameProperty::GameType::offlineRace;
  result.place = place;
  result.win = win;
  result.playerTime = time;
  result.opponentTime = opponentRecord;
  RaceHooks::ShowResult(result);
  // From here on EndCheck sends a late opponent's time to the result that is now open.
  resultShown_ = true;
  // The time is offered as a best time after a loss too.
  KeepBestTime(gameProperty.chapter, gameProperty.level, time);
  platform::Analytics::ProgressionEvent(
      win ? platform::Analytics::ProgressionStatus::Complete : platform::Analytics::ProgressionStatus::Fail,
      "StoryMode", ProgressionName(gameProperty.chapter, gameProperty.level), static_cast<int>(time));
}

}  // namespace race
