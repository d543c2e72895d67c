/*
 * Pays a race's reward at once and then plays it out on screen. StartPrizes seeds the page's
 * generator and calls the derived page's CalculatePrizes, which fills the bonus rows and ends in
 * Grant; only then does the ShowPrizes routine reveal the rows one by one. Each revealed row
 * raises the target totals, and FixedUpdate eases the displayed figures toward them. One-way flags
 * guard the entry, the grant, the doubling and the scene change, so repeated calls have no further
 * effect.
 */
#include "frontend/result_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/log.h"
#include "engine/time.h"
#include "frontend/number_format.h"
#include "frontend/result_hooks.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "race/game_player.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/loading_manager.h"
#include "ui/menu_sound_manager.h"
#include "ui/scroll_list.h"
#include "ui/shadow_text.h"

namespace frontend {

namespace {

constexpr double kRowInterval = 0.3;
constexpr float kTotalsRate = 8.0f;
// Zero-based, so the list starts to scroll with the fifth row.
constexpr int kScrollFromRow = 4;
constexpr float kRowHeight = 1.5f;

int Trunc(float v) {
  // Casting NaN, an infinity or a float outside int's range is undefined, so the first two become
  // 0 and the rest is clamped to a range that fits.
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}

// Hostile sums stay inside an int.
int SaturatingAdd(int a, int b) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

}  // namespace

void SetText(const engine::Ref<ui::ShadowText>& view, const std::string& text) {
  if (view) view->SetText(text);
}
void SetText(const engine::Ref<ui::CustomTextMesh>& view, const std::string& text) {
  if (view) view->SetText(text);
}
void SetActive(const engine::Ref<engine::Object>& object, bool on) {
  if (object) object->SetActive(on);
}

void EndGameBonusItem::Init(const EndGameBonus& row) {
  SetText(titleTxt, row.title);
  SetText(counterTxt, row.counter);
  if (earnedCoin) earnedCoin->text = std::to_string(row.earnedCoin);
  if (earnedXp) earnedXp->text = std::to_string(row.earnedXp);
}

void ResultPage::Awake() { SetActive(VideoCoinObj, false); }

void ResultPage::Start() {
  if (ui::Page::currentPage() != this) ui::Page::Start();
}

race::GameProperty ResultPage::Request() {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p()) return director->gameProperty;
  return race::UniversalGameMnager::_gameProperty().value_or(race::GameProperty{});
}

race::GamePlayer* ResultPage::Racer(int index) {
  race::UniversalGameMnager* director = race::UniversalGameMnager::p();
  if (!director || index < 0 || index >= static_cast<int>(director->players.size())) return nullptr;
  return director->players[index].get();
}

void ResultPage::FixedUpdate() {
  if (!visible) return;
  // The share of the remaining gap closed per step: a 0.02 s step gives 0.16, so a count from 0 to
  // 100 first shows 16. The limit of 1 keeps steps longer than 0.125 s from overshooting.
  const float t = std::min(1.0f, engine::Time::fixedDeltaTime() * kTotalsRate);
  // Eased toward the revealed sums, landing on them once within half a unit.
  const auto ease = [t](float& shown, int target) {
    shown += (static_cast<float>(target) - shown) * t;
    if (std::fabs(static_cast<float>(target) - shown) < 0.5f) shown = static_cast<float>(target);
  };
  ease(lerpTotalCoin, totalPrize);
  ease(lerpedXp, totalXp);
  SetText(totalCoinTxt, std::to_string(Trunc(lerpTotalCoin)));
  SetText(totalXpTxt, std::to_string(Trunc(lerpedXp)));
}

void ResultPage::StartPrizes() {
  if (prizesStarted_) {
    engine::Log::Warning("Result: the race's outcome was entered again; nothing more is granted");
    return;
  }
  prizesStarted_ = true;
  // The race's seed: the same race draws the same rows, whatever else drew since.
  rng_.InitState(engine::Random::seed());
  // Must follow the seeding, because the row builders draw from rng_, and precede the routine,
  // which walks the finished rows.
  CalculatePrizes();
  StartRoutine(ShowPrizes(), "ShowPrizes");
}

