/*
 * Runs the hub page of the menu: Init puts the hub on screen, refreshes its badges and offers, and
 * starts the routine that picks at most one popup. Many button handlers go through Open, which
 * hides the hub, shows the chosen page and clears isActive, the flag that makes handlers ignore
 * taps until Init sets it again. OnFrame looks after the video countdown, the exit window and the
 * header. Marks such as which popups were already shown lie in HubStatics, outside the page
 * object.
 */
#include "frontend/first_menu.h"

#include <algorithm>

#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/input.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/text_mesh.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "frontend/header_menu.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "ui/detail/scene_static.h"
#include "core/force_fix_util.h"
#include "engine/random.h"
#include "ui/android_bridge.h"
#include "ui/btn.h"
#include "ui/budget_count.h"
#include "ui/native_ad_menu.h"
#include "ui/video_ad.h"
#include "vehicle/car.h"
#include "network/online_timer.h"
#include "ui/custom_text_mesh.h"
#include "ui/fade_manager.h"
#include "ui/farsi_old.h"
#include "ui/local_notification_manager.h"
#include "ui/message_window.h"
#include "ui/tutorial_manager.h"
#include "ui/loading_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/shadow_text.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_window.h"

namespace frontend {

namespace {
// The FirstMenu accessors hand out references into this record, so an assignment such as
// showedInvite() = true changes the shared value. iPromotionBundleShow at -1 means PromotionStep
// has not drawn its random start yet.
struct HubStatics {
  bool returninFromGame = false;
  std::string returnPage;
  bool hasDailyPrizeShown = false;
  bool showedInvite = false;
  bool hasDiscountShown = false;
  bool localNotifManaged = false;
  int iPromotionBundleShow = -1;
};

constexpr const char* kFunnel = "FirstSession";
constexpr const char* kNextDiscount = "nextDiscountShowTime";
HubStatics& Statics() { return engine::State<HubStatics>(); }
}  // namespace

// Gives the page Init last registered, so callers must expect null, for example before Init has
// run.
FirstMenu* FirstMenu::p() { return ui::detail::StaticRef<FirstMenu>().get(); }
bool& FirstMenu::returninFromGame() { return Statics().returninFromGame; }
std::string& FirstMenu::returnPage() { return Statics().returnPage; }
bool& FirstMenu::hasDailyPrizeShown() { return Statics().hasDailyPrizeShown; }
bool& FirstMenu::showedInvite() { return Statics().showedInvite; }
bool& FirstMenu::hasDiscountShown() { return Statics().hasDiscountShown; }
bool& FirstMenu::localNotifManaged() { return Statics().localNotifManaged; }
int& FirstMenu::iPromotionBundleShow() { return Statics().iPromotionBundleShow; }

// Each entry is a tag, the days from today and the hour of that day. ManageRetentionNotifications
// pairs the entries with its titles by position, so an entry added here needs a title there, or
// the index runs past the array.
const std::vector<FirstMenu::Retention>& FirstMenu::Retentions() {
  // Days 10 and 14 fire on their own days, after the seventh day's.
  static const std::vector<Retention> list{{"Retention2D", 2, 12},
                                           {"Retention4D", 4, 15},
                                           {"Retention7D", 7, 18},
                                           {"Retention10D", 10, 21},
                                           {"Retention14D", 14, 23}};
  return list;
}

void FirstMenu::Init() {
  ui::detail::StaticRef<FirstMenu>() = this;
  ui::MainMenuCamera::SetActive(true);
  HeaderMenu::SetProfileView(true, false, false);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), firstShow ? 2.0f : 5.0f, 15.0f);
  firstShow = false;
  if (MenuManager* m = MenuManager::p()) m->ShowMyCar();
  UpdateUI();
  if (engine::Object* o = garageObj.get()) o->SetActive(true);
  if (engine::Object* o = shopObj.get()) o->SetActive(false);
  isActive = true;
  SetUpVideoPrize();
  ManageRetentionNotifications();
  popupChainDone = false;
  lastPopup = Popup::None;
  // The chain waits as a routine, so Init finishes before any popup hides the hub again.
  StartRoutine(PopupChain(), "PopupChain");
  ShowClubHint();
  // Arms the header timer in OnFrame, which sets the profile view once more after 4 s.
  showHeaderProfileTimer = 0.0f;
  UpdatePromotionBundleIcon();
  UpdateNoruzBundleButton();
}

