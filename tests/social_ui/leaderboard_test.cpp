// The leaderboards and level time boards against the local backend, seeded through its
// leaderboard module by other players' resources: the player's own row pinned below the view,
// spacers where ranks jump, the prize table, the banner counting down on the server clock, and
// the stored level times.
#include <gtest/gtest.h>

#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/loop.h"
#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "engine/renderer.h"
#include "engine/texture2d.h"
#include "network/game_network.h"
#include "network/image_transfer.h"
#include "network/zandrel_resource.h"
#include "server/image_server.h"
#include "network/shop_items.h"
#include "social_ui/leaderboard_menus.h"
#include "social_ui_fixture.h"

using social_ui::LeaderBoardMenu;
using social_ui::LeaderBoardRow;
using social_ui::LeaderboardLeagueBanner;
using social_ui::LevelLeaderBoardMenu1;
using social_ui::LevelLeaderBoardRow;
using Zandrel::GameNetwork;
using namespace social_ui_test;

namespace {

// Other players are seeded as raw clients writing resources, and the pages are built by hand from
// templates. Object names such as Row, Spacer and Banner matter, because Kinds reads the layout of
// a list from them.
class LeaderboardTest : public SocialUiTest {
 protected:
  // Sent without waiting for a reply, so a caller that needs the value stored has to poll the
  // server's accounts.
  static void SetResource(RawClient& who, const std::string& name, double value) {
    who.SendOneWay({{"type", "Resource.Set"}, {"Data", {{"ResourceName", name}, {"Value", value}}}});
  }
  // n other players with trophies 100, 200, ... as the server has stored them.
  void Seed(int n) {
    for (int i = 1; i <= n; ++i) SetResource(Other(), "Trophy", 100.0 * i);
    // Waits until exactly n accounts hold a trophy value above zero. A logged-in player without
    // trophies is not counted, so Seed(12) still waits for 12.
    ASSERT_TRUE(PumpUntil([&] {
      int seen = 0;
      for (const auto& a : service().Accounts())
        if (a.contains("Resources") && a["Resources"].contains("Trophy") && a["Resources"]["Trophy"].value("Value", 0.0) > 0)
          ++seen;
      return seen == n;
    }));
  }
  // The lambda runs for each Instantiate, so every row gets its own texts, cup and view.
  static engine::ObjectTemplate RowTemplate() {
    return engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("Row");
      auto* row = o->AddComponent<LeaderBoardRow>();
      row->rankTxt = Shadow();
      row->deltaRankTxt = Shadow();
      row->trophyTxt = Shadow();
      row->flagTxt = Shadow();
      row->nameText = Text(o);
      row->cupSp = Obj("Cup")->AddComponent<engine::SpriteRenderer>();
      row->view = Obj("RowView");
      return o;
    });
  }
  // The lambda keeps the pointer, not a copy of the text, so the name must outlive the template.
  // String literals do.
  static engine::ObjectTemplate Named(const char* name) {
    return engine::ObjectTemplate([name] { return engine::Object::Create(name); });
  }
  // Builds the page with its list, templates, pinned row and prize menu while the object is off,
  // then activates it and runs one frame.
  LeaderBoardMenu* Page() {
    engine::Object* o = Obj("Leaderboards");
    o->SetActive(false);
    auto* page = o->AddComponent<LeaderBoardMenu>();
    page->rootView = Obj("LeaderboardsView");
    page->loading = Obj("Loading");
    page->content = Obj("Content");
    page->list = List();
    page->row = RowTemplate();
    page->spacer = Named("Spacer");
    page->bannerTemplate = engine::ObjectTemplate([] {
      engine::Object* b = engine::Object::Create("Banner");
      b->AddComponent<LeaderboardLeagueBanner>()->remainTimeText = Text(b);
      return b;
    });
    // Both kinds of banner share one template, so the tests see the name Banner whichever of them
    // the page picks.
    page->dailyBannerTemplate = page->bannerTemplate;
    engine::Object* pinned = RowTemplate().Instantiate();
    // The height -12 is where the pinned row rests; the pinning test compares positions with it.
    pinned->transform().set_position({0, -12, 0});
    pinned->SetActive(false);
    page->myRow = pinned->GetComponent<LeaderBoardRow>();
    auto* prizes = Obj("Prizes")->AddComponent<social_ui::LeaderboardPrizesMenu>();
    prizes->rootView = Obj("PrizesView");
    prizes->titleTxt = Text();
    prizes->list = List();
    prizes->prizeRowTemplate = engine::ObjectTemplate([] {
      engine::Object* r = engine::Object::Create("Prize");
      r->AddComponent<social_ui::LeaguePrizeRow>();
      return r;
    });
    page->prizesMenu = prizes;
    o->SetActive(true);
    Frames(1);
    return page;
  }
  static std::vector<std::string> Kinds(const ui::ListVertical& list) {
    std::vector<std::string> out;
    // An entry without an object adds an empty name, so indexes in the result still match those of
    // the list.
    for (const auto& e : list.items) out.push_back(e.item ? e.item->name() : "");
    return out;
  }
};