engine::Routine ResultPage::ShowPrizes() {
  co_await engine::WaitSeconds(FirstRowAfter());
  for (size_t i = 0; i < endBonuses.size(); ++i) {
    const EndGameBonus row = endBonuses[i];
    engine::Object* view = prizeItemTemplate ? prizeItemTemplate.Instantiate() : nullptr;
    if (EndGameBonusItem* item = view ? view->GetComponentInChildren<EndGameBonusItem>(true) : nullptr) {
      item->Init(row);
      shownRows_.emplace_back(item);
    }
    if (ui::ListVertical* list = prizeList.get(); list && view) list->AddItem(view);
    // The total counts up to what was granted, never past the clamp.
    revealedCoins_ += row.earnedCoin;
    // The unclamped sum is kept apart in 64 bits, and Grant clamps the same full sum, so the last
    // total equals earnedCoin. Rows of 6900 and 200 coins show 6900, then 7000.
    totalPrize = static_cast<int>(std::clamp<int64_t>(revealedCoins_, 0, kMaxCoins));
    totalXp = SaturatingAdd(totalXp, row.earnedXp);
    // The badge is the parent of the total's text; it is sent the message only for a row that adds
    // coins.
    if (row.earnedCoin > 0)
      if (auto* text = totalCoinTxt.get())
        if (engine::Transform* badge = text->transform().parent()) badge->gameObject().SendMessage("OnMouseUp");
    if (row.earnedXp > 0)
      if (auto* text = totalXpTxt.get())
        if (engine::Transform* badge = text->transform().parent()) badge->gameObject().SendMessage("OnMouseUp");
    // Row index 4 scrolls to (4 - 3) x 1.5 = 1.5 and index 5 to 3.0, one row height further for
    // each new row.
    if (static_cast<int>(i) >= kScrollFromRow)
      if (ui::ListVertical* list = prizeList.get())
        list->SetScroll(static_cast<float>(static_cast<int>(i) - 3) * kRowHeight, true);
    co_await engine::WaitSeconds(kRowInterval);
  }
}

void ResultPage::Grant(const std::string& itemType, const std::string& itemId) {
  if (granted_) return;
  // Set before anything is paid, so a second call can neither pay nor overwrite the recorded
  // amounts.
  granted_ = true;
  int64_t coins = 0, xp = 0;
  for (const EndGameBonus& row : endBonuses) {
    coins += row.earnedCoin;
    xp += row.earnedXp;
  }
  // Only coins have the 0..7000 limit; XP is merely kept inside an int. The clamped coin figure is
  // also the one reported to analytics.
  earnedCoin = static_cast<int>(std::clamp<int64_t>(coins, 0, kMaxCoins));
  earnedXp = static_cast<int>(std::clamp<int64_t>(xp, INT32_MIN, INT32_MAX));
  Zandrel::GameNetwork::EarnCoins(earnedCoin);
  ResultHooks::AddXP(earnedXp);
  platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Source, "Coin", earnedCoin, itemType, itemId);
}

engine::Routine ResultPage::DoublePrize(int coins, int xp) {
  if (doubled_) co_return;
  // Set before the first wait, so a second routine started during the 1.5 s pause ends without
  // paying.
  doubled_ = true;
  SetActive(VideoCoinObj, false);
  ResultHooks::AddAsset("coin", coins);
  Zandrel::GameNetwork::EarnCoins(coins);
  co_await engine::WaitSeconds(1.5);
  ResultHooks::AddAsset("xp", xp);
  ResultHooks::AddXP(xp);
  platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Source, "Coin", coins, "Video", "2X");
}

