/*
 * Runs the result pages of the league race, the duel and the club friendly on one shared base. The
 * session's result enters through WinOnline() or LoseOnline(), which store the outcome and call
 * FillView() to draw both racers; the league and the duel also start prizes, while the friendly
 * grants nothing. The base keeps the rematch state: rematchRequest is shared by both sides and
 * decides which bubble appears, and againClicked limits the player to one request. Garage and Back
 * go through LeaveToMenu(), which leaves the session before the scene changes.
 */
#include "frontend/end_game_online_pages.h"

#include <algorithm>
#include <cstdlib>

#include "core/date_time.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/random.h"
#include "frontend/number_format.h"
#include "frontend/result_hooks.h"
#include "frontend/video_offer.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/game_player.h"
#include "race/level_object.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/shadow_text.h"
#include "ui/video_ad.h"

namespace frontend {

using Zandrel::GameNetwork;

namespace {

const engine::Color kBright{1, 1, 1, 1};
const engine::Color kDim{1, 1, 1, 0.3f};

// A list shorter than `entry` or an empty slot shows nothing, so a scene may leave bubbles out.
void ShowBubble(const std::vector<engine::Ref<engine::Object>>& bubbles, size_t entry) {
  if (entry >= bubbles.size() || !bubbles[entry]) return;
  engine::Object* bubble = bubbles[entry].get();
  bubble->SetActive(true);
  if (auto* anim = bubble->GetComponent<engine::Animation>()) anim->Play("RematchShow");
}


}  // namespace

// --- shared ------------------------------------------------------------------------------------

void OnlineResultPage::FillView() {
  // Runs at the entry and again when the opponent's record arrives, so it reads the racers afresh
  // and must stay repeatable.
  const race::GamePlayer* me = Racer(0);
  const race::GamePlayer* other = Racer(1);
  SetText(myName, me ? me->nickName : GameNetwork::GetNickname());
  SetText(opponentName, other ? other->nickName : std::string());
  // Until the player's own racer has ended, the record text is left as it was.
  if (me && me->ended) SetText(myRecord, FormatSeconds(me->time, "0.###"));
  // A finished opponent keeps the time even after leaving; the "left" text is only for one who
  // left before the end.
  if (other && other->ended)
    SetText(OpponentRecord, FormatSeconds(other->time, "0.###"));
  else
    SetText(OpponentRecord, ui::Farsi_old::ToFarsi_old(other && other->left ? kLeftGame : kStillPlaying));
  if (auto* button = rematchButton.get()) button->color = CanRematch() ? kBright : kDim;
}

// A rematch needs an opponent who has finished and is still here; a missing racer counts as no.
bool OnlineResultPage::CanRematch() const {
  const race::GamePlayer* other = Racer(1);
  return other && other->ended && !other->left;
}

void OnlineResultPage::SetOpponentRecord(float seconds) {
  SetText(OpponentRecord, FormatSeconds(seconds, ".###"));
  // The call is virtual, and it also brings the rematch button up to date now that the opponent
  // may have finished.
  FillView();
}

void OnlineResultPage::DimRematch() {
  if (auto* button = rematchButton.get()) button->color = kDim;
}

void OnlineResultPage::AskRematch(bool needsFuel) {
  // Set only at the end, after a request has gone through. A press refused for the opponent or for
  // fuel leaves it false, so the player can try again.
  if (againClicked) return;
  if (!CanRematch()) {
    DimRematch();
    return;
  }
  // Only checks that there is fuel for another race; nothing is taken here.
  if (needsFuel && race::RaceHooks::GetFuel() < 1) {
    race::RaceHooks::ShowCarService(this);
    return;
  }
  DimRematch();
  // Read before it is set, as it tells who came first. If the opponent has already asked, this
  // press is the answer (bubble 1); otherwise it is the opening request (bubble 0), and the flag
  // makes the opponent's later request show as the answer.
  if (rematchRequest) {
    ShowBubble(myRematchDialouge, 1);
  } else {
    ShowBubble(myRematchDialouge, 0);
    rematchRequest = true;
  }
  if (auto session = GameNetwork::GetSession()) session->Rematch();
  againClicked = true;
}

// The mirror of AskRematch() for the other side, using the same flag. It leaves againClicked
// alone, so the player can still answer.
void OnlineResultPage::OnRematchRequestedByOpponent(const Zandrel::ZandrelPlayer*) {
  if (rematchRequest) {
    ShowBubble(otherRematchDialouge, 1);
  } else {
    ShowBubble(otherRematchDialouge, 0);
    rematchRequest = true;
  }
}

void OnlineResultPage::LeaveToMenu() {
  if (leaving()) return;
  // The guard above keeps the session from being left twice, and this comes before the scene
  // change.
  ResultHooks::LeaveSession();
  Leave("Menu");
}

void OnlineResultPage::Share() {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p()) director->CaptureAndShareScreenShot();
}

