/*
 * Runs a timed challenge from request to result. InitGame checks the request, makes the player's
 * car and shows the first target, then schedules SetGameRunning, which lets the car and the HUD
 * clock go. From there Update calls EndCheck each frame, which weighs the subclass's Total()
 * against the target at targetIndex and the clock against zero. Finish stops the car and reports
 * the outcome. The phase is held in isChallenge, set by InitGame, and isGameRunning, which
 * SetGameRunning sets and SetGameEnd clears.
 */
#include "race/challenge_game_manager.h"

#include <cstdio>

#include "engine/log.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "race/challenge_meters.h"
#include "race/game_player.h"
#include "race/offline_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/page.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"

namespace race {

// Makes SetGameRunning callable by name: InitGame passes that string to Invoke, so the two
// spellings must match.
const engine::MethodTable& ChallengeGameManager::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("SetGameRunning", &ChallengeGameManager::SetGameRunning);
  return table;
}

const std::vector<ScoreReward>& ChallengeGameManager::targets() const {
  // The static empty list gives callers a reference that stays valid when the request has no
  // targets.
  static const std::vector<ScoreReward> none;
  return gameProperty.scoreRewards ? *gameProperty.scoreRewards : none;
}

std::string ChallengeGameManager::BestTimeKey(int chapter, int level) {
  return "TimeScoreSecondary.Chapter" + std::to_string(chapter) + ".Level" + std::to_string(level);
}

void ChallengeGameManager::KeepBestTime(int chapter, int level, float time) {
  const std::string key = BestTimeKey(chapter, level);
  const float best = Zandrel::GameNetwork::GetFloat(key, 0.0f);
  // A stored 0 stands for no time yet, so it must not win the comparison as the lowest time.
  if (best != 0.0f && !(time < best)) return;
  Zandrel::GameNetwork::SetFloat(key, time);
  // Negated milliseconds make a faster run the larger number: 83.5 s becomes -83500 and 80 s
  // becomes -80000.
  Zandrel::GameNetwork::SetLeaderboardScore(key, static_cast<int64_t>(-(static_cast<double>(time) * 1000.0)));
}

std::string ChallengeGameManager::Refusal(const GameProperty& gp) {
  if (!gp.scoreRewards || gp.scoreRewards->empty()) return "the request has no score targets";
  if (gp.scoreRewards->size() > kMaxTargets) return "the request has more than 64 score targets";
  // The comparison is negated so that a NaN score is refused along with equal or falling ones.
  // EndCheck walks the list upward and relies on this order.
  for (size_t i = 1; i < gp.scoreRewards->size(); ++i)
    if (!((*gp.scoreRewards)[i].score > (*gp.scoreRewards)[i - 1].score)) return "the score targets do not rise";
  if (!(gp.time > 0.0f)) return "the time limit is not above 0";
  return {};
}

engine::Color ChallengeGameManager::ColorAt(int index) const {
  return index >= 0 && index < static_cast<int>(targetColors.size()) ? targetColors[static_cast<size_t>(index)]
                                                                     : engine::Color{1, 1, 1, 1};
}

std::string ChallengeGameManager::Progression() const {
  char buf[48];
  // The level is padded to two digits, so chapter 2, level 5 ends in "Ch2L05". The start and end
  // events both build the name from gameProperty and so agree.
  std::snprintf(buf, sizeof buf, "%sCh%dL%02d", ProgressionPrefix(), gameProperty.chapter, gameProperty.level);
  return buf;
}

