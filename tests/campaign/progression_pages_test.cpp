// The progression's pages in the menu scene against the local backend: the hub's popup chain
// opens the daily reward on each new server day, the header and the hub open the store, whose
// pack is paid through the local billing and granted once verified, reaching level 3 leads
// from the level-up page to the game-mode page, and the hub's promotion icon and daily-mission
// label follow the running bundle and the server day.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "campaign/daily_car_mission_manager.h"
#include "campaign/daily_reward_page.h"
#include "campaign/game_mode_menu.h"
#include "campaign/level_up_menu.h"
#include "campaign/menu_pages.h"
#include "campaign/offer_pages.h"
#include "campaign/pref_dates.h"
#include "campaign/promotion_bundle_list.h"
#include "campaign/progression_pages.h"
#include "campaign/store_menu.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/menu_manager.h"
#include "frontend/menu_scenes.h"
#include "garage/atolie.h"
#include "garage/car_data.h"
#include "core/force_fix_util.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "platform/ad_network.h"
#include "platform/billing.h"
#include "progression_fixture.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/loading_manager.h"
#include "ui/ui_services.h"
#include "ui/video_ad.h"

using campaign::DailyRewardPage;
using campaign::LevelUpMenu;
using campaign::StoreMenu;
using frontend::FirstMenu;
using Popup = frontend::FirstMenu::Popup;
using namespace progression_test;

namespace {

class ProgressionPagesTest : public ProgressionWorld {
 protected:
  void SetUp() override {
    ProgressionWorld::SetUp();
    if (HasFatalFailure()) return;
    GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, "pejvak", nlohmann::json{{"name", "pejvak"}});
  }
  // The menu scene as the game's start-up registers it, shown through the loading scene.
  static bool LoadMenu() {
    auto& services = ui::UiServices::Get();
    services.facadeConnected = [] { return GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; };
    services.getBoolean = [](const std::string& key, bool def) { return GameNetwork::GetBoolean(key, def); };
    services.setBoolean = [](const std::string& key, bool value) { GameNetwork::SetBoolean(key, value); };
    GameNetwork::SetBoolean("Tutorial.first_FirstMenu", true);  // the first-visit hint seen
    frontend::RegisterMenuScenes();
    campaign::InstallMenuPages();
    campaign::InstallProgressionPages();
    ui::LoadingManager::LoadScene("Menu");
    const bool loaded = testing_support::PumpUntil([] {
      const auto* m = ui::LoadingManager::instance();
      return engine::SceneManager::GetActiveScene().name == "Menu" && m && !m->loading && FirstMenu::p();
    }, 20);
    Pump(0.3);  // the hub's popup chain has run
    return loaded;
  }
  // Frames of game time, without waiting on the wall clock.
  static void Frames(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) engine::Loop::Frame(1.0f / 60.0f);
  }
  static bool Shown(ui::Page* page) { return page && page->visible && ui::Page::currentPage() == page; }
};

TEST_F(ProgressionPagesTest, TheHubOpensTheDailyRewardOnEachNewServerDay) {
  ASSERT_TRUE(LoadMenu());
  FirstMenu* hub = FirstMenu::p();
  DailyRewardPage* daily = DailyRewardPage::p();
  ASSERT_TRUE(daily);
  EXPECT_EQ(hub->dailyRewardMenu.get(), daily);
  EXPECT_EQ(hub->lastPopup, Popup::DailyReward);
  EXPECT_TRUE(Shown(daily));
  EXPECT_EQ(daily->backPage.get(), hub);
  const auto claim = [](DailyRewardPage* page) {
    const auto today = page->GetTodayRewardItem();
    int index = -1;
    for (size_t i = 0; i < page->dailyRewards.size(); ++i)
      if (page->dailyRewards[i].isToday) index = static_cast<int>(i);
    const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
    EXPECT_TRUE(page->ClaimDay(index));
    EXPECT_EQ(GameNetwork::GetCoins() - coins, today.gems() ? 0 : today.rewardCount);
    EXPECT_EQ(GameNetwork::GetGems() - gems, today.gems() ? today.rewardCount : 0);
    return index;
  };
  EXPECT_EQ(claim(daily), 0);
  Pump(1.5);  // the page goes back to the hub
  EXPECT_TRUE(Shown(hub));
  // The same server day: the next start opens no daily reward.
  Restart();
  ASSERT_TRUE(LoadMenu());
  EXPECT_NE(FirstMenu::p()->lastPopup, Popup::DailyReward);
  EXPECT_FALSE(DailyRewardPage::p()->visible);
  // The next server day: the calendar's second day waits.
  AdvanceToNextServerDay();
  Restart();
  ASSERT_TRUE(LoadMenu());
  EXPECT_EQ(FirstMenu::p()->lastPopup, Popup::DailyReward);
  ASSERT_TRUE(Shown(DailyRewardPage::p()));
  EXPECT_EQ(claim(DailyRewardPage::p()), 1);
}