const engine::MethodTable& OnlineResultPage::methods() const {
  // Again is added through the base's virtual method, so a button bound to it reaches the override
  // of the page in use. The duel and the friendly use this table as it is.
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("Again", &OnlineResultPage::Again)
                                               .Add("Garage", &OnlineResultPage::Garage)
                                               .Add("Back", &OnlineResultPage::Back)
                                               .Add("Share", &OnlineResultPage::Share);
  return table;
}

// --- league ------------------------------------------------------------------------------------

int EndGamePageOnline::DateKey() {
  const Velmo::Core::DateTime now = GameNetwork::GetServerDateTime();
  // Day 36 of the year 2000 gives 2000036. The day never passes 366, so it fits its three digits
  // and two dates never share a key.
  return now.Year() * 1000 + now.DayOfYear();
}

void EndGamePageOnline::Init() {
  // No video is offered here, since that depends on the outcome; Enter() does it.
  ui::Page::Init();
  if (ui::ShadowText* t = trophyText.get()) t->gameObject().SetActive(false);
  StartRoutine(HeaderAfter(9.5), "Header");
}

void EndGamePageOnline::WinOnline(const Zandrel::SessionResult& result) { Enter(true, result); }
void EndGamePageOnline::LoseOnline(const Zandrel::SessionResult& result) { Enter(false, result); }

void EndGamePageOnline::Enter(bool won, const Zandrel::SessionResult& result) {
  if (granted()) {
    engine::Log::Warning("Result: the league race's outcome was entered twice");
    return;
  }
  winned = won;
  SetOutcome(won);
  if (ui::ShadowText* t = trophyText.get()) {
    // The sign comes from the outcome and the digits from the size of the change, so a loss of 12
    // shows "-12" whether the change is stored as 12 or -12. Widening to 64 bits first lets abs()
    // take the smallest 32-bit value without overflow.
    t->SetText((won ? "+" : "-") + std::to_string(std::abs(static_cast<int64_t>(result.deltaTrophy()))));
    t->gameObject().SetActive(true);
  }
  // Seen before this race's rewards: the video only after the day's first win.
  if (won && GameNetwork::GetInteger(kFirstWinPref, -1) == DateKey()) {
    engine::Ref<EndGamePageOnline> me(this);
    OfferVideo([me] { if (me) me->OnAdReady(); }, [me] { if (me) me->OnAdPlayed(); });
  }
  FillView();
  StartPrizes();
  StartJingle(won);
  StartRoutine(ShowFlags(), "ShowFlags");
}

