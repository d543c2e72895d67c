/*
 * Turns leaderboard replies into rows of a scrolling list and opens the league prizes, the
 * previous season and player profiles from there. The two pages that ask the server number their
 * requests, so only the reply to the latest one is handed to AddRows, which fills the rows and
 * staggers their entrance. The main page keeps its last reply, and both the prizes and the
 * previous season are shown from it without asking again. Rows reach their page by sending it a
 * method name, and banners through the page that Awake records, so the names in the method tables
 * must match the names sent.
 */
#include "social_ui/leaderboard_menus.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture2d.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "garage/car_data.h"
#include "network/game_network.h"
#include "network/image_transfer.h"
#include "network/shop_items.h"
#include "social_ui/detail/view.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "ui/btn.h"
#include "ui/main_menu_camera.h"
#include "ui/push_btn.h"
#include "ui/scroll_list.h"
#include "ui/shadow_text.h"
#include "ui/tutorial_manager.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;
using Zandrel::GameNetwork;
using Zandrel::classes::LeaderboardRequest;

namespace {

// Holds the page that Awake registered. It is empty until then, which is why callers of p() check
// for null.
struct Statics {
  engine::Ref<LeaderBoardMenu> page;
};
Statics& St() { return engine::State<Statics>(); }

const engine::Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const engine::Color kRed(1.0f, 0.0f, 0.0f, 1.0f);

// Adds the rows to the list: a spacer wherever ranks jump, each row pointed at `page` and shown
// 0.075 s after the one before. `each` fills a row after SetData; it may return false to keep
// the row invisible in the list (the pinned player's row).
template <class Row, class Each>
void AddRows(ui::ListVertical* list, const engine::ObjectTemplate& rowTemplate, const engine::ObjectTemplate& spacer,
             const std::vector<LeaderboardRowData>& rows, engine::Object& page, Each each) {
  // Starting from 0 means a list that begins at rank 1 gets no spacer, while one that begins at
  // rank 5 does. For ranks 1, 2, 3, 50, 51 a single spacer goes in before 50, since 50 > 3 + 1;
  // equal ranks add none.
  int64_t previous = 0;
  int b = 0;
  for (const auto& data : rows) {
    if (data.rank > previous + 1)
      if (engine::Object* gap = spacer.Instantiate(); gap && list) list->AddItem(gap);
    engine::Object* o = rowTemplate.Instantiate();
    Row* r = o ? o->GetComponent<Row>() : nullptr;
    if (r) {
      // Has to come before `each`, because the callback in LeaderBoardMenu::OnResult reads isMe to
      // find the player's row.
      if (data.userId == GameNetwork::GetAccountId()) r->SetMe();
      r->SetData(data);
      r->SetLeaderboardPage(&page);
      const bool visible = each(*r);
      // The delay counts data rows, not spacers: the third row waits 2 * 0.075 = 0.15 s. A row
      // that `each` hides gets no entrance, but it is still added below and so keeps its slot in
      // the list.
      if (visible) r->ShowInTime(static_cast<float>(b) * LeaderBoardMenu::kEntrance);
      if (list) list->AddItem(o);
    }
    previous = data.rank;
    ++b;
  }
}

}  // namespace

// --- rows ------------------------------------------------------------------------------------------

void BoardRowBase::FillCommon(const LeaderboardRowData& data) {
  // The copy outlives the reply: ShowProfile takes the user id from it, and the pinned row is
  // filled from it.
  row = data;
  // The text carries only the size of the change and the box its direction: -3 is written as "3"
  // with deltaColor red and the box set to false.
  if (data.deltaChange != 0) {
    deltaText = std::to_string(std::abs(data.deltaChange));
    deltaColor = data.deltaChange > 0 ? kGreen : kRed;
    SetText(deltaRankTxt, deltaText);
    if (ui::ShadowText* t = deltaRankTxt.get()) t->gameObject().SetActive(true);
    if (ui::CheckBox* cb = deltaChangeCB.get()) {
      cb->gameObject().SetActive(true);
      cb->SetValue(data.deltaChange > 0);
    }
  } else {
    // The pinned row is filled again on later replies, so a zero change has to hide what an
    // earlier fill may have shown.
    deltaText.clear();
    if (ui::ShadowText* t = deltaRankTxt.get()) t->gameObject().SetActive(false);
    if (ui::CheckBox* cb = deltaChangeCB.get()) cb->gameObject().SetActive(false);
  }
  SetText(levelTxt, std::to_string(data.level));
  SetText(nameText, detail::Trim(data.nickname));
  if (ProfileImageViewer* v = profileImageViewer.get()) v->SetAvatar(data.avatar);
  if (ui::CheckBox* cb = onlineCB.get()) cb->SetValue(data.isOnline);
}

