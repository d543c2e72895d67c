// Invitation rewards against the local backend: a code redeemed once, the player's own code
// refused, the tiers offered and claimed once, and the badge of friends added since the visit.
#include <gtest/gtest.h>

#include "campaign/promotion_bundle_menu.h"
#include "engine/renderer.h"
#include "garage/car_catalog.h"
#include "garage/car_shop_menu.h"
#include "network/game_network.h"
#include "social/velmo_server_invite.h"
#include "social_ui/invite_menu.h"
#include "social_ui_fixture.h"

using backend::VelmoServer;
using social_ui::InviteRewardItem;
using social_ui::InviteToGameMenu;
using Zandrel::GameNetwork;
using namespace social_ui_test;

namespace {

// Page wires up a menu with the tiers a test names, and Joined brings in friends as real clients
// of the backend. Joined passes on the logged-in player's UniqueId, so a test logs in before
// calling it.
class InviteTest : public SocialUiTest {
 protected:
  // A tier such as {3, 500, 0} asks for three friends and pays 500 coins. A nonzero third number
  // puts a non-empty text in carJson, which marks a car tier.
  InviteToGameMenu* Page(std::vector<std::array<int, 3>> tiers) {  // {count, coins, car}
    engine::Object* o = Obj("Invite");
    // The object stays off until the views and tiers are set, so the page never becomes active
    // half wired.
    o->SetActive(false);
    auto* page = o->AddComponent<InviteToGameMenu>();
    page->rootView = Obj("InviteView");
    page->content = Obj("Content");
    page->fullView = Obj("Full");
    for (const auto& t : tiers) {
      auto* tier = Obj("Tier")->AddComponent<InviteRewardItem>();
      tier->count = t[0];
      tier->cointCount = t[1];
      tier->carJson = t[2] ? "car" : "";
      page->inviteRewardItems.emplace_back(tier);
    }
    o->SetActive(true);
    Frames(1);
    return page;
  }
  // Reads the inviter's account on the server, not the client's copy. An unknown account or one
  // without the list gives an empty vector, so callers can check sizes without a null test.
  std::vector<json> Invited(const std::string& accountId) {
    const auto a = service().AccountById(accountId);
    return a && a->contains("Invited") ? a->at("Invited").get<std::vector<json>>() : std::vector<json>{};
  }
  // n other players join with the game client's code.
  void Joined(int n) {
    // The size beforehand makes the helper repeatable: Joined(4) and then Joined(1) wait for 4 and
    // then 5 members.
    const size_t before = VelmoServer::Invite::InvitedMembers().size();
    for (int i = 0; i < n; ++i) {
      RawClient& friendOf = Other();
      // A failed ASSERT here returns from this helper only; the calling test is marked as failed
      // but runs on.
      ASSERT_EQ(friendOf.Call("SetMyInviter", {{"UniqueId", VelmoServer::UniqueId()}}).value("Success", false), true);
    }
    ASSERT_TRUE(PumpUntil([&] { return VelmoServer::Invite::InvitedMembers().size() == before + static_cast<size_t>(n); }));
  }
};

TEST_F(InviteTest, ACodeIsRedeemedOnceAndThePlayersOwnCodeIsRefused) {
  ASSERT_TRUE(Login());
  RawClient& first = Other();
  RawClient& second = Other();
  EXPECT_FALSE(InviteToGameMenu::SetInvite("https://korvask.app/invite?code=" + VelmoServer::UniqueId()));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(recorder->Inputs("SetMyInviter").empty()) << "the own code is not sent";

  EXPECT_TRUE(InviteToGameMenu::SetInvite("https://korvask.app/invite?code=" + first.uniqueId));
  // The redemption finishes later than SetInvite returns, so the server's list is read only after
  // the flag has turned true.
  ASSERT_TRUE(PumpUntil([] { return GameNetwork::GetBoolean("Invited", false); }));
  ASSERT_EQ(Invited(first.accountId).size(), 1u);
  EXPECT_EQ(Invited(first.accountId)[0].value("AccountId", ""), GameNetwork::GetAccountId());

  toasts.clear();
  // True means only that the code was passed on. The refusal arrives afterwards as the error
  // toast.
  EXPECT_TRUE(InviteToGameMenu::SetInvite("https://korvask.app/invite?code=" + second.uniqueId));
  ASSERT_TRUE(PumpUntil([&] { return std::find(toasts.begin(), toasts.end(), "خطا") != toasts.end(); }));
  EXPECT_TRUE(Invited(second.accountId).empty()) << "a second code redeems nothing";

  EXPECT_EQ(InviteToGameMenu::CodeOf("no code here"), std::nullopt);
  // The code ends at a further equals sign, so AB=CD yields AB.
  EXPECT_EQ(InviteToGameMenu::CodeOf("x?code=AB=CD"), "AB");
}

TEST_F(InviteTest, TheFirstOpenTierIsOfferedAndEachTierIsClaimedOnce) {
  ASSERT_TRUE(Login());
  Joined(4);
  InviteToGameMenu* page = Page({{{1, 100, 0}}, {{3, 500, 0}}, {{5, 0, 0}}, {{10, 0, 0}}});
  // Four friends give 5, as if the last seen count were -1: 4 - (-1).
  EXPECT_EQ(InviteToGameMenu::GetAddedFriends(), 5) << "before the first visit: the count + 1";
  // Marks the first tier as claimed. It has to come before Show, whose result is checked in the
  // offered list below.
  GameNetwork::SetBoolean("ClaimPrizeOfInvite1", true);
  page->Show();
  EXPECT_EQ(GameNetwork::GetInteger("LastInviteCount", -1), 4);
  EXPECT_EQ(InviteToGameMenu::GetAddedFriends(), 0);
  std::vector<bool> offered;
  for (const auto& t : page->inviteRewardItems) offered.push_back(t->available);
  // With four friends, tier 1 is already claimed, tier 3 is the first one open, and tiers 5 and 10
  // are out of reach.
  EXPECT_EQ(offered, (std::vector<bool>{false, true, false, false}));

  const int64_t coins = GameNetwork::GetCoins();
  page->inviteRewardItems[1]->ClaimPrizes();
  page->inviteRewardItems[1]->ClaimPrizes();
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 500) << "claimed once";
  // The flag's name ends in the tier's friend count, 3, not in its index, 1.
  EXPECT_TRUE(GameNetwork::GetBoolean("ClaimPrizeOfInvite3", false));
  EXPECT_TRUE(page->content->activeSelf());