void EndGamePageOnline::CalculatePrizes() {
  endBonuses.clear();
  if (winned)
    endBonuses.emplace_back("نفر اول", ResultHooks::LeaguePrize(), 50, "");
  else
    endBonuses.emplace_back("نفر دوم", 100, 10, "");
  const int today = DateKey();
  // The day's first win adds an extra row and stores today's key at once, so a second win on the
  // same server day finds the key equal and gets none. A loss neither pays it nor uses it up.
  if (winned && GameNetwork::GetInteger(kFirstWinPref, -1) != today) {
    endBonuses.emplace_back("جایزه دشت اول", 500, 50, "");
    GameNetwork::SetInteger(kFirstWinPref, today);
  }
  const RaceStats stats = ResultHooks::Stats();
  AddDriftRow(stats.driftDistance);
  AddNitroRow(stats.nitroTime);
  AddPerfectStartRow(ResultHooks::PerfectStart());
  AddDestructionRow(stats.destroyedObjects);
  AddPrizeRow(10, 70);
  Grant("OnlineGame", "onlineGame");
}

// Counts the flags whose owner is the current player, compared by pointer, after a short wait.
// Without a director or a player the count is 0.
engine::Routine EndGamePageOnline::ShowFlags() {
  co_await engine::WaitSeconds(2.5);
  int count = 0;
  race::UniversalGameMnager* director = race::UniversalGameMnager::p();
  const race::GamePlayer* me = race::UniversalGameMnager::GetCurrentGamePlayer();
  if (director && me)
    for (const auto& flag : director->allFlags)
      if (flag && flag->owner == me) ++count;
  flagsEarned = count;
  // Credited before the first flag plays, so leaving during the animation costs no flags. The full
  // count is credited even when the scene has fewer flag objects: 5 earned with 3 objects shows 3
  // and credits 5.
  GameNetwork::EarnLeagueFlag(count);
  for (int i = 0; i < count && i < static_cast<int>(Flags.size()); ++i) {
    if (engine::Object* f = Flags[static_cast<size_t>(i)].get())
      if (auto* anim = f->GetComponent<engine::Animation>()) anim->Play();
    co_await engine::WaitSeconds(0.2);
  }
}

void EndGamePageOnline::ShowVideoAd() { ui::VideoAd::ShowAd("Win2XPrize"); }

void EndGamePageOnline::OnAdReady() {
  if (doubled()) return;
  SetActive(VideoCoinObj, true);
  // The button shows the league prize because OnAdPlayed() pays that amount, not the whole of
  // earnedCoin.
  if (engine::Object* o = VideoCoinObj.get())
    if (auto* button = o->GetComponent<ui::BTN>()) button->SetText(std::to_string(ResultHooks::LeaguePrize()));
}

void EndGamePageOnline::OnAdPlayed() {
  if (granted()) StartRoutine(DoublePrize(ResultHooks::LeaguePrize(), earnedXp), "DoublePrize");
}

// Adds to the shared table, so the rematch and leave buttons still resolve through the base.
const engine::MethodTable& EndGamePageOnline::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&OnlineResultPage::methods())
                                               .Add("ShowVideoAd", &EndGamePageOnline::ShowVideoAd);
  return table;
}

// --- duel --------------------------------------------------------------------------------------

void EndGamePageOnlineDuel::Init() {
  ui::Page::Init();
  if (ui::ShadowText* t = trophyText.get()) t->gameObject().SetActive(false);
  StartRoutine(HeaderAfter(2.5), "Header");
}

void EndGamePageOnlineDuel::WinOnline(const Zandrel::SessionResult&) { Enter(true); }
void EndGamePageOnlineDuel::LoseOnline(const Zandrel::SessionResult&) { Enter(false); }

void EndGamePageOnlineDuel::Enter(bool won) {
  if (granted()) {
    engine::Log::Warning("Result: the duel's outcome was entered twice");
    return;
  }
  winned = won;
  matchResult = won ? MatchResult::win : MatchResult::lose;
  // Read once and kept, so the counter and the winner's row use the same number. A negative prize
  // is held at 0.
  pot = std::max(0, ResultHooks::DuelPrize());
  SetOutcome(won);
  FillView();
  // matchResult and pot must be set by now: the coin routine reads both, and CalculatePrizes()
  // relies on them as well.
  StartRoutine(ManageDuelCoins(), "ManageDuelCoins");
  StartPrizes();
  StartJingle(won);
}