TEST_F(ProgressionPagesTest, TheHeaderAndTheHubOpenTheStoreWhosePackIsPaidThenGranted) {
  FirstMenu::hasDailyPrizeShown() = true;
  ASSERT_TRUE(LoadMenu());
  ASSERT_TRUE(frontend::MenuManager::IsIR());
  FirstMenu* hub = FirstMenu::p();
  StoreMenu* store = StoreMenu::p();
  ASSERT_TRUE(store);
  ASSERT_TRUE(Shown(hub));
  frontend::HeaderMenu* header = frontend::HeaderMenu::instance();
  ASSERT_TRUE(header);
  // The header's gem display is a store button.
  ASSERT_TRUE(header->goldText);
  ui::BTN* gems = header->goldText->gameObject().GetComponent<ui::BTN>();
  ASSERT_TRUE(gems);
  gems->Click();
  Pump(0.5);
  ASSERT_TRUE(Shown(store));
  EXPECT_EQ(store->backPage.get(), hub);
  EXPECT_EQ(store->shownTab, "ShowCoins");
  size_t row = store->rows.size();
  for (size_t i = 0; i < store->rows.size(); ++i)
    if (store->rows[i].item && store->rows[i].item->sku == "coin_pack_1" && !store->rows[i].discounted) row = i;
  ASSERT_LT(row, store->rows.size());
  const int count = store->rows[row].item->count;
  // Cancelled at the payment page: nothing; paid: the pack, once the backend verified it.
  for (const auto answer : {platform::Billing::Answer::Cancel, platform::Billing::Answer::Purchase}) {
    platform::Billing::behaviour().answer = answer;
    const int64_t coins = GameNetwork::GetCoins();
    const size_t purchases = GameNetwork::GetPurchases().size();
    store->Buy(row);
    EXPECT_EQ(GameNetwork::GetCoins(), coins);  // nothing before the answer
    ASSERT_TRUE(Settle());
    Pump(1.0);
    const bool paid = answer == platform::Billing::Answer::Purchase;
    EXPECT_EQ(GameNetwork::GetCoins() - coins, paid ? count : 0);
    EXPECT_EQ(GameNetwork::GetPurchases().size() - purchases, paid ? 1u : 0u);
    EXPECT_TRUE(platform::Billing::Owned().empty());
  }
  EXPECT_TRUE(GameNetwork::GetBoolean("UserBoughtCoin", false));
  // Back to the hub; its own store button and its video button open the store as well.
  store->Back();
  Pump(0.1);
  ASSERT_TRUE(Shown(hub));
  hub->isActive = true;
  ASSERT_TRUE(hub->gameObject().SendMessage("ShowStore"));
  Pump(0.1);
  EXPECT_TRUE(Shown(store));
  store->Back();
  Pump(0.1);
  ASSERT_TRUE(hub->gameObject().SendMessage("ShowVideoAd"));
  Pump(0.1);
  EXPECT_TRUE(Shown(store));
  EXPECT_EQ(store->shownTab, "ShowFreeCoins");
}

