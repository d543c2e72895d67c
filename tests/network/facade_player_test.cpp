// The facade's thin operations over the backend client: shop catalogue and remote parameters
// from the content, public objects, resources and identity, the inbox, reports and the request
// records that send nothing.
#include "facade_fixture.h"

#include "backend/velmo_server_content.h"
#include "backend/velmo_server_inbox.h"
#include "backend/velmo_server_services.h"
#include "core/force_fix_util.h"
#include "network/account_link.h"
#include "network/inbox_message.h"
#include "network/shop_items.h"

using backend::VelmoServer;

using namespace facade_test;
using nlohmann::json;
using Resource = VelmoServer::Resource;

namespace {

class FacadePlayerTest : public FacadeTest {
 protected:
  void SetUp() override {
    FacadeTest::SetUp();
    ASSERT_TRUE(Login());
  }
};

TEST_F(FacadePlayerTest, TheShopCatalogueComesFromTheContentEntities) {
  const auto items = GameNetwork::GetStoreItems();
  ASSERT_EQ(items.size(), 8u);
  // Gem packs first, then coin packs.
  EXPECT_EQ(items[0]->type, GameNetwork::StoreItem::Type::Gem);
  EXPECT_EQ(items[3]->type, GameNetwork::StoreItem::Type::Gem);
  EXPECT_EQ(items[4]->type, GameNetwork::StoreItem::Type::Coin);
  const auto pack = GameNetwork::GetStoreItemBySku("gem_pack_2");
  ASSERT_TRUE(pack);
  EXPECT_EQ(static_cast<int32_t>(pack->count), 150);
  EXPECT_EQ(static_cast<int32_t>(pack->freeCount), 15);
  EXPECT_EQ(static_cast<int32_t>(pack->costRials), 1290000);
  EXPECT_EQ(static_cast<int32_t>(pack->costRialsDiscount), 1090000);
  EXPECT_EQ(pack->skuDiscount, "gem_pack_2_off");
  EXPECT_EQ(pack->discountPersent, 16);
  EXPECT_TRUE(pack->firstByDiscount && pack->showOnStartup && pack->recommended);
  EXPECT_EQ(pack->discountEndDateTime, Velmo::Core::DateTime(2030, 12, 31, 23, 59, 59));
  EXPECT_EQ(GameNetwork::GetStoreItemBySku("GEM_PACK_2"), nullptr);
  EXPECT_EQ(GameNetwork::GetStoreItemBySku("nope"), nullptr);
  // The record's own JSON form reads back.
  const auto copy = GameNetwork::StoreItem::Pars(pack->ToJObject());
  EXPECT_EQ(copy->ToJObject(), pack->ToJObject());
  EXPECT_EQ(pack->ToJObject()["recommended"], "True");

  const auto promotions = GameNetwork::GetPromotionItems();
  ASSERT_EQ(promotions.size(), 5u);
  EXPECT_EQ(promotions[0]->sku, "bundle_noruz");
  EXPECT_EQ(static_cast<int32_t>(promotions[0]->costRials), 1990000);
  const auto gambles = GameNetwork::GetGambleItems();
  ASSERT_EQ(gambles.size(), 4u);
  EXPECT_EQ(gambles[3]->id, 4);
  EXPECT_EQ(static_cast<int32_t>(gambles[3]->coins), 10000);
  EXPECT_EQ(static_cast<int32_t>(gambles[3]->level), 20);
  EXPECT_TRUE(GameNetwork::GetPurchases().empty());

  // The store products of the content, each naming its reward entity.
  ASSERT_TRUE(VelmoServer::Market::ShopProducts());
  ASSERT_EQ(VelmoServer::Market::ShopProducts()->size(), 8u);
  const auto reward = VelmoServer::Market::ShopProducts()->front().GetEntity("Reward");
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward->group, "ShopGem");
}