void ChallengeGameManager::InitGame(const GameProperty& gp) {
  gameProperty = gp;
  engine::Log::Info(LogLine());
  // This check comes before the car is made, and targets().front() further down needs the list to
  // be non-empty.
  if (const std::string why = Refusal(gp); !why.empty()) {
    engine::Log::Error(std::string("Race: ") + LogLine() + " refused: " + why);
    return;
  }
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || director->startPoses.empty()) {
    engine::Log::Error("Race: the layout has no grid; the challenge cannot start");
    return;
  }
  CarRecord() = OfflineGameManager::myCarData();
  const Placement at = director->startPoses.front();
  vehicle::Car* car = RaceHooks::CreateCar(CarRecord(), at.position, at.heading);
  if (!car) {
    engine::Log::Error("Race: the player's car could not be made from its record; no challenge");
    return;
  }
  currentCar = car;
  UniversalGameMnager::SetCurrentCar(car, Zandrel::GameNetwork::GetNickname());
  if (auto* ai = car->GetComponent<vehicle::AICAR>()) {
    ai->aiType = gp.aiDrivesPlayer ? vehicle::AIType::Opponent : vehicle::AIType::Player;
    if (gp.aiDrivesPlayer) car->ctrlType = vehicle::Car::CarCtrlType::aiInput;
  }
  car->PlaceOnGround();
  isChallenge = true;
  targetIndex = 0;

  // The clock must hold the limit before the challenge runs, because EndCheck ends it at once on
  // reading 0.
  if (HUDTimer* timer = hudTimer.get()) timer->SetData("زمان باقی مانده", gp.time);
  ShowTarget(targets().front().score, ColorAt(0));
  platform::Analytics::ProgressionEvent(platform::Analytics::ProgressionStatus::Start, "StoryMode", Progression());

  car->PlaceOnGround();
  car->speed = kRollingSpeed;
  Invoke("SetGameRunning", kRunAfter);
}

void ChallengeGameManager::SetGameRunning() {
  vehicle::Car* car = currentCar.get();
  // The call arrives kRunAfter seconds after InitGame, so the car reference is checked again here.
  if (!isChallenge || !car) return;
  car->canMove = true;
  car->PlaceOnGround();
  car->speed = kRollingSpeed;
  if (gameProperty.aiDrivesPlayer) car->gameObject().SendMessage("GO");
  if (ui::Page* page = startPage.get()) page->Hide();
  if (ui::Page* h = hud.get()) h->Show();
  if (HUDTimer* timer = hudTimer.get()) {
    timer->Show();
    timer->working = true;
  }
  isGameRunning = true;
  Started();
}

void ChallengeGameManager::SetGameEnd() {
  if (ui::Page* h = hud.get()) h->Hide();
  isGameRunning = false;
  if (HUDTimer* timer = hudTimer.get()) timer->working = false;
  if (vehicle::Car* car = currentCar.get()) {
    car->canMove = false;
    car->SetEngineWorking(false);
    car->UpdateDriveTimeDistance();
  }
}

void ChallengeGameManager::Update() {
  if (isChallenge && isGameRunning) EndCheck();
}

void ChallengeGameManager::EndCheck() {
  const auto& all = targets();
  const HUDTimer* timer = hudTimer.get();
  // The clock is tested before the targets, so a target passed in the frame where time is up no
  // longer counts.
  if (timer && timer->time <= 0.0f) {
    Finish(targetIndex > 0);
    return;
  }
  if (targetIndex >= static_cast<int>(all.size())) return;
  // Passing needs more than the target, and one call passes at most one: with targets 100, 200 and
  // 300, a jump to 250 passes 100 in this frame and 200 in the next.
  if (!(Total() > all[static_cast<size_t>(targetIndex)].score)) return;
  ++targetIndex;
  if (targetIndex < static_cast<int>(all.size())) {
    ShowTarget(all[static_cast<size_t>(targetIndex)].score, ColorAt(targetIndex));
    return;
  }
  Finish(true);
  const GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  // The time is kept only when the last target was passed; a win by the clock has returned
  // earlier.
  KeepBestTime(gameProperty.chapter, gameProperty.level, me ? me->time : 0.0f);
}

void ChallengeGameManager::Finish(bool win) {
  // Stopping first clears isGameRunning, so Update makes no further EndCheck calls after the
  // result.
  SetGameEnd();
  if (win)
    won = true;
  else
    lost = true;
  const GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  RaceResult result;
  result.mode = Type();
  result.place = win ? 1 : 0;
  result.win = win;
  result.playerTime = me ? me->time : 0.0f;
  result.score = Total();
  result.reachedTargets = targetIndex;
  RaceHooks::ShowResult(result);
  platform::Analytics::ProgressionEvent(
      win ? platform::Analytics::ProgressionStatus::Complete : platform::Analytics::ProgressionStatus::Fail,
      "StoryMode", Progression());
}

}  // namespace race
