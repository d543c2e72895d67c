/*
 * Measures a drift or speed-camera run against its level's score tiers and pays those newly
 * reached. SetScore has to deliver the total before Win or Lose, since both go through Enter,
 * which sets up the view and starts the prizes. CalculatePrizes turns the total into rows and
 * stored progress; FixedUpdate only animates, moving lerpedScore towards totalScore and lighting
 * the markers it passes.
 */
#include "frontend/end_game_score_pages.h"

#include <algorithm>
#include <cmath>

#include "core/force_fix_util.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "frontend/number_format.h"
#include "frontend/result_hooks.h"
#include "network/game_network.h"
#include "race/game_player.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/seek_bar.h"

namespace frontend {

namespace {
constexpr float kFillAfter = 2.5f;  // seconds before the bar starts to fill
}  // namespace

void RewardScoreView::SetDriftReward(float d, int coin) {
  SetText(distance, " " + Velmo::Core::ForceFixUtil::FloatToString(d) + "متر");
  SetText(reward, std::to_string(coin));
}

void RewardScoreView::SetSumSpeedReward(float sumSpeed, int coin) {
  SetText(distance, " " + Velmo::Core::ForceFixUtil::FloatToString(sumSpeed) + "km/h");
  SetText(reward, std::to_string(coin));
}

void RewardScoreView::SetActiveMode() {
  // FixedUpdate calls this on every step for each marker already passed; without the check the
  // animation would be started over each time.
  if (aciveMode) return;
  aciveMode = true;
  if (auto* anim = GetComponent<engine::Animation>()) anim->Play();
  SetActive(particle, true);
}

void EndGameScorePage::Init() {
  ui::Page::Init();
  StartRoutine(HeaderAfter(7.5), "Header");
}

void EndGameScorePage::Win() { Enter(true); }
void EndGameScorePage::Lose() { Enter(false); }

void EndGameScorePage::Enter(bool won) {
  // Once granted() holds, a second outcome is only logged, so the view, rows and jingle stay those
  // of the first.
  if (granted()) {
    engine::Log::Warning("Result: the challenge's outcome was entered twice");
    return;
  }
  SetActive(win, won);
  SetActive(lose, !won);
  isWin = won;
  // FillView goes before StartPrizes because it turns a non-finite total into 0; an infinite one
  // would reach every tier in CalculatePrizes.
  FillView();
  StartPrizes();
  StartJingle(won);
}

void EndGameScorePage::FillView() {
  const race::GamePlayer* me = Racer(0);
  SetText(myName, me ? me->nickName : Zandrel::GameNetwork::GetNickname());
  const race::GameProperty request = Request();
  const std::vector<race::ScoreReward> tiers = request.scoreRewards.value_or(std::vector<race::ScoreReward>{});
  // The last tier sets the bar's full length, so tiers are expected in ascending order; a larger
  // score earlier in the list would put its marker beyond the bar's width.
  const float target = tiers.empty() ? 0.0f : tiers.back().score;
  SetText(targetText, "/ " + Velmo::Core::ForceFixUtil::FloatToString(target));
  if (!std::isfinite(totalScore)) totalScore = 0.0f;
  if (ui::ProgressBar* bar = progress.get()) bar->SetMax(target);
  const float width = progress ? progress->width : 1.0f;
  for (size_t k = 0; k < rewardsRoot.size() && k < tiers.size(); ++k) {
    RewardScoreView* marker = rewardsRoot[k].get();
    if (!marker) continue;
    if (isDrift())
      marker->SetDriftReward(tiers[k].score, tiers[k].rewardCoin);
    else
      marker->SetSumSpeedReward(tiers[k].score, tiers[k].rewardCoin);
    engine::Vector3 p = marker->transform().localPosition();
    // The marker sits at the tier's share of the full score: 500 of 2000 on a width of 4 gives x =
    // 1. Without a positive target x is 0, which avoids a division by zero.
    p.x = target > 0.0f ? tiers[k].score / target * width : 0.0f;
    marker->transform().set_localPosition(p);
  }
}

void EndGameScorePage::CalculatePrizes() {
  endBonuses.clear();
  race::GameProperty request = Request();
  std::vector<race::ScoreReward> tiers = request.scoreRewards.value_or(std::vector<race::ScoreReward>{});
  // A tier counts as done when its record says so or the stored count of reached tiers covers it.
  const int stored = race::RaceHooks::GetScoreRewardCount(request.chapter, request.level);
  int last = 0;
  int64_t sum = 0;
  for (size_t k = 0; k < tiers.size(); ++k) {
    // Counts from 1 to match the stored count. With stored = 1, targets 100, 200 and 300 and a
    // total of 250, tier 1 is done, tier 2 is paid, tier 3 is missed and last becomes 2.
    const int i = static_cast<int>(k) + 1;
    const bool done = tiers[k].isDone || i <= stored;
    if (!done && tiers[k].score <= totalScore) {
      last = i;
      sum += std::max(0, tiers[k].rewardCoin);
    }
  }
  paidTiers = static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
  if (paidTiers >= 1) {
    // A tier paid now lies above stored, as lower ones count as done, so the stored count can only
    // rise.
    race::RaceHooks::SetScoreRewardCount(request.chapter, request.level, std::max(stored, last));
    // The request the next try runs with sees the marks at once.
    for (auto* gp : {race::UniversalGameMnager::p() ? &race::UniversalGameMnager::p()->gameProperty : nullptr,
                     race::UniversalGameMnager::_gameProperty() ? &*race::UniversalGameMnager::_gameProperty()
                                                                 : nullptr})
      if (gp && gp->scoreRewards)
        for (size_t k = 0; k < gp->scoreRewards->size() && static_cast<int>(k) < last; ++k)
          (*gp->scoreRewards)[k].isDone = true;
    if (isDrift())
      endBonuses.emplace_back("دریفت", paidTiers, paidTiers / 10, " " + FormatNumber(totalScore, "#.0") + "متر");
    else
      endBonuses.emplace_back("ثبت مجموع سرعت", paidTiers, paidTiers / 10, FormatNumber(totalScore, "#.0"));
  }
  const RaceStats stats = ResultHooks::Stats();
  // On the drift page the drift distance is already the score the tiers measure, so it gets no row
  // of its own.
  if (!isDrift()) AddDriftRow(stats.driftDistance);
  AddNitroRow(stats.nitroTime);
  AddDestructionRow(stats.destroyedObjects);
  AddPrizeRow(10, 70);
  Grant("OfflineGame", (isDrift() ? "Drift." : "SpeedCam.") + std::to_string(request.level));
}

void EndGameScorePage::FixedUpdate() {
  ResultPage::FixedUpdate();
  if (!visible) return;
  const float dt = engine::Time::fixedDeltaTime();
  showTime += dt;
  if (showTime <= kFillAfter) return;
  // The share grows with the time shown: with a 0.02 s step at 3 s it is 6% of the gap. The cap at
  // 1 prevents overshoot.
  lerpedScore += (totalScore - lerpedScore) * std::min(1.0f, dt * showTime);
  // Taking a share of the gap may never close it fully; the snap lets a tier equal to the total
  // light up.
  if (std::fabs(totalScore - lerpedScore) < 0.05f) lerpedScore = totalScore;
  if (ui::ProgressBar* bar = progress.get()) bar->Set(lerpedScore);
  SetText(scoreRecord, " " + FormatNumber(lerpedScore, "#.0") + unit());
  const race::GameProperty request = Request();
  const std::vector<race::ScoreReward> tiers = request.scoreRewards.value_or(std::vector<race::ScoreReward>{});
  for (size_t k = 0; k < rewardsRoot.size() && k < tiers.size(); ++k)
    if (RewardScoreView* marker = rewardsRoot[k].get(); marker && tiers[k].score <= lerpedScore)
      marker->SetActiveMode();
}

void EndGameScorePage::Again() {
  // leaving() is tested first, so a repeated tap cannot take a second fuel.
  if (leaving() || !TakeFuelForAgain()) return;
  Leave(engine::SceneManager::GetActiveScene().name);
}

void EndGameScorePage::Share() {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p()) director->CaptureAndShareScreenShot();
}

const engine::MethodTable& EndGameScorePage::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("Again", &EndGameScorePage::Again)
                                               .Add("Garage", &EndGameScorePage::Garage)
                                               .Add("Back", &EndGameScorePage::Back)
                                               .Add("Share", &EndGameScorePage::Share)
                                               .Add("ShowVideoAd", &EndGameScorePage::ShowVideoAd)
                                               .Add("Start2", &EndGameScorePage::Start2);
  return table;
}

}  // namespace frontend