  Joined(1);
  EXPECT_EQ(InviteToGameMenu::GetAddedFriends(), 1) << "the badge counts friends since the visit";
}

TEST_F(InviteTest, ACarTierWithEveryCarOwnedStillGrantsItsCoinsAndCountsAsClaimed) {
  ASSERT_TRUE(Login());
  for (const auto& car : garage::CarCatalog::Get().cars())
    GameNetwork::SetPublicObject("CAR", car.codeName, json{{"name", car.codeName}});
  // An empty catalogue would make "every car owned" true without testing anything.
  ASSERT_FALSE(garage::CarCatalog::Get().cars().empty());
  InviteToGameMenu* page = Page({{{1, 500, 1}}});
  page->Show();
  EXPECT_EQ(InviteToGameMenu::GetRewardRandomCar(), std::nullopt);
  const int64_t coins = GameNetwork::GetCoins();
  toasts.clear();
  // The argument is the tier's friend count, not its position in the list.
  page->ClaimPrizeOfInvite(1);
  EXPECT_TRUE(Toasted("شما همه ماشین ها را دارید"));
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 500);
  EXPECT_TRUE(GameNetwork::GetBoolean("ClaimPrizeOfInvite1", false));

  // With one car free, that car is the reward, published with a plate.
  const std::string freed = garage::CarCatalog::Get().cars().front().codeName;
  // A record without a name counts as not owned, so overwriting it with an empty object frees the
  // car.
  GameNetwork::SetPublicObject("CAR", freed, json::object());
  ASSERT_LE(garage::CarCatalog::Get().cars().front().unlockLevel, GameNetwork::GetLevel() + 1);
  // The new tier uses count 2 because the claim flag for count 1 is already set.
  InviteToGameMenu* again = Page({{{2, 0, 1}}});
  again->unlockCarTemplate = engine::ObjectTemplate([] {
    engine::Object* o = Obj("UnlockCar");
    o->AddComponent<garage::UnlockCarView>()->carPlane = Obj("Plane")->AddComponent<engine::Renderer>();
    return o;
  });
  again->ClaimPrizeOfInvite(2);
  const json car = GameNetwork::GetPublicObject("CAR", freed);
  EXPECT_EQ(car.value("name", ""), freed);
  EXPECT_TRUE(car.contains("pelak")) << car;
  // The won car pops up.
  const auto popups = engine::Object::FindObjectsOfType<garage::UnlockCarView>();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(popups[0]->carPlane->material.GetTexture("_MainTex"));
}

TEST_F(InviteTest, ACarARunningPromotionBundleOffersIsNoRewardCar) {
  ASSERT_TRUE(Login());
  const auto& cars = garage::CarCatalog::Get().cars();
  ASSERT_GE(cars.size(), 2u);
  // Owning everything first leaves the two cars freed below as the only candidates.
  for (const auto& car : cars) GameNetwork::SetPublicObject("CAR", car.codeName, json{{"name", car.codeName}});
  const std::string offered = cars[0].codeName, free = cars[1].codeName;
  for (const auto* name : {&offered, &free}) {
    // A car can be won up to one level ahead: unlock level 6 needs player level 5. Both cars are
    // brought within reach, so only the bundle can rule one out.
    GameNetwork::SetPublicObject("CAR", *name, json::object());
    while (garage::CarCatalog::Get().Find(*name)->unlockLevel > GameNetwork::GetLevel() + 1) GameNetwork::LevelUp();
  }
  ASSERT_TRUE(campaign::PromotionBundleMenu::AddPromotionBundle(campaign::PromotionBundleMenu::CreatePromotionBundleOf(offered)));
  ASSERT_TRUE(campaign::PromotionBundleMenu::IsInAvailabePromoteList(offered));
  // The pick is random, hence the repeats. If both cars were equally likely, twenty draws would
  // miss the offered one about once in a million runs.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(InviteToGameMenu::GetRewardRandomCar(), free);
}

}  // namespace
