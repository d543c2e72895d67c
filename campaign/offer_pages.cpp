/*
 * Runs four small pages around the store, each found through a pointer that its Awake records in a
 * shared OfferState and its OnDestroy takes back. The discount popup picks one running offer at
 * random in Init, keeps it in a row and buys from that same row; hiding it schedules local
 * reminders. The gift page reads its content in Awake, shows it in Init and pays it from Claim,
 * guarded by a stored flag. The other two lead to the store's matching tab or to an app market's
 * page.
 */
#include "campaign/offer_pages.h"

#include <nlohmann/json.hpp>

#include "campaign/asset_adder.h"
#include "campaign/owned_cars.h"
#include "campaign/store_purchase.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "ui/android_bridge.h"
#include "ui/local_notification_manager.h"
#include "ui/main_menu_camera.h"
#include "vehicle/share_resource.h"

namespace campaign {

using Velmo::Core::DateTime;
using Zandrel::GameNetwork;

namespace {

// Non-owning pointers to the live pages: null until a page's Awake has run and again after its
// OnDestroy, so callers of p() must test them.
struct OfferState {
  ShowDiscountMenu* discount = nullptr;
  NoruzBundleMenu* noruz = nullptr;
  NotEnoughPage* notEnough = nullptr;
  Rate5StarMenu* rate = nullptr;
};
OfferState& State() { return engine::State<OfferState>(); }

// seconds is the time still left on the discount when the text should appear, not a delay from
// now. Cancelling goes by tag, so every entry needs a tag of its own.
struct Reminder {
  int64_t seconds;
  const char* text;
  const char* tag;
};
constexpr Reminder kReminders[] = {
    {3 * 86400, "فقط 3روز تا پایان تخفیف ویژه.", "FirstDisount3DLeft"},
    {2 * 86400, "فقط 2روز تا پایان تخفیف ویژه.", "FirstDisount2DLeft"},
    {86400, "فقط 1روز تا پایان تخفیف ویژه.", "FirstDisount1DLeft"},
    {12 * 3600, "فقط 12 ساعت تا پایان تخفیف ویژه.", "FirstDisount12HLeft"},
    {3 * 3600, "فقط 3 ساعت تا پایان تخفیف ویژه.", "FirstDisount3HLeft"},
};

constexpr const char* kPackageName = "com.korvask.game";

}  // namespace

// --- start-up discount popup ----------------------------------------------------------------

ShowDiscountMenu* ShowDiscountMenu::p() { return State().discount; }
void ShowDiscountMenu::Awake() { State().discount = this; }
void ShowDiscountMenu::OnDestroy() {
  // A replacement page may have registered before this one is destroyed; the test keeps its
  // pointer from being wiped.
  if (State().discount == this) State().discount = nullptr;
}

// Cancels the pending reminders, which OnHideMenu schedules again, then gathers the running offers
// and fills the row from one of them.
void ShowDiscountMenu::Init() {
  for (const auto& r : kReminders) ui::LocalNotificationManager::RemoveLocalNotif(r.tag);
  discounts.clear();
  const bool open = StoreMenu::CanShowFirstBuyDiscount();
  const DateTime now = GameNetwork::GetServerDateTime();
  for (const auto& item : GameNetwork::GetStoreItems()) {
    if (item->discountPersent == 0) continue;
    // A first-buy item qualifies while the player's first-buy window is open, a start-up item
    // until its own end date. The time compared is the server's, so changing the device's clock
    // does not prolong an offer.
    if ((item->firstByDiscount && open) || (item->showOnStartup && now < item->discountEndDateTime))
      discounts.push_back(item);
  }
  if (discounts.empty()) return;
  // The index relies on Range leaving out its upper bound: with one offer, Range(0, 1) has to give
  // 0.
  const auto& item = discounts[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(discounts.size())))];
  StoreMenu::Row row;
  row.discounted = true;
  row.type = item->type == StoreMenu::StoreItem::Type::Gem ? StoreMenu::CostType::gem : StoreMenu::CostType::coin;
  row.item = item;
  // The first-buy end is computed for the player, not read from the item, so such an item's own
  // discountEndDateTime is ignored here.
  row.endDateTime = item->firstByDiscount ? StoreMenu::FirstBuyDiscountEnd() : item->discountEndDateTime;
  discoutViewer = row;
}