TEST_F(ProgressionPagesTest, ReachingLevelThreeLeadsFromTheLevelUpPageToTheGameModePage) {
  FirstMenu::hasDailyPrizeShown() = true;
  ASSERT_TRUE(LoadMenu());
  FirstMenu* hub = FirstMenu::p();
  LevelUpMenu* levelUp = LevelUpMenu::p();
  ASSERT_TRUE(levelUp);
  ASSERT_TRUE(hub->gameModeMenu);
  ASSERT_EQ(GameNetwork::GetLevel(), 1);
  // Level 1 -> 2 goes back to where it was shown.
  LevelUpMenu::AddXP(LevelUpMenu::Entry(1).maxCount);
  ASSERT_TRUE(LevelUpMenu::ShowIfNeed());
  Frames(0.1f);
  ASSERT_TRUE(Shown(levelUp));
  EXPECT_EQ(levelUp->backPage.get(), hub);
  // The shipped number picture of the level reached, and the effects playing until the claim.
  ASSERT_TRUE(levelUp->levelNumber);
  EXPECT_NE(levelUp->levelNumber->sprite, nullptr);
  EXPECT_EQ(levelUp->levelNumber->sprite, engine::Sprites::Load("progression/level_numbers/2"));
  ASSERT_FALSE(levelUp->particles.empty());
  for (const auto& effect : levelUp->particles) EXPECT_TRUE(effect->isPlaying());
  // The claim button comes after a moment and goes with the claim; the background darkens meanwhile.
  ASSERT_TRUE(levelUp->showPrizesBtn);
  EXPECT_FALSE(levelUp->showPrizesBtn->activeSelf());
  Frames(1.8f);
  EXPECT_TRUE(levelUp->showPrizesBtn->activeSelf());
  levelUp->ClaimPrizes();
  Frames(1.0f);
  for (const auto& effect : levelUp->particles) EXPECT_FALSE(effect->isPlaying());
  EXPECT_FALSE(levelUp->showPrizesBtn->activeSelf());
  EXPECT_GT(levelUp->bg2->color.a, 0.5f);
  Pump(4.0);
  EXPECT_TRUE(Shown(hub));
  // Level 2 -> 3 leads to the game-mode page, whose way back is the hub.
  LevelUpMenu::AddXP(LevelUpMenu::Entry(2).maxCount);
  ASSERT_EQ(GameNetwork::GetLevel(), 3);
  ASSERT_TRUE(LevelUpMenu::ShowIfNeed());
  Pump(0.1);
  levelUp->ClaimPrizes();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !levelUp->claiming(); }, 15));
  Pump(0.1);
  EXPECT_TRUE(Shown(hub->gameModeMenu.get()));
  EXPECT_EQ(hub->gameModeMenu->backPage.get(), hub);
  EXPECT_FALSE(hub->visible);
}

