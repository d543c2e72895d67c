#pragma once
// The small pages around the store: the start-up discount popup with its first-buy reminders,
// the seasonal gift, the not-enough-currency page and the rating page.
#include <memory>
#include <string>
#include <vector>

#include "campaign/store_menu.h"
#include "ui/page.h"

namespace campaign {

class ShowDiscountMenu : public ui::Page {
 public:
  std::vector<std::shared_ptr<StoreMenu::StoreItem>> discounts;
  StoreMenu::Row discoutViewer;  // the row shown; left as it was when nothing runs

  static ShowDiscountMenu* p();
  void Init() override;
  void OnHideMenu() override;
  // Cancels the five first-buy reminders and schedules those shorter than the time left.
  static void ScheduleFirstBuyReminders();
  void ShowStoreAndBuy();
  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;
};

class NoruzBundleMenu : public ui::Page {
 public:
  static constexpr const char* kClaimed = "NoruzClaimed2";
  static constexpr const char* kContent = "progression/seasonal_gift";
  int coinCount = 0, gemCount = 0;
  std::string carDataJson;
  std::string coinTxt, gemTxt;

  static NoruzBundleMenu* p();
  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void OnHideMenu() override;
  // Pays the gift once: the car unless owned, then the coins and gems. False when claimed before.
  bool Claim();
  const engine::MethodTable& methods() const override;

 private:
  void ClaimButton() { Claim(); }
};

class NotEnoughPage : public ui::Page {
 public:
  std::string titleTxt;
  std::string showingPage = "ShowCoins";

  static NotEnoughPage* p();
  void ShowPage(ui::Page* back, const std::string& tab);
  void Init() override;
  void ShowStore();
  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;
};

class Rate5StarMenu : public ui::Page {
 public:
  static Rate5StarMenu* p();
  void OkRate();
  void No() { Back(); }
  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace campaign