TEST_F(FacadePlayerTest, EachLoginReplacesTheStoreProducts) {
  const json products = json::array(
      {{{"ProductId", "gem_small"}, {"IRR_Price", 120000.5}, {"Dullers_Price", 0.49}, {"KeyEntitys", json::array()}},
       {{"ProductId", "gem_big"},
        {"IRR_Price", 900000},
        {"Dullers_Price", 3.99},
        {"KeyEntitys",
         {{{"Key", "Lost"}, {"EntityGroup", "Nowhere"}, {"EntityName", "Nothing"}},
          {{"Key", "Reward"}, {"EntityGroup", "ShopGem"}, {"EntityName", "GemPack2"}}}}}});
  service().OverrideContent("StoreProducts", products.dump());
  Restart();
  ASSERT_TRUE(Login());
  const auto& list = VelmoServer::Market::ShopProducts();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);  // the six of the first login are gone
  EXPECT_EQ((*list)[0].ProductId, "gem_small");
  EXPECT_DOUBLE_EQ((*list)[0].IRR_Price, 120000.5);
  EXPECT_DOUBLE_EQ((*list)[1].Dullers_Price, 3.99);
  const auto reward = (*list)[1].GetEntity("Reward");
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward->name, "GemPack2");
  // No key entries, a key in other letters, or an entity the content lacks: no entity.
  EXPECT_EQ((*list)[0].GetEntity("Reward"), nullptr);
  EXPECT_EQ((*list)[1].GetEntity("reward"), nullptr);
  EXPECT_EQ((*list)[1].GetEntity("Lost"), nullptr);
  service().ClearContentFaults();
}

TEST_F(FacadePlayerTest, RemoteParametersReadTheContentEntities) {
  EXPECT_EQ(GameNetwork::RemoteKeyValueInt("DailyVideoCount"), 10.0f);
  EXPECT_EQ(GameNetwork::RemoteKeyValueInt("TimerTime.NextVideo.Default"), 5.0f);
  EXPECT_TRUE(GameNetwork::RemoteKeyValueBool("useNewWolrds"));
  EXPECT_EQ(GameNetwork::RemoteKeyValueString("NoruzStart"), "3/14/2024 12:00:00 AM");
  EXPECT_FLOAT_EQ(GameNetwork::RemoteEvalulateLineValue("XpCurve", 2), 100.0f);
  EXPECT_EQ(GameNetwork::RemoteParam_0_To_100(), 100.0f);
  EXPECT_EQ(GameNetwork::GetFuelCount(), 5);
  // This account's own register date, on the server's day.
  const auto registered = GameNetwork::GetRegisterDateTime();
  EXPECT_LT((Velmo::Core::DateTime::UtcNow() - registered).Duration().TotalMinutes(), 5.0);
  // What the entity lacks reads as the type's empty value.
  EXPECT_EQ(GameNetwork::RemoteKeyValueInt("NoSuchKey"), 0.0f);
  EXPECT_FALSE(GameNetwork::RemoteKeyValueBool("NoSuchKey"));
  EXPECT_EQ(GameNetwork::RemoteKeyValueString("NoSuchKey"), "");
  EXPECT_EQ(GameNetwork::RemoteEvalulateLineValue("NoSuchKey", 1), 0.0f);
  EXPECT_EQ(GameNetwork::RemoteKeyValueInt("NoruzStart"), 0.0f);  // text that is no integer
}

TEST_F(FacadePlayerTest, PublicObjectsLiveInTheProfileDocument) {
  EXPECT_EQ(GameNetwork::GetPublicObject("CAR", "never"), json::object());
  GameNetwork::SetPublicObject("CAR", "Hornet", json{{"score", 310}});
  GameNetwork::SetPublicObject("CAR", "Broken", std::string("{not json"));
  GameNetwork::SetPublicObject("CAR", "Viper", std::string("{\"score\": 280}"));
  EXPECT_EQ(GameNetwork::GetPublicObject("CAR", "Hornet"), (json{{"score", 310}}));
  EXPECT_EQ(GameNetwork::GetPublicObject("CAR", "Broken"), json::object());
  const auto cars = GameNetwork::GetPublicObjectsByTag("CAR");
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[1], (json{{"score", 280}}));
  EXPECT_TRUE(GameNetwork::GetPublicObjectsByTag("NEVER").empty());
  EXPECT_EQ((*VelmoServer::ProfileFlexData())["PublicObject"]["CAR"]["Broken"].asString(), "{not json");
  ASSERT_TRUE(testing_support::PumpUntil([&] {
    const auto a = service().AccountById(VelmoServer::AccountId());
    return a && (*a)["Profile"].contains("PublicObject");
  }));
  const Zandrel::PublicObject record("CAR", "Hornet", json::parse("{\n\"a\": 1\n}"));
  EXPECT_EQ(record.jObject.find('\n'), std::string::npos);
  EXPECT_FALSE(Zandrel::PublicObject("CAR", "x", nullptr).hasData());
}