// Shrinks the view at once, so the row is unseen while it waits, then restores it and plays its
// animation. Only the view is scaled, not the row's own object, so a row hidden through its own
// object stays hidden.
void BoardRowBase::ShowInTime(float seconds) {
  if (engine::Object* v = view.get()) v->transform().set_localScale(engine::Vector3(0.0f));
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine and live through the wait, whereas captures would die with the temporary
  // lambda.
  StartRoutine([](engine::Ref<BoardRowBase> self, float wait) -> engine::Routine {
    co_await engine::WaitSeconds(wait);
    // The list may have been cleared during the wait, so the row and its view are looked up again.
    BoardRowBase* r = self.get();
    engine::Object* v = r ? r->view.get() : nullptr;
    if (!v) co_return;
    v->transform().set_localScale(engine::Vector3(1.0f));
    if (engine::Animation* anim = v->GetComponent<engine::Animation>()) anim->Play();
  }(engine::Ref<BoardRowBase>(this), seconds));
}

// Sends the id by method name, so a row works on whichever page was set by SetLeaderboardPage,
// provided that page lists "ShowProfile" in its method table.
void BoardRowBase::ShowProfile() {
  if (engine::Object* page = leaderboardMenu.get()) page->SendMessage("ShowProfile", row.userId);
}

std::optional<std::string> BoardRowBase::ImageIdOfLink(const std::string& link) {
  const std::string prefix = Zandrel::ImageTransfer::DownloadUrl(Zandrel::ImageTransfer::ServerUrl(), "");
  // DownloadUrl ends an id with ".jpg": what stands between the files folder and it is the id.
  const std::string folder = prefix.substr(0, prefix.size() - 4);
  // The length test comes first: it turns down a link with an empty id and guarantees that the
  // folder and the ending do not overlap. With a folder of 20 characters, a link needs at least
  // 25.
  if (link.size() <= folder.size() + 4 || link.compare(0, folder.size(), folder) != 0 ||
      link.compare(link.size() - 4, 4, ".jpg") != 0)
    return std::nullopt;
  // For a folder of 20 characters and a link of 30, the id is the 30 - 20 - 4 = 6 characters after
  // the folder.
  std::string id = link.substr(folder.size(), link.size() - folder.size() - 4);
  // Builds the link again from the id and compares, so an id that DownloadUrl would write in
  // another way is refused.
  if (Zandrel::ImageTransfer::DownloadUrl(Zandrel::ImageTransfer::ServerUrl(), id) != link) return std::nullopt;
  return id;
}

void BoardRowBase::SetAvatar(const std::string& link) {
  const auto id = ImageIdOfLink(link);
  if (!id) {
    engine::Log::Warning("Avatar link not on the image server: ignored");
    return;
  }
  // The download can finish after the row is gone, so the callback holds a Ref and checks it
  // rather than using `this`.
  engine::Ref<BoardRowBase> self(this);
  GameNetwork::ImageDownloader(
      *id,
      [self](const std::shared_ptr<engine::Texture2D>& image) {
        BoardRowBase* r = self.get();
        if (!r || !image) return;
        // The row shares ownership of the texture for as long as it shows it.
        r->picture = image;
        if (engine::Renderer* shown = r->avatar.get()) shown->material.SetTexture("_MainTex", image);
      },
      [](const std::string& error) { engine::Log::Warning("Image Download :" + error); });
}

