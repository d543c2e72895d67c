/*
 * Runs the upgrade page for one car: it lists the levels of one of five groups, sells a level for
 * coins or gems, and follows a delivery to its installation. Handlers are called by name with the
 * level as text, and LevelGroup checks that text before money, timers or the car are touched. A
 * coin purchase with a delivery time starts a timer; immediate purchases and finished deliveries
 * meet in InstallLevel. canChangeMenu is the lock shared by Back, ShowGroup, the tutorial and the
 * install routine. Init settles the car first, because groups, timer names and bars are read from
 * it.
 */
#include "garage/upgrade_menu.h"

#include <charconv>

#include "core/ctime.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/time.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/car_upgrade.h"
#include "garage/create_car.h"
#include "garage/design_manager.h"
#include "garage/garage_hooks.h"
#include "garage/timer_manager.h"
#include "garage/upgrade_timer.h"
#include "garage/upgrade_widgets.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "platform/analytics.h"
#include "ui/detail/scene_static.h"
#include "ui/main_menu_camera.h"
#include "ui/step_list.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "ui/video_ad.h"
#include "vehicle/car.h"

namespace garage {

using Zandrel::GameNetwork;
using Zandrel::OnlineTimer;
using State = UpgradeBTN::UpgradeBtnState;

namespace {

// Accepts the text only if all of it is a number: "3" gives 3, while "", " 3" and "3a" fail. "-1"
// passes here, so the level itself still has to be checked, as LevelGroup does.
bool ParseIndex(const std::string& text, int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last && !text.empty();
}

void SpendResourceAnalytics(int64_t count, const std::string& codeName, const std::string& currency) {
  // A free level spends nothing and is not reported.
  if (count > 0)
    platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Sink, currency, static_cast<double>(count),
                                       "Upgrade", codeName);
}

}  // namespace

// The row number is the group number used throughout: it indexes the tabs, icons and indicators,
// is cast to UpgradeGroupId, and is the template argument of the handlers. The rows must therefore
// keep this order. The first string goes into timer keys, the second into handler names, the third
// is compared with showingPageName, and the last is the button label.
const std::array<UpgradeMenu::GroupInfo, 5>& UpgradeMenu::Groups() {
  static const std::array<GroupInfo, 5> groups = {{{"engine", "Engine", "ShowEngine", "Engine Level "},
                                                   {"gearbox", "GearBox", "ShowGearBox", "Gearbox Level "},
                                                   {"wheels", "Wheel", "ShowWheels", "Wheel Level "},
                                                   {"nitros", "Nitros", "ShowNitros", "Nitros Level "},
                                                   {"body", "Body", "ShowBody", "Body Level "}}};
  return groups;
}

// Returns -1 for an unknown key; callers test for it before indexing.
int UpgradeMenu::GroupOf(const std::string& key) {
  for (int g = 0; g < 5; ++g)
    if (key == Groups()[static_cast<size_t>(g)].key) return g;
  return -1;
}

UpgradeMenu* UpgradeMenu::p() { return ui::detail::StaticRef<UpgradeMenu>().get(); }

void UpgradeMenu::Awake() { ui::detail::StaticRef<UpgradeMenu>() = this; }

// The registration is cleared only if it is still this page's. The car built by UseRecord belongs
// to the page and is destroyed with it; one given through SetCar is left alone.
void UpgradeMenu::OnDestroy() {
  if (p() == this) ui::detail::StaticRef<UpgradeMenu>() = nullptr;
  if (builtCar_) engine::Object::Destroy(builtCar_.get());
  builtCar_ = nullptr;
}

// --- the car -----------------------------------------------------------------------------------

void UpgradeMenu::SetCar(engine::Object* carObject) {
  shownCar_ = carObject;
  car = carObject ? carObject->GetComponent<CarUpgrade>() : nullptr;
  // A pinned car survives the next Init, which otherwise takes the garage's current car. A null
  // object, or one without CarUpgrade, pins nothing.
  pinned_ = car != nullptr;
}

void UpgradeMenu::SetCarRecord(const std::shared_ptr<CarData>& record) {
  UseRecord(record);
  pinned_ = car != nullptr;
}

