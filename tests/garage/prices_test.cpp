// Prices: the coin price rule, affordability by currency, upgrade ladders priced from the
// design table's curve with their delivery times, and the time-skip rules.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "garage/car_catalog.h"
#include "garage/car_upgrade.h"
#include "garage/cost.h"
#include "garage/create_car.h"
#include "garage/design_manager.h"
#include "network/online_timer.h"
#include "test_support.h"

using garage::Cost;
using garage::DesignManager;
using garage::Enums;
using Velmo::Core::CTime;

namespace {

// With newCoin at 0 the result is `coin` as it stands. Otherwise newCoin counts, cut to a multiple
// of 500, whatever `coin` is: 2600 holds five steps and gives 2500, while 7000 stays 7000.
TEST(CostTest, CoinPriceStepsDownToAMultipleOf500OnlyWithAReplacement) {
  struct Case {
    int coin, newCoin, expected;
  } cases[] = {
      {1234, 0, 1234},     // no replacement: no rounding
      {1000, 1999, 1500},  // the replacement, stepped down
      {1000, 499, 0},      // shown as free
      {0, 2600, 2500},    {0, 500, 500}, {7000, 7000, 7000},
  };
  for (const Case& c : cases) {
    Cost cost;
    cost.coin = c.coin;
    cost.newCoin = c.newCoin;
    EXPECT_EQ(cost.GetCoin(), c.expected) << c.coin << " / " << c.newCoin;
  }
}

// The price is fixed at 1000 coins and 10 gems, and the rows sit on those limits or one below. For
// `both` either currency is enough, so 999 coins with 9 gems fails. `money` is refused however
// large the balances are.
TEST(CostTest, CanBuyFollowsTheCurrency) {
  struct Case {
    Enums::CostType type;
    int64_t coins, gems;
    bool expected;
  } cases[] = {
      {Enums::CostType::coin, 1000, 0, true}, {Enums::CostType::coin, 999, 1000, false},
      {Enums::CostType::gold, 0, 10, true},   {Enums::CostType::gold, 100000, 9, false},
      {Enums::CostType::both, 0, 10, true},   {Enums::CostType::both, 1000, 0, true},
      {Enums::CostType::both, 999, 9, false}, {Enums::CostType::money, 1 << 30, 1 << 30, false},
  };
  for (const Case& c : cases) {
    Cost cost;
    cost.type = c.type;
    cost.coin = 1000;
    cost.gold = 10;
    EXPECT_EQ(cost.CanBuy(c.coins, c.gems), c.expected) << static_cast<int>(c.type) << " " << c.coins << " " << c.gems;
  }
}

// Call Design() before Car() where prices matter: a car created without a table in the scene keeps
// its catalogue values.
class UpgradePriceTest : public testing_support::EngineTest {
 protected:
  // The curve is a list of pairs, level index and weight; {0, 1} to {7, 1} is flat over eight
  // levels.
  DesignManager* Design(const nlohmann::json& curve) {
    auto* d = engine::Object::Create("Design")->AddComponent<DesignManager>();
    EXPECT_TRUE(d->FromJson({{"upgradeCostNormal", curve}}));
    return d;
  }
  // The record is taken by value, so writing the name into it leaves the caller's copy alone.
  // Returns null when no car could be created.
  garage::CarUpgrade* Car(const std::string& model, nlohmann::json record = nlohmann::json::object()) {
    record["name"] = model;
    engine::Object* o = garage::CreateCar::Create(std::make_shared<garage::CarData>(record), {0, 0, 0}, 0);
    return o ? o->GetComponent<garage::CarUpgrade>() : nullptr;
  }
};

TEST_F(UpgradePriceTest, AFlatCurveSpreadsTheBudgetEvenlyAndAZeroCurvePricesNothing) {
  Design(nlohmann::json::array({{0, 1}, {7, 1}}));
  auto* up = Car("pejvak");  // budget 20000, eight levels
  ASSERT_NE(up, nullptr);
  ASSERT_EQ(up->engine.count(), 8);
  // Equal weights share the budget evenly: 20000 / 8 = 2500, already a multiple of 500.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(up->engine.items[i].cost.GetCoin(), 2500) << i;

  // Weights that add up to 0 leave nothing to divide the budget by; the expected outcome is a
  // price of 0. The curve is swapped on the live table, so the levels have to be calculated again
  // by hand.
  DesignManager::p()->upgradeCostNormal = engine::AnimationCurve::Constant(0, 7, 0);
  up->engine.CalculateAndFillItems();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(up->engine.items[i].cost.coin, 0) << i;
}

TEST_F(UpgradePriceTest, DeliveryTimesFollowTheLadderExceptTheFirstCarsFirstLevels) {
  Design(nlohmann::json::array({{0, 1}, {7, 1}}));
  const int minutes[] = {0, 5, 15, 30, 60, 120, 240, 480};
  auto* other = Car("tondar");
  auto* first = Car("Samand");
  // The list is in minutes and the timer in seconds, so index 3 expects 30 * 60 = 1800. The two
  // cars differ at indices 1 and 2, where 5 and 15 minutes become 0 for Samand.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(other->nitros.items[k].cost.deliverTime.TotalSecondes(), minutes[k] * 60) << k;
    // The first car's levels 1 and 2 keep the catalogue's (instant) delivery.
    const int expected = k == 1 || k == 2 ? 0 : minutes[k] * 60;
    EXPECT_EQ(first->nitros.items[k].cost.deliverTime.TotalSecondes(), expected) << k;
  }
}

