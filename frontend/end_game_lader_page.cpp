/*
 * Shows the outcome of a ladder race and pays for it. Win() and Lose() meet in Enter(), which
 * stores the outcome, fills in names and times and starts the prize and jingle steps.
 * CalculatePrizes() builds the reward rows from that stored outcome and passes them on with
 * Grant(). A video played after the grant starts DoublePrize() on the earned amounts.
 */
#include "frontend/end_game_lader_page.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "frontend/number_format.h"
#include "frontend/result_hooks.h"
#include "frontend/video_offer.h"
#include "network/game_network.h"
#include "race/game_player.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/shadow_text.h"
#include "ui/video_ad.h"

namespace frontend {

void EndGameLaderPage::Init() {
  ui::Page::Init();
  if (ui::ShadowText* t = trophyText.get()) t->gameObject().SetActive(false);
  // The callbacks can fire long after Init() has returned, so each tests the ref before it touches
  // the page.
  engine::Ref<EndGameLaderPage> me(this);
  OfferVideo([me] { if (me) me->OnAdReady(); }, [me] { if (me) me->OnAdPlayed(); });
  StartRoutine(HeaderAfter(5.5), "Header");
}

void EndGameLaderPage::Win() { Enter(true); }
void EndGameLaderPage::Lose() { Enter(false); }

void EndGameLaderPage::Enter(bool won) {
  // Once the prizes are granted, a second outcome is only logged; it must not change the view or
  // pay again.
  if (granted()) {
    engine::Log::Warning("Result: the ladder race's outcome was entered twice");
    return;
  }
  // Set before StartPrizes(), because CalculatePrizes() reads it to decide on the step reward.
  winned = won;
  SetOutcome(won);
  const race::GamePlayer* me = Racer(0);
  const race::GamePlayer* other = Racer(1);
  SetText(myName, me ? me->nickName : Zandrel::GameNetwork::GetNickname());
  SetText(opponentName, other ? other->nickName : std::string());
  SetText(myRecord, FormatSeconds(me ? me->time : 0.0f, "#.###"));
  SetText(OpponentRecord, TimeText(other, "#.###", ui::Farsi_old::ToFarsi_old(kStillPlaying)));
  StartPrizes();
  StartJingle(won);
}

void EndGameLaderPage::CalculatePrizes() {
  endBonuses.clear();
  const race::GameProperty request = Request();
  if (winned) {
    const auto side = race::RaceHooks::GetSecondaryGameLevelData(request.chapter, request.level);
    // The count of steps won is also the index of the step to pay: with 5 steps and 2 won, entry 2
    // (the third) is paid and the count becomes 3. At 5 the index is past the end and no step row
    // is added.
    const int won = race::RaceHooks::GetLaderCount(request.chapter, request.level);
    // Once every step is won the count names no step: nothing more to pay.
    if (side && won >= 0 && won < static_cast<int>(side->laderGameDatas.size())) {
      const race::SideGame::LaderStep& step = side->laderGameDatas[static_cast<size_t>(won)];
      if (!step.isDone) {
        // A negative reward is held at 0. The second amount is a tenth, rounded down: 505 gives
        // 50.
        const int reward = std::max(0, step.reward);
        endBonuses.emplace_back("نفر اول", reward, reward / 10, "");
        race::RaceHooks::SetLaderCount(request.chapter, request.level, won + 1);
      }
    }
  }
  const RaceStats stats = ResultHooks::Stats();
  AddDriftRow(stats.driftDistance);
  AddNitroRow(stats.nitroTime);
  AddPerfectStartRow(ResultHooks::PerfectStart());
  AddDestructionRow(stats.destroyedObjects);
  AddPrizeRow(10, 70);
  Grant("OfflineGame", "Lader." + std::to_string(request.level));
}

void EndGameLaderPage::SetOpponentRecord(float seconds) { SetText(OpponentRecord, FormatSeconds(seconds, ".###")); }

void EndGameLaderPage::Again() {
  // leaving() is tested first, so a press while the page is already closing never reaches the fuel
  // step.
  if (leaving() || !TakeFuelForAgain()) return;
  // Loading the active scene again by its name restarts the same race.
  Leave(engine::SceneManager::GetActiveScene().name);
}

void EndGameLaderPage::Share() {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p()) director->CaptureAndShareScreenShot();
}

void EndGameLaderPage::ShowVideoAd() { ui::VideoAd::ShowAd("Win2XPrize"); }

void EndGameLaderPage::OnAdReady() {
  if (!doubled()) SetActive(VideoCoinObj, true);
}

void EndGameLaderPage::OnAdPlayed() {
  // The earned totals are doubled only after the grant; a video that ends earlier starts nothing.
  if (granted()) StartRoutine(DoublePrize(earnedCoin, earnedXp), "DoublePrize");
}

const engine::MethodTable& EndGameLaderPage::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("Again", &EndGameLaderPage::Again)
                                               .Add("Garage", &EndGameLaderPage::Garage)
                                               .Add("Back", &EndGameLaderPage::Back)
                                               .Add("Share", &EndGameLaderPage::Share)
                                               .Add("ShowVideoAd", &EndGameLaderPage::ShowVideoAd)
                                               .Add("Start2", &EndGameLaderPage::Start2);
  return table;
}

}  // namespace frontend