// Makes the page work on a car built from the record. A null record keeps the present car; a
// failed build leaves the page with none, and the group methods then do nothing.
void UpgradeMenu::UseRecord(const std::shared_ptr<CarData>& record) {
  if (!record) return;
  // Compares the record object, not the code name: a newly loaded record of the same car builds a
  // new car with the newly loaded levels.
  if (car && car->gameObject().GetComponent<CarProperty>() &&
      car->gameObject().GetComponent<CarProperty>()->carData == record)
    return;
  if (builtCar_) engine::Object::Destroy(builtCar_.get());
  builtCar_ = CreateCar::Create(record, engine::Vector3(0.0f), 0.0f);
  if (!builtCar_) {
    car = nullptr;
    return;
  }
  // A record holder only: kept out of the scene's physics and drawing.
  builtCar_->SetActive(false);
  if (auto* property = builtCar_->GetComponent<CarProperty>()) property->SetToMyCar();
  shownCar_ = builtCar_;
  car = builtCar_->GetComponent<CarUpgrade>();
}

// Empty without a car. This name becomes part of the timer keys, so it decides which deliveries
// the page finds.
std::string UpgradeMenu::CurrentCodeName() const {
  if (!car) return {};
  const auto* property = car->gameObject().GetComponent<CarProperty>();
  return property ? property->codeName : car->GetCarName();
}

// --- page --------------------------------------------------------------------------------------

void UpgradeMenu::Init() {
  ui::Page::Init();
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 15);
  // A fresh record each showing: another page may have saved the car meanwhile.
  if (!pinned_ || !car) UseRecord(GarageHooks::CurrentCar());
  // The pin holds for one showing only; the next Init goes back to the garage's current car unless
  // a car is set again.
  pinned_ = false;
  if (!car) engine::Log::Error("UpgradeMenu: no car to upgrade");
  FirstShowTutorial();
  UpdateIndicators();
  SyncProgressWithCar();
  // Restarts the 0.7 second count after which OnFrame switches the menu camera off.
  showTime = 0.0f;
  camEnable = true;
}

// Draws the page in either case: plainly when the tutorial was shown or is not set up, otherwise
// on the nitros group with the list disabled. RefreshShowingPage enables the list again.
void UpgradeMenu::FirstShowTutorial() {
  ui::TutorialManager::TutorialState* state =
      ui::TutorialManager::p() ? ui::TutorialManager::p()->GetState("first_UpgradeMenu") : nullptr;
  if (!state || state->shown || tutorials.empty() || !tutorials[0]) {
    RefreshShowingPage();
    return;
  }
  ui::TutorialManager::TutorialStep(37, "FirstSession");
  ShowNitros();
  tutorials[0]->Show();
  if (list) list->set_enabled(false);
}

void UpgradeMenu::TutorialFirstEngineUpdate() {
  ui::TutorialManager::TutorialStep(38, "FirstSession");
  StartRoutine(TutorialPurchase());
}

// Buys nitros level 1 for the player, then holds the page while the result plays. With backWork
// off, an installation stops in AfterInstall until something turns it on again, so the page stays
// locked through this part of the tutorial.
engine::Routine UpgradeMenu::TutorialPurchase() {
  BuyWithCoin(3, "1");
  ui::Page::set_backWork(false);
  canChangeMenu = false;
  co_await engine::WaitSeconds(4.0f);
  // Nothing installed (too few coins, or the level has a delivery): no install will unlock the
  // page, so it unlocks here.
  if (const UpgradeItemGroup* nitro = GroupAt(3); !nitro || nitro->selectedIndex < 1) canChangeMenu = true;
  if (ui::TutorialManager::p())
    if (auto* state = ui::TutorialManager::p()->GetState("first_UpgradeMenu")) state->SetShowed(true);
  if (tutorials.size() > 1 && tutorials[1]) tutorials[1]->Show();
}

// Refused while the page is locked. An open busy window takes the first press, and only the next
// one leaves the page.
void UpgradeMenu::Back() {
  if (!canChangeMenu) return;
  if (tobrinBusyWindow && tobrinBusyWindow->showing) {
    tobrinBusyWindow->Hide();
    return;
  }
  ui::Page::Back();
}