TEST_F(FacadePlayerTest, ResourcesAreWholeNumbersAndChangesAreHeard) {
  EXPECT_EQ(GameNetwork::GetLevel(), 1);  // a fresh account has no "Level"
  Resource::Set("Coin", 99.5f);
  EXPECT_FALSE(GameNetwork::UseCoins(100));
  EXPECT_EQ(GameNetwork::GetCoins(), 99);
  Resource::Set("Coin", 100);
  EXPECT_TRUE(GameNetwork::UseCoins(100));
  EXPECT_EQ(GameNetwork::GetCoins(), 0);
  const int64_t gems = GameNetwork::GetGems();  // a new account's starting gems
  GameNetwork::EarnGems(7);
  EXPECT_TRUE(GameNetwork::HasGems(gems + 7));
  EXPECT_FALSE(GameNetwork::UseGems(gems + 8));
  EXPECT_TRUE(GameNetwork::UseGems(2));
  EXPECT_EQ(GameNetwork::GetGems(), gems + 5);
  Resource::Set("Flag", 3);
  GameNetwork::EarnLeagueFlag(-5);
  EXPECT_EQ(GameNetwork::GetLeagueFlag(), 0);
  Resource::Set("Trophy", 3e9f);  // beyond 32 bits: held at the edge, not wrapped
  EXPECT_EQ(GameNetwork::GetTrophy(), INT32_MAX);
  EXPECT_EQ(GameNetwork::GetLeagueTrophy(), 3000000000LL);

  int levels = 0, xp = 0, nick = 0, avatar = 0;
  GameNetwork::onChangeLevel() += [&] { ++levels; };
  GameNetwork::onChangeExperience() += [&] { ++xp; };
  GameNetwork::onChangeNickname() += [&] { ++nick; };
  GameNetwork::onChangeAvatar() += [&] { ++avatar; };
  GameNetwork::LevelUp();
  EXPECT_EQ(GameNetwork::GetLevel(), 2);
  EXPECT_EQ(levels, 2);  // the facade's own raise and the watch of the resource both speak
  GameNetwork::SetExperience(40);
  EXPECT_EQ(GameNetwork::GetExperience(), 40);
  EXPECT_EQ(xp, 2);
  GameNetwork::SetNickname("Driver");
  GameNetwork::SetAvatar("img-1");
  EXPECT_EQ(GameNetwork::GetNickname(), "Driver");
  EXPECT_EQ(GameNetwork::GetAvatar(), "img-1");
  EXPECT_EQ(nick, 1);
  EXPECT_EQ(avatar, 1);
  EXPECT_EQ(GameNetwork::GetAccountId(), VelmoServer::AccountId());
  EXPECT_EQ(GameNetwork::GetServerDateTime(), VelmoServer::ServerTime_utc());
  ASSERT_TRUE(testing_support::PumpUntil([&] {
    const auto a = service().AccountById(VelmoServer::AccountId());
    return a && a->value("Nickname", "") == "Driver" && a->value("Avatar", "").find("img-1") != std::string::npos;
  }));
}