void ShowDiscountMenu::ScheduleFirstBuyReminders() {
  // Cancelling comes before the window test, so a player whose first-buy discount is over keeps no
  // stale reminder.
  for (const auto& r : kReminders) ui::LocalNotificationManager::RemoveLocalNotif(r.tag);
  if (!StoreMenu::CanShowFirstBuyDiscount()) return;
  const auto left =
      static_cast<int64_t>((StoreMenu::FirstBuyDiscountEnd() - GameNetwork::GetServerDateTime()).TotalSeconds());
  // With 100000 seconds left, the 3-day and 2-day entries are skipped, the 1-day one is due in
  // 100000 - 86400 = 13600 seconds, the 12-hour one in 56800 and the 3-hour one in 89200. The
  // strict comparison also drops a delay of zero.
  for (const auto& r : kReminders)
    if (r.seconds < left) ui::LocalNotificationManager::AddLocalNotif(left - r.seconds, "نخری از دستت رفته ها", r.text, r.tag);
}

void ShowDiscountMenu::OnHideMenu() { ScheduleFirstBuyReminders(); }

// Opens the store on the tab of the offer's currency, then starts the purchase. Without a store
// page the purchase still starts; without an offer nothing happens, not even hiding.
void ShowDiscountMenu::ShowStoreAndBuy() {
  if (!discoutViewer.item) return;
  if (StoreMenu* store = StoreMenu::p()) {
    store->Show(backPage.get());
    if (discoutViewer.type == StoreMenu::CostType::gem)
      store->ShowGems();
    else
      store->ShowCoins();
  }
  // The kind "pack" is what the granter in progression_links.cpp reads to look the sku up among
  // the store items.
  StorePurchase::Buy(StoreMenu::PurchaseSku(discoutViewer), {{"kind", "pack"}});
  Hide();
}

const engine::MethodTable& ShowDiscountMenu::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Page::methods()).Add("ShowStoreAndBuy", &ShowDiscountMenu::ShowStoreAndBuy);
  return table;
}

// --- seasonal gift ----------------------------------------------------------------------------

NoruzBundleMenu* NoruzBundleMenu::p() { return State().noruz; }

void NoruzBundleMenu::Awake() {
  State().noruz = this;
  const auto gift = engine::Resources::LoadJson(kContent);
  if (!gift || !gift->is_object()) {
    engine::Log::Error("Seasonal gift: the content is missing or unreadable");
    return;
  }
  // Negative amounts are raised to 0, so the gift can never take currency away; a missing key also
  // counts as 0.
  coinCount = std::max(0, gift->value("coinCount", 0));
  gemCount = std::max(0, gift->value("gemCount", 0));
  const auto car = gift->find("car");
  // The car is kept as text, which Init hands to the menu and Claim parses again; it stays empty
  // when the content has no car object.
  if (car != gift->end() && car->is_object()) carDataJson = car->dump();
}

void NoruzBundleMenu::OnDestroy() {
  if (State().noruz == this) State().noruz = nullptr;
}

void NoruzBundleMenu::Init() {
  ui::MainMenuCamera::SetActive(true);
  ui::MainMenuCamera::SetCarCamera(true);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 5.0f, 10.0f);
  platform::Analytics::DesignEvent("Promotion:Noruz:Show");
  if (frontend::MenuManager* menu = frontend::MenuManager::p(); menu && !carDataJson.empty()) menu->ShowCar(carDataJson);
  coinTxt = " " + GroupedOrEmpty(coinCount) + " سکه";
  gemTxt = " " + std::to_string(gemCount) + " الماس";
}

void NoruzBundleMenu::OnHideMenu() { ui::MainMenuCamera::SetCarCamera(false); }