void FirstMenu::SetUpVideoPrize() {
  // The button stays hidden until there is something to show: a countdown below, or the prize text
  // once an ad is ready.
  if (ui::BTN* button = VideoCoinObj.get()) button->gameObject().SetActive(false);
  videoPrizeTimer = Zandrel::GameNetwork::GetTimer(kVideoPrizeTimer);
  // No timer, a finished one and one without time left are treated alike: the wait is over and an
  // ad is requested at once.
  if (!videoPrizeTimer || videoPrizeTimer->finished || videoPrizeTimer->RemainTime().TotalSecondes() <= 0) {
    videoPrizeTimer = nullptr;
    RequestVideoPrize();
  } else {
    if (ui::BTN* button = VideoCoinObj.get()) {
      button->gameObject().SetActive(true);
      button->SetText(Velmo::Core::Util_old::RemainTimeToText(videoPrizeTimer->RemainTime()));
    }
    hasVideoPrizeTimer = true;
    OptimzeTimerUpdateView = 0;
    // The callback may run when this hub is gone; it therefore holds a Ref and does nothing if
    // that gives null.
    const engine::Ref<FirstMenu> self(this);
    videoPrizeTimer->SetOnFinished([self](Zandrel::OnlineTimer&) {
      if (FirstMenu* hub = self.get()) hub->RequestVideoPrize();
    });
  }
  // Hidden before the request, so that the callback's SetActive(true) has the last word even if it
  // ran at once.
  if (engine::Object* icon = nativeAdIcon.get()) icon->SetActive(false);
  auto* banner = dynamic_cast<ui::NativeAdMenu*>(nativeAdMenu.get());
  if (!banner) banner = ui::NativeAdMenu::p();
  if (banner) {
    banner->InitAdivery();
    const engine::Ref<FirstMenu> self(this);
    banner->RequestAd([self] {
      if (FirstMenu* hub = self.get())
        if (engine::Object* icon = hub->nativeAdIcon.get()) icon->SetActive(true);
    });
  }
}

// Asks for an ad and installs what follows: ready shows the button with the prize text, played
// pays the coins and hides it. Reached from SetUpVideoPrize directly, or later when the running
// timer ends.
void FirstMenu::RequestVideoPrize() {
  ui::VideoAd::RequestAd("MainZone");
  const engine::Ref<FirstMenu> self(this);
  ui::VideoAd::SetOnAdReady([self] {
    FirstMenu* hub = self.get();
    if (!hub) return;
    if (ui::BTN* button = hub->VideoCoinObj.get()) {
      button->gameObject().SetActive(true);
      button->SetText(kVideoPrizeText);
    }
    MenuHooks::UpdateStoreBudgets();
  });
  ui::VideoAd::SetOnAdPlayed([self] {
    FirstMenu* hub = self.get();
    if (!hub) return;
    const int coins = MenuHooks::VideoCoinCount();
    Zandrel::GameNetwork::EarnCoins(coins);
    MenuHooks::AddAsset("coin", coins);
    if (ui::BTN* button = hub->VideoCoinObj.get()) button->gameObject().SetActive(false);
  });
  // Stops OnFrame from writing a countdown over the button's text.
  hasVideoPrizeTimer = false;
}

void FirstMenu::ShowClubHint() {
  ui::TutorialMiniCircleWindow* hint = clubUnlockedTutorial.get();
  ui::TutorialManager* hints = ui::TutorialManager::p();
  const auto* state = hints ? hints->GetState("clubUnlock_FirstNenu") : nullptr;
  if (hint && Zandrel::GameNetwork::GetLevel() >= clubUnlockLvl && !(state && state->shown) && iii == 0) hint->Show();
}

