// The store against the local backend: packs and bundles granted only after the backend
// verified the purchase, a purchase paid before a restart granted once at the next start, the
// first-buy window on the server clock, expired discounts at full price, and the badges.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "campaign/promotion_bundle_menu.h"
#include "campaign/owned_cars.h"
#include "campaign/pref_dates.h"
#include "campaign/store_menu.h"
#include "campaign/store_purchase.h"
#include "core/ctime.h"
#include "core/force_fix_util.h"
#include "core/util_old.h"
#include "engine/loop.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "platform/billing.h"
#include "progression_fixture.h"

using campaign::StoreMenu;
using campaign::StorePurchase;
using platform::Billing;
using namespace progression_test;

namespace {

// Both helpers drive the real purchase and store code. The cached page belongs to the world it was
// made in, so a test that restarts after calling Store() must set store back to nullptr, or it
// goes on with the page from before the restart.
class StoreTest : public ProgressionWorld {
 protected:
  // Pumps the game loop until the callback stores an outcome. An empty result means none came
  // within the limit, which is why callers assert on it, or compare the optional directly, where
  // empty equals no outcome.
  std::optional<StorePurchase::Outcome> Buy(const std::string& sku, const nlohmann::json& payload) {
    std::optional<StorePurchase::Outcome> outcome;
    StorePurchase::Buy(sku, payload, [&outcome](StorePurchase::Outcome o) { outcome = o; });
    testing_support::PumpUntil([&] { return outcome.has_value(); }, 10);
    return outcome;
  }
  StoreMenu* Store() {
    if (!store) store = engine::Object::Create("Store")->AddComponent<StoreMenu>();
    return store;
  }
  StoreMenu* store = nullptr;
};

TEST_F(StoreTest, APackIsGrantedOnlyAfterAVerifiedPurchase) {
  using O = StorePurchase::Outcome;
  // The rows run in order against one account: "reused token" is refused only because the first
  // row has already spent the token "first". Coins and gems are the change made by that row, not
  // totals.
  struct Row {
    const char* name;
    Billing::Answer answer;
    const char* sku;
    const char* token;  // forced purchase token; empty: a fresh one
    O outcome;
    int64_t coins, gems;
  } rows[] = {
      {"paid coin pack", Billing::Answer::Purchase, "coin_pack_1", "first", O::Granted, 5000, 0},
      {"cancelled", Billing::Answer::Cancel, "coin_pack_1", "", O::Cancelled, 0, 0},
      {"payment failed", Billing::Answer::Fail, "coin_pack_1", "", O::Failed, 0, 0},
      {"unknown product", Billing::Answer::Purchase, "coin_pack_9", "", O::Refused, 0, 0},
      {"reused token", Billing::Answer::Purchase, "coin_pack_1", "first", O::Refused, 0, 0},
      {"discounted gem pack", Billing::Answer::Purchase, "gem_pack_2_off", "", O::Granted, 0, 150},
  };
  for (const Row& r : rows) {
    Billing::behaviour().answer = r.answer;
    Billing::behaviour().forcedToken = r.token;
    // Balances and the purchase count are read anew for each row, since granted rows leave their
    // coins, gems and purchase behind for the rows after them.
    const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
    const size_t purchases = GameNetwork::GetPurchases().size();
    const auto outcome = Buy(r.sku, {{"kind", "pack"}});
    ASSERT_TRUE(outcome) << r.name;
    EXPECT_EQ(*outcome, r.outcome) << r.name;
    EXPECT_EQ(GameNetwork::GetCoins() - coins, r.coins) << r.name;
    EXPECT_EQ(GameNetwork::GetGems() - gems, r.gems) << r.name;
    // A refused, failed or cancelled payment must leave no purchase record either, so the count
    // grows by one on Granted and stays put otherwise.
    EXPECT_EQ(GameNetwork::GetPurchases().size() - purchases, r.outcome == O::Granted ? 1u : 0u) << r.name;
    EXPECT_TRUE(Billing::Owned().empty()) << r.name;  // consumed, or dropped once refused
  }
  // The verified purchases are the account's, in the next login's content.
  Restart();
  // Two of the six rows were granted, the first and the last, and the list keeps that order. The
  // second price is the one recorded for gem_pack_2_off.
  ASSERT_EQ(GameNetwork::GetPurchases().size(), 2u);
  EXPECT_EQ(GameNetwork::GetPurchases()[0].sku, "coin_pack_1");
  EXPECT_EQ(GameNetwork::GetPurchases()[0].priceRials, 250000);
  EXPECT_EQ(GameNetwork::GetPurchases()[1].priceRials, 1090000);
}

// Pays through Billing directly instead of StorePurchase::Buy. The listener only notes the
// payment, so nothing in this session grants the pack and the purchase is left owned for the next
// start to find.
TEST_F(StoreTest, APurchasePaidBeforeARestartIsGrantedOnceAtTheNextStart) {
  struct Row {
    const char* name;
    bool verifiedBeforeRestart;  // the backend said yes, the game closed before granting
  } rows[] = {{"paid, not verified", false}, {"verified, not granted", true}};
  for (const Row& r : rows) {
    bool paid = false;
    Billing::Listener listener;
    listener.onPurchased = [&paid](const Billing::Purchase&) { paid = true; };
    Billing::Buy("gem_pack_1", nlohmann::json{{"kind", "pack"}}.dump(), listener);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return paid; }, 5)) << r.name;
    if (r.verifiedBeforeRestart) {
      bool answered = false;
      const auto owned = Billing::Owned();
      ASSERT_EQ(owned.size(), 1u);
      // Sends the verification by hand, so the backend has accepted this token while the player
      // has received nothing. The next start must still grant it, unlike the reused token of the
      // pack test, whose goods were already handed out.
      backend::VelmoServer::Request("Purchase.Verify", {{"sku", owned[0].sku}, {"token", owned[0].token}},
                                    [&answered](const backend::VelmoServer::ResponseClass& response) {
                                      answered = response.result.value("Success", false);
                                    });
      ASSERT_TRUE(testing_support::PumpUntil([&] { return answered; }, 5)) << r.name;
    }
    // Taken after the payment and before the restart, so the 50 gems can only come from the start
    // itself. The second row's baseline already includes the first row's 50.
    const int64_t gems = GameNetwork::GetGems();
    Restart();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return GameNetwork::GetGems() == gems + 50; }, 10)) << r.name;
    EXPECT_TRUE(Billing::Owned().empty()) << r.name;
    Restart();
    // There is no event to wait for when nothing should happen. The half second gives a second
    // grant time to show up before the balance is compared.
    Pump(0.5);
    EXPECT_EQ(GameNetwork::GetGems(), gems + 50) << r.name;  // once
  }
}

