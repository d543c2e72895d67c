/*
 * Shows the result of a story race: place, mission stars, times and rewards, then the way out.
 * Win() and Lose() meet in Enter(), which settles the place, has FillView() load the level data
 * into gl, and starts the prizes that depend on both. Again, Garage and Back leave through
 * LeaveAfterDialogue(), which may play a closing clip before the scene changes. leaving_ blocks
 * further presses from then on.
 */
#include "frontend/end_game_page.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "frontend/number_format.h"
#include "frontend/result_hooks.h"
#include "frontend/video_offer.h"
#include "network/game_network.h"
#include "race/game_player.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/push_btn.h"
#include "ui/shadow_text.h"
#include "ui/video_ad.h"

namespace frontend {

using Zandrel::GameNetwork;

namespace {
constexpr int kVideoFromLevel = 4;  // levels above 3 offer the double-prize video
constexpr int kArrowVisits = 4;     // garage visits counted before the arrow stops showing
}  // namespace

void EndGamePage::Init() {
  ui::Page::Init();
  if (ui::ShadowText* t = trophyText.get()) t->gameObject().SetActive(false);
  // Level 3 gets no video offer, level 4 does.
  if (Request().level >= kVideoFromLevel) {
    engine::Ref<EndGamePage> me(this);
    OfferVideo([me] { if (me) me->OnAdReady(); }, [me] { if (me) me->OnAdPlayed(); });
  }
  StartRoutine(HeaderAfter(7.0), "Header");
  StartRoutine(ShowNextArrow(), "ShowNextArrow");
}

void EndGamePage::Win() { Enter(true, 1); }

void EndGamePage::Lose(int rank) { Enter(false, rank); }

void EndGamePage::Enter(bool won, int rank) {
  // A repeated outcome is logged and dropped, so the place and the prizes of the first one stand.
  if (granted()) {
    engine::Log::Warning("Result: the story race's outcome was entered twice");
    return;
  }
  SetOutcome(won);
  // A win is first; a loss is never first and never past the last racer (a place of 0 or
  // above the racer count is held at the nearest end).
  place = won ? 1 : std::max(2, rank);
  // Among 4 racers a loss ranked 0 becomes place 2, and one ranked 6 becomes place 4. The inner
  // max keeps the limit at 2 or more, so a loser is never shown as first even if the director
  // lists a single racer.
  if (const race::UniversalGameMnager* director = race::UniversalGameMnager::p())
    place = std::min(place, std::max(2, static_cast<int>(director->players.size())));
  // Places start at 1 and sprites at 0. A place with no sprite leaves the renderers unchanged.
  if (place >= 1 && place <= static_cast<int>(rankSprites.size()))
    for (auto& r : rankRenderers)
      if (r) r->sprite = rankSprites[place - 1];
  // Must come before StartPrizes(): it sets gl, which CalculatePrizes() needs for the first-place
  // reward.
  FillView();
  StartPrizes();
  StartJingle(won);
}

void EndGamePage::FillView() {
  const race::GameProperty request = Request();
  gl = race::RaceHooks::GetGameLevelData(request.chapter, request.level);
  FillMissions();
  const race::GamePlayer* me = Racer(0);
  const race::GamePlayer* other = Racer(1);
  SetText(myName, me ? me->nickName : GameNetwork::GetNickname());
  SetText(opponentName, other ? other->nickName : std::string());
  SetText(myRecord, FormatSeconds(me ? me->time : 0.0f, "#.###"));
  SetText(OpponentRecord, TimeText(other, "#.###", ui::Farsi_old::ToFarsi_old(kStillPlaying)));
}

void EndGamePage::FillMissions() {
  const RaceStats stats = ResultHooks::Stats();
  // The boxes show the stars held before this race; a box with no matching entry is cleared.
  for (size_t i = 0; i < starsCB.size(); ++i)
    if (ui::CheckBox* box = starsCB[i].get()) box->SetValue(i < stats.beforeStars.size() && stats.beforeStars[i]);
  for (size_t i = 0; i < starsAnim.size(); ++i) {
    const bool now = i < stats.stars.size() && stats.stars[i];
    const bool before = i < stats.beforeStars.size() && stats.beforeStars[i];
    // Only a star that is new in this race gets its animation; one already held stays a ticked
    // box.
    SetActive(starsAnim[i], now && !before);
  }
  SetText(missionTxt0, stats.missions.size() > 0 ? stats.missions[0] : std::string());
  SetText(missionTxt1, stats.missions.size() > 1 ? stats.missions[1] : std::string());
  // Check boxes 3 and 4 stand just after their mission's text.
  const auto besideText = [](ui::CheckBox* box, ui::CustomTextMesh* text) {
    // Runs after both mission texts are set, because the offset depends on the text's measured
    // width.
    if (!box || !text) return;
    engine::TextMesh* mesh = text->GetTextMesh();
    const float width = mesh ? mesh->LocalSize().x : 0.0f;
    engine::Vector3 p = box->transform().localPosition();
    // Half the width reaches the right edge of a text centred on its position, and 0.6 is the gap.
    // A text 4 wide at x = 1 puts the box at 2 + 1 + 0.6 = 3.6. Both positions are local, so box
    // and text need the same parent space.
    p.x = width / 2.0f + text->transform().localPosition().x + 0.6f;
    box->transform().set_localPosition(p);
  };
  // Entries 3 and 4 are read below, so at least five boxes are needed.
  if (starsCB.size() > 4) {
    besideText(starsCB[3].get(), missionTxt0.get());
    besideText(starsCB[4].get(), missionTxt1.get());
  }
}

void EndGamePage::CalculatePrizes() {
  endBonuses.clear();
  const RaceStats stats = ResultHooks::Stats();
  // The first-place reward is for a level not yet done. Winning a finished level again, or having
  // no level data, leaves only the shared rows.
  if (gl && !gl->isDone && place == 1) endBonuses.emplace_back("نفر اول", gl->firstCointReward, 50, "");
  AddDriftRow(stats.driftDistance);
  AddNitroRow(stats.nitroTime);
  AddPerfectStartRow(ResultHooks::PerfectStart());
  AddDestructionRow(stats.destroyedObjects);
  AddPrizeRow(10, 70);
  Grant("OfflineGame", "stroy." + std::to_string(Request().level));
}

void EndGamePage::SetOpponentRecord(float seconds) { SetText(OpponentRecord, FormatSeconds(seconds, ".###")); }

engine::Routine EndGamePage::ShowNextArrow() {
  SetActive(nextArrow, false);
  // Once Garage() has counted four visits, the arrow stays hidden for good.
  if (GameNetwork::GetInteger(kNextArrowPref, 0) >= kArrowVisits) co_return;
  co_await engine::WaitSeconds(11.0);
  SetActive(nextArrow, true);
}

// Sets leaving_ at once, so presses during the clip do nothing. Leave() therefore runs with the
// flag already set and must not refuse because of it.
void EndGamePage::LeaveAfterDialogue(const std::string& scene) {
  leaving_ = true;
  const std::string clip = !gl ? std::string() : isWin ? gl->winClip : gl->loseClip;
  engine::Ref<EndGamePage> me(this);
  // Exactly one path should leave: the callback when a clip is playing, or the direct call below
  // when none started. `scene` is captured by value because the callback can outlive this call.
  const bool playing = ResultHooks::PlayDialogue(clip, [me, scene] {
    if (me) me->Leave(scene);
  });
  if (!playing) Leave(scene);
}

void EndGamePage::Again() {
  if (leaving_) return;
  SetActive(nextArrow, false);
  // With no fuel taken the page stays open, and leaving_ is still false, so every button keeps
  // working.
  if (!TakeFuelForAgain()) return;
  LeaveAfterDialogue(engine::SceneManager::GetActiveScene().name);
}

void EndGamePage::Garage() {
  if (leaving_) return;
  SetActive(nextArrow, false);
  const int visits = GameNetwork::GetInteger(kNextArrowPref, 0);
  // Only this button counts a visit, and the count stops at 4: a stored 3 becomes 4, and from the
  // next result page on the arrow is not shown.
  if (visits < kArrowVisits) GameNetwork::SetInteger(kNextArrowPref, visits + 1);
  LeaveAfterDialogue("Menu");
}

void EndGamePage::Back() {
  if (leaving_) return;
  LeaveAfterDialogue("Menu");
}

void EndGamePage::Share() {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p()) director->CaptureAndShareScreenShot();
}

void EndGamePage::ShowVideoAd() { ui::VideoAd::ShowAd("Win2XPrize"); }

void EndGamePage::OnAdReady() {
  if (!doubled()) SetActive(VideoCoinObj, true);
}

void EndGamePage::OnAdPlayed() {
  // The earned totals are doubled only once they have been granted.
  if (!granted()) return;
  StartRoutine(DoublePrize(earnedCoin, earnedXp), "DoublePrize");
}

const engine::MethodTable& EndGamePage::methods() const {
  // Built on the first call and then shared. Names not added here are looked up through the
  // ui::Page table it is chained to.
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("Again", &EndGamePage::Again)
                                               .Add("Garage", &EndGamePage::Garage)
                                               .Add("Back", &EndGamePage::Back)
                                               .Add("Share", &EndGamePage::Share)
                                               .Add("ShowVideoAd", &EndGamePage::ShowVideoAd);
  return table;
}

}  // namespace frontend