void FirstMenu::UpdatePromotionBundleIcon() {
  engine::TextMesh* remain = promotionBundleRemainTxt.get();
  engine::Transform* parent = remain ? remain->gameObject().transform().parent() : nullptr;
  engine::Object* icon = parent ? &parent->gameObject() : nullptr;
  const auto hide = [icon] {
    if (icon) icon->SetActive(false);
  };
  const auto bundle = MenuHooks::LastPromotionBundle();
  if (!bundle) return hide();
  const nlohmann::json record = engine::ReadJson(bundle->carDataJson);
  // A record that is not an object gets end() as well, so one test covers that case, a missing
  // name, a name that is no string and an empty one.
  const auto name = record.is_object() ? record.find("name") : record.end();
  if (name == record.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    engine::Log::Error("Promotion icon: the bundle's car record cannot be read");
    return hide();
  }
  if (!bundle->end) {
    engine::Log::Error("Promotion icon: the bundle's end date cannot be read");
    return hide();
  }
  if (icon) icon->SetActive(true);
  if (engine::Renderer* picture = promotionBundleCarImg.get())
    picture->material.SetTexture("_MainTex", MenuHooks::CarImage(record, kPromotionCarImageSize));
  if (remain) {
    // A passed end gives a negative span, which max turns into 0. The text is computed per call;
    // OnFrame does not count it down.
    const double left = std::max(0.0, (*bundle->end - Zandrel::GameNetwork::GetServerDateTime()).TotalSeconds());
    remain->text = Velmo::Core::Util_old::RemainTimeToTextShort(Velmo::Core::CTime::FromSeconds(left));
  }
}

// Decides by the day the player registered, not by today. Date() drops the clock time, so both
// ends are included: with a window from the 10th to the 20th, someone who registered late on the
// 20th still qualifies. A missing or unreadable limit, or MinValue as the registration day, gives
// false.
bool FirstMenu::CanShowNoruzBundle() {
  using Zandrel::GameNetwork;
  using Velmo::Core::ForceFixUtil;
  if (GameNetwork::GetBoolean("NoruzClaimed2", false)) return false;
  const auto start = ForceFixUtil::TryDateTimeParse(GameNetwork::RemoteKeyValueString("NoruzStart"));
  const auto end = ForceFixUtil::TryDateTimeParse(GameNetwork::RemoteKeyValueString("NoruzEnd"));
  const auto day = GameNetwork::GetRegisterDateTime().Date();
  return start && end && day != Velmo::Core::DateTime::MinValue() && start->Date() <= day && day <= end->Date();
}

void FirstMenu::UpdateNoruzBundleButton() {
  if (engine::Object* button = noruzBundleBTN.get()) button->SetActive(CanShowNoruzBundle());
}

engine::Routine FirstMenu::PopupChain() {
  for (int i = 0; i < 5; ++i) co_await engine::EndOfFrame();
  RunPopupChain();
}