TEST_F(LeaderboardTest, ThePlayersRowIsPinnedAtTheBottomUntilTheListBringsItHigher) {
  ASSERT_TRUE(Login());
  Seed(12);
  LeaderBoardMenu* page = Page();
  page->Show();  // the league tab the first time
  EXPECT_EQ(page->showingTabFun, "ShowLeagueTab");
  EXPECT_TRUE(page->loading->activeSelf());
  ASSERT_TRUE(PumpUntil([&] { return page->content->activeSelf(); }));
  ASSERT_TRUE(page->leaderboardData);
  const auto& rows = page->leaderboardData->current;
  // Twelve seeded players and the player. Having no trophies against their 100 to 1200, the player
  // comes last, at rank 13.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.back().userId, GameNetwork::GetAccountId());
  EXPECT_EQ(rows.back().rank, 13);
  EXPECT_EQ(Kinds(*page->list).front(), "Banner");
  // Ranks 1 to 13 follow each other without a gap, so no spacer is due.
  EXPECT_EQ(page->list->items.size(), 14u) << "the banner and 13 rows, no spacer";

  LeaderBoardRow* pinned = page->myRow.get();
  ASSERT_TRUE(pinned->gameObject().activeSelf());
  EXPECT_EQ(pinned->row.userId, GameNetwork::GetAccountId());
  EXPECT_TRUE(pinned->isMe);
  // The player's row also exists inside the list. It is scaled to zero width but keeps its place
  // there, and that position steers the pinned copy.
  engine::Object* inList = page->myRowTransform.get();
  ASSERT_NE(inList, nullptr);
  EXPECT_EQ(inList->transform().localScale().x, 0.0f) << "the row in the list stays invisible";
  Frames(3);
  EXPECT_LT(inList->transform().position().y, -12.0f);
  // The pinned row takes the higher of two heights: -12, or that of the row in the list. Here the
  // list's row is lower, so -12 holds.
  EXPECT_FLOAT_EQ(pinned->transform().position().y, -12.0f) << "held at the bottom";
  page->list->SetScrollEnd(false);
  // Positions are checked after a few frames, since scrolling and following happen in the frame
  // updates.
  Frames(3);
  EXPECT_GT(inList->transform().position().y, -12.0f);
  EXPECT_FLOAT_EQ(pinned->transform().position().y, inList->transform().position().y) << "follows the row";

  // The trophies tab keeps the values and has no banner.
  page->ShowTotalLeaderTab();
  ASSERT_TRUE(PumpUntil([&] { return page->content->activeSelf(); }));
  EXPECT_EQ(Kinds(*page->list).front(), "Row");
  auto* top = page->list->items[0].item->GetComponent<LeaderBoardRow>();
  // The best of the twelve seeded players holds 12 * 100 trophies.
  EXPECT_EQ(top->row.trophy, 1200);
  EXPECT_FALSE(top->rankTxt->gameObject().activeSelf()) << "a cup for rank 1";
}

