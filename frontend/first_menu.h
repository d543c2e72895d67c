#pragma once
// The main menu hub of the "Menu" scene: the player's current car in the showroom, the buttons
// to the other parts of the game and the badges of what waits for the player.
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "ui/page.h"

namespace ui {
class CustomTextMesh;
class ShadowText;
class TutorialWindow;
}  // namespace ui

namespace frontend {

class FirstMenu : public ui::Page {
 public:
  // Scene data: the pages the hub opens (any may be none).
  engine::Ref<ui::Page> orbitMenu, gameModeMenu, customizeMenu, upgradeMenu, storyMenu, clubMenu, leaderBoard,
      settingsMenu, storeMenu, inboxMenu, dailyRewardMenu, discountMenu, carMissionsMenu, promotionBundleMenu,
      nativeAdMenu, globalChatPage, noruzBundleMenu;
  engine::Ref<engine::Object> garageObj, shopObj, nextBtn, prevBtn;
  engine::Ref<ui::ShadowText> inboxCountTxt;
  engine::Ref<ui::TutorialWindow> exitWindow;
  int clubUnlockLvl = 5;

  bool isActive = false;
  bool firstShow = true;
  float showHeaderProfileTimer = -1.0f;
  bool exitWindowShowing = false;

  static FirstMenu* p();
  static bool& returninFromGame();
  static std::string& returnPage();

  void Init() override;
  void OnHideMenu() override;
  void OnFrame() override;
  void UpdateUI();
  void UpdateBadgets();

  void NextCar();
  void PrevCar();
  void ShowSettings();
  void ShowStory();
  void ShowClub();
  void ShowInbox();
  void ShowCarShop();
  void ExitYes();
  void ExitNo();

  const engine::MethodTable& methods() const override;

 private:
  // Hides the hub and shows the page over it; false when there is no such page.
  bool Open(ui::Page* page);
  engine::Routine ExitSequence();
};

}  // namespace frontend
