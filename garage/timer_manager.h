#pragma once
// What follows the upgrade deliveries outside the upgrade page: the watcher, which gives every
// new delivery its finish handler and reminder and announces an arrival once ("upgrade arrived",
// with a button to the upgrade page on that car and group), and the mechanic-busy window, shown
// when a coin purchase finds a delivery in the garage: which car and group, the time left, its
// gem price, and a rewarded video to shorten it.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/sprite.h"

namespace Zandrel {
class OnlineTimer;
}
namespace ui {
class BTN;
class CustomTextMesh;
class ShadowText;
class TutorialWindow;
}  // namespace ui

namespace garage {

class UpgradeMenu;

class TimerManager : public engine::Component {
 public:
  engine::Ref<UpgradeMenu> upgradeMenu;
  engine::Ref<ui::TutorialWindow> messageUpgradeArrived;
  std::vector<std::shared_ptr<Zandrel::OnlineTimer>> timers;
  std::string finishedUpgradeOTname;
  int announced = 0;  // arrivals shown in this scene

  static TimerManager* p();
  // Stored keys already announced in this run of the game.
  static std::vector<std::string>& showedTimers();

  void Awake() override;
  void OnDestroy() override;
  void Start() override { LoadTimers(); }
  void LoadTimers();

  // A new delivery: its finish handler (with a watcher in the scene) and its reminder.
  static void AddTimer(const std::shared_ptr<Zandrel::OnlineTimer>& timer);
  static void RemoveTimer(const std::shared_ptr<Zandrel::OnlineTimer>& timer);
  // The first arrived delivery not yet announced in this run, announced; false for none.
  bool ManageFinishedTimers();
  void Ot_onFinished(Zandrel::OnlineTimer& timer);
  static std::string GetUpgradeMessage(const std::string& key);
  void ShowUpgrade();

  // A delivery whose car has no catalogue entry (or is no longer sold, or no longer owned):
  // its level goes into the car's record when the player owns the car, else its coins come back.
  static void Settle(const std::string& key);

  const engine::MethodTable& methods() const override;
};

class TobrinBusyWindow : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Object> rootView;
  engine::Ref<ui::ShadowText> timeRemainText;
  engine::Ref<ui::CustomTextMesh> timeReduceTxt, itemNameTxt;
  engine::Ref<ui::BTN> goldRemoveTime, btnVideoReduceTime;
  engine::Ref<engine::SpriteRenderer> levelSp, itemBgSp1, itemBgSp2;
  engine::Ref<UpgradeMenu> upgradeMenu;

  bool showing = false;
  std::shared_ptr<Zandrel::OnlineTimer> timer;
  std::string func, itemName, carCodeName;
  int index = 0;

  void ShowWindow(const std::shared_ptr<Zandrel::OnlineTimer>& t, engine::Object* back);
  void OnAdReady();
  void Hide();
  void BuyTimeWithGold();
  void BuyTimeWithVideo();
  // Makes the delivery's car the upgrade page's car; false when the player has no such car.
  bool ShowUpradeCar();
  void Update() override;
  const engine::MethodTable& methods() const override;

 private:
  void Finish(const std::string& action);
};

}  // namespace garage