TEST_F(ProgressionPagesTest, TheSeasonalGiftButtonFollowsTheRegisterDayTheRemoteDatesAndTheClaim) {
  FirstMenu::hasDailyPrizeShown() = true;
  using Velmo::Core::ForceFixUtil;
  const auto registered = GameNetwork::GetRegisterDateTime();
  ASSERT_NE(registered, Velmo::Core::DateTime::MinValue());
  const auto day = [&registered](int days) { return ForceFixUtil::DateTimeToString(registered.Date().AddDays(days)); };
  // The overridden entities replace the account's own register date too: it is put back.
  const auto withDates = [this, &registered](const std::string& start, const std::string& end) {
    auto entities = engine::Resources::LoadJson("server_catalog").value_or(nlohmann::json::object())["Entities"];
    for (auto& e : entities)
      for (auto& p : e["properties"]) {
        if (p["name"] == "NoruzStart") p["data"] = start;
        if (p["name"] == "NoruzEnd") p["data"] = end;
        if (p["name"] == "RegisterDateTime") p["data"] = ForceFixUtil::DateTimeToString(registered);
      }
    backend->service().OverrideContent("Entities", entities.dump());
    Restart();
    FirstMenu::hasDailyPrizeShown() = true;
  };
  const auto button = [] { return FirstMenu::p()->noruzBundleBTN.get(); };
  struct Row {
    const char* name;
    std::string start, end;
    bool shown;
  } rows[] = {
      {"registered inside", day(-3), day(3), true},
      {"registered on the last day", day(-3), day(0), true},
      {"registered on the first day", day(0), day(5), true},
      {"registered after the end", day(-10), day(-1), false},
      {"registered before the start", day(1), day(10), false},
      {"the shipped dates, long past", "3/14/2024 12:00:00 AM", "4/2/2024 12:00:00 AM", false},
      {"an unreadable date", "soon", day(3), false},
  };
  for (const Row& r : rows) {
    withDates(r.start, r.end);
    ASSERT_TRUE(LoadMenu()) << r.name;
    ASSERT_TRUE(button()) << r.name;
    EXPECT_EQ(button()->activeSelf(), r.shown) << r.name;
  }
  // The register day, not the server's today: a later server day changes nothing.
  withDates(day(-3), day(3));
  AdvanceServer(30 * 86400);
  ASSERT_TRUE(LoadMenu());
  ASSERT_TRUE(button()->activeSelf());

  // The button opens the gift; its claim pays once and the button goes for good.
  campaign::NoruzBundleMenu* gift = campaign::NoruzBundleMenu::p();
  ASSERT_TRUE(gift);
  ASSERT_TRUE(button()->GetComponent<ui::BTN>());
  ASSERT_TRUE(FirstMenu::p()->gameObject().SendMessage(button()->GetComponent<ui::BTN>()->func));
  Pump(0.1);
  ASSERT_TRUE(Shown(gift));
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  EXPECT_TRUE(gift->Claim());
  EXPECT_EQ(GameNetwork::GetCoins(), coins + gift->coinCount);
  EXPECT_EQ(GameNetwork::GetGems(), gems + gift->gemCount);
  Pump(0.1);
  EXPECT_TRUE(Shown(FirstMenu::p()));
  EXPECT_FALSE(button()->activeSelf());
  EXPECT_FALSE(gift->Claim());  // checked before paying
  EXPECT_EQ(GameNetwork::GetCoins(), coins + gift->coinCount);
  Restart();
  ASSERT_TRUE(LoadMenu());
  EXPECT_FALSE(button()->activeSelf());
}