void UpgradeMenu::OnFrame() {
  ui::Page::OnFrame();
  if (!visible) return;
  const float dt = engine::Time::deltaTime();
  showTime += dt;
  for (int g = 0; g < 5; ++g) {
    engine::Object* tab = buttons[static_cast<size_t>(g)].get();
    if (!tab) continue;
    const bool active = g == selectedButton;
    const float goal = active ? 1.2f : 1.0f;
    // Moves a share of the remaining distance each frame. With dt 0.02 the selected tab has k =
    // 0.3 and grows from 1.0 to 1.06 on its way to 1.2. The clamp keeps a long frame from
    // overshooting: dt 0.1 would give 1.5, and is cut to 1.
    const float k = engine::Mathf::Clamp01(dt * (active ? 15.0f : 10.0f));
    const engine::Vector3 s = tab->transform().localScale();
    tab->transform().set_localScale(s + (engine::Vector3(goal) - s) * k);
  }
  if (engine::Object* bg = selectBG.get()) {
    if (engine::Object* tab = buttons[static_cast<size_t>(selectedButton)].get()) {
      engine::Vector3 p = bg->transform().position();
      // Only x follows the selected tab; the marker's own height and depth stay.
      p.x = tab->transform().position().x;
      bg->transform().set_position(p);
    }
    const float k = engine::Mathf::Clamp01(dt * 15.0f);
    const engine::Vector3 s = bg->transform().localScale();
    bg->transform().set_localScale(s + (engine::Vector3(1.3f, 1.0f, 1.0f) - s) * k);
  }
  // camEnable makes this happen once per showing; Init sets it again.
  if (showTime > 0.7f && camEnable) {
    ui::MainMenuCamera::SetActive(false);
    camEnable = false;
  }
}

// Null without a car or for a number outside 0 to 4. The pointer leads into the car itself, so
// changes act on that car, and it must not be kept once the car may be replaced.
UpgradeItemGroup* UpgradeMenu::GroupAt(int g) const {
  if (!car || g < 0 || g > 4) return nullptr;
  return &car->Group(static_cast<UpgradeGroupId>(g));
}

// The common check of the purchase, preview and delivery handlers: a car, a number and an existing
// level. A caller that gets null stops before spending anything; index is meaningful only with a
// non-null result.
UpgradeItemGroup* UpgradeMenu::LevelGroup(int g, const std::string& level, int& index) const {
  UpgradeItemGroup* group = GroupAt(g);
  if (!group || !ParseIndex(level, index) || !group->GetUpgradeByIndex(index)) {
    engine::Log::Warning("UpgradeMenu: no level \"" + level + "\" in group " + std::to_string(g));
    return nullptr;
  }
  return group;
}

// Rebuilds the list for one group. Does nothing while the page is locked, so a running
// installation keeps the list its routine is working on.
void UpgradeMenu::ShowGroup(int g) {
  if (!canChangeMenu) return;
  UpgradeItemGroup* group = GroupAt(g);
  if (!group) return;
  const GroupInfo& info = Groups()[static_cast<size_t>(g)];
  selectedButton = g;
  if (selectBG) selectBG->transform().set_localScale(engine::Vector3(0.0f));  // grows back each frame
  // Compared before showingPageName is overwritten at the end, and the scroll is read before
  // Clear, so a redraw of the same group can be told from a change of group.
  const bool same = showingPageName == info.operation;
  const float remembered = list ? list->GetScroll() : 0.0f;
  if (list) list->Clear();
  // Level 0 gets no button, so level i stands at list position i - 1, which ButtonOf relies on.
  // The label counts from 1: i = 1 in the engine group reads "Engine Level 2".
  for (int i = 1; list && i < group->count(); ++i) {
    engine::Object* o = itemBTN ? itemBTN.Instantiate() : engine::Object::Create("UpgradeBTN");
    if (!o) continue;
    UpgradeBTN* button = o->GetComponent<UpgradeBTN>();
    if (!button) button = o->AddComponent<UpgradeBTN>();
    button->SetObj(&gameObject());
    button->SetFunc(info.word);
    button->SetParam(std::to_string(i));
    button->SetText(info.label + std::to_string(i + 1));
    if (static_cast<size_t>(i) < upgradeNumbers.size()) button->SetIndexTexture(upgradeNumbers[static_cast<size_t>(i)]);
    button->SetTexture(buttonTextures[static_cast<size_t>(g)]);
    button->SetItem(group->items[static_cast<size_t>(i)]);
    // With level 1 installed, button 1 is disabled, button 2 can be bought, and button 3 onwards
    // is locked.
    button->SetState(group->selectedIndex >= i       ? State::disabled
                     : i == group->selectedIndex + 1 ? State::normal
                                                     : State::locked);
    const std::string name = GetTimerName(info.key, i);
    // A delivery stored for this car, group and level is attached to its button again, so it
    // survives a rebuild of the list.
    if (GameNetwork::HasTimer(name)) button->SetTimer(name);
    list->AddItem(o);
  }
  if (list) {
    // A redraw of the engine group keeps the player's scroll position; otherwise the list is
    // brought to the installed level.
    if (g == 0 && same) {
      list->SetScroll(remembered);
    } else {
      if (same) list->SetScroll(remembered);
      list->ShowIndex(group->selectedIndex, false);
    }
  }
  if (icon) icon->sprite = groupIcons[static_cast<size_t>(g)];
  if (text) text->sprite = groupTexts[static_cast<size_t>(g)];
  showingPageName = info.operation;
}