TEST_F(LeaderboardTest, TheBannerCountsDownOnTheServerClockAndThePrizeTableFollowsTheGifts) {
  ASSERT_TRUE(Login());
  LeaderBoardMenu* page = Page();
  page->Show();
  ASSERT_TRUE(PumpUntil([&] { return page->content->activeSelf(); }));
  const double first = page->leaderboardData->remingTime.TotalSeconds();
  EXPECT_GT(first, 0);
  // A league lasts at most a week here, 604800 seconds.
  EXPECT_LE(first, 7 * 24 * 3600.0);
  auto* banner = page->list->items[0].item->GetComponent<LeaderboardLeagueBanner>();
  // Compared before further frames run, while the banner still shows the time it was given.
  EXPECT_EQ(banner->remainTimeText->GetText(),
            Velmo::Core::Util_old::RemainTimeToText(Velmo::Core::CTime::FromSeconds(first)));
  // 150 frames of 1/60 s make 2.5 s of game time, whatever the real time spent. The banner counts
  // down by itself between two loads.
  for (int i = 0; i < 150; ++i) engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_NEAR(banner->totalSeconds, first - 2.5, 0.1);

  // Only the server's clock moves forward an hour. Reloading the tab must bring the shorter time,
  // and the 30 s tolerance covers the real time that passes between the two loads.
  service().AdvanceClock(3600);
  page->ShowLeagueTab();
  ASSERT_TRUE(PumpUntil([&] { return page->content->activeSelf(); }));
  EXPECT_NEAR(page->leaderboardData->remingTime.TotalSeconds(), first - 3600, 30) << "the server's clock decides";

  // Without this check, the comparison of sizes at the end could pass as 0 equal to 0.
  ASSERT_FALSE(page->leaderboardData->gifts.empty());
  toasts.clear();
  page->ShowPrevLeaderboard();
  // The toast says that the league has not ended yet, so there is no previous board to show.
  EXPECT_TRUE(Toasted("هنوز لیگ به پایان نرسیده است"));
  page->ShowPrizes();
  auto* prizes = page->prizesMenu.get();
  EXPECT_EQ(prizes->titleTxt->GetText(), "جوایز نفرات برتر لیگ ماهانه");
  // The prize table has one line for each gift the server sent with the board.
  EXPECT_EQ(prizes->list->items.size(), page->leaderboardData->gifts.size());
}

TEST_F(LeaderboardTest, SpacersMarkRankJumpsAndRanksBelowFourShowCups) {
  LeaderBoardMenu* page = Page();
  // The result is handed to the page directly, without login or request. Naming the trophies tab
  // keeps the banner out of the list.
  page->showingTabFun = "ShowTotalLeaderTab";
  Zandrel::classes::LeaderboardData data;
  // The ranks jump twice, from 3 to 57 and from 59 to 12345, so two spacers are expected.
  for (int64_t rank : {1, 2, 3, 57, 58, 59, 12345}) {
    Zandrel::classes::LeaderboardRowData r;
    r.rank = rank;
    r.userId = "u" + std::to_string(rank);
    r.deltaChange = rank == 57 ? -4 : 0;
    data.current.push_back(r);
  }
  page->OnResult(data);
  EXPECT_EQ(Kinds(*page->list),
            (std::vector<std::string>{"Row", "Row", "Row", "Spacer", "Row", "Row", "Row", "Spacer", "Row"}));
  // Indexes count the spacers too: row(2) is rank 3, row(4) is rank 57 and row(8) is rank 12345.
  // Index 3 or 7 would hit a spacer, which has no LeaderBoardRow.
  auto row = [&](size_t i) { return page->list->items[i].item->GetComponent<LeaderBoardRow>(); };
  EXPECT_TRUE(row(2)->cupSp->gameObject().activeSelf());
  EXPECT_FALSE(row(4)->cupSp->gameObject().activeSelf());
  // The change of -4 is shown without its sign; the colour alone tells a fall.
  EXPECT_EQ(row(4)->deltaText, "4");
  EXPECT_EQ(row(4)->deltaColor.r, 1.0f) << "red for a fall";
  // The five-digit rank is shrunk to 0.525 of its size.
  EXPECT_FLOAT_EQ(row(8)->rankScale, 0.7f * 0.75f);
}