// Tries the popups in a fixed order and stops at the first that opens, so the order is the
// priority. Later steps do not run then, which also means the counter in PromotionStep stands
// still on those visits. popupChainDone is set even when nothing opens.
FirstMenu::Popup FirstMenu::RunPopupChain() {
  popupChainDone = true;
  lastPopup = Popup::None;
  ui::TutorialManager* hints = ui::TutorialManager::p();
  if (auto* first = hints ? hints->GetState("first_FirstMenu") : nullptr; first && !first->shown && !tutorials.empty()) {
    ui::TutorialManager::TutorialStep(28, kFunnel);
    if (ui::TutorialWindow* w = tutorials.front().get()) w->Show();
    return lastPopup = Popup::FirstVisitHint;
  }
  if (returninFromGame() && gameModeMenu) {
    isActive = false;
    if (ui::Page* orbit = orbitMenu.get()) orbit->Hide();
    Hide();
    // Set first, so that the way back to the hub is known when the message named by returnPage()
    // makes the menu act.
    gameModeMenu->SetBackPage(this);
    gameModeMenu->gameObject().SendMessage(returnPage());
    return lastPopup = Popup::ReturnPage;
  }
  if (!hasDailyPrizeShown() && dailyRewardMenu && !MenuHooks::HasClaimedToday()) {
    Hide();
    isActive = false;
    // Marked on showing, not on claiming, so closing the page unclaimed does not bring it up again
    // while the shared mark stands.
    hasDailyPrizeShown() = true;
    dailyRewardMenu->Show(this);
    return lastPopup = Popup::DailyReward;
  }
  if (InviteStep()) return lastPopup = Popup::Invite;
  if (DiscountStep()) return lastPopup = Popup::Discount;
  if (PromotionStep()) return lastPopup = Popup::PromotionBundle;
  if (MenuHooks::ManageFinishedTimers()) return lastPopup = Popup::FinishedUpgrade;
  return Popup::None;
}

bool FirstMenu::InviteStep() {
  if (engine::Application::platform != "Android") return false;
  const std::string link = ui::AndroidBridge::GetOpenUrl();
  if (link.empty() || link.find("korvaskinvite") == std::string::npos || showedInvite()) return false;
  // Set before the checks below, so a refused link is not tried again on the next visit to the
  // hub. The refusals return false after their toast, and the chain goes on to the discount.
  showedInvite() = true;
  if (Zandrel::GameNetwork::GetBoolean("Invited", false)) {
    ui::ToastManager::Show("شما قبلا به بازی دعوت شده اید");
    return false;
  }
  if (Zandrel::GameNetwork::GetLevel() > 3) {
    ui::ToastManager::Show("سطح بالای 4");
    return false;
  }
  if (!MenuHooks::SetInvite(link)) {
    ui::ToastManager::Show("شوخیت گرفته؟");
    return false;
  }
  ui::MessageWindow* window = ui::MessageWindow::p();
  if (!window) return false;
  window->Show(ui::MessageWindow::MessageWindowType::ok, kInvitePrize);
  // The coins are not paid here: the window's OK button is given this object and the name
  // Invite_OK, so the string has to match the entry in methods().
  window->SetOkBtn(ui::Farsi_old::ToFarsi_old("دریافت جایزه"), &gameObject(), "Invite_OK");
  return true;
}

void FirstMenu::Invite_OK() {
  Zandrel::GameNetwork::EarnCoins(5000);
  MenuHooks::AddAsset("coin", 5000);
}

bool FirstMenu::DiscountStep() {
  if (Zandrel::GameNetwork::GetLevel() <= 3 || !MenuHooks::CanShowDiscountStartupPage() || hasDiscountShown() ||
      !discountMenu)
    return false;
  // A missing or unreadable time becomes MinValue, which makes the page due at once.
  const auto stored = Velmo::Core::ForceFixUtil::TryDateTimeParse(Zandrel::GameNetwork::GetString(kNextDiscount, ""));
  const Velmo::Core::DateTime next = stored.value_or(Velmo::Core::DateTime::MinValue());
  const Velmo::Core::DateTime now = Zandrel::GameNetwork::GetServerDateTime();
  if (!(now > next)) return false;
  hasDiscountShown() = true;
  discountMenu->Show(this);
  Hide();
  isActive = false;
  // Counted from the server's time: shown at 12:00, the page is next due after 12:10, provided
  // hasDiscountShown() is clear again by then.
  Zandrel::GameNetwork::SetString(kNextDiscount, Velmo::Core::ForceFixUtil::DateTimeToString(now.AddMinutes(10)));
  return true;
}