void BoardRowBase::Update() {
  if (!isMe) return;
  // Time is doubled, so the blend climbs from 0 to 1 in half a second and falls back in the next
  // half: 0.5 at 0.25 s, 1 at 0.5 s, 0.5 again at 0.75 s.
  colorPingPong = engine::Mathf::PingPong(engine::Time::time() * 2.0f, 1.0f);
  if (engine::SpriteRenderer* bg = rowBG.get())
    bg->color = engine::Color::Lerp(engine::Color::white(), myColor, colorPingPong);
}

// Writes both the trophy and the flag count; SetTrophy or SetFlag, called afterwards, picks which
// of the two is seen.
void LeaderBoardRow::SetData(const LeaderboardRowData& data) {
  FillCommon(data);
  SetText(rankTxt, std::to_string(data.rank));
  rankScale = 1.0f;
  // Long ranks are shrunk in steps that multiply: 1000 stays at 1, 5000 gets 0.7, 50000 gets 0.7 *
  // 0.75 = 0.525, and 500000 about 0.39.
  if (data.rank > 1000) rankScale = 0.7f;
  if (data.rank > 10000) rankScale *= 0.75f;
  if (data.rank > 100000) rankScale *= 0.75f;
  if (ui::ShadowText* t = rankTxt.get()) t->transform().set_localScale(engine::Vector3(rankScale));
  // Ranks 1 to 3 show a cup in place of the number. A rank of 0 or less gets no cup and shows its
  // number.
  const bool cup = data.rank >= 1 && data.rank < 4;
  if (ui::ShadowText* t = rankTxt.get()) t->gameObject().SetActive(!cup);
  if (engine::SpriteRenderer* sp = cupSp.get()) {
    sp->gameObject().SetActive(cup);
    // Rank 1 takes icon 0. If there are fewer icons than cups, the sprite already set is left
    // alone.
    const size_t i = static_cast<size_t>(cup ? data.rank - 1 : 0);
    if (cup && i < cupsIcon.size()) sp->sprite = cupsIcon[i];
  }
  SetText(trophyTxt, std::to_string(data.trophy));
  SetText(flagTxt, std::to_string(data.flag));
}

// Sets both sides explicitly, because the pinned row is reused and may come from the flag board.
void LeaderBoardRow::SetTrophy() {
  if (ui::ShadowText* t = trophyTxt.get()) t->gameObject().SetActive(true);
  SetActive(trophyIcon, true);
  if (ui::ShadowText* t = flagTxt.get()) t->gameObject().SetActive(false);
  SetActive(flagIcon, false);
}

void LeaderBoardRow::SetFlag() {
  if (ui::ShadowText* t = trophyTxt.get()) t->gameObject().SetActive(false);
  SetActive(trophyIcon, false);
  if (ui::ShadowText* t = flagTxt.get()) t->gameObject().SetActive(true);
  SetActive(flagIcon, true);
}

std::string LevelLeaderBoardRow::GetTimeString(float seconds) {
  char buffer[32];
  // Writes the shortest digits that read back as the same float, so 12.5 becomes 12.5 followed by
  // the seconds mark, without trailing zeros.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
  return (ec == std::errc() ? std::string(buffer, end) : std::string("0")) + "\"";
}

void LevelLeaderBoardRow::SetData(const LeaderboardRowData& data) {
  FillCommon(data);
  SetText(rankTxt, std::to_string(data.rank));
  // Times arrive as negative milliseconds in the trophy field, so a faster run is the greater
  // number: -12345 becomes 12.345 seconds.
  SetText(trophyTxt, GetTimeString(static_cast<float>(-static_cast<double>(data.trophy) / 1000.0)));
}

// --- banner and prizes -----------------------------------------------------------------------------

void LeaderboardLeagueBanner::Write() {
  SetText(remainTimeText, Velmo::Core::Util_old::RemainTimeToText(Velmo::Core::CTime::FromSeconds(totalSeconds)));
}