void ResultPage::StartJingle(bool won) { StartRoutine(Jingle(won), "Jingle"); }

engine::Routine ResultPage::Jingle(bool won) {
  ui::MenuSoundManager* sound = ui::MenuSoundManager::p();
  if (!sound) co_return;
  // Music stays off while the jingle plays and is switched back on after the wait, 5.5 s for a win
  // and 5 s for a loss.
  sound->playMusic = false;
  if (won)
    sound->PlayWin();
  else
    sound->PlayLose();
  co_await engine::WaitSeconds(won ? 5.5 : 5.0);
  // Looked up again because the manager may have gone or been replaced during the wait.
  if (ui::MenuSoundManager* again = ui::MenuSoundManager::p()) again->playMusic = true;
}

engine::Routine ResultPage::HeaderAfter(double seconds) {
  co_await engine::WaitSeconds(seconds);
  ResultHooks::ShowHeader();
}

int ResultPage::DrawBound() { return rng_.Range(70, 100); }

void ResultPage::AddDriftRow(float metres) {
  // One coin for each full 10 metres: 345 m gives 34 coins and 34 XP, while 2000 m gives the drawn
  // bound. The bound is drawn even for 0 metres, so later rows' draws don't depend on the
  // distance.
  const int coins = std::clamp(Trunc(metres / 10.0f), 0, DrawBound());
  endBonuses.emplace_back("مسافت دریفت", coins, coins, FormatNumber(metres, "#.#") + " متر");
}

void ResultPage::AddNitroRow(float seconds) {
  const int coins = std::clamp(Trunc(seconds / 10.0f), 0, DrawBound());
  endBonuses.emplace_back("زمان نیترو", coins, coins, FormatNumber(seconds, "#.#") + kSecondsMark);
}

void ResultPage::AddPerfectStartRow(bool perfect) {
  // A missed perfect start still adds its row, with zero coins and XP.
  endBonuses.emplace_back("شروع عالی", perfect ? 100 : 0, perfect ? 50 : 0, "");
}

void ResultPage::AddDestructionRow(int objects) {
  // Two coins per object up to the bound, and a tenth of that as XP, rounded down: 30 objects give
  // 60 coins and 6 XP.
  const int coins = std::clamp(SaturatingAdd(objects, objects), 0, DrawBound());
  endBonuses.emplace_back("تخریب محیط", coins, coins / 10, FormatNumber(objects, "#"));
}

void ResultPage::AddPrizeRow(int coinsFrom, int coinsTo) {
  // Coins are drawn before XP in separate statements, because the order of evaluation inside one
  // argument list is not fixed and would make the seeded result vary. Both upper bounds are
  // excluded, so XP is 20 to 69.
  const int coins = rng_.Range(coinsFrom, coinsTo);
  const int xp = rng_.Range(20, 70);
  endBonuses.emplace_back("جایزه", coins, xp, "");
}

void ResultPage::SetOutcome(bool won) {
  isWin = won;
  SetActive(win, won);
  SetActive(lose, !won);
  SetActive(myWindMedal, won);
  SetActive(opponentWinMedal, !won);
}

std::string ResultPage::TimeText(const race::GamePlayer* racer, const char* pattern, const std::string& otherwise) {
  if (racer && racer->ended) return FormatSeconds(racer->time, pattern);
  return otherwise;
}

bool ResultPage::TakeFuelForAgain() {
  // A refused DecreaseFuel counts as an empty tank too, so true is returned only after the fuel
  // was really taken.
  if (race::RaceHooks::GetFuel() >= 1 && race::RaceHooks::DecreaseFuel(1)) return true;
  race::RaceHooks::ShowCarService(this);
  return false;
}

void ResultPage::Leave(const std::string& scene) {
  if (leaving_) return;
  // Not reset in this class, so a page starts at most one scene load, whichever button asks first.
  leaving_ = true;
  ui::LoadingManager::LoadScene(scene);
}

}  // namespace frontend