void UpgradeMenu::RefreshShowingPage() {
  if (!car) return;
  const int g = [this] {
    for (int i = 0; i < 5; ++i)
      if (showingPageName == Groups()[static_cast<size_t>(i)].operation) return i;
    // Before a group has been shown the name matches no row, and the engine group opens.
    return 0;
  }();
  ShowGroup(g);
  UpdateIndicators();
  if (list) list->set_enabled(true);
}

void UpgradeMenu::UpdateIndicators() {
  // With a car present GroupAt cannot return null for 0 to 4, which is why the loop uses the group
  // untested.
  if (!car) return;
  for (int g = 0; g < 5; ++g) {
    UpgradeItemGroup* group = GroupAt(g);
    if (auto& ind = indicators[static_cast<size_t>(g)]) {
      ind->Set(group->selectedIndex + 1);
      if (const UpgradeItem* next = group->GetUpgradeByIndex(group->selectedIndex + 1))
        ind->isUpdateAvaliable = next->cost.CanBuy(GameNetwork::GetCoins(), GameNetwork::GetGems());
    }
    const int status = GetItemTimerStatus(Groups()[static_cast<size_t>(g)].key);
    // Status 1 is a delivery on its way and 0 one that has arrived; -1, no delivery, hides both
    // icons.
    if (auto& icon = timingIcons[static_cast<size_t>(g)]) icon->SetActive(status == 1);
    if (auto& icon = deliverIcons[static_cast<size_t>(g)]) icon->SetActive(status == 0);
  }
}

void UpgradeMenu::SyncProgressWithCar() {
  const vehicle::Car* c = car ? car->me : nullptr;
  if (!c) return;
  if (speed) speed->Set(c->currentCarStatus.topSpeed);
  if (acceleration) acceleration->Set(c->currentCarStatus.acceleration);
  if (handling) handling->Set(c->currentCarStatus.handeling);
  if (nitros) nitros->Set(c->currentCarStatus.nitro);
}

// Fills the bars' second value from the preview status, leaving the first value, set by
// SyncProgressWithCar, for comparison.
void UpgradeMenu::PreviewSyncProgressWithCar() {
  const vehicle::Car* c = car ? car->me : nullptr;
  if (!c) return;
  if (speed) speed->SetSecond(c->previewCarStatus.topSpeed);
  if (acceleration) acceleration->SetSecond(c->previewCarStatus.acceleration);
  if (handling) handling->SetSecond(c->previewCarStatus.handeling);
  if (nitros) nitros->SetSecond(c->previewCarStatus.nitro);
}

void UpgradeMenu::SetPreviewToOrginal() {
  for (int g = 0; g < 5; ++g)
    if (UpgradeItemGroup* group = GroupAt(g)) group->previewIndex = group->selectedIndex;
}

void UpgradeMenu::Preview(int g, const std::string& level) {
  int index = 0;
  UpgradeItemGroup* group = LevelGroup(g, level, index);
  if (!group) return;
  if (g <= 1) engine::Log::Info("Preview");
  // Earlier previews are taken back first, so the bars show the effect of this one level and not
  // of several groups together.
  SetPreviewToOrginal();
  group->Preview(index);
  SyncProgressWithCar();
  PreviewSyncProgressWithCar();
}

// Opens the store on its coins with this page passed along; the missing amount is not used.
void UpgradeMenu::NotEnoughCoin(int /*coins*/) {
  engine::Log::Info("NotEnoughCoin");
  GarageHooks::ShowStoreMenu(this, "ShowCoins");
}