void LeaderboardLeagueBanner::SetRemainTime(Velmo::Core::TimeSpan span) {
  // A span that is already over is shown as zero. Writing at once fills the text before the first
  // tick, and resetting opF makes that tick a full second away.
  totalSeconds = std::max(0.0, span.TotalSeconds());
  opF = 0;
  Write();
}

void LeaderboardLeagueBanner::Update() {
  const float dt = engine::Time::deltaTime();
  // The count-down is reduced by the time of the frame, so it stays right however often the text
  // is rewritten.
  totalSeconds = std::max(0.0, totalSeconds - dt);
  opF += dt;
  if (opF >= 1.0f) {
    // Subtracting 1 instead of resetting keeps the remainder: 0.99 + 0.03 leaves 0.02 for the next
    // second, so the ticks do not drift.
    opF -= 1.0f;
    Write();
  }
}

void LeaderboardLeagueBanner::ShowPrevLeaderboard() {
  if (LeaderBoardMenu* page = LeaderBoardMenu::p()) page->ShowPrevLeaderboard();
}

void LeaderboardLeagueBanner::ShowPrizeList() {
  if (LeaderBoardMenu* page = LeaderBoardMenu::p()) page->ShowPrizes();
}

const engine::MethodTable& LeaderboardLeagueBanner::methods() const {
  static const engine::MethodTable table = [this] {
    // The qualified name calls the base version directly; an ordinary call would come back into
    // this override. Starting from the base table keeps the inherited names callable.
    engine::MethodTable t(&engine::Component::methods());
    t.Add("ShowPrevLeaderboard", &LeaderboardLeagueBanner::ShowPrevLeaderboard);
    t.Add("ShowPrizeList", &LeaderboardLeagueBanner::ShowPrizeList);
    return t;
  }();
  return table;
}

void LeaguePrizeRow::Init(const std::shared_ptr<Zandrel::GameNetwork::LeagueGiftClass>& gift) {
  item = gift;
  if (!gift) return;
  const int from = gift->fromRank, to = gift->toRank;
  // A cup is lit only when the prize is for a single rank from 1 to 3: 2 to 2 lights cups[1],
  // while 1 to 3 lights none and is written as a range.
  for (int i = 0; i < 3; ++i) SetActive(cups[i], from == to && from == i + 1);
  if (from == to)
    SetText(rankTxt, from < 4 ? std::string() : "رتبه " + std::to_string(from) + " ");
  else
    SetText(rankTxt, "از " + std::to_string(from) + " تا " + std::to_string(to) + " ");
  // Counts the gifts placed so far, so absent ones leave no hole: with gems and a car but no
  // coins, the gems sit at x = 0 and the car at 1.7.
  int shown = 0;
  const auto place = [&](const engine::Ref<engine::Object>& root, bool on, float y) {
    SetActive(root, on);
    if (!on) return;
    if (engine::Object* o = root.get()) o->transform().set_localPosition({kSpacing * static_cast<float>(shown), y, 0});
    ++shown;
  };
  const int gems = gift->gift.gem;
  const int coins = static_cast<int>(gift->gift.coin);
  place(gemRoot, gems > 0, 0.0f);
  SetText(gemCount, std::to_string(gems));
  place(coinRoot, coins > 0, 0.0f);
  SetText(coinCount, std::to_string(coins));
  const std::string& car = gift->gift.car;
  place(carRoot, !car.empty(), 0.2f);
  if (!car.empty()) {
    std::string codeName = car;
    // A text of 20 characters or more is read as car data and its code name shown; a shorter one
    // is taken to be the name itself.
    if (car.size() >= 20) codeName = garage::CarData::FromText(car)->CodeName();
    SetText(carNameTxt, codeName);
    detail::ShowGiftCar(carRoot.get(), car, 200);
  }
  // One plus between two gifts, both for three, none for a single gift.
  SetActive(plus0, shown >= 2);
  SetActive(plus1, shown >= 3);
}

