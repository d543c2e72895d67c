#pragma once
// Promotion bundles: time-limited offers of one car with coins and gems, made for this player
// at random from level 6 on and after some level-ups, stored in the synced preferences, shown
// one at a time on the promotion page and bought through the store's billing.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "campaign/promotion_bundle_list.h"
#include "core/date_time.h"
#include "ui/page.h"

namespace campaign {

class PromotionBundleMenu : public ui::Page {
 public:
  static constexpr const char* kContent = "progression/promotion_tiers";
  static constexpr const char* kLastCheck = "LastPromotionCheckDate";
  static constexpr const char* kBuying = "BuyingBundle";

  struct Tier {
    int coinCount = 0, gemCount = 0, costRials = 0, discountCostRials = 0;
  };

  int showingPromotionIndex = 0;
  std::optional<PromotionBundle> showingPromotionBundle;
  std::string coinTxt, gemTxt, costTxt, discountCostTxt, remainTimeTxt;
  Velmo::Core::DateTime endDateTime;  // the shown bundle's end
  bool prevShown = false, nextShown = false;

  static PromotionBundleMenu* p();
  // The run's tiers (from the content when none were set); false (logged, unchanged) when the
  // JSON is not a list of five or more tiers.
  static bool LoadTiers(const nlohmann::json& tiers);
  static const std::vector<Tier>& defaultPromotionBundles();

  // Drops bundles ended more than 3 days ago and sets the first check date; the running ones.
  static std::vector<PromotionBundle> LoadPromotions();
  static Velmo::Core::DateTime LastPromotionCheckDate();
  // A running bundle at random, or a new one under the random rules; none otherwise.
  static std::optional<PromotionBundle> GetLastPromotionBundle();
  static std::optional<PromotionBundle> CreatePromotionBundleRandom();
  static std::optional<PromotionBundle> CreatePromotionBundleOfLevelUp(int i);
  static std::optional<PromotionBundle> CreatePromotionBundleOf(const std::string& codeName);
  static bool AddPromotionBundle(const std::optional<PromotionBundle>& bundle);
  static void BundleBought(const std::string& id);
  static bool IsInAvailabePromoteList(const std::string& codeName) { return IsOfferedByRunningBundle(codeName); }

  void Init() override;
  void OnHideMenu() override;
  // The back key, then the shown bundle's time left.
  void OnFrame() override;
  void Next();
  void Prev();
  // Pays the shown bundle through the store's billing.
  void BuyItem();
  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  void ShowBundle();
};

}  // namespace campaign