TEST_F(LeaderboardTest, PrizeLinesLayTheirGiftsOutLeftToRight) {
  auto* line = Obj("Prize")->AddComponent<social_ui::LeaguePrizeRow>();
  line->gemRoot = Obj("Gem");
  line->coinRoot = Obj("Coin");
  line->carRoot = Obj("Car");
  line->plus0 = Obj("Plus0");
  line->plus1 = Obj("Plus1");
  line->rankTxt = Text();
  auto gift = std::make_shared<GameNetwork::LeagueGiftClass>();
  gift->fromRank = 4;
  gift->toRank = 10;
  // Gems and a car are set but no coins, which leaves a gap in the middle of the line that the
  // layout has to close.
  gift->gift.gem = 50;
  gift->gift.car = "r8";
  line->Init(gift);
  EXPECT_EQ(line->rankTxt->GetText(), "از 4 تا 10 ");
  EXPECT_EQ(line->gemRoot->transform().localPosition().x, 0.0f);
  EXPECT_FALSE(line->coinRoot->activeSelf());
  // The car moves up to the second place, 1.7 from the gems, because the hidden coins take no
  // room.
  EXPECT_FLOAT_EQ(line->carRoot->transform().localPosition().x, 1.7f);
  EXPECT_TRUE(line->plus0->activeSelf());
  // Two gifts need one plus sign between them; the second sign would only be needed for a third
  // gift.
  EXPECT_FALSE(line->plus1->activeSelf());
}

TEST_F(LeaderboardTest, LevelTimeBoardsShowTheStoredTimesFastestFirst) {
  ASSERT_TRUE(Login());
  const std::string tag = LevelLeaderBoardMenu1::LevelTag(1, 2);
  EXPECT_EQ(tag, "TimeScore.Chapter1.Level2");
  RawClient& slow = Other();
  RawClient& fast = Other();
  // Times are stored as negative milliseconds, so the fastest race has the highest value: -41000
  // ranks above -45230 and -50000.
  SetResource(slow, tag, -50000);
  SetResource(fast, tag, -41000);
  GameNetwork::SetLeaderboardScore(tag, -45230);  // as a finished story race stores it
  // Setting the score returns before the server has it, so the board is opened only once the
  // account holds -45230.
  ASSERT_TRUE(PumpUntil([&] {
    const auto a = service().AccountById(GameNetwork::GetAccountId());
    return a && a->at("Resources").contains(tag) && a->at("Resources")[tag].value("Value", 0.0) == -45230;
  }));

  engine::Object* o = Obj("LevelBoard");
  o->SetActive(false);
  auto* page = o->AddComponent<LevelLeaderBoardMenu1>();
  page->rootView = Obj("LevelBoardView");
  page->loading = Obj("Loading");
  page->content = Obj("Content");
  page->list = List();
  page->spacer = Named("Spacer");
  page->row = engine::ObjectTemplate([] {
    engine::Object* r = engine::Object::Create("Row");
    auto* row = r->AddComponent<LevelLeaderBoardRow>();
    row->rankTxt = Shadow();
    row->trophyTxt = Shadow();
    return r;
  });
  o->SetActive(true);
  Frames(1);
  auto* back = Obj("Back")->AddComponent<ui::Page>();
  // Chapter 1 and level 2 are the same pair the tag above was made from, so the page reads the
  // board seeded here.
  page->DisplayLeaderboard(back, 1, 2);
  EXPECT_TRUE(page->loading->activeSelf());
  ASSERT_TRUE(PumpUntil([&] { return page->content->activeSelf(); }));
  std::vector<std::string> times;
  std::vector<bool> mine;
  for (const auto& e : page->list->items) {
    auto* row = e.item->GetComponent<LevelLeaderBoardRow>();
    times.push_back(row->trophyTxt->text());
    mine.push_back(row->isMe);
  }
  // Milliseconds become seconds without trailing zeros: 45230 shows as 45.23 and 50000 as 50.
  EXPECT_EQ(times, (std::vector<std::string>{"41\"", "45.23\"", "50\""}));
  EXPECT_EQ(mine, (std::vector<bool>{false, true, false})) << "the player's row pulses in place";
  // Side games have a prefix of their own, so their times never mix with those of the main level
  // of the same number.
  EXPECT_EQ(LevelLeaderBoardMenu1::SideGameTag(0, 3), "TimeScoreSecondary.Chapter0.Level3");
}