void LeaderboardPrizesMenu::SetTitle(const std::string& text) { SetText(titleTxt, text); }

void LeaderboardPrizesMenu::ShowPrizes(const std::vector<std::shared_ptr<Zandrel::GameNetwork::LeagueGiftClass>>& gifts,
                                       ui::Page* back) {
  Show(back);
  // The page is reused, so the prizes of the league shown before have to go first.
  if (list) list->Clear();
  for (const auto& gift : gifts) {
    engine::Object* o = prizeRowTemplate.Instantiate();
    if (LeaguePrizeRow* r = o ? o->GetComponent<LeaguePrizeRow>() : nullptr) r->Init(gift);
    if (o && list) list->AddItem(o);
  }
}

// --- previous season -------------------------------------------------------------------------------

void PrevLeaderBoardMenu::ShowPrevLeaderboard(const std::vector<LeaderboardRowData>& rows, ui::Page* back) {
  // Stored before Show, because Init fills the list from response.
  response = rows;
  Show(back);
}

void PrevLeaderBoardMenu::Init() {
  ui::Page::Init();
  onLeaderBoard(response);
}

void PrevLeaderBoardMenu::onLeaderBoard(const std::vector<LeaderboardRowData>& rows) {
  if (list) list->Clear();
  // Takes the rows by value, since the caller's vector may be gone or changed when the wait ends.
  StartRoutine([](engine::Ref<PrevLeaderBoardMenu> self, std::vector<LeaderboardRowData> data) -> engine::Routine {
    co_await engine::WaitSeconds(0.1);
    PrevLeaderBoardMenu* page = self.get();
    if (!page) co_return;
    // The callback returns true for all rows, so the player's own row stays in its place here and
    // is not pinned.
    AddRows<LeaderBoardRow>(page->list.get(), page->row, page->spacer, data, page->gameObject(),
                            [](LeaderBoardRow&) { return true; });
  }(engine::Ref<PrevLeaderBoardMenu>(this), rows));
}

void PrevLeaderBoardMenu::ShowProfile(std::string id) {
  // Hides this page first, then passes it on as the one the profile goes back to.
  Hide();
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
}

const engine::MethodTable& PrevLeaderBoardMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowProfile", &PrevLeaderBoardMenu::ShowProfile);
    return t;
  }();
  return table;
}

// --- the leaderboards page -------------------------------------------------------------------------

LeaderBoardMenu* LeaderBoardMenu::p() { return St().page.get(); }
void LeaderBoardMenu::Awake() { St().page = this; }

// Drops the fraction and does not pad: 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5
// seconds, written 1:2':5".
std::string LeaderBoardMenu::GetTimeString(double seconds) {
  const auto total = static_cast<int64_t>(seconds);
  return std::to_string(total / 3600) + ":" + std::to_string(total / 60 % 60) + "':" + std::to_string(total % 60) +
         "\"";
}

void LeaderBoardMenu::Init() {
  ui::Page::Init();
  ui::TutorialManager::TutorialStep(55, "FirstSession");
  ui::TutorialManager::TutorialComplete("FirstSession");
  ui::MainMenuCamera::SetActive(false);
  // Calls the last tab's method by name, so reopening the page returns to that tab with fresh
  // data; the first time it is the monthly league.
  gameObject().SendMessage(showingTabFun);
}