void UpgradeMenu::NotEnoughGold(int /*gems*/) {
  engine::Log::Info("NotEnoughGold");
  GarageHooks::ShowStoreMenu(this, "ShowGems");
}

// Each group's next level is tested against the whole balance, not against what the others would
// leave: with 1000 coins and three next levels at 800, the count is 3 though one purchase uses up
// the money. A group at its top level adds nothing.
int UpgradeMenu::GetAvailableUpgradeCount(CarUpgrade& upgrade) {
  int count = 0;
  for (int g = 0; g < 5; ++g) {
    UpgradeItemGroup& group = upgrade.Group(static_cast<UpgradeGroupId>(g));
    if (const UpgradeItem* next = group.GetUpgradeByIndex(group.selectedIndex + 1))
      if (next->cost.CanBuy(GameNetwork::GetCoins(), GameNetwork::GetGems())) ++count;
  }
  return count;
}

// --- timers ------------------------------------------------------------------------------------

std::string UpgradeMenu::GetTimerName(const std::string& group, int index) const {
  return UpgradeTimerName::Make(CurrentCodeName(), group, index);
}

// Finds the delivery for the current car and the group, whatever its level; null if there is none.
std::shared_ptr<OnlineTimer> UpgradeMenu::GetItemTimer(const std::string& group) const {
  const std::string code = CurrentCodeName();
  for (const auto& t : GameNetwork::GetAllTimers()) {
    const auto name = UpgradeTimerName::Parse(t->key);
    if (name && name->codeName == code && name->group == group) return t;
  }
  return nullptr;
}

int UpgradeMenu::GetItemTimerStatus(const std::string& group) const {
  const auto t = GetItemTimer(group);
  if (!t) return -1;
  return t->RemainTime().TotalSecondes() > 0 ? 1 : 0;
}

// Returns the first upgrade timer of any car, including one that has arrived but is not installed.
// BuyWithCoin therefore allows one coin delivery at a time for the whole garage.
std::shared_ptr<OnlineTimer> UpgradeMenu::GetRunningUpgradeTimer() {
  for (const auto& t : GameNetwork::GetAllTimers())
    if (UpgradeTimerName::IsUpgradeKey(t->key)) return t;
  return nullptr;
}

void UpgradeMenu::AddTimer(const std::string& group, int index, int64_t seconds) {
  // The timer is created in the store first, then given to the watcher for its finish handler and
  // reminder.
  TimerManager::AddTimer(GameNetwork::AddTimer(GetTimerName(group, index), seconds));
}

void UpgradeMenu::RemoveTimer(const std::string& group, int index) {
  const std::string name = GetTimerName(group, index);
  // The watcher goes first: it needs the timer object, which is looked up in the store by name. A
  // missing timer is ignored there.
  TimerManager::RemoveTimer(GameNetwork::GetTimer(name));
  GameNetwork::RemoveTimer(name);
}

// Level 1 is at position 0. Null for level 0 or a level past the end, so a caller may ask for the
// level after the top one.
UpgradeBTN* UpgradeMenu::ButtonOf(int index) const {
  if (!list || index < 1 || static_cast<size_t>(index) > list->items.size()) return nullptr;
  engine::Object* o = list->items[static_cast<size_t>(index - 1)].get();
  return o ? o->GetComponent<UpgradeBTN>() : nullptr;
}

// --- handlers ----------------------------------------------------------------------------------

void UpgradeMenu::BuyWithCoin(int g, const std::string& level) {
  int i = 0;
  UpgradeItemGroup* group = LevelGroup(g, level, i);
  if (!group) return;
  const UpgradeItem& item = group->items[static_cast<size_t>(i)];
  const int price = item.cost.GetCoin();
  if (!GameNetwork::HasCoins(price)) {
    NotEnoughCoin(price);
    return;
  }
  if (auto running = GetRunningUpgradeTimer()) {
    if (tobrinBusyWindow) tobrinBusyWindow->ShowWindow(running, &gameObject());
    return;
  }
  // The spend can still fail after the balance test, and then nothing is delivered. A price of 0
  // skips the spend.
  if (price > 0 && !GameNetwork::UseCoins(price)) {
    NotEnoughCoin(price);
    return;
  }
  const std::string key = Groups()[static_cast<size_t>(g)].key;
  SpendResourceAnalytics(price, CurrentCodeName(), "Coin");
  const int64_t d = item.cost.deliverTime.TotalSecondes();
  // A level without a delivery time is installed at once; otherwise a timer of d seconds starts
  // and the level waits for InstallDelivered or a paid skip.
  if (d <= 0) {
    InstallLevel(g, i);
    return;
  }
  AddTimer(key, i, d);
  if (UpgradeBTN* button = ButtonOf(i)) button->SetTimer(GetTimerName(key, i));
  UpdateIndicators();
}

