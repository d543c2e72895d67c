#pragma once
// The garage's upgrade page: five tabs (engine, gearbox, wheels, nitro, body), one button per
// level above the stock part, stat bars previewing the focused level and a row of indicators
// per group. Buying with coins starts a delivery timer on the server clock (only one delivery
// in the garage at a time, over all cars); gems buy a level outright or finish a delivery; a
// rewarded video shortens one; a delivered level is installed into the car record, which saves
// itself, and grants a little XP.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "garage/car_catalog.h"
#include "ui/page.h"

namespace Zandrel {
class OnlineTimer;
}
namespace ui {
class StepList;
class TutorialWindow;
}  // namespace ui

namespace garage {

class CarData;
class CarStatusProgressBar;
class CarUpgrade;
class TobrinBusyWindow;
class UpgradeBTN;
class UpgradeIndicator;
class UpgradeItemGroup;

class UpgradeMenu : public ui::Page {
 public:
  struct GroupInfo {
    const char* key;        // in the car record and timer names
    const char* word;       // handler word: "Set" + word + action
    const char* operation;  // the group page's operation name
    const char* label;      // level label on the buttons
  };
  static const std::array<GroupInfo, 5>& Groups();
  // The group of that record key; -1 for none.
  static int GroupOf(const std::string& key);

  // Scene data.
  engine::Ref<ui::StepList> list;
  engine::ObjectTemplate itemBTN;  // makes an object with an UpgradeBTN
  std::vector<std::shared_ptr<const engine::Sprite>> upgradeNumbers;
  std::array<engine::Ref<UpgradeIndicator>, 5> indicators;
  std::array<engine::Ref<engine::Object>, 5> timingIcons, deliverIcons;
  std::array<std::shared_ptr<const engine::Sprite>, 5> buttonTextures;
  std::array<engine::Ref<engine::Object>, 5> buttons;  // the tabs
  engine::Ref<engine::Object> selectBG;                // behind the active tab
  std::array<std::shared_ptr<const engine::Sprite>, 5> groupIcons, groupTexts;
  engine::Ref<engine::SpriteRenderer> icon, text;  // the header
  engine::Ref<CarStatusProgressBar> speed, acceleration, handling, nitros;
  std::vector<engine::Ref<ui::TutorialWindow>> tutorials;
  engine::Ref<TobrinBusyWindow> tobrinBusyWindow;

  engine::Ref<CarUpgrade> car;
  int selectedButton = 0;
  std::string showingPageName;
  bool canChangeMenu = true;
  float showTime = 0.0f;
  bool camEnable = true;
  // The pending video cut (the car too: the shown car may change while the video plays).
  std::string reducingUpdateCar, reducingUpdateCodeName, reducingTimeEndFunc;
  int reducingUpdateIndex = 0;

  static UpgradeMenu* p();

  // The car the next showing works on: a car object of the menu, or one the page builds from a
  // record. Without either, each showing takes the menu's current car.
  void SetCar(engine::Object* carObject);
  void SetCarRecord(const std::shared_ptr<CarData>& record);
  std::string CurrentCodeName() const;

  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void Back() override;
  void OnFrame() override;

  void ShowGroup(int g);
  void ShowEngine() { ShowGroup(0); }
  void ShowGearBox() { ShowGroup(1); }
  void ShowWheels() { ShowGroup(2); }
  void ShowNitros() { ShowGroup(3); }
  void ShowBody() { ShowGroup(4); }
  void RefreshShowingPage();
  void UpdateIndicators();
  void SyncProgressWithCar();
  void PreviewSyncProgressWithCar();
  void SetPreviewToOrginal();
  void NotEnoughCoin(int coins);
  void NotEnoughGold(int gems);
  // Groups of the car whose next level exists and is affordable now.
  static int GetAvailableUpgradeCount(CarUpgrade& upgrade);

  // Delivery timers of the shown car.
  std::string GetTimerName(const std::string& group, int index) const;
  // 1 on its way, 0 delivered, -1 none.
  int GetItemTimerStatus(const std::string& group) const;
  std::shared_ptr<Zandrel::OnlineTimer> GetItemTimer(const std::string& group) const;
  // Any car's delivery, running or delivered.
  static std::shared_ptr<Zandrel::OnlineTimer> GetRunningUpgradeTimer();
  void AddTimer(const std::string& group, int index, int64_t seconds);
  void RemoveTimer(const std::string& group, int index);

  // The handlers by action (the level buttons reach them by name, "Set" + word + action); g is
  // the group (GroupOf of its key), level the level index in decimal, on the page's car.
  void BuyWithCoin(int g, const std::string& level);
  void BuyWithGold(int g, const std::string& level);
  void BuyTimeWithGold(int g, const std::string& level);
  void ReduceTimeWithVideo(int g, const std::string& level);
  void InstallDelivered(int g, const std::string& level);
  void Preview(int g, const std::string& level);
  void OnAdPlayed();
  // The install: record, stats, buttons, then the XP.
  void InstallLevel(int g, int index);
  // The level's button (list position index - 1), when shown.
  UpgradeBTN* ButtonOf(int index) const;

  const engine::MethodTable& methods() const override;

 private:
  UpgradeItemGroup* GroupAt(int g) const;
  UpgradeItemGroup* LevelGroup(int g, const std::string& level, int& index) const;
  engine::Routine InstallRoutine(int g, int index);
  engine::Routine AfterInstall();
  void FirstShowTutorial();
  void TutorialFirstEngineUpdate();
  engine::Routine TutorialPurchase();
  template <int G>
  void Coin(std::string i) { BuyWithCoin(G, i); }
  template <int G>
  void Gold(std::string i) { BuyWithGold(G, i); }
  template <int G>
  void Skip(std::string i) { BuyTimeWithGold(G, i); }
  template <int G>
  void Video(std::string i) { ReduceTimeWithVideo(G, i); }
  template <int G>
  void Fit(std::string i) { InstallDelivered(G, i); }
  template <int G>
  void Look(std::string i) { Preview(G, i); }
  template <int G>
  void InstallAt(int i) { InstallLevel(G, i); }

  void UseRecord(const std::shared_ptr<CarData>& record);

  engine::Ref<engine::Object> shownCar_;
  bool pinned_ = false;  // a car was given for the next showing
  engine::Ref<engine::Object> builtCar_;  // the page's own car object, when it built one
};

}  // namespace garage
