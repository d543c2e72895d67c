#pragma once
// The progression's pages in the menu scene: the store, the daily reward calendar, the daily
// missions, the promotion page, the start-up discount popup, the seasonal gift, the
// not-enough-currency and rating pages, the level-up page and the reward fly-in. They are
// linked to the hub's buttons and popup chain and to the header's coin and gem buttons. Call
// once after each engine start, after the menu scene is registered.
namespace campaign {

class AssetAdder;
class CarMissionsMenu;
class DailyRewardPage;
class LevelUpMenu;
class NoruzBundleMenu;
class NotEnoughPage;
class PromotionBundleMenu;
class Rate5StarMenu;
class ShowDiscountMenu;
class StoreMenu;

struct ProgressionPages {
  StoreMenu* store = nullptr;
  DailyRewardPage* daily = nullptr;
  CarMissionsMenu* missions = nullptr;
  PromotionBundleMenu* promotion = nullptr;
  ShowDiscountMenu* discount = nullptr;
  NoruzBundleMenu* noruz = nullptr;
  NotEnoughPage* notEnough = nullptr;
  Rate5StarMenu* rate = nullptr;
  LevelUpMenu* levelUp = nullptr;
  AssetAdder* flyIn = nullptr;
};

void InstallProgressionPages();
// The pages made in the scene being built, linked to each other only.
ProgressionPages BuildProgressionPages();
// The pages added to the menu scene and linked to its hub and header (nothing without a hub).
void BuildMenuProgressionPages();

}  // namespace campaign
