#pragma once
// The main menu hub of the "Menu" scene: the player's current car in the showroom, the buttons
// to the other parts of the game and the badges of what waits for the player.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "ui/page.h"

namespace engine {
class Renderer;
class TextMesh;
}  // namespace engine

namespace Zandrel {
class OnlineTimer;
}
namespace ui {
class BTN;
class BudgetCount;
class CustomTextMesh;
class ShadowText;
class SimpleBudget;
class TutorialMiniCircleWindow;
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
  engine::Ref<engine::Object> noruzBundleBTN;  // the seasonal gift's button
  engine::Ref<engine::Object> profileImageViewer;  // the player's avatar
  engine::Ref<engine::Object> logoNameViewer;      // logo, name, score and fuel of the shown car
  engine::Ref<ui::ShadowText> inboxCountTxt;
  engine::Ref<ui::BudgetCount> availabeUpgradeBidget;  // upgrades the shown car can afford now
  engine::Ref<ui::SimpleBudget> dailyMissionsBudget;   // daily missions done and not claimed
  // The rewarded-video button (with its count-down text) and the native-ad icon.
  engine::Ref<ui::BTN> VideoCoinObj;
  engine::Ref<engine::Object> nativeAdIcon;
  static constexpr const char* kVideoPrizeTimer = "VideoPrizeTimer";
  static constexpr const char* kVideoPrizeText = "ویدیو جایزه ای";
  engine::Ref<ui::CustomTextMesh> dailyCarMissionTxt;  // today's daily-mission car
  // The promotion icon (the parent object of the time-left text) and its car's picture.
  engine::Ref<engine::TextMesh> promotionBundleRemainTxt;
  engine::Ref<engine::Renderer> promotionBundleCarImg;
  static constexpr int kPromotionCarImageSize = 200;
  engine::Ref<ui::TutorialWindow> exitWindow;
  std::vector<engine::Ref<ui::TutorialWindow>> tutorials;  // index 0: the first-visit hint
  std::vector<std::string> retentionTitles;
  int clubUnlockLvl = 5;
  engine::Ref<ui::TutorialMiniCircleWindow> clubUnlockedTutorial;  // the club section is open
  int iii = 0;  // the club hint shows only at 0

  // What a visit's popup chain opened.
  enum class Popup { None, FirstVisitHint, ReturnPage, DailyReward, Invite, Discount, PromotionBundle, FinishedUpgrade };
  Popup lastPopup = Popup::None;
  bool popupChainDone = false;

  bool isActive = false;
  bool firstShow = true;
  float showHeaderProfileTimer = -1.0f;
  bool exitWindowShowing = false;
  // The video's cool-down, when one runs, and the frames since its text was refreshed.
  std::shared_ptr<Zandrel::OnlineTimer> videoPrizeTimer;
  bool hasVideoPrizeTimer = false;
  int OptimzeTimerUpdateView = 0;

  static FirstMenu* p();
  static bool& returninFromGame();
  static std::string& returnPage();
  // Statics of the run: each start-up popup at most once per run, the promotion counter.
  static bool& hasDailyPrizeShown();
  static bool& showedInvite();
  static bool& hasDiscountShown();
  static bool& localNotifManaged();
  static int& iPromotionBundleShow();

  static constexpr const char* kInvitePrize = "تبريک ! \nشما توسط دوستتان دعوت شدید.برای دریافت جایزه بر روی دکمه زیر بزنید\nجايزه  5000 : سکه";
  // The retention reminders: tag, days after today's server midnight, hour.
  struct Retention {
    const char* tag;
    int days, hour;
  };
  static const std::vector<Retention>& Retentions();

  void Init() override;
  void OnHideMenu() override;
  void OnFrame() override;
  void UpdateUI();
  void UpdateBadgets();
  // The seasonal gift is offered while unclaimed to players who registered between the
  // remote dates "NoruzStart" and "NoruzEnd" (days, both included); no date, no gift.
  static bool CanShowNoruzBundle();
  void UpdateNoruzBundleButton();
  // The video button: a count-down while the cool-down runs, else a rewarded video is asked
  // for and the button shows once one is ready; the native-ad icon once a banner loads.
  void SetUpVideoPrize();
  void RequestVideoPrize();
  // The hint that the club section is open, once the player reaches its level.
  void ShowClubHint();
  // Shown with the car's picture and the time left while a bundle runs; hidden otherwise, and
  // (logged) when the bundle's car record or end cannot be read.
  void UpdatePromotionBundleIcon();

  void NextCar();
  void PrevCar();
  void ShowSettings();
  void ShowUpgrade();
  void ShowStory();
  void ShowClub();
  void ShowInbox();
  void ShowLeaderBoard();
  void OpenGlobalChat();
  void ShowMyProfile();
  void ShowCarShop();
  void ShowCustomize();
  void GotoOrbitCameraMenu();
  void ShowStore();
  void ShowCarMissions();
  void ShowPromotionBundle();
  void ShowNoruzBundlePage();
  void ShowVideoAd();
  void ShowNativeAd();
  void ExitYes();
  void ExitNo();
  void Invite_OK();
  // Runs the steps of the chain at once (the chain itself waits five frames first).
  Popup RunPopupChain();
  void ManageRetentionNotifications();

  const engine::MethodTable& methods() const override;

 private:
  // Hides the hub and shows the page over it; false when there is no such page.
  bool Open(ui::Page* page);
  engine::Routine ExitSequence();
  engine::Routine PopupChain();
  bool InviteStep();
  bool DiscountStep();
  bool PromotionStep();
};

}  // namespace frontend
