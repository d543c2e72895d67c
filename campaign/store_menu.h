#pragma once
// The store page: coin and gem packs from the backend's catalogue (with discounts and the
// first-buy window) and free rewards. A pack is paid through the store's billing and granted
// only once the backend has verified the purchase.
#include <memory>
#include <string>
#include <vector>

#include "campaign/promotion_bundle_list.h"
#include "core/date_time.h"
#include "network/game_network.h"
#include "network/shop_items.h"
#include "ui/page.h"

namespace campaign {

class StoreMenu : public ui::Page {
 public:
  using StoreItem = Zandrel::GameNetwork::StoreItem;
  enum class CostType { coin = 0, gem = 1 };

  // One row of the list as shown.
  struct Row {
    bool discounted = false;
    bool isFree = false;
    CostType type = CostType::coin;
    std::shared_ptr<StoreItem> item;  // a pack row's item
    std::string countTxt, priceTxt, priceDiscountedTxt, freeCoinTxt, discountPercentTxt, discountTitleTxt;
    std::string freeLink, btnTitle;
    std::string remainTimeTxt;  // a discounted row's time left
    int freeGivenCount = 0;
    bool locked = false, focusArrow = false, recommended = false, hasTimer = false;
    int budget = 0;
    float revealDelay = 0.0f;
    Velmo::Core::DateTime endDateTime;  // a discounted row's countdown; the earliest date: none
  };

  static constexpr int kFirstBuyDays = 4;
  static constexpr int kInstagramGems = 2, kTelegramGems = 2, kPartnerCoins = 2000;

  std::vector<Row> rows;
  std::string shownTab;  // "ShowCoins", "ShowGems" or "ShowFreeCoins"
  float scrollTo = 0.0f;
  int coinBudget = 0, gemBudget = 0, freeBudget = 0, totalBudget = 0;
  CostType videoGivenType = CostType::coin;
  int videoGivencount = 0;

  static StoreMenu* p();
  static bool& budgetShowCoins();
  static bool& budgetShowGems();

  static void ManageFirstPurchaseDiscount();
  static Velmo::Core::DateTime FirstBuyDiscountEnd();
  static bool CanShowFirstBuyDiscount();
  static bool CanShowDiscountStartupPage();
  static int VideoCoinCount();
  // Pays the pack: its `count` (the bonus part is display) and the bought flag that closes the
  // first-buy window for good.
  static void GrantPack(const StoreItem& item);
  // Pays a promotion bundle: the car with its look's items owned, the coins and the gems.
  static void GrantBundle(const PromotionBundle& bundle);
  // The sku a pack row is paid under: the discounted product on a discounted row, when it has one.
  static std::string PurchaseSku(const Row& row);

  void UpdateBudgets();
  void ShowCoins();
  void ShowGems();
  void ShowFreeCoins(bool focus = false);
  void ShowFreeCoinsVideo();
  // A row's buy button.
  void Buy(size_t rowIndex);
  void LauchFreeCoinsURL(const std::string& link, CostType type, int count);
  void OnAdPlayed();

  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void OnHideMenu() override;
  // The back key, then the countdowns: a discounted row's time left, and a free row's timer
  // until it runs out (then the row shows its button title again).
  void OnFrame() override;
  const engine::MethodTable& methods() const override;

 private:
  void ShowPacks(CostType type);
  void GetFreeCoins(CostType type, int count);
  engine::Routine PayFreeLater(CostType type, int count);
  void ShowFreeCoinsNoFocus() { ShowFreeCoins(false); }
};

// "#,##": thousands separated by commas; 0 is empty text.
std::string GroupedOrEmpty(int64_t value);

}  // namespace campaign
