#pragma once
// Fuel: every race costs one unit; the tank refills one unit per "fuelTimer" seconds on the
// server clock through the facade timer "FuelTimer", so it refills while the game is closed;
// a day of infinite fuel runs on the timer "InfinityFuel". The static operations are the fuel
// rules every screen calls; the page is the menu's car service, selling fuel for gems or a
// rewarded video, with its reminders scheduled when the app goes to the background.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/sprite.h"
#include "ui/page.h"

namespace Zandrel {
class OnlineTimer;
}
namespace ui {
class BTN;
class ShadowText;
}  // namespace ui

namespace garage {

// The segmented fuel gauge.
class FuelProgressBar : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SpriteRenderer>> barBg;
  std::shared_ptr<const engine::Sprite> blue, orange, bg;
  int max = 10;
  int value = 0;  // filled segments as last set

  void Set(int val);
  void SetMax(int m);
};

class ServiceCarPage : public ui::Page {
 public:
  static constexpr const char* FuelTimerName = "FuelTimer";
  static constexpr const char* InfinityFuelTimerName = "InfinityFuel";
  static constexpr const char* FuelPref = "Fuel";
  static constexpr int kDefaultTimerTime = 600;
  static constexpr int kDefaultMaxFuel = 5;  // when the remote "FuelCount" is missing
  static constexpr int64_t kInfinityDay = 86400;
  // Every reminder tag the page owns, in the order they are cancelled.
  static const std::vector<std::string>& ReminderTags();

  // Scene data.
  engine::Ref<engine::Object> normalView, infinityView, fillPlan, refillVideoBtn, noFuel, progressView;
  engine::Ref<ui::ShadowText> fuelPercentTXT, maxFuelTxt, timerTxt, InfinityTimeRemainText;
  engine::Ref<FuelProgressBar> progressFuel;
  engine::Ref<ui::BTN> refillBtn, fullTankBtn, infinityBtn;

  std::shared_ptr<Zandrel::OnlineTimer> timer, infinityOilTimer;
  int gemCount = 50;
  int fullGemCount = 0;
  int infinityFuelCost = 500;

  static ServiceCarPage* p();
  static int& timerTime();  // seconds per unit; the run keeps its last value

  // --- the fuel rules ---
  static int GetMaxFuel();
  static bool IsInfinityFuel();
  static int GetFuel();
  // Takes `count` units; false (nothing taken) when there are fewer. Free with infinite fuel.
  static bool DecreaseFuel(int count);
  static void IncreaseFuel(int count);
  static void FillFuel();
  // Attaches the refill to "FuelTimer", creating it or catching up the refills missed.
  static void EnableTimer();
  static void TimerFnished(Zandrel::OnlineTimer& t);
  // Reminders for the tank or the infinite fuel (true), or their removal (false).
  static void OnAppPause(bool pauseStatus);
  // "fuelTimer" (a missing or non-positive value keeps the last one).
  static void ReadFuelTimer();

  // --- the page ---
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Init() override;
  void OnFrame() override;
  void ShowCarService(ui::Page* back);
  void UpdateUI();
  std::shared_ptr<Zandrel::OnlineTimer> GetInfiniftyTimer();
  void ManageVideoAd();
  void RepairGold();
  void RepairVideo();
  void FillGold();
  void BuyInfinityFuel();
  void P_onAdReady();
  void P_onAdPlayed();
  const engine::MethodTable& methods() const override;

 private:
  // Spends the gems (false, the store popup shown, when there are not enough).
  bool Pay(int gems, const std::string& itemId);
};

}  // namespace garage