// Shared by the three tabs; `shown` is the tab's index in the button array and also picks the
// request. The name is stored first because Init, OnResult and ShowPrizes decide by it.
void LeaderBoardMenu::Tab(const std::string& name, const char* event, int shown) {
  showingTabFun = name;
  detail::Design(event);
  const engine::Ref<ui::BTN>* buttons[] = {&totalLeaderBTN, &leagueBTN, &dailyBTN};
  for (int i = 0; i < 3; ++i)
    if (ui::BTN* b = buttons[i]->get()) b->SetTexture(i == shown ? activeBtn : inactiveBtn);
  if (ui::ListVertical* l = list.get()) {
    l->transform().set_localPosition(shown == 0 ? engine::Vector3(0, 3.3f, 0) : engine::Vector3(0, 2.34f, 0));
    l->Clear();
  }
  // The row it pointed at was in the cleared list. With no target, LateUpdate leaves the pinned
  // row alone until the next reply.
  myRowTransform = nullptr;
  // If the player taps the league tab and then the daily one, the league's reply carries 1 while
  // request_ is 2, so its trophies do not land among the flags.
  const int request = ++request_;
  engine::Ref<LeaderBoardMenu> self(this);
  auto reply = [self, request](const LeaderboardData& data) {
    LeaderBoardMenu* page = self.get();
    if (page && page->request_ == request) page->OnResult(data);
  };
  if (shown == 0)
    LeaderboardRequest::GetGlobal(reply);
  else if (shown == 1)
    LeaderboardRequest::GetLeagueTrophy(reply);
  else
    LeaderboardRequest::GetLeagueFlag(reply);
  SetActive(loading, true);
  SetActive(content, false);
  // Stays hidden unless the reply contains the player's own row.
  if (myRow) myRow->gameObject().SetActive(false);
}

// The name handed to Tab must be the method's own entry in the table below, since Init sends it
// back as a message.
void LeaderBoardMenu::ShowTotalLeaderTab() { Tab("ShowTotalLeaderTab", "ScreenVisit:Leaderboard:TotalLeader", 0); }
void LeaderBoardMenu::ShowLeagueTab() { Tab("ShowLeagueTab", "ScreenVisit:Leaderboard:MonthlyLeague", 1); }
void LeaderBoardMenu::ShowDailyFlagTab() { Tab("ShowDailyFlagTab", "ScreenVisit:Leaderboard:DailyFlag", 2); }

void LeaderBoardMenu::OnResult(const LeaderboardData& data) {
  leaderboardData = data;
  SetActive(loading, false);
  SetActive(content, true);
  ui::ListVertical* l = list.get();
  const bool total = showingTabFun == "ShowTotalLeaderTab";
  const bool flags = showingTabFun == "ShowDailyFlagTab";
  if (!total) {
    const engine::ObjectTemplate& banner = flags ? dailyBannerTemplate : bannerTemplate;
    if (engine::Object* o = banner.Instantiate()) {
      // The banner goes in before the rows, so it heads the list and scrolls with it; the total
      // board has none.
      if (auto* b = o->GetComponent<LeaderboardLeagueBanner>()) b->SetRemainTime(data.remingTime);
      if (l) l->AddItem(o, kBannerHeight);
    }
  }
  AddRows<LeaderBoardRow>(l, row, spacer, data.current, gameObject(), [&](LeaderBoardRow& r) {
    flags ? r.SetFlag() : r.SetTrophy();
    if (!r.isMe) return true;
    // The row in the list is made invisible but keeps its slot; the pinned copy is drawn over that
    // slot when it comes into reach.
    r.gameObject().transform().set_localScale(engine::Vector3(0.0f));
    if (LeaderBoardRow* pinned = myRow.get()) {
      pinned->SetMe();
      pinned->SetData(r.row);
      flags ? pinned->SetFlag() : pinned->SetTrophy();
      // Records the resting height once, with 0 standing for not yet taken. Later replies must not
      // read it again, because LateUpdate may have moved the pinned row by then.
      if (buttomMyRowY == 0.0f) buttomMyRowY = pinned->transform().position().y;
      pinned->gameObject().SetActive(true);
      pinned->SetLeaderboardPage(&gameObject());
    }
    myRowTransform = &r.gameObject();
    return false;
  });
}

void LeaderBoardMenu::LateUpdate() {
  LeaderBoardRow* pinned = myRow.get();
  engine::Object* inList = myRowTransform.get();
  if (!visible || !pinned || !inList) return;
  engine::Vector3 at = pinned->transform().position();
  // The pinned row follows its slot but never sinks below its resting height: with the rest at
  // -12, a slot at -20 leaves it at -12, and a slot at -5 lifts it to -5.
  at.y = std::max(inList->transform().position().y, buttomMyRowY);
  pinned->transform().set_position(at);
}