TEST_F(ProgressionPagesTest, ThePromotionIconShowsTheRunningBundlesCarAndTimeLeft) {
  FirstMenu::hasDailyPrizeShown() = true;
  ASSERT_LT(GameNetwork::GetLevel(), 6);  // no bundle is made at random
  const auto now = [] { return GameNetwork::GetServerDateTime(); };
  const std::string look = R"({"name":"simorgh","baseMaterial":3,"wheels.selectedWheel":"w2"})";
  // The stored bundles: this one only.
  const auto store = [](const std::string& car, const std::string& end) {
    campaign::PromotionBundle b;
    b.id = "41";
    b.sku = "bundle_starter";
    b.carCodeName = "simorgh";
    b.carDataJson = car;
    b.endDate = end;
    campaign::PromotionBundleList all;
    all.list = {b};
    all.Save();
  };
  ASSERT_TRUE(LoadMenu());
  FirstMenu* hub = FirstMenu::p();
  ASSERT_TRUE(hub->promotionBundleRemainTxt && hub->promotionBundleCarImg);
  const auto icon = [] { return &FirstMenu::p()->promotionBundleRemainTxt->gameObject().transform().parent()->gameObject(); };
  const auto picture = [] { return FirstMenu::p()->promotionBundleCarImg->material.GetTexture("_MainTex"); };
  EXPECT_FALSE(icon()->activeSelf());  // no bundle

  // A running bundle: the next show of the hub shows its car and the hours and minutes left.
  store(look, campaign::WritePrefDate(now().AddHours(26).AddMinutes(3).AddSeconds(30)));
  Restart();
  FirstMenu::hasDailyPrizeShown() = true;
  ASSERT_TRUE(LoadMenu());
  ASSERT_TRUE(icon()->activeSelf());
  EXPECT_EQ(FirstMenu::p()->promotionBundleRemainTxt->text, "26:03'");
  ASSERT_TRUE(picture());
  EXPECT_EQ(picture(), garage::Atolie::GetImage(std::make_shared<garage::CarData>(nlohmann::json::parse(look)),
                                                FirstMenu::kPromotionCarImageSize));  // the same look and size
  EXPECT_EQ(std::static_pointer_cast<engine::Texture2D>(picture())->width, FirstMenu::kPromotionCarImageSize);
  // The server clock runs on: the time left follows it, and the ended bundle hides the icon.
  AdvanceServer(3 * 3600);
  FirstMenu::p()->UpdatePromotionBundleIcon();
  EXPECT_TRUE(icon()->activeSelf());
  EXPECT_EQ(FirstMenu::p()->promotionBundleRemainTxt->text, "23:03'");
  AdvanceServer(24 * 3600);
  FirstMenu::p()->UpdatePromotionBundleIcon();
  EXPECT_FALSE(icon()->activeSelf());

  // Stored bundles that cannot be read hide the icon; a car record that cannot be read is logged.
  struct Row {
    const char* name;
    std::string car, end;
    bool logged;
  } rows[] = {
      {"a car record cut short", R"({"name":"sim)", campaign::WritePrefDate(now().AddHours(5)), true},
      {"a car record without a name", R"({"baseMaterial":3})", campaign::WritePrefDate(now().AddHours(5)), true},
      {"a car record that is not an object", R"(["simorgh"])", campaign::WritePrefDate(now().AddHours(5)), true},
      {"an end date that cannot be read", look, "soon", false},
  };
  for (const Row& r : rows) {
    store(look, campaign::WritePrefDate(now().AddHours(5)));
    FirstMenu::p()->UpdatePromotionBundleIcon();
    ASSERT_TRUE(icon()->activeSelf()) << r.name;
    store(r.car, r.end);
    engine::LogCapture log;
    FirstMenu::p()->UpdatePromotionBundleIcon();
    EXPECT_FALSE(icon()->activeSelf()) << r.name;
    EXPECT_EQ(log.Contains("car record cannot be read"), r.logged) << r.name;
  }
}

TEST_F(ProgressionPagesTest, TheHubNamesTheDayOfTheDailyMissionCarWhicheverCarIsShown) {
  FirstMenu::hasDailyPrizeShown() = true;
  for (const char* car : {"simorgh", "tondar"})
    GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, car, nlohmann::json{{"name", car}});
  // The owned car named for today; the label has the title, a line break and the code name.
  const auto todays = [] {
    const auto& cars = frontend::MenuManager::p()->myCarsData;
    const int index = campaign::DailyCarMissionManager::GetTodayCarIndex() % static_cast<int>(cars.size());
    return frontend::MenuManager::CodeName(cars[static_cast<size_t>(index)]);
  };
  std::set<std::string> named;
  for (int day = 0; day < 20 && named.size() < 2; ++day) {
    if (day > 0) {
      AdvanceToNextServerDay();
      Restart();
      FirstMenu::hasDailyPrizeShown() = true;
    }
    ASSERT_TRUE(LoadMenu()) << day;
    FirstMenu* hub = FirstMenu::p();
    ASSERT_TRUE(hub->dailyCarMissionTxt);
    ASSERT_EQ(frontend::MenuManager::p()->myCarsData.size(), 3u);
    const std::string expected = "ماموریت روزانه\n" + todays();
    EXPECT_EQ(hub->dailyCarMissionTxt->GetText(), expected) << day;
    named.insert(todays());
    // Another car shown: still the day's car.
    ASSERT_TRUE(hub->isActive) << day;
    hub->NextCar();
    hub->PrevCar();
    hub->NextCar();
    EXPECT_EQ(hub->dailyCarMissionTxt->GetText(), expected) << day;
  }
  EXPECT_EQ(named.size(), 2u);  // the days name different cars
}