// The flag is stored before anything is paid, so a repeated call returns false at the first line.
// An owned car makes GiveCarRecord refuse, but the coins and gems are still paid.
bool NoruzBundleMenu::Claim() {
  if (GameNetwork::GetBoolean(kClaimed, false)) return false;
  GameNetwork::SetBoolean(kClaimed, true);
  // With exceptions turned off, an empty or broken text parses to a discarded value, which is not
  // an object, and the car is skipped.
  const auto car = nlohmann::json::parse(carDataJson, nullptr, false);
  if (car.is_object()) GiveCarRecord(car);
  GameNetwork::EarnCoins(coinCount);
  GameNetwork::EarnGems(gemCount);
  AssetAdder::Play(AssetAdder::AddingAssetType::coin, coinCount);
  AssetAdder::Play(AssetAdder::AddingAssetType::gem, gemCount, 1.5f);
  platform::Analytics::DesignEvent("Promotion:Noruz:Claim");
  Back();
  return true;
}

const engine::MethodTable& NoruzBundleMenu::methods() const {
  // The table entry "Claim" points at ClaimButton, the wrapper that drops the result of Claim.
  static const engine::MethodTable table = engine::MethodTable(&Page::methods()).Add("Claim", &NoruzBundleMenu::ClaimButton);
  return table;
}

// --- not enough currency ------------------------------------------------------------------------

NotEnoughPage* NotEnoughPage::p() { return State().notEnough; }
void NotEnoughPage::Awake() { State().notEnough = this; }
void NotEnoughPage::OnDestroy() {
  if (State().notEnough == this) State().notEnough = nullptr;
}

void NotEnoughPage::ShowPage(ui::Page* back, const std::string& tab) {
  // Stored before Show, because Init and ShowStore both choose the currency from it.
  showingPage = tab;
  Show(back);
}

void NotEnoughPage::Init() {
  // The search is case-sensitive: "ShowGems" contains "Gem" and names gems, while any text without
  // it, such as the default "ShowCoins", names coins.
  titleTxt = std::string("تعداد ") + (showingPage.find("Gem") != std::string::npos ? "الماس" : "سکه") +
             " های شما کافی نیست";
}

// Where IsIR is false the button merely closes this page. Otherwise the page behind is hidden and
// handed to the store as its own back page.
void NotEnoughPage::ShowStore() {
  if (frontend::MenuManager::IsIR()) {
    ui::Page* back = backPage.get();
    if (back) back->Hide();
    if (StoreMenu* store = StoreMenu::p()) {
      store->Show(back);
      if (showingPage.find("Gem") != std::string::npos)
        store->ShowGems();
      else
        store->ShowCoins();
    }
  }
  Hide();
}

const engine::MethodTable& NotEnoughPage::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods()).Add("ShowStore", &NotEnoughPage::ShowStore);
  return table;
}

// --- rating -----------------------------------------------------------------------------------

Rate5StarMenu* Rate5StarMenu::p() { return State().rate; }
void Rate5StarMenu::Awake() { State().rate = this; }
void Rate5StarMenu::OnDestroy() {
  if (State().rate == this) State().rate = nullptr;
}

void Rate5StarMenu::OkRate() {
  using Market = vehicle::ShareResource::MarketType;
  switch (vehicle::ShareResource::instance().marketType) {
    case Market::Myket: ui::AndroidBridge::OpenMyket(kPackageName, true); break;
    case Market::GooglePlay: ui::AndroidBridge::OpenGooglePlayPage(kPackageName, false); break;
    case Market::Cafebazaar: ui::AndroidBridge::OpenCafeBazaarPage(kPackageName, true); break;
  }
  // Set whichever market was opened, and as soon as the button is pressed; No leaves the flag
  // alone.
  GameNetwork::SetBoolean("CafeBazar5StarFreeCoinGot2", true);
  Back();
}

const engine::MethodTable& Rate5StarMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("OkRate", &Rate5StarMenu::OkRate)
                                               .Add("No", &Rate5StarMenu::No);
  return table;
}

}  // namespace campaign