bool FirstMenu::PromotionStep() {
  if (Zandrel::GameNetwork::GetLevel() <= 4) return false;
  int& counter = iPromotionBundleShow();
  if (counter == -1) counter = engine::Random::Range(0, 7);
  ++counter;
  // Passes at 9, 18, 27 and so on. With a random start of 4 the first call gives 5 and the fifth
  // gives 9. The counter has moved on even if no bundle exists at that moment, so the next chance
  // comes nine calls later.
  if (!(counter > 2 && counter % 9 == 0)) return false;
  if (!promotionBundleMenu || !MenuHooks::HasPromotionBundle()) return false;
  Hide();
  promotionBundleMenu->Show(this);
  return true;
}

void FirstMenu::ManageRetentionNotifications() {
  if (localNotifManaged()) return;
  localNotifManaged() = true;
  // Notifications set earlier are taken out by tag before new ones go in, so the days count afresh
  // from today.
  for (const auto& r : Retentions()) ui::LocalNotificationManager::RemoveLocalNotif(r.tag);
  const Velmo::Core::DateTime now = Zandrel::GameNetwork::GetServerDateTime();
  const std::string nickname = Zandrel::GameNetwork::GetNickname();
  const std::string titles[] = {"کجایی " + nickname + " عزیز؟", "Quenli:" + nickname + " عزیز",
                                "Tobrin:" + nickname + " عزیز", "کجایی " + nickname + " عزیز؟",
                                "Quenli:" + nickname + " عزیز"};
  size_t k = 0;
  for (const auto& r : Retentions()) {
    // Midnight of today plus days and hour: at 20:00 the two-day entry is set for 12:00 two days
    // on, which is 40 hours or 144000 seconds away. With at least two days to go, the result is
    // never negative.
    const Velmo::Core::DateTime at = now.Date().AddDays(r.days).AddHours(r.hour);
    const int64_t seconds = static_cast<int64_t>((at - now).TotalSeconds());
    const std::string message =
        retentionTitles.empty()
            ? std::string()
            : retentionTitles[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(retentionTitles.size())))];
    ui::LocalNotificationManager::AddLocalNotif(seconds, titles[k++], message, r.tag);
  }
}

void FirstMenu::OnHideMenu() {
  HeaderMenu::SetProfileView(false, false, false);
  if (ui::Page* orbit = orbitMenu.get(); orbit && ui::Page::currentPage() != orbit) orbit->Hide();
}

void FirstMenu::UpdateUI() {
  MenuManager* m = MenuManager::p();
  if (!m || !m->currentCar) return;
  const int count = static_cast<int>(m->myCarsData.size());
  if (engine::Object* next = nextBtn.get()) next->SetActive(m->currentCarIndex < count - 1);
  if (engine::Object* viewer = logoNameViewer.get()) MenuHooks::ShowCarOnHeader(*viewer, &m->currentCar->gameObject());
  if (engine::Object* prev = prevBtn.get()) prev->SetActive(m->currentCarIndex > 0);
  if (engine::Object* viewer = profileImageViewer.get()) MenuHooks::SetAvatar(*viewer, Zandrel::GameNetwork::GetAvatar());
  if (ui::CustomTextMesh* daily = dailyCarMissionTxt.get(); daily && count > 0) {
    if (const auto today = MenuHooks::TodayCarIndex()) {
      // The day's index can exceed the number of cars or be negative; the double remainder maps
      // both into range. With 4 cars, 10 gives 2, and -3 gives -3 and then 1. The count > 0 test
      // above prevents a remainder by zero.
      const size_t index = static_cast<size_t>((*today % count + count) % count);
      daily->SetText("ماموریت روزانه\n" + MenuManager::CodeName(m->myCarsData[index]));
    }
  }
  UpdateBadgets();
}

void FirstMenu::UpdateBadgets() {
  if (ui::BudgetCount* badge = availabeUpgradeBidget.get()) {
    const int count = MenuHooks::AvailableUpgradeCount();
    badge->Set(count > 0 ? std::to_string(count) : std::string());
  }
  if (ui::ShadowText* inbox = inboxCountTxt.get()) {
    const int unread = Zandrel::GameNetwork::GetUnreadInboxCount();
    // The parent is switched as a whole, so with nothing unread the old number need not be
    // cleared.
    if (engine::Transform* parent = inbox->gameObject().transform().parent())
      parent->gameObject().SetActive(unread > 0);
    if (unread > 0) inbox->SetText(std::to_string(unread));
  }
  if (ui::SimpleBudget* missions = dailyMissionsBudget.get()) missions->SetCount(MenuHooks::DailyMissionNotifCount());
  MenuHooks::UpdateInviteBadges();
}