TEST_F(LeaderboardTest, ARowShowsAnAvatarFromALinkOnTheImageServerOnly) {
  boost::asio::io_context io;
  // Keeps io.run() from returning while the image server has nothing to do.
  auto work = boost::asio::make_work_guard(io);
  // Port 0 lets the system choose a free port; the real one is read from images.port() below.
  korvask::server::ImageServer images(io, korvask::server::ImageServerOptions{"127.0.0.1", 0, serverData.path() / "pictures"});
  images.Start();
  std::thread thread([&] { io.run(); });
  // Cleans up on every way out, including a failed ASSERT that returns early. Destroying a thread
  // that can still be joined would end the whole program. The guard is declared last and so
  // destroyed first, while the server, context and thread it refers to still exist.
  struct Stop {
    korvask::server::ImageServer& images;
    boost::asio::io_context& io;
    std::thread& thread;
    ~Stop() {
      images.Stop();
      io.stop();
      thread.join();
    }
  } stop{images, io, thread};
  ZandrelResource::instance()->serverAddress = "127.0.0.1";
  ZandrelResource::instance()->fileServerPort = images.port();
  ASSERT_TRUE(Login());
  // Stays empty until the upload's callback runs, which is what the wait below looks for.
  std::optional<std::string> id;
  auto picture = std::make_shared<engine::Texture2D>(32, 32);
  GameNetwork::ImageUploader(picture, [&](const std::string& uploaded) { id = uploaded; });
  ASSERT_TRUE(PumpUntil([&] { return id.has_value(); }));
  const std::string files = Zandrel::ImageTransfer::ServerUrl() + "/zandrel/files/";

  // Each case pairs a link with the id expected from it. Only the first has this server's address,
  // a plain id and the .jpg ending; the others each break one of these and must give no id.
  struct Case {
    std::string link;
    std::optional<std::string> id;
  } cases[] = {{files + *id + ".jpg", *id},
               {"http://198.51.100.7:80/zandrel/files/" + *id + ".jpg", std::nullopt},
               {files + *id + ".png", std::nullopt},
               {files + "../" + *id + ".jpg", std::nullopt},
               {files + "..%2F" + *id + ".jpg", std::nullopt},
               {files + ".jpg", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(LeaderBoardRow::ImageIdOfLink(c.link), c.id) << c.link;

  // The template leaves the avatar unset, so a renderer is added by hand to receive the picture.
  auto* row = RowTemplate().Instantiate()->GetComponent<LeaderBoardRow>();
  row->avatar = Obj("Picture")->AddComponent<engine::Renderer>();
  const int before = images.downloads();
  row->SetAvatar("http://198.51.100.7:80/zandrel/files/" + *id + ".jpg");
  // Gives a wrongly started download some frames to show up before the counter is compared.
  Frames(5);
  EXPECT_FALSE(row->picture);
  EXPECT_EQ(images.downloads(), before) << "no request leaves for another host";
  // A failed download keeps what the row shows.
  row->SetAvatar(files + "missing.jpg");
  // The warning shows that the download was tried and failed, so the empty picture checked next is
  // not just a request still under way.
  ASSERT_TRUE(PumpUntil([&] { return Warned("Image Download :"); }));
  EXPECT_FALSE(row->picture);
  row->SetAvatar(files + *id + ".jpg");
  ASSERT_TRUE(PumpUntil([&] { return row->picture != nullptr; }));
  // The width matches the 32 by 32 texture uploaded above, so the row shows a picture that went to
  // the server and back.
  EXPECT_EQ(row->picture->width, 32);
  EXPECT_EQ(row->avatar->material.GetTexture("_MainTex"), row->picture);
}

}  // namespace
