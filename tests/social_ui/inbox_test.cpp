// The inbox menus against the local backend: the row's preview and gift icons, the detail
// page's buttons, and a gift collected in steps once.
#include <gtest/gtest.h>

#include "engine/loop.h"
#include "network/game_network.h"
#include "social_ui/inbox_menus.h"
#include "social_ui_fixture.h"

using social_ui::InboxDetailMenu;
using social_ui::InboxMenu;
using social_ui::PublicInboxItem;
using Zandrel::GameNetwork;
using namespace social_ui_test;

namespace {

// Checks a row's layout without any login, and a gift's whole way from the server's mailbox
// through the detail page to the balance.
class InboxTest : public SocialUiTest {
 protected:
  static PublicInboxItem* Row() {
    auto* row = Obj("InboxRow")->AddComponent<PublicInboxItem>();
    row->gemRoot = Obj("Gem");
    row->coinRoot = Obj("Coin");
    row->carRoot = Obj("Car");
    row->plus0 = Obj("Plus0");
    row->plus1 = Obj("Plus1");
    row->line1 = Text();
    return row;
  }
  // Null until the message has arrived, so it serves as a wait condition too. With equal titles
  // the first one is returned.
  static std::shared_ptr<GameNetwork::InboxMessage> Mail(const std::string& subject) {
    for (const auto& m : GameNetwork::GetInboxMessages())
      if (m->title == subject) return m;
    return nullptr;
  }
  // Engine time in steps of 1/60, not real time: 3.6 seconds are about 216 frames.
  static void GameSeconds(float s) {
    for (float t = 0; t < s; t += 1.0f / 60.0f) engine::Loop::Frame(1.0f / 60.0f);
  }
};

TEST_F(InboxTest, APreviewKeepsTwoLinesAndItsWidthFollowsTheGiftIcons) {
  // With width 10 the first paragraph breaks between words after "aaaa bbbb " and fills both
  // lines, so the later paragraphs are dropped. The second line is indented by two spaces.
  EXPECT_EQ(PublicInboxItem::FixString(10, 2, "aaaa bbbb cccc dddd\nsecond line\nthird"), "aaaa bbbb \n  cccc dddd ");
  // Here the width is no limit, so the text's own line breaks divide it, and the third line is
  // cut.
  EXPECT_EQ(PublicInboxItem::FixString(103, 2, "one\ntwo\nthree"), "one \n  two ");

  // The more icons, the less text: 103 without a gift, 85 with one, 80 with two, 55 with three. A
  // plus stands between neighbours, so two icons need one and three need two. The car moves 1.7
  // for each icon before it.
  struct Case {
    int gem, coin;
    const char* car;
    float carX;
    bool plus0, plus1;
    int width;
  } cases[] = {
      {5, 0, "", 0, false, false, 85},
      {0, 100, "r8", 1.7f, true, false, 80},
      {5, 100, "r8", 3.4f, true, true, 55},
      {0, 0, "", 0, false, false, 103},
  };
  const std::string text(300, 'w');
  for (const Case& c : cases) {
    auto message = std::make_shared<GameNetwork::InboxMessage>();
    message->gift.gem = c.gem;
    message->gift.coin = c.coin;
    message->gift.car = c.car;
    message->description = text + " " + text;
    PublicInboxItem* row = Row();
    row->Init(message, nullptr, 9);
    EXPECT_EQ(row->plus0->activeSelf(), c.plus0) << c.width;
    EXPECT_EQ(row->plus1->activeSelf(), c.plus1) << c.width;
    // A gift without a car has no position to check.
    if (*c.car) {
      EXPECT_FLOAT_EQ(row->carRoot->transform().localPosition().x, c.carX);
    }
    EXPECT_EQ(row->line1->GetText(), PublicInboxItem::FixString(c.width, 2, message->description));
  }
}

TEST_F(InboxTest, AGiftIsCollectedInStepsOnceAndADoneMessageOffersOnlyOk) {
  ASSERT_TRUE(Login());
  const json gift = {{"gift", {{"coin", 300}, {"gem", 4}}}};
  // Put into the mailbox by the service itself, so no second player is needed; the client learns
  // of it while pumping.
  ASSERT_TRUE(service().SendInboxMessage(GameNetwork::GetAccountId(),
                                         {{"fromId", "SERVER"}, {"subject", "prize"}, {"flexData", gift}}));
  ASSERT_TRUE(PumpUntil([] { return Mail("prize") != nullptr; }));
  auto* back = Obj("Back")->AddComponent<ui::Page>();
  back->rootView = Obj("BackView");
  auto* detail = Obj("Detail")->AddComponent<InboxDetailMenu>();
  detail->rootView = Obj("DetailView");
  detail->okBtn = Obj("Ok");
  detail->collectBtn = Obj("Collect");
  detail->openLinkBtn = Obj("Link");
  Frames(1);
  detail->ShowDetail(Mail("prize"), back);
  EXPECT_TRUE(detail->collectBtn->activeSelf());
  EXPECT_FALSE(detail->okBtn->activeSelf());
  EXPECT_FALSE(detail->openLinkBtn->activeSelf());
  // Taken before collecting, so the checks depend on the gift and not on what a new account starts
  // with.
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  detail->Collect();
  detail->Collect();  // a second tap while collecting
  ASSERT_TRUE(PumpUntil([&] { return GameNetwork::GetCoins() == coins + 300; }));
  // Not waited for separately: by the time the coins are in, the gems must be too.
  EXPECT_EQ(GameNetwork::GetGems(), gems + 4);
  EXPECT_TRUE(detail->rootView->activeSelf()) << "the fly-ins take their time";
  GameSeconds(3.6f);
  EXPECT_FALSE(detail->rootView->activeSelf()) << "back after the last gift's wait";

  // The message is looked up again and now counts as done, so the page swaps its buttons.
  detail->ShowDetail(Mail("prize"), back);
  EXPECT_TRUE(detail->okBtn->activeSelf());
  EXPECT_FALSE(detail->collectBtn->activeSelf());
  // Called directly although its button is hidden. The waiting below gives a second payment time
  // to appear before the coins are compared.
  detail->Collect();
  ASSERT_TRUE(Settle());
  Frames(5);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 300) << "collected once";
}

}  // namespace