// The inbox: the first page of 50 the login fetches, plus the messages pushed since.
TEST_F(FacadePlayerTest, TheInboxIsTheLoginsFirstPagePlusPushedMessages) {
  ASSERT_TRUE(Settle());  // the login's own page is in
  EXPECT_TRUE(GameNetwork::GetInboxMessages().empty());
  const std::string me = VelmoServer::AccountId();
  const auto now = Velmo::Core::DateTime::UtcNow();
  auto send = [&](const std::string& subject, double daysAgo, const json& data) {
    const auto stored = service().SendInboxMessage(me, {{"subject", subject},
                                                        {"body", "b" + subject},
                                                        {"flexData", data.dump()},
                                                        {"dateTime", now.AddDays(-daysAgo).ToRoundTripString()}});
    EXPECT_TRUE(stored);
    return stored.value_or(json::object()).value("id", "");
  };
  auto subjects = [] {
    std::vector<std::string> out;
    for (const auto& m : GameNetwork::GetInboxMessages()) out.push_back(m->title);
    return out;
  };
  const int unreadBefore = GameNetwork::GetUnreadInboxCount();
  send("old", 2, json::object());
  const std::string giftId =
      send("gift", 0.5, {{"link", "https://x"}, {"imgLink", "img"}, {"gift", {{"gem", 5}, {"coin", 100}}}});
  send("done", 0.2, {{"_meta_isDone", "True"}});
  ASSERT_TRUE(testing_support::PumpUntil([] { return GameNetwork::GetInboxMessages().size() == 3; }));
  // Keys 1.5, 2.2 (done counts a day older) and 3.
  EXPECT_EQ(subjects(), (std::vector<std::string>{"gift", "done", "old"}));
  EXPECT_EQ(GameNetwork::GetUnreadInboxCount(), unreadBefore + 3);
  const auto gift = GameNetwork::GetInboxMessages()[0];
  EXPECT_EQ(gift->id, giftId);
  EXPECT_EQ(gift->description, "bgift");
  EXPECT_EQ(gift->link, "https://x");
  EXPECT_EQ(gift->imgLink, "img");
  EXPECT_EQ(gift->gift.gem, 5);
  EXPECT_EQ(static_cast<int32_t>(gift->gift.coin), 100);
  EXPECT_EQ(gift->gift.car, "");
  EXPECT_EQ(gift->type(), GameNetwork::InboxMessage::Type::Private);
  EXPECT_FALSE(gift->isRead);
  EXPECT_NEAR(gift->timeSpan.TotalDays(), 0.5, 0.01);

  // Read once on the server; a second read sends nothing. Done stays on this device.
  gift->Read();
  gift->Read();
  ASSERT_TRUE(Settle());
  const auto reads = requests().Inputs("Inbox.ReadMessage");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].value("Id", ""), giftId);
  EXPECT_TRUE(gift->isRead);
  gift->Done();
  EXPECT_TRUE(gift->isDone);

  // The next login's list is the server's: the read mark kept, the local done mark gone.
  Restart();
  ASSERT_TRUE(Login());
  ASSERT_TRUE(testing_support::PumpUntil([] { return GameNetwork::GetInboxMessages().size() == 3; }));
  EXPECT_EQ(subjects(), (std::vector<std::string>{"done", "gift", "old"}));  // 2.2, 2.5, 3
  const auto again = GameNetwork::GetInboxMessages();
  EXPECT_TRUE(again[1]->isRead);
  EXPECT_FALSE(again[1]->isDone);
  EXPECT_TRUE(again[0]->isDone);
  EXPECT_EQ(GameNetwork::GetUnreadInboxCount(), 2);

  // Only the first page of 50 comes with a login; a later push is added to it.
  Restart();
  for (int i = 0; i < 50; ++i) send("filler" + std::to_string(i), 0.1, json::object());
  ASSERT_TRUE(Login());
  ASSERT_TRUE(testing_support::PumpUntil([] { return GameNetwork::GetInboxMessages().size() == 50; }));
  for (const auto& s : subjects()) EXPECT_EQ(s.rfind("filler", 0), 0u) << s;
  send("late", 0, json::object());
  ASSERT_TRUE(testing_support::PumpUntil([] { return GameNetwork::GetInboxMessages().size() == 51; }));
  EXPECT_EQ(subjects().front(), "late");
}

TEST_F(FacadePlayerTest, ReportsLogAndTheRequestBaseSendsNothing) {
  GameNetwork::ReportAccount("A123");
  EXPECT_TRUE(log->Contains("account id : A123       reason : "));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return log->Contains("report success"); }));
  const auto reports = service().Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].value("AccountId", ""), "A123");
  EXPECT_EQ(reports[0].value("Reason", "x"), "");
  EXPECT_EQ(reports[0].value("From", ""), VelmoServer::AccountId());
  // The invitation's requests are built and dropped: no callback, nothing on the wire.
  GameNetwork::SetInteger("inviteFriendCount", 3);
  EXPECT_EQ(GameNetwork::invite().inviteCount(), 3);
  bool called = false;
  GameNetwork::invite().SetCode("CODE", [&](GameNetwork::Invite::Status) { called = true; });
  GameNetwork::invite().GetCode([&](const std::string&) { called = true; });
  testing_support::PumpUntil([] { return false; }, 0.2);
  EXPECT_FALSE(called);
  for (const auto& name : requests().Names()) EXPECT_EQ(name.find("invite"), std::string::npos) << name;
  GameNetwork::SetFirebaseToken("push-token");
  EXPECT_EQ(VelmoServer::Firebase::Token().value_or(""), "push-token");
}

}  // namespace