// Common way from the hub to another page. A null page is caught before Hide, so the hub stays
// visible and usable instead of leaving the screen empty, and the caller gets false.
bool FirstMenu::Open(ui::Page* page) {
  if (!page) return false;
  Hide();
  page->Show(this);
  isActive = false;
  return true;
}

void FirstMenu::NextCar() {
  if (!isActive) return;
  if (MenuManager* m = MenuManager::p()) m->NextMyCars();
  UpdateUI();
}

void FirstMenu::PrevCar() {
  if (!isActive) return;
  if (MenuManager* m = MenuManager::p()) m->PrevMyCars();
  UpdateUI();
}

void FirstMenu::ShowSettings() {
  if (isActive) Open(settingsMenu.get());
}

void FirstMenu::ShowStory() { Open(storyMenu.get()); }

void FirstMenu::ShowUpgrade() {
  if (isActive) Open(upgradeMenu.get());
}

void FirstMenu::ShowInbox() {
  if (isActive) Open(inboxMenu.get());
}

void FirstMenu::ShowLeaderBoard() {
  if (isActive) Open(leaderBoard.get());
}

void FirstMenu::OpenGlobalChat() {
  if (isActive) Open(globalChatPage.get());
}

void FirstMenu::ShowMyProfile() {
  // The hook is tested before Hide; with no profile view to open, hiding the hub would leave
  // nothing in its place.
  if (!isActive || currentPage() != this || !MenuHooks::Get().showProfile) return;
  Hide();
  MenuHooks::ShowProfile(Zandrel::GameNetwork::GetAccountId(), this);
  isActive = false;
}

void FirstMenu::ShowClub() {
  if (!isActive) return;
  if (Zandrel::GameNetwork::GetLevel() < clubUnlockLvl) {
    ui::ToastManager::Show("بخش کلوب در سطح " + std::to_string(clubUnlockLvl) + " باز خواهد شد");
    return;
  }
  Open(clubMenu.get());
}

void FirstMenu::ShowCarShop() {
  if (!isActive) return;
  ui::LoadingManager::LoadScene("AutoShow");
  // Clearing the flag keeps a second tap from starting the scene load again.
  isActive = false;
}

void FirstMenu::ShowCustomize() {
  if (isActive) Open(customizeMenu.get());
}

void FirstMenu::GotoOrbitCameraMenu() {
  if (isActive) Open(orbitMenu.get());
}

void FirstMenu::ShowStore() {
  if (MenuManager::IsIR()) Open(storeMenu.get());
}

void FirstMenu::ShowCarMissions() {
  if (isActive && currentPage() == this) Open(carMissionsMenu.get());
}

void FirstMenu::ShowPromotionBundle() {
  if (isActive && currentPage() == this) Open(promotionBundleMenu.get());
}

void FirstMenu::ShowNoruzBundlePage() {
  if (isActive) Open(noruzBundleMenu.get());
}

void FirstMenu::ShowVideoAd() {
  ui::Page* store = storeMenu.get();
  if (!store) return;
  store->Show(this);
  // Sent after Show, so the store has been opened by the time it is told to go to its free coins
  // video.
  store->gameObject().SendMessage("ShowFreeCoinsVideo");
  Hide();
}

void FirstMenu::ShowNativeAd() { Open(nativeAdMenu.get()); }

