// The club pages against the local backend: creating a club costs its gems once, names are
// checked before any request, joining follows the club's access, leaving asks first, and the
// tabs follow the player's membership.
#include <gtest/gtest.h>

#include <algorithm>

#include "club_scene.h"
#include "engine/input.h"
#include "network/game_network.h"
#include "social/velmo_server_clan.h"
#include "ui/message_window.h"

using backend::VelmoServer;
using Zandrel::ClubData;
using Zandrel::ClubNetwork;
using Zandrel::GameNetwork;
using namespace social_ui_test;
using Clan = VelmoServer::Clan;

namespace {

// Runs the club pages as a player with a known number of gems and compares three views of the
// result: the toasts, the requests the recorder saw and what the service has stored. The club
// price on the server comes from ServerCost, so a derived class can rerun the same steps under
// another price.
class ClubPagesTest : public SocialUiTest {
 protected:
  // Called from SetUp, not from a constructor, so the ServerCost of the most derived class is the
  // one used.
  void Configure(korvask::server::LocalBackendOptions& o) override { o.backend.clubs.createCost = ServerCost(); }
  virtual int ServerCost() const { return 0; }

  size_t Requests(const std::string& name) const {
    const auto names = recorder->Names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  // Reads the server's own copy of the account, not the client's. The -1 for an unknown account
  // can match no amount a test waits for.
  double StoredGems() {
    const auto account = service().AccountById(VelmoServer::AccountId());
    return account ? account->at("Resources")["Gem"].value("Value", 0.0) : -1;
  }
  // The player holds `gems`, as the server has stored it.
  void Gems(int gems) {
    // Adds the difference, which may be negative: going from 30 to 24 earns -6. The wait matters
    // because the server may check the price against its own count. If it fails, the assertion
    // leaves this helper alone and the test continues, marked as failed.
    GameNetwork::EarnGems(gems - GameNetwork::GetGems());
    ASSERT_TRUE(PumpUntil([&] { return StoredGems() == gems; }));
  }
  // Another player's club of that access mode (0 open, 1 by request, 2 closed).
  std::string ClubOf(RawClient& owner, int type, double minTrophy = 0) {
    // The account id in the name gives each owner's club a name of its own. The description is
    // "x", which the editing test later expects to find unchanged.
    const json reply = owner.Call("Clan.CreateClan", {{"Name", "Club " + owner.accountId},
                                                      {"ClanType", type},
                                                      {"AvatarFlexData", json::object()},
                                                      {"ProfileFlexData", {{"desc", "x"}}},
                                                      {"MinClanResourceValue", minTrophy}});
    EXPECT_EQ(reply["Data"]["Status"], 0) << reply;
    return reply["Data"].value("ClanId", "");
  }
  // Needs a player with 30 gems and no club. Whichever side takes the price, 30 - 25 must leave 5
  // in the client and in the server's store; a price taken by both sides or by both taps would
  // not.
  void CreateTwice() {
    ClubScene scene;
    Frames(1);
    scene.create->Show(scene.menu);
    EXPECT_EQ(scene.create->clubImageURL, "default:clubIcon");
    scene.create->nameText->SetText("Night Riders 7");
    scene.create->descText->SetText("fast laps");
    scene.create->CreateClub();
    scene.create->CreateClub();  // a second tap while the first waits
    ASSERT_TRUE(PumpUntil([&] { return ClubNetwork::HasClub(); }));
    EXPECT_TRUE(Toasted("کلوب با موفقیت ساخته شد"));
    // Lets pending answers and a few more frames pass before counting, so that a late second
    // request or second charge would still show up in the numbers below.
    ASSERT_TRUE(Settle());
    Frames(5);
    EXPECT_EQ(Requests("Clan.CreateClan"), 1u);
    EXPECT_EQ(GameNetwork::GetGems(), 5);
    EXPECT_TRUE(PumpUntil([&] { return StoredGems() == 5; }));
    EXPECT_EQ(ClubNetwork::GetClub()->name(), "Night Riders 7");
  }
};

// Changes nothing but the server's price. With 25 here the backend takes the gems itself, and the
// client must not take them again.
class PricedClubPagesTest : public ClubPagesTest {
 protected:
  int ServerCost() const override { return 25; }
};

TEST_F(ClubPagesTest, CreatingAClubCostsItsGemsOnceWhenTheBackendTakesNothing) {
  ASSERT_TRUE(Login());
  Gems(30);
  CreateTwice();
}

TEST_F(PricedClubPagesTest, CreatingAClubCostsItsGemsOnceWhenTheBackendTakesThePrice) {
  ASSERT_TRUE(Login());
  Gems(30);
  CreateTwice();
}

TEST_F(ClubPagesTest, BadClubNamesAndTooFewGemsAreRefusedBeforeAnyRequest) {
  ASSERT_TRUE(Login());
  Gems(30);
  ClubScene scene;
  Frames(1);
  scene.create->Show(scene.menu);
  // Each row breaks one rule and names the toast for it. A hyphen is refused, although the spaces
  // and digit of "Night Riders 7" pass in CreateTwice. A name of spaces counts as missing, not as
  // wrong letters, and so does a description of spaces. The long name has 35 characters.
  struct Case {
    const char* name;
    const char* desc;
    const char* toast;
  } cases[] = {
      {"باشگاه", "x", "نام کلوب باید انگلیسی باشد"},
      {"Night-Riders", "x", "نام کلوب باید انگلیسی باشد"},
      {"", "x", "نام کلوب وارد نشده است"},
      {"    ", "x", "نام کلوب وارد نشده است"},
      {"A very long club name of many words", "x", "نام کلوب طولانی است"},
      {"Riders", "", "توضیحات کلوب وارد نشده است"},
      {"Riders", "   ", "توضیحات کلوب وارد نشده است"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neighbouring cases share a toast, so one left over from the case before would let the next
    // pass by mistake.
    toasts.clear();
    scene.create->nameText->SetText(c.name);
    scene.create->descText->SetText(c.desc);
    scene.create->CreateClub();
    EXPECT_TRUE(Toasted(c.toast));
  }
  EXPECT_EQ(Requests("Clan.CreateClan"), 0u);

  // One gem short of the price of 25. Name and description are valid this time, which leaves the
  // gems as the reason to stop.
  Gems(24);
  scene.create->Show(scene.menu);
  EXPECT_EQ(scene.create->createBtn, nullptr);  // this scene has no button; the price check still holds
  scene.create->nameText->SetText("Riders");
  scene.create->descText->SetText("x");
  scene.create->CreateClub();
  Frames(5);
  EXPECT_EQ(Requests("Clan.CreateClan"), 0u) << "too few gems: the store, not a request";
  EXPECT_FALSE(ClubNetwork::HasClub());
}

TEST_F(ClubPagesTest, JoiningFollowsTheClubsCapacityTypeAndMinimumTrophies) {
  ASSERT_TRUE(Login());
  // Three owners, because each of them creates a club and is a member of it.
  RawClient& closed = Other();
  RawClient& proud = Other();
  RawClient& byRequest = Other();
  const std::string closedId = ClubOf(closed, 2);
  const std::string proudId = ClubOf(proud, 0, 500);
  const std::string requestId = ClubOf(byRequest, 1);
  ClubScene scene;
  // The club that lets the player in comes last, so the player has no club yet during both
  // refusals.
  struct Case {
    std::string id;
    const char* toast;
    bool joins;
  } cases[] = {
      {closedId, "کلوب بسته شده است", false},
      {proudId, "میزان مدالهای شما کمتر از حداقل کلوب است", false},
      {requestId, "شما به لیست پذیرش کلوب اضافه شدید", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    toasts.clear();
    scene.details->ShowClub(scene.menu, c.id);
    // The id is compared as well, since from the second case on the page may still hold the club
    // shown before.
    ASSERT_TRUE(PumpUntil([&] { return scene.details->showingClub.has_value() && scene.details->showingClub->data.id == c.id; }));
    EXPECT_TRUE(scene.details->joinBTN->activeSelf());
    scene.details->RequestJoin();
    ASSERT_TRUE(PumpUntil([&] {
      return std::find(toasts.begin(), toasts.end(), std::string(c.toast)) != toasts.end();
    }, 5));
    // Gives a join that was wrongly sent time to reach the server before the members are counted.
    Frames(3);
    // Read from the service. The owner alone makes 1; a player waiting for approval is already
    // listed in Members, so the club by request has 2.
    EXPECT_EQ(service().Club(c.id)->at("Members").size(), c.joins ? 2u : 1u);
  }
  // The checks' order: a full club refuses first, even when also closed.
  toasts.clear();
  // Alters the page's own copy, not the server's club. With 50 of 50 members and type Closed, two
  // refusals apply at once, and the toast shows which check runs first.
  scene.details->showingClub->data.membersCount = 50;
  scene.details->showingClub->data.maxClubMembers = 50;
  scene.details->showingClub->data.type = ClubData::Type::Closed;
  scene.details->RequestJoin();
  EXPECT_TRUE(Toasted("ظرفیت کلوب تکمیل است"));
  EXPECT_FALSE(Toasted("کلوب بسته شده است"));
}

TEST_F(ClubPagesTest, LeavingAsksFirstAndTheMenuFallsBackToTheSearchTab) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  bool created = false;
  ClubNetwork::CreateClub("Drifters", "x", "default:1", 0, ClubData::Type::Public, [&] { created = true; });
  // Both are awaited: the callback reports the answer, HasClub the membership the client holds.
  ASSERT_TRUE(PumpUntil([&] { return created && ClubNetwork::HasClub(); }));
  // The second member gives the leaving admin somebody to hand the role to, which the second line
  // of the question speaks of.
  ASSERT_EQ(other.Call("Clan.Join", {{"ClanId", Clan::ClanId()}})["Data"]["Status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return Clan::Members().size() == 2; }));

  auto* window = Obj("Window")->AddComponent<ui::MessageWindow>();
  window->rootView = Obj("WindowView");
  window->descText = Text();
  ClubScene scene;
  Frames(1);
  scene.menu->Show();
  Frames(2);
  ASSERT_EQ(scene.menu->showingTabFun, "ShowMyClubTab");

  // The leave key opens the question instead of leaving.
  engine::Input::SetKey("l", true);
  // The key is down for one frame, so it counts as a single press; the frames after its release
  // let the question open.
  Frames(1);
  engine::Input::SetKey("l", false);
  Frames(3);
  EXPECT_TRUE(window->isActive);
  EXPECT_TRUE(ClubNetwork::HasClub());
  // Answers the window by its button name, without a pointer. The refusal is confirmed by a toast
  // and the club stays.
  window->DoBtn("Leave_No");
  EXPECT_TRUE(Toasted("لغو در ترک کلوب"));
  EXPECT_TRUE(ClubNetwork::HasClub());

  // The details page's leave button asks too, with the admin's second line; yes leaves.
  scene.details->ShowClub(scene.menu, Clan::ClanId());
  ASSERT_TRUE(PumpUntil([&] { return scene.details->showingClub.has_value(); }));
  EXPECT_TRUE(scene.details->leaveBTN->activeSelf());
  scene.details->Leave();
  EXPECT_EQ(window->descText->GetText(), std::string(social_ui::ClubMenu::kLeaveQuestion) +
                                            "\nشما مدیر کلوب هستین و در صورت خروج این عنوان به نفر دوم انتقال پیدا میکند");
  EXPECT_TRUE(ClubNetwork::HasClub());
  window->DoBtn("Leave_Yes");
  // Agreeing does not end the membership on the spot; it is gone when the server's answer has been
  // pumped.
  ASSERT_TRUE(PumpUntil([] { return !ClubNetwork::HasClub(); }));
  EXPECT_TRUE(Toasted("کلوب ترک شد"));
  // Refreshed by hand after the club is gone. The create tab then takes the place of the player's
  // own club tab.
  scene.menu->UpdateView();
  EXPECT_EQ(scene.menu->showingTabFun, "ShowSearchTab");
  EXPECT_TRUE(scene.menu->createClubBTN->gameObject().activeSelf());
  EXPECT_FALSE(scene.menu->myClubBTN->gameObject().activeSelf());
}

TEST_F(ClubPagesTest, EditingKeepsTheNameAndIsLeftToTheAdmin) {
  ASSERT_TRUE(Login());
  bool created = false;
  // A minimum of 42 is chosen on purpose: the selector offers 0, 100 and 500, so the edit page has
  // no state that matches it.
  ClubNetwork::CreateClub("Drifters", "night runs", "default:1", 42, ClubData::Type::Public, [&] { created = true; });
  ASSERT_TRUE(PumpUntil([&] { return created && ClubNetwork::HasClub(); }));
  ClubScene scene;
  Frames(1);
  scene.details->ShowClub(scene.menu, Clan::ClanId());
  ASSERT_TRUE(PumpUntil([&] { return scene.details->showingClub.has_value(); }));
  EXPECT_TRUE(scene.details->settingBTN->activeSelf());
  // Works through the menu ClubScene wired into the details page, so the edit page checked next is
  // scene.create.
  scene.details->EditClub();
  EXPECT_FALSE(scene.create->nameText->gameObject().activeSelf());
  EXPECT_EQ(scene.create->nameFixedText->GetText(), "Drifters");
  EXPECT_EQ(scene.create->descText->inputText, "night runs");
  EXPECT_EQ(scene.create->minMemberTrophySelector->GetIndex(), 0) << "42 is no state: the first";

  toasts.clear();
  scene.create->descText->SetText("  ");
  scene.create->EditClubDate();
  EXPECT_TRUE(Toasted("توضیحات کلوب وارد نشده است"));
  scene.create->descText->SetText("day runs");
  // The index is the value sent for the type: 1 is "Private" and is stored as ClanType 1. For the
  // trophies the text at the index counts: index 2 of 0, 100, 500 is stored as 500.
  scene.create->clubTypeSelector->SetIndex(1);
  scene.create->minMemberTrophySelector->SetIndex(2);
  scene.create->EditClubDate();
  ASSERT_TRUE(PumpUntil([&] { return std::find(toasts.begin(), toasts.end(), "کلوب با موفقیت ویرایش شد") != toasts.end(); }));
  // Taken from the service, so the edit is proved by what the server keeps and not by what the
  // page shows.
  const json stored = service().Club(Clan::ClanId()).value_or(json::object());
  EXPECT_EQ(stored.value("Name", ""), "Drifters");
  EXPECT_EQ(stored.value("ClanType", -1), 1) << "Private";
  EXPECT_EQ(stored.value("MinClanResourceValue", 0.0), 500.0);
  EXPECT_EQ(stored["ProfileFlexData"].value("desc", ""), "day runs");

  // A plain member of another club: no settings button, and the backend refuses an edit.
  bool left = false;
  // The player has to be out of the first club before joining another as a plain member.
  ClubNetwork::GetClub()->Leave([&] { left = true; });
  ASSERT_TRUE(PumpUntil([&] { return left && !ClubNetwork::HasClub(); }));
  RawClient& owner = Other();
  const std::string theirs = ClubOf(owner, 0);
  bool joined = false;
  ClubNetwork::JoinToClub(theirs, [&] { joined = true; });
  ASSERT_TRUE(PumpUntil([&] { return joined && ClubNetwork::HasClub(); }));
  scene.details->ShowClub(scene.menu, theirs);
  // The page still holds the first club until the new one has loaded, so a value alone would not
  // prove the change.
  ASSERT_TRUE(PumpUntil([&] { return scene.details->showingClub && scene.details->showingClub->data.id == theirs; }));
  EXPECT_FALSE(scene.details->settingBTN->activeSelf());
  // Opens the edit page directly, past the hidden settings button, so that the request reaches the
  // backend and its refusal is what gets tested.
  scene.create->EditClub(scene.details);
  toasts.clear();
  scene.create->descText->SetText("mine now");
  scene.create->EditClubDate();
  ASSERT_TRUE(PumpUntil([&] { return std::find(toasts.begin(), toasts.end(), "خطا در ویرایش کلوب") != toasts.end(); }));
  // Still the "x" ClubOf gave it, so the refused edit left nothing behind.
  EXPECT_EQ(service().Club(theirs).value_or(json::object())["ProfileFlexData"].value("desc", ""), "x");
}

}  // namespace