TEST_F(ProgressionPagesTest, TheHubsVideoButtonWaitsOutTheCoolDownThenPaysTheStoresCoinsForAVideo) {
  using platform::AdNetwork;
  AdNetwork::behaviour().initDelay = 0.0;
  AdNetwork::behaviour().loadDelay = 0.3;
  AdNetwork::behaviour().openDelay = 0.1;
  AdNetwork::behaviour().watchSeconds = 0.2;
  AdNetwork::Initialize("appkey", {});
  FirstMenu::hasDailyPrizeShown() = true;
  GameNetwork::AddTimer(FirstMenu::kVideoPrizeTimer, Velmo::Core::TimeSpan::FromMinutes(10));
  ASSERT_TRUE(LoadMenu());
  FirstMenu* hub = FirstMenu::p();
  ui::BTN* button = hub->VideoCoinObj.get();
  ASSERT_TRUE(button && button->textMesh);
  const auto text = [button] { return button->textMesh->text; };
  const auto requests = [] { return AdNetwork::record().rewardedRequests.size(); };
  // While the cool-down runs the button counts it down and no video is asked for.
  EXPECT_TRUE(button->gameObject().activeSelf());
  EXPECT_TRUE(hub->hasVideoPrizeTimer);
  const std::string shown = text();
  EXPECT_FALSE(shown.empty());
  EXPECT_NE(shown, FirstMenu::kVideoPrizeText);
  const size_t before = requests();
  AdvanceServer(60);
  Frames(0.5f);
  EXPECT_NE(text(), shown);
  EXPECT_NE(text(), FirstMenu::kVideoPrizeText);
  EXPECT_EQ(requests(), before);

  // Once it ends a video is asked for; ready, it is offered and the store counts it.
  StoreMenu* store = StoreMenu::p();
  ASSERT_TRUE(store);
  store->UpdateBudgets();
  const int freeBefore = store->freeBudget;
  AdvanceServer(10 * 60);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return text() == FirstMenu::kVideoPrizeText && ui::VideoAd::IsReadyVideo(); }, 10));
  EXPECT_FALSE(hub->hasVideoPrizeTimer);
  EXPECT_EQ(requests(), before + 1);
  EXPECT_TRUE(button->gameObject().activeSelf());
  EXPECT_EQ(store->freeBudget, freeBefore + 1);

  // Watched: the store's coins per video, and the button goes.
  const int64_t coins = GameNetwork::GetCoins();
  ASSERT_GT(StoreMenu::VideoCoinCount(), 0);
  ui::VideoAd::ShowAd("MainZone");
  ASSERT_TRUE(testing_support::PumpUntil([&] { return GameNetwork::GetCoins() != coins; }, 10));
  EXPECT_EQ(GameNetwork::GetCoins(), coins + StoreMenu::VideoCoinCount());
  EXPECT_FALSE(button->gameObject().activeSelf());

  // A video that ends after the hub is gone pays nothing.
  ui::VideoAd::RequestAd("MainZone");
  ASSERT_TRUE(testing_support::PumpUntil([] { return ui::VideoAd::IsReadyVideo(); }, 10));
  engine::Object::Destroy(&hub->gameObject());
  Frames(0.1f);
  ASSERT_FALSE(FirstMenu::p());
  const int64_t after = GameNetwork::GetCoins();
  ui::VideoAd::ShowAd("MainZone");
  ASSERT_TRUE(testing_support::PumpUntil([] { return !AdNetwork::IsShowing(); }, 10));
  Pump(0.5);
  EXPECT_EQ(GameNetwork::GetCoins(), after);
}

}  // namespace
