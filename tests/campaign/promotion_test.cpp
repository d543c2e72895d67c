// Promotion bundles against the local backend: the random offer's level, delay and tier rules,
// the check date moved by a new bundle, one bundle per car, no draw from an empty list, and
// unreadable stored bundles replaced.
#include <gtest/gtest.h>

#include "campaign/owned_cars.h"
#include "campaign/pref_dates.h"
#include "campaign/promotion_bundle_menu.h"
#include "campaign/store_menu.h"
#include "progression_fixture.h"

using campaign::PromotionBundleList;
using campaign::PromotionBundleMenu;
using namespace progression_test;

namespace {

class PromotionTest : public ProgressionWorld {
 protected:
  static void RaiseLevelTo(int level) {
    while (GameNetwork::GetLevel() < level) GameNetwork::LevelUp();
  }
};

TEST_F(PromotionTest, RandomOffersWaitForLevelSixAndTheDelayAndMoveTheCheckDate) {
  PromotionBundleMenu::LoadPromotions();  // first check date: yesterday
  RaiseLevelTo(5);
  AdvanceServer(3 * 86400);
  EXPECT_FALSE(PromotionBundleMenu::GetLastPromotionBundle());  // level 5: none, whatever the delay
  RaiseLevelTo(6);
  // Days since the check x 15 + the base chance beats any draw after a week.
  AdvanceServer(7 * 86400);
  const auto bundle = PromotionBundleMenu::GetLastPromotionBundle();
  ASSERT_TRUE(bundle);
  EXPECT_FALSE(campaign::OwnsCar(bundle->carCodeName));
  // No purchases: tier 0 or 1, priced like a promotion product.
  EXPECT_TRUE(bundle->discountCostRials == 490000 || bundle->discountCostRials == 990000) << bundle->discountCostRials;
  EXPECT_FALSE(bundle->sku.empty());
  EXPECT_GT(bundle->costRials, bundle->discountCostRials);
  EXPECT_EQ(campaign::ReadPrefDate(GameNetwork::GetString(PromotionBundleMenu::kLastCheck, "")), bundle->End());
  // While it runs it is the answer; it offers its car to no other bundle.
  EXPECT_EQ(PromotionBundleMenu::GetLastPromotionBundle()->id, bundle->id);
  EXPECT_FALSE(PromotionBundleMenu::AddPromotionBundle(PromotionBundleMenu::CreatePromotionBundleOf(bundle->carCodeName)));
  // Past its end the next check waits the delay after that end.
  AdvanceServer(48 * 3600 + 60);
  EXPECT_FALSE(PromotionBundleMenu::GetLastPromotionBundle());
}

TEST_F(PromotionTest, NoCandidateCarGivesNoBundleAndUnreadableBundlesAreReplaced) {
  for (const char* car : {"Samand", "pejvak", "tondar", "simorgh"}) campaign::GiveCar(car);
  RaiseLevelTo(8);
  EXPECT_FALSE(PromotionBundleMenu::CreatePromotionBundleRandom());
  EXPECT_FALSE(PromotionBundleMenu::CreatePromotionBundleOfLevelUp(3));

  for (const char* text : {"{", "[1,2]", "{\"list\": 5}", "{\"list\": [{\"id\": 3}]}"}) {
    GameNetwork::SetString(PromotionBundleList::kPref, text);
    EXPECT_TRUE(PromotionBundleMenu::LoadPromotions().empty()) << text;
  }
  auto bundle = PromotionBundleMenu::CreatePromotionBundleOf("simorgh");
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(PromotionBundleMenu::AddPromotionBundle(bundle));
  EXPECT_EQ(PromotionBundleList::Load().list.size(), 1u);
  EXPECT_EQ(PromotionBundleMenu::LoadPromotions().size(), 1u);
}

TEST_F(PromotionTest, ABundlesCarHasARandomLookThatTheGrantOwns) {
  const auto first = PromotionBundleMenu::CreatePromotionBundleOf("simorgh");
  const auto second = PromotionBundleMenu::CreatePromotionBundleOf("simorgh");
  ASSERT_TRUE(first && second);
  const nlohmann::json car = nlohmann::json::parse(first->carDataJson);
  EXPECT_EQ(car.value("name", ""), "simorgh");
  for (const char* look : {"pelak", "hood", "spoiler", "bodyKitFront", "bodyKitBack", "baseMaterial",
                           "baseMaterial.sticker", "wheels.selectedWheel"})
    EXPECT_TRUE(car.contains(look)) << look << " in " << car.dump();
  EXPECT_FALSE(car.contains("engine")) << car.dump();
  EXPECT_NE(first->carDataJson, second->carDataJson);  // each offer draws its own look

  campaign::StoreMenu::GrantBundle(*first);
  const nlohmann::json stored = GameNetwork::GetPublicObject("CAR", "simorgh");
  EXPECT_EQ(stored.value("hood", nlohmann::json()), car["hood"]);
  const auto item = [&car](const char* key) {
    return car[key].is_string() ? car[key].get<std::string>() : car[key].dump();
  };
  EXPECT_TRUE(GameNetwork::GetBoolean("simorgh.hood." + item("hood"), false));
  EXPECT_TRUE(GameNetwork::GetBoolean("simorgh.wheels.wheel." + item("wheels.selectedWheel"), false));
}

}  // namespace