void EndGamePageOnlineDuel::FillView() {
  OnlineResultPage::FillView();
  DimRematch();
}

engine::Routine EndGamePageOnlineDuel::ManageDuelCoins() {
  SetText(duelPrizeTxt, FormatNumber(pot, "#,000"));
  co_await engine::WaitSeconds(3.5);
  if (engine::Object* middle = duelVasatCoins.get()) {
    middle->SetActive(true);
    if (auto* anim = middle->GetComponent<engine::Animation>()) anim->Play();
  }
  // Runs beside the coin loop, not before it. The counter takes 31 steps of 0.02 s and the coins
  // 10 steps of 0.06 s, so the pot empties in about the time the coins take to appear.
  StartRoutine(CountPrize(), "countPrize");
  const bool toMe = matchResult == MatchResult::win;
  for (int i = 0; i < 10; ++i) {
    // Without a template no coin is made or counted, but the waits still run and the timing stays
    // the same.
    if (engine::Object* coin = duelCoinToWinnerTemplate ? duelCoinToWinnerTemplate.Instantiate() : nullptr) {
      if (rootView) coin->transform().SetParent(&rootView->transform(), false);
      // Starts each coin at a random point within 0.3 of the centre, so they don't lie on top of
      // each other.
      const engine::Vector2 u = rng_.insideUnitCircle();
      coin->transform().set_localPosition({0.3f * u.x, 0.3f * u.y, 0.0f});
      // A negative x scale mirrors the coin's animation, so one clip serves both directions:
      // unmirrored for a win, mirrored for a loss.
      coin->transform().set_localScale({toMe ? 1.0f : -1.0f, 1.0f, 1.0f});
      if (auto* anim = coin->GetComponent<engine::Animation>())
        if (engine::AnimationState* s = anim->GetState("duelcoinToWinner")) s->speed = rng_.Range(0.9f, 1.0f);
      ++flownCoins;
    }
    co_await engine::WaitSeconds(0.06);
  }
}

engine::Routine EndGamePageOnlineDuel::CountPrize() {
  // Both ends are included, so the text starts at the full pot and ends at exactly 0. With a pot
  // of 1000, step 1 gives 966.67, shown as 966 since the fraction is cut, and step 15 gives 500.
  for (int i = 0; i <= 30; ++i) {
    const double shown = static_cast<double>(pot) + (0.0 - pot) * i / 30.0;
    SetText(duelPrizeTxt, FormatNumber(static_cast<double>(static_cast<int64_t>(shown)), "#,000"));
    co_await engine::WaitSeconds(0.02);
  }
}

void EndGamePageOnlineDuel::CalculatePrizes() {
  endBonuses.clear();
  // The loser's row carries no coins, only the smaller second amount.
  if (matchResult == MatchResult::win)
    endBonuses.emplace_back("نفر اول", pot, 100, "");
  else
    endBonuses.emplace_back("نفر دوم", 0, 10, "");
  const RaceStats stats = ResultHooks::Stats();
  AddDriftRow(stats.driftDistance);
  AddNitroRow(stats.nitroTime);
  AddPerfectStartRow(ResultHooks::PerfectStart());
  AddDestructionRow(stats.destroyedObjects);
  AddPrizeRow(10, 100);
  Grant("DuelGame", "duelGame");
}

// --- club friendly -----------------------------------------------------------------------------

void EndGamePageFriendly::Init() {
  ui::Page::Init();
  StartRoutine(HeaderAfter(3.0), "Header");
}

// Neither entry of the friendly calls StartPrizes(), so no rows are built and nothing is granted.
void EndGamePageFriendly::WinOnline(const Zandrel::SessionResult&) {
  winned = true;
  SetOutcome(true);
  FillView();
  StartJingle(true);
}

void EndGamePageFriendly::LoseOnline(const Zandrel::SessionResult&) {
  SetOutcome(false);
  FillView();
  StartJingle(false);
}

}  // namespace frontend