TEST_F(StoreTest, ABundleIsGrantedOnlyAfterAVerifiedPurchase) {
  using campaign::PromotionBundle;
  using campaign::PromotionBundleMenu;
  auto* page = engine::Object::Create("Promotion")->AddComponent<PromotionBundleMenu>();
  // Filled by hand rather than by a Create method, so the coins, gems and look checked below are
  // fixed. The end lies ten hours ahead on the server clock, which keeps the bundle running for
  // the whole test.
  PromotionBundle bundle;
  bundle.id = "77";
  bundle.sku = "bundle_starter";
  bundle.carCodeName = "simorgh";
  bundle.coinCount = 3000;
  bundle.gemCount = 7;
  bundle.discountCostRials = 490000;
  bundle.carDataJson = R"({"name":"simorgh","wheels.selectedWheel":"w3","baseMaterial":"gold"})";
  bundle.endDate = campaign::WritePrefDate(GameNetwork::GetServerDateTime().AddHours(10));
  ASSERT_TRUE(PromotionBundleMenu::AddPromotionBundle(bundle));
  EXPECT_FALSE(PromotionBundleMenu::AddPromotionBundle(bundle));  // one bundle per car
  page->Show();
  ASSERT_TRUE(page->showingPromotionBundle);

  Billing::behaviour().answer = Billing::Answer::Cancel;
  page->BuyItem();
  Pump(1);
  EXPECT_FALSE(campaign::OwnsCar("simorgh"));
  // A cancelled payment must not use up the offer: the same bundle is bought successfully in the
  // next step.
  EXPECT_TRUE(PromotionBundleMenu::IsInAvailabePromoteList("simorgh"));

  Billing::behaviour().answer = Billing::Answer::Purchase;
  // The token is named so that the "reused token" row further down can replay it after this
  // purchase has spent it.
  Billing::behaviour().forcedToken = "bundle-paid";
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  page->BuyItem();
  // The wait ends on car ownership and the balances and parts are read with no more pumping, so
  // the grant has to deliver them together with the car.
  ASSERT_TRUE(testing_support::PumpUntil([] { return campaign::OwnsCar("simorgh"); }, 10));
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 3000);
  EXPECT_EQ(GameNetwork::GetGems(), gems + 7);
  EXPECT_TRUE(GameNetwork::GetBoolean("simorgh.wheels.wheel.w3", false));
  EXPECT_TRUE(GameNetwork::GetBoolean("simorgh.baseMaterial.gold", false));
  EXPECT_TRUE(GameNetwork::GetBoolean("simorgh.hood.", false));  // absent in the look: empty value
  // Once sold, the car leaves the available list but still counts as a duplicate, so the two
  // checks give opposite answers for the same car.
  EXPECT_FALSE(PromotionBundleMenu::IsInAvailabePromoteList("simorgh"));
  EXPECT_TRUE(campaign::IsDuplicatePromote("simorgh"));
  EXPECT_FALSE(engine::PlayerPrefs::GetString("BuyingBundle", "").empty());

  // Another running bundle: a failed payment or a replayed token grant nothing.
  bundle.id = "79";
  // A new car is needed because simorgh would be turned down as a duplicate. The sku, contents and
  // end date carry over from the first bundle.
  bundle.carCodeName = "pejvak";
  ASSERT_TRUE(PromotionBundleMenu::AddPromotionBundle(bundle));
  struct Row {
    const char* name;
    Billing::Answer answer;
    const char* token;
  } rows[] = {{"payment failed", Billing::Answer::Fail, ""}, {"reused token", Billing::Answer::Purchase, "bundle-paid"}};
  for (const Row& r : rows) {
    Billing::behaviour().answer = r.answer;
    Billing::behaviour().forcedToken = r.token;
    page->Show();
    ASSERT_EQ(page->showingPromotionBundle->carCodeName, "pejvak") << r.name;
    page->BuyItem();
    // Neither row has a success to wait for, so the test waits for the purchase to finish and then
    // pumps a little longer to catch a late grant. The expected balances are still those after the
    // one paid bundle.
    ASSERT_TRUE(testing_support::PumpUntil([] { return !StorePurchase::busy(); }, 10)) << r.name;
    Pump(0.2);
    EXPECT_FALSE(campaign::OwnsCar("pejvak")) << r.name;
    EXPECT_TRUE(PromotionBundleMenu::IsInAvailabePromoteList("pejvak")) << r.name;
    EXPECT_EQ(GameNetwork::GetCoins(), coins + 3000) << r.name;
    EXPECT_EQ(GameNetwork::GetGems(), gems + 7) << r.name;
  }
  // Clears the spent token and the forced answer. Otherwise the case below could be refused for
  // the reused token and pass without testing the empty sku.
  Billing::behaviour() = {};

  // A bundle whose price matches no product has no sku: the store refuses it, nothing is paid.
  bundle.id = "78";
  bundle.sku = "";
  bundle.carCodeName = "tondar";
  ASSERT_TRUE(PromotionBundleMenu::AddPromotionBundle(bundle));
  page->Show();
  // The unsold pejvak bundle is still running with the same end date, yet the page is expected to
  // show the one added last.
  ASSERT_EQ(page->showingPromotionBundle->carCodeName, "tondar");
  page->BuyItem();
  Pump(1);
  EXPECT_FALSE(campaign::OwnsCar("tondar"));
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 3000);
}