void FirstMenu::OnFrame() {
  // The counter rises by one a frame and only while a countdown runs; the text is renewed on every
  // 21st frame, when the value before the increment reaches 20.
  if (hasVideoPrizeTimer && OptimzeTimerUpdateView++ >= 20) {
    OptimzeTimerUpdateView = 0;
    const Velmo::Core::CTime left = videoPrizeTimer ? videoPrizeTimer->RemainTime() : Velmo::Core::CTime();
    ui::BTN* button = VideoCoinObj.get();
    if (left.TotalSecondes() <= 0) {
      hasVideoPrizeTimer = false;
      if (button) button->SetText(kVideoPrizeText);
    } else if (button) {
      button->SetText(Velmo::Core::Util_old::RemainTimeToText(left));
    }
  }
  // Escape opens the exit window and, pressed again, closes it. Under another page, or with the
  // hub inactive, the key is ignored here.
  if (engine::Input::GetKeyDown("escape") && currentPage() == this && isActive) {
    if (ui::TutorialWindow* exit = exitWindow.get()) {
      if (exitWindowShowing) {
        exit->Hide(true);
        exitWindowShowing = false;
      } else {
        exit->Show();
        exitWindowShowing = true;
      }
    }
  }
  if (showHeaderProfileTimer >= 0.0f) {
    showHeaderProfileTimer += engine::Time::deltaTime();
    if (showHeaderProfileTimer > 4.0f) {
      HeaderMenu::SetProfileView(true, false, false);
      showHeaderProfileTimer = -1.0f;
    }
  }
}

void FirstMenu::ExitNo() {
  if (ui::TutorialWindow* exit = exitWindow.get()) exit->Hide(true);
  // Has to follow the window's state: left true, the next escape would hide a window already
  // hidden.
  exitWindowShowing = false;
}

void FirstMenu::ExitYes() { StartRoutine(ExitSequence(), "ExitSequence"); }

engine::Routine FirstMenu::ExitSequence() {
  if (ui::TutorialWindow* exit = exitWindow.get()) exit->Hide(true);
  exitWindowShowing = false;
  ui::FadeManager::SetFade(true);
  // Gives the fade half a second before the program ends.
  co_await engine::WaitSeconds(0.5);
  engine::Application::Quit();
}

// Built at the first call and shared by all instances. The strings are the names handlers are
// reached by, as InviteStep does with Invite_OK, so renaming a method must keep its string or
// change the senders too.
const engine::MethodTable& FirstMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("NextCar", &FirstMenu::NextCar)
                                               .Add("PrevCar", &FirstMenu::PrevCar)
                                               .Add("ShowSettings", &FirstMenu::ShowSettings)
                                               .Add("ShowUpgrade", &FirstMenu::ShowUpgrade)
                                               .Add("ShowStory", &FirstMenu::ShowStory)
                                               .Add("ShowClub", &FirstMenu::ShowClub)
                                               .Add("ShowInbox", &FirstMenu::ShowInbox)
                                               .Add("ShowLeaderBoard", &FirstMenu::ShowLeaderBoard)
                                               .Add("OpenGlobalChat", &FirstMenu::OpenGlobalChat)
                                               .Add("ShowMyProfile", &FirstMenu::ShowMyProfile)
                                               .Add("ShowCarShop", &FirstMenu::ShowCarShop)
                                               .Add("ShowCustomize", &FirstMenu::ShowCustomize)
                                               .Add("GotoOrbitCameraMenu", &FirstMenu::GotoOrbitCameraMenu)
                                               .Add("ShowStore", &FirstMenu::ShowStore)
                                               .Add("ShowCarMissions", &FirstMenu::ShowCarMissions)
                                               .Add("ShowPromotionBundle", &FirstMenu::ShowPromotionBundle)
                                               .Add("ShowNoruzBundlePage", &FirstMenu::ShowNoruzBundlePage)
                                               .Add("ShowVideoAd", &FirstMenu::ShowVideoAd)
                                               .Add("ShowNativeAd", &FirstMenu::ShowNativeAd)
                                               .Add("ExitYes", &FirstMenu::ExitYes)
                                               .Add("ExitNo", &FirstMenu::ExitNo)
                                               .Add("Invite_OK", &FirstMenu::Invite_OK);
  return table;
}

}  // namespace frontend