// Pays the level's gem price and installs it straight away, with no delivery. At a price of 0 no
// spend is made.
void UpgradeMenu::BuyWithGold(int g, const std::string& level) {
  int i = 0;
  UpgradeItemGroup* group = LevelGroup(g, level, i);
  if (!group) return;
  const int gems = group->items[static_cast<size_t>(i)].cost.gold;
  if (!GameNetwork::HasGems(gems) || (gems > 0 && !GameNetwork::UseGems(gems))) {
    NotEnoughGold(gems);
    return;
  }
  InstallLevel(g, i);
}

void UpgradeMenu::BuyTimeWithGold(int g, const std::string& level) {
  int i = 0;
  if (!LevelGroup(g, level, i)) return;
  const std::string key = Groups()[static_cast<size_t>(g)].key;
  const auto timer = GameNetwork::GetTimer(GetTimerName(key, i));
  if (!timer) return;  // nothing on its way (already installed)
  // The price comes from the time left at this moment, so it may differ from the one shown
  // earlier.
  const int gems = DesignManager::GetGemCountByTimeLeft(timer->RemainTime());
  if (!GameNetwork::HasGems(gems) || !GameNetwork::UseGems(gems)) {
    NotEnoughGold(gems);
    return;
  }
  SpendResourceAnalytics(gems, CurrentCodeName(), "Gem");
  // Removed before the installation, so the same delivery can be neither paid for nor installed
  // again.
  RemoveTimer(key, i);
  InstallLevel(g, i);
}

void UpgradeMenu::ReduceTimeWithVideo(int g, const std::string& level) {
  int i = 0;
  if (!LevelGroup(g, level, i)) return;
  // Car, group and level are kept by value, because the page may be showing another car when the
  // video ends.
  reducingUpdateCar = CurrentCodeName();
  reducingUpdateCodeName = Groups()[static_cast<size_t>(g)].key;
  reducingUpdateIndex = i;
  reducingTimeEndFunc = std::string("Set") + Groups()[static_cast<size_t>(g)].word;
  engine::Ref<UpgradeMenu> self(this);
  ui::VideoAd::SetOnAdPlayed([self] {
    if (self) self->OnAdPlayed();
  });
  ui::VideoAd::ShowAd("MainZone");
}

// Shortens the stored delivery. With 7200 seconds left and a reduction of 1800, the toast says 30
// minutes and the timer restarts at 5400. Below 1800 seconds left, or when the reduction covers
// the rest, it goes to zero. Nothing is installed here; the level then counts as delivered.
void UpgradeMenu::OnAdPlayed() {
  const auto timer =
      GameNetwork::GetTimer(UpgradeTimerName::Make(reducingUpdateCar, reducingUpdateCodeName, reducingUpdateIndex));
  if (!timer) return;  // installed (or skipped) while the video played
  const int64_t r = timer->RemainTime().TotalSecondes();
  const int64_t c = DesignManager::GetVideoreduceTimeForVideoInSeconds(*timer);
  if (r >= 1800 && c < r) {
    ui::ToastManager::Show(" " + std::to_string(c / 60) + "  دقیقه از زمان ارتقا کم شد");
    timer->Reset(Velmo::Core::CTime::FromSeconds(static_cast<double>(r - c)));
  } else {
    timer->Reset(Velmo::Core::CTime::FromSeconds(0));
  }
}

void UpgradeMenu::InstallDelivered(int g, const std::string& level) {
  int i = 0;
  if (!LevelGroup(g, level, i)) return;
  const std::string key = Groups()[static_cast<size_t>(g)].key;
  const auto timer = GameNetwork::GetTimer(GetTimerName(key, i));
  // Only a delivered level installs this way; a running one is finished by gems or time.
  if (!timer || timer->RemainTime().TotalSecondes() > 0) return;
  RemoveTimer(key, i);
  InstallLevel(g, i);
}