TEST_F(StoreTest, TheFirstBuyWindowLastsFourServerDaysAndEndsForGoodAtTheFirstPack) {
  Store();
  const auto opened = StoreMenu::FirstBuyDiscountEnd();
  EXPECT_TRUE(StoreMenu::CanShowFirstBuyDiscount());
  // Four days are 96 hours. The tolerance of 0.1 hour, six minutes, absorbs the clock moving
  // between the two reads.
  EXPECT_NEAR((opened - GameNetwork::GetServerDateTime()).TotalHours(), 96, 0.1);
  // Written once per player: a later store page keeps the first end.
  Restart();
  // Drops the page from before the restart so that the next call builds a new one, which is what
  // could wrongly start a second window.
  store = nullptr;
  Store();
  EXPECT_EQ(StoreMenu::FirstBuyDiscountEnd(), opened);

  // Reopens the gem tab on each call so the rows are built for the current server time. Rows
  // without an item, such as free ones, are skipped by the null check before firstByDiscount is
  // read.
  auto firstBuyRows = [this] {
    Store()->ShowGems();
    int n = 0;
    for (const auto& row : Store()->rows) n += row.discounted && row.item && row.item->firstByDiscount;
    return n;
  };
  EXPECT_EQ(firstBuyRows(), 1);
  AdvanceServer(3 * 86400);
  EXPECT_EQ(firstBuyRows(), 1);
  // The steps add up to 72 hours, still inside the window, and then to 96 hours and one minute,
  // just past its end.
  AdvanceServer(86400 + 60);
  EXPECT_FALSE(StoreMenu::CanShowFirstBuyDiscount());
  EXPECT_EQ(firstBuyRows(), 0);  // an expired first-buy item shows no row at all
}