void LeaderBoardMenu::ShowProfile(std::string id) {
  Hide();
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
}

void LeaderBoardMenu::ShowPrevLeaderboard() {
  // Before the first reply, or without a finished season in it, the page stays open and only a
  // toast appears.
  if (!leaderboardData || leaderboardData->prev.empty()) {
    detail::Toast("هنوز لیگ به پایان نرسیده است");
    return;
  }
  if (PrevLeaderBoardMenu* prev = prevLeaderboardMenu.get()) prev->ShowPrevLeaderboard(leaderboardData->prev, this);
  Hide();
}

void LeaderBoardMenu::ShowPrizes() {
  LeaderboardPrizesMenu* prizes = prizesMenu.get();
  if (!prizes || !leaderboardData) return;
  // The titles differ by league, and the total tab leaves the title as it was; the banner that
  // leads here is not shown on that tab.
  if (showingTabFun == "ShowLeagueTab") prizes->SetTitle("جوایز نفرات برتر لیگ ماهانه");
  if (showingTabFun == "ShowDailyFlagTab") prizes->SetTitle("جوایز نفرات برتر لیگ روزانه");
  prizes->ShowPrizes(leaderboardData->gifts, this);
  Hide();
}

const engine::MethodTable& LeaderBoardMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowTotalLeaderTab", &LeaderBoardMenu::ShowTotalLeaderTab);
    t.Add("ShowLeagueTab", &LeaderBoardMenu::ShowLeagueTab);
    t.Add("ShowDailyFlagTab", &LeaderBoardMenu::ShowDailyFlagTab);
    t.Add("ShowProfile", &LeaderBoardMenu::ShowProfile);
    return t;
  }();
  return table;
}

// --- level time boards -----------------------------------------------------------------------------

std::string LevelLeaderBoardMenu1::LevelTag(int chapter, int level) {
  // Chapter 2, level 5 gives "TimeScore.Chapter2.Level5". The side games use another prefix, so
  // equal numbers do not share a board.
  return "TimeScore.Chapter" + std::to_string(chapter) + ".Level" + std::to_string(level);
}

std::string LevelLeaderBoardMenu1::SideGameTag(int chapter, int index) {
  return "TimeScoreSecondary.Chapter" + std::to_string(chapter) + ".Level" + std::to_string(index);
}

void LevelLeaderBoardMenu1::Display(ui::Page* back, const std::string& tag) {
  // Emptied before asking, so the rows of the level viewed before are not shown under the new one.
  if (list) list->Clear();
  SetActive(loading, true);
  SetActive(content, false);
  // Opening a second level before the first has answered makes the first reply's number stale, and
  // it is dropped.
  const int request = ++request_;
  engine::Ref<LevelLeaderBoardMenu1> self(this);
  LeaderboardRequest::GetByTag(tag, [self, request](const LeaderboardData& data) {
    LevelLeaderBoardMenu1* page = self.get();
    if (page && page->request_ == request) page->OnResult(data);
  });
  Show(back);
}

void LevelLeaderBoardMenu1::DisplayLeaderboard(ui::Page* back, int chapter, int level) {
  Display(back, LevelTag(chapter, level));
}

void LevelLeaderBoardMenu1::DisplaySecondaryLeaderboard(ui::Page* back, int chapter, int index) {
  Display(back, SideGameTag(chapter, index));
}

void LevelLeaderBoardMenu1::OnResult(const LeaderboardData& data) {
  SetActive(loading, false);
  SetActive(content, true);
  AddRows<LevelLeaderBoardRow>(list.get(), row, spacer, data.current, gameObject(),
                               [](LevelLeaderBoardRow&) { return true; });
}

void LevelLeaderBoardMenu1::ShowProfile(std::string id) {
  Hide();
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
}

const engine::MethodTable& LevelLeaderBoardMenu1::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowProfile", &LevelLeaderBoardMenu1::ShowProfile);
    return t;
  }();
  return table;
}

}  // namespace social_ui
