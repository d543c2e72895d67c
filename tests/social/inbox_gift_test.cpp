// Gifts in the inbox against the local backend: granted once, only for mail the server sent,
// and not again once the game starts anew and fetches the inbox again.
#include <gtest/gtest.h>

#include "backend/velmo_server_inbox.h"
#include "network/inbox_message.h"
#include "social/game_network_social.h"
#include "social/social_fixture.h"

using backend::VelmoServer;
using social_test::json;
using social_test::PumpUntil;
using Zandrel::GameNetwork;
using Zandrel::SocialNetwork;
using Outcome = SocialNetwork::GiftOutcome;

namespace {

class InboxGiftTest : public social_test::SocialTest {
 protected:
  static std::shared_ptr<GameNetwork::InboxMessage> Mail(const std::string& subject) {
    for (const auto& m : GameNetwork::GetInboxMessages())
      if (m->title == subject) return m;
    return nullptr;
  }
  static bool HasMail(const std::string& subject) {
    return PumpUntil([&] { return Mail(subject) != nullptr; });
  }
  static std::optional<Outcome> Collect(const std::shared_ptr<GameNetwork::InboxMessage>& message) {
    std::optional<Outcome> outcome;
    SocialNetwork::CollectGift(message, [&](const Outcome& o) { outcome = o; });
    PumpUntil([&] { return outcome.has_value(); });
    return outcome;
  }
  // The server's own copy of the account's resource.
  double Stored(const std::string& resource) {
    const auto account = service().AccountById(VelmoServer::AccountId());
    return account ? (*account)["Resources"][resource].value("Value", -1.0) : -1.0;
  }
};

}  // namespace

TEST_F(InboxGiftTest, AGiftIsGrantedOnceAndOnlyForTheServersMail) {
  ASSERT_TRUE(Login());
  const std::string me = VelmoServer::AccountId();
  auto& other = Other();
  const json gift = {{"gift", {{"coin", 300}, {"gem", 4}}}};
  ASSERT_TRUE(service().SendInboxMessage(me, {{"fromId", "SERVER"}, {"subject", "prize"}, {"flexData", gift}}));
  // Mail from a player: the server drops the gift it claims; one stored with the server's
  // gift mark but another sender is refused by the device and by the server.
  ASSERT_EQ(other.Call("Inbox.Send", {{"accountId", me}, {"subject", "from a player"}, {"body", "b"},
                                      {"flexData", {{"gift", {{"coin", 5000}}}}}})["Status"],
            true);
  ASSERT_TRUE(service().SendInboxMessage(me, {{"fromId", other.accountId}, {"subject", "forged"}, {"flexData", gift}}));
  ASSERT_TRUE(HasMail("prize") && HasMail("from a player") && HasMail("forged"));
  EXPECT_EQ(Mail("prize")->gift.coin.GetValue(), 300);
  EXPECT_EQ(Mail("from a player")->gift.coin.GetValue(), 0);

  const int coins = GameNetwork::GetCoins();
  const int gems = GameNetwork::GetGems();
  for (const char* subject : {"from a player", "forged"}) {
    SCOPED_TRACE(subject);
    const auto outcome = Collect(Mail(subject));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->granted);
    EXPECT_EQ(outcome->error, "NotFromServer");
    // Asked directly, the server refuses as well.
    std::optional<bool> granted;
    Mail(subject)->inboxMessage()->Action("Collect", nullptr, [&](Velmo::Data::FlexData::Ptr out) {
      granted = out->Item("granted")->asBool();
    });
    ASSERT_TRUE(PumpUntil([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
  }

  const auto prize = Mail("prize");
  const auto first = Collect(prize);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->granted) << first->error;
  EXPECT_EQ(first->coins, 300);
  EXPECT_EQ(first->gems, 4);
  EXPECT_TRUE(prize->isDone);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 300);
  EXPECT_EQ(GameNetwork::GetGems(), gems + 4);

  // Again on this device, or past its done mark straight to the server: nothing more.
  const auto second = Collect(prize);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->granted);
  prize->isDone = false;
  const auto forced = Collect(prize);
  ASSERT_TRUE(forced);
  EXPECT_FALSE(forced->granted);
  EXPECT_EQ(forced->error, "AlreadyCollected");
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 300);
  EXPECT_EQ(GameNetwork::GetGems(), gems + 4);
  ASSERT_TRUE(PumpUntil([&] { return Stored("Coin") == coins + 300; }));

  // The game starts anew: the fetched mail carries the server's done mark.
  Restart();
  ASSERT_TRUE(Login());
  ASSERT_TRUE(HasMail("prize"));
  EXPECT_TRUE(Mail("prize")->isDone);
  const auto afterLogin = Collect(Mail("prize"));
  ASSERT_TRUE(afterLogin);
  EXPECT_FALSE(afterLogin->granted);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 300);
  EXPECT_EQ(Stored("Coin"), coins + 300);
  EXPECT_EQ(Stored("Gem"), gems + 4);
}