TEST_F(StoreTest, ABoughtPackClosesTheWindowAndExpiredDiscountsShowFullPrice) {
  // A coin pack on a one-day discount that is not a first-buy offer.
  const auto now = GameNetwork::GetServerDateTime();
  // Starts from the shipped catalog and edits only CoinPack2, so the other entities stay valid.
  // The loops take references because the changes must land in this copy, which is then dumped as
  // the override.
  auto entities = engine::Resources::LoadJson("server_catalog").value_or(nlohmann::json::object())["Entities"];
  for (auto& e : entities)
    if (e.value("name", "") == "CoinPack2")
      for (auto& p : e["properties"]) {
        const std::string name = p["name"];
        // Property data is held as text, so numbers and the date are written as strings.
        if (name == "DiscountPersent") p["data"] = "20";
        if (name == "DiscountCostPrice") p["data"] = "700000";
        if (name == "DiscountEndDateTime")
          p["data"] = Velmo::Core::ForceFixUtil::DateTimeToString(now.AddDays(1));
      }
  // The override must be in place before the restart, because the game gets its content at login.
  backend->service().OverrideContent("Entities", entities.dump());
  Restart();
  Store()->ShowCoins();
  // Returns a pointer into the page's current rows, or null if the sku has none. Look it up again
  // after each tab change instead of keeping the result.
  auto rowOf = [this](const char* sku) -> const StoreMenu::Row* {
    for (const auto& row : Store()->rows)
      if (row.item && row.item->sku == sku) return &row;
    return nullptr;
  };
  ASSERT_TRUE(rowOf("coin_pack_2"));
  EXPECT_TRUE(rowOf("coin_pack_2")->discounted);
  EXPECT_EQ(StoreMenu::PurchaseSku(*rowOf("coin_pack_2")), "coin_pack_2");  // no discounted product
  // Catalog prices are in rials and the text is in tomans, ten rials to one: 700000 becomes
  // 70,000.
  EXPECT_EQ(rowOf("coin_pack_2")->priceDiscountedTxt, " 70,000 تومان");

  // Badges, step by step: each row does one thing, then reads the coin, gem and free badges.
  StoreMenu::budgetShowCoins() = StoreMenu::budgetShowGems() = true;
  // The steps build on each other, so the free badge falls 3, 2, 1 as rewards are taken. The coin
  // tab is not opened after the flags are set, so its badge stays at 1 until the purchase closes
  // the first-buy window. The total goes from 1 + 1 + 3 = 5 down to 0 + 0 + 1 = 1.
  struct Badge {
    const char* step;
    std::function<void()> act;
    int coin, gem, free;
  } badges[] = {
      {"window open, tabs unseen", [] {}, 1, 1, 3},  // Instagram, Telegram, the daily reward
      {"gem tab seen", [this] { Store()->ShowGems(); }, 1, 0, 3},
      {"Instagram taken", [] { GameNetwork::SetBoolean("InstagramFreeCoinGot", true); }, 1, 0, 2},
      {"daily reward claimed",
       [] { GameNetwork::SetString("lastClaimDate", campaign::WritePrefDate(GameNetwork::GetServerDateTime())); }, 1,
       0, 1},
      {"a pack bought",
       [this] { ASSERT_EQ(Buy("coin_pack_1", {{"kind", "pack"}}), StorePurchase::Outcome::Granted); }, 0, 0, 1},
  };
  for (const Badge& b : badges) {
    b.act();
    // The badges are recomputed explicitly, since an act may change only stored data, such as the
    // Instagram flag, without touching the page.
    Store()->UpdateBudgets();
    EXPECT_EQ(Store()->coinBudget, b.coin) << b.step;
    EXPECT_EQ(Store()->gemBudget, b.gem) << b.step;
    EXPECT_EQ(Store()->freeBudget, b.free) << b.step;
    EXPECT_EQ(Store()->totalBudget, b.coin + b.gem + b.free) << b.step;
  }
  EXPECT_FALSE(StoreMenu::CanShowFirstBuyDiscount());  // closed for good

  // Two days outlast the one-day discount. The tab is opened again so its rows are rebuilt at the
  // new time.
  AdvanceServer(2 * 86400);
  Store()->ShowCoins();
  ASSERT_TRUE(rowOf("coin_pack_2"));
  EXPECT_FALSE(rowOf("coin_pack_2")->discounted);
  EXPECT_EQ(rowOf("coin_pack_2")->priceTxt, " 89,000 تومان");
}