// Design() is not called, so there is no table in the scene, and GetXByStar still has to answer.
TEST_F(UpgradePriceTest, WithoutTheTableLevelsKeepTheirCatalogueValues) {
  auto* up = Car("tondar");
  for (const auto& item : up->body.items) {
    EXPECT_EQ(item.cost.coin, 0);
    EXPECT_EQ(item.cost.deliverTime.TotalSecondes(), 0);
  }
  EXPECT_EQ(DesignManager::GetXByStar(3), 1000);
}

TEST_F(UpgradePriceTest, InstallingClampsToTheLadderAndAOneLevelGroupNeverCounts) {
  auto* up = Car("pejvak");
  // Eight levels end at index 7, so 12 is clamped to 7 and reported. The log joins the group's
  // name and the message without a space.
  up->gearbox.Set(12);
  EXPECT_EQ(up->gearbox.selectedIndex, 7);
  EXPECT_TRUE(log->Contains("gearboxerror Index"));

  garage::UpgradeItemGroup single;
  single.items.resize(1);
  // Index 5 lies outside the single item, yet GetUpgrade() must give 0, as one level leaves
  // nothing to upgrade.
  single.selectedIndex = 5;
  EXPECT_EQ(single.GetUpgrade(), 0.0f);
  single.Set(0);  // no record bound
  EXPECT_TRUE(log->Contains("  CarData is Null"));
}

TEST_F(UpgradePriceTest, GemsForTheRestOfADeliveryAndTheVideoCut) {
  Design(nlohmann::json::array({{0, 1}, {7, 1}}));
  // The rows fit one gem per started quarter hour, counted in whole minutes and at least 1: 15:59
  // counts as 15 minutes and gives 1, 16 minutes give 2, and 480 / 15 = 32.
  struct Case {
    int seconds, gems;
  } cases[] = {{0, 1}, {30, 1}, {59, 1}, {60, 1}, {15 * 60, 1}, {15 * 60 + 59, 1}, {16 * 60, 2}, {8 * 3600, 32}};
  for (const Case& c : cases)
    EXPECT_EQ(DesignManager::GetGemCountByTimeLeft(CTime::FromSeconds(c.seconds)), c.gems) << c.seconds;

  // The list gets its own document and a UTC clock, so the timers work here without a login.
  const auto document = Velmo::Data::FlexData::New();
  auto list =
      Zandrel::OnlineTimerList::Make([document] { return document; }, [] { return Velmo::Core::DateTime::UtcNow(); });
  auto t = list->Add("t", 300);
  // The cut is a sixth of the time: 3600 gives 600 and 3000 gives 500. For 300 that would be 50,
  // but the result is 60.
  EXPECT_EQ(DesignManager::GetVideoreduceTimeForVideoInSeconds(*t), 60);
  t->Reset(CTime::FromSeconds(3600));
  EXPECT_EQ(DesignManager::GetVideoreduceTimeForVideoInSeconds(*t), 600);
  t->Reset(CTime::FromSeconds(3000));
  EXPECT_EQ(DesignManager::GetVideoreduceTimeForVideoInSeconds(*t), 500);
}

TEST_F(UpgradePriceTest, TheCatalogueCoversEveryModel) {
  for (const char* model : {"Samand", "pejvak", "simorgh", "tondar"}) {
    const auto* d = garage::CarCatalog::Get().Find(model);
    ASSERT_NE(d, nullptr) << model;
    EXPECT_LE(d->fromStar, d->toStar);
    EXPECT_TRUE(engine::Resources::Exists(std::string("cars/") + model)) << model;
  }
  // A catalogue that is not one leaves the loaded one alone.
  EXPECT_FALSE(garage::CarCatalog::Load(nlohmann::json{{"cars", 3}}));
  // The refused load must not have emptied the catalogue that Get() hands out.
  EXPECT_NE(garage::CarCatalog::Get().Find("pejvak"), nullptr);
}

}  // namespace