void UpgradeMenu::InstallLevel(int g, int index) {
  // Tested before the mission step, so a page without a car earns no progress.
  if (!GroupAt(g)) return;
  GarageHooks::DailyMissionStep(Groups()[static_cast<size_t>(g)].key);
  StartRoutine(InstallRoutine(g, index));
}

// Sets the level first and then moves the list in steps: at 1.5 seconds it scrolls to the level,
// at 2.2 seconds the next button becomes available. The page is locked meanwhile.
engine::Routine UpgradeMenu::InstallRoutine(int g, int index) {
  UpgradeItemGroup* group = GroupAt(g);
  if (!group) co_return;
  canChangeMenu = false;
  group->Set(index);
  SyncProgressWithCar();
  UpdateIndicators();
  if (index > 0)
    if (UpgradeBTN* b = ButtonOf(index)) b->SetState(State::disabled);
  co_await engine::WaitSeconds(1.5f);
  // The group is asked for again, not reused: the car may have been replaced during the wait,
  // which would leave the earlier pointer dangling. ButtonOf looks its button up afresh for the
  // same reason.
  if (list && GroupAt(g)) list->ShowIndex(GroupAt(g)->selectedIndex, true);
  co_await engine::WaitSeconds(0.7f);
  if (UpgradeBTN* next = ButtonOf(index + 1)) next->SetState(State::normal);
  // The engine group unlocks here; the others wait for AfterInstall, which first needs backWork to
  // be on.
  if (g == 0) canChangeMenu = true;
  co_await AfterInstall();
  canChangeMenu = true;
}

engine::Routine UpgradeMenu::AfterInstall() {
  // This is where an installation made during the tutorial waits. The unlock comes before the XP,
  // so the player need not wait for the reward or the level-up window.
  co_await engine::WaitUntil([] { return ui::Page::backWork(); });
  canChangeMenu = true;
  co_await engine::WaitSeconds(0.7f);
  const int xp = engine::Random::Range(10, 25);
  GarageHooks::AddXP(xp);
  if (!GarageHooks::LevelUpWaiting()) co_return;
  co_await engine::WaitSeconds(1.7f);
  GarageHooks::ShowLevelUp();
}

// Built once, on the first call, on top of the base page's table. Names must match what callers
// build, such as the busy window's "Set" + word + action.
const engine::MethodTable& UpgradeMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowEngine", &UpgradeMenu::ShowEngine)
        .Add("ShowGearBox", &UpgradeMenu::ShowGearBox)
        .Add("ShowWheels", &UpgradeMenu::ShowWheels)
        .Add("ShowNitros", &UpgradeMenu::ShowNitros)
        .Add("ShowBody", &UpgradeMenu::ShowBody)
        .Add("RefreshShowingPage", &UpgradeMenu::RefreshShowingPage)
        .Add("UpdateIndicators", &UpgradeMenu::UpdateIndicators)
        .Add("TutorialFirstEngineUpdate", &UpgradeMenu::TutorialFirstEngineUpdate);
    // The handlers are templates on the group number, so the number must be known when compiling;
    // integral_constant carries it, which a loop variable could not. For 0 the word is "Engine",
    // and "SetEngineCoin" leads to Coin<0>.
    const auto add = [&t]<int G>(std::integral_constant<int, G>) {
      const std::string word = Groups()[G].word;
      t.Add("Set" + word + "Coin", &UpgradeMenu::Coin<G>)
          .Add("Set" + word + "Gold", &UpgradeMenu::Gold<G>)
          .Add("Set" + word + "BuyTimeWithGold", &UpgradeMenu::Skip<G>)
          .Add("Set" + word + "ReduceTimeWithVideo", &UpgradeMenu::Video<G>)
          .Add("Set" + word + "Install", &UpgradeMenu::Fit<G>)
          .Add("Set" + word + "Preview", &UpgradeMenu::Look<G>)
          .Add("Set" + word, &UpgradeMenu::InstallAt<G>);
    };
    add(std::integral_constant<int, 0>{});
    add(std::integral_constant<int, 1>{});
    add(std::integral_constant<int, 2>{});
    add(std::integral_constant<int, 3>{});
    add(std::integral_constant<int, 4>{});
    return t;
  }();
  return table;
}

}  // namespace garage