TEST_F(StoreTest, CountdownsFollowTheServerClock) {
  using Velmo::Core::CTime;
  using Velmo::Core::DateTime;
  // The text of the time left to `end`, a second either way (the frame moves the clock).
  const auto matches = [](const std::string& text, DateTime end) {
    const auto left = static_cast<int64_t>((end - GameNetwork::GetServerDateTime()).TotalSeconds());
    // Splits the seconds into days, hours, minutes and seconds and formats them with the game's
    // own function. With 90 seconds left it tries 89, 90 and 91, and 90 gives 0 days, 0 hours, 1
    // minute, 30 seconds.
    for (int64_t s : {left - 1, left, left + 1})
      if (text == Velmo::Core::Util_old::RemainTimeToText(CTime(static_cast<int32_t>(s / 86400),
                                                                static_cast<int32_t>(s % 86400 / 3600),
                                                                static_cast<int32_t>(s % 3600 / 60),
                                                                static_cast<int32_t>(s % 60))))
        return true;
    return false;
  };
  const auto frame = [] { engine::Loop::Frame(1.0f / 60.0f); };
  // With discounted set, the link is ignored and the first discounted row of the open tab is
  // returned. Otherwise the row is found by its free link.
  const auto rowOf = [this](const char* link, bool discounted) -> StoreMenu::Row* {
    for (auto& row : Store()->rows)
      if (discounted ? row.discounted : row.freeLink == link) return &row;
    return nullptr;
  };

  // The first-buy row counts down to the window's end.
  Store()->ShowGems();
  ASSERT_TRUE(rowOf("", true));
  frame();
  EXPECT_TRUE(matches(rowOf("", true)->remainTimeTxt, StoreMenu::FirstBuyDiscountEnd())) << rowOf("", true)->remainTimeTxt;
  AdvanceServer(86400);
  // The text is refreshed by the frame, so one must run after the clock jumps and before the text
  // is read.
  frame();
  EXPECT_TRUE(matches(rowOf("", true)->remainTimeTxt, StoreMenu::FirstBuyDiscountEnd())) << rowOf("", true)->remainTimeTxt;

  // The video row shows its timer until it runs out, then its button title.
  GameNetwork::AddTimer("VideoPrizeTimer", 90);
  Store()->ShowFreeCoins();
  // The pointer is kept across the frames below because no tab is opened in between. The same row
  // must change from countdown to title in place.
  StoreMenu::Row* video = rowOf("VIDEO", false);
  ASSERT_TRUE(video);
  ASSERT_TRUE(video->hasTimer);
  frame();
  EXPECT_TRUE(matches(video->priceTxt, GameNetwork::GetServerDateTime().AddSeconds(90))) << video->priceTxt;
  // 100 seconds exceed the timer's 90, so the next frame finds it run out.
  AdvanceServer(100);
  frame();
  EXPECT_FALSE(video->hasTimer);
  EXPECT_EQ(video->priceTxt, "ویدیو جایزه ای");

  // The promotion page counts down to the shown bundle's end.
  auto* page = engine::Object::Create("Promotion")->AddComponent<campaign::PromotionBundleMenu>();
  frame();  // the page starts hidden
  auto bundle = campaign::PromotionBundleMenu::CreatePromotionBundleOf("simorgh");
  ASSERT_TRUE(bundle);
  // Creating a bundle does not store it. It has to be added before Show, which picks from the
  // stored ones.
  ASSERT_TRUE(campaign::PromotionBundleMenu::AddPromotionBundle(bundle));
  page->Show();
  Pump(0.1);  // shown once its frame has been drawn
  ASSERT_TRUE(page->visible);
  frame();
  EXPECT_TRUE(matches(page->remainTimeTxt, bundle->End())) << page->remainTimeTxt;
  // Guards the match above, which would also hold for an empty text if the formatter returned one
  // for that time.
  EXPECT_FALSE(page->remainTimeTxt.empty());
}

}  // namespace
