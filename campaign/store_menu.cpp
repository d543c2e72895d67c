#include "campaign/store_menu.h"

#include <algorithm>

#include "campaign/asset_adder.h"
#include "campaign/daily_reward_page.h"
#include "campaign/offer_pages.h"
#include "campaign/pref_dates.h"
#include "campaign/store_purchase.h"
#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/runtime.h"
#include "frontend/header_menu.h"
#include "network/online_timer.h"
#include "platform/analytics.h"
#include "ui/android_bridge.h"
#include "ui/main_menu_camera.h"
#include "ui/video_ad.h"

namespace campaign {

using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Zandrel::GameNetwork;

namespace {

constexpr const char* kFirstBuyEnd = "FirstBuyDiscountEndDateTime";
constexpr const char* kVideoTimer = "VideoPrizeTimer";
constexpr const char* kInstagramId = "korvask.game";
constexpr const char* kTelegramId = "korvask_game";

struct StoreState {
  StoreMenu* page = nullptr;
  bool showCoins = true, showGems = true;
};
StoreState& State() { return engine::State<StoreState>(); }

DateTime Now() { return GameNetwork::GetServerDateTime(); }

bool VideoTimerRunning() {
  auto timer = GameNetwork::GetTimer(kVideoTimer);
  return timer && timer->RemainTime().TotalSecondes() > 0;
}

// Days, hours, minutes and seconds of the whole seconds of the span.
std::string RemainText(Velmo::Core::TimeSpan span) {
  const int64_t s = static_cast<int64_t>(span.TotalSeconds());
  return Velmo::Core::Util_old::RemainTimeToText(Velmo::Core::CTime(
      static_cast<int32_t>(s / 86400), static_cast<int32_t>(s % 86400 / 3600), static_cast<int32_t>(s % 3600 / 60),
      static_cast<int32_t>(s % 60)));
}

std::string Rials(int rials) { return " " + GroupedOrEmpty(rials / 10) + " تومان"; }

std::string CountText(int count, StoreMenu::CostType type) {
  return " " + GroupedOrEmpty(count) + " " + (type == StoreMenu::CostType::coin ? "سکه" : "الماس");
}

}  // namespace

std::string GroupedOrEmpty(int64_t value) { return value == 0 ? std::string() : frontend::HeaderMenu::Grouped(value); }

StoreMenu* StoreMenu::p() { return State().page; }
bool& StoreMenu::budgetShowCoins() { return State().showCoins; }
bool& StoreMenu::budgetShowGems() { return State().showGems; }

// A read of a missing preference leaves an empty entry behind, so an empty text counts as absent.
void StoreMenu::ManageFirstPurchaseDiscount() {
  if (!GameNetwork::HasKey("string", kFirstBuyEnd) || GameNetwork::GetString(kFirstBuyEnd, "").empty())
    GameNetwork::SetString(kFirstBuyEnd, WritePrefDate(Now().AddDays(kFirstBuyDays)));
}

DateTime StoreMenu::FirstBuyDiscountEnd() {
  if (!GameNetwork::HasKey("string", kFirstBuyEnd)) return DateTime::MinValue();
  return ReadPrefDate(GameNetwork::GetString(kFirstBuyEnd, "")).value_or(DateTime::MinValue());
}

bool StoreMenu::CanShowFirstBuyDiscount() {
  if (GameNetwork::GetBoolean("UserBoughtCoin", false) || GameNetwork::GetBoolean("UserBoughtGem", false)) return false;
  return Now() < FirstBuyDiscountEnd();
}

bool StoreMenu::CanShowDiscountStartupPage() {
  const bool firstBuyOpen = CanShowFirstBuyDiscount();
  for (const auto& item : GameNetwork::GetStoreItems()) {
    if (item->showOnStartup && !item->firstByDiscount && item->discountPersent != 0 && item->discountEndDateTime > Now())
      return true;
    if (item->firstByDiscount && firstBuyOpen) return true;
  }
  return false;
}

int StoreMenu::VideoCoinCount() { return static_cast<int>(GameNetwork::RemoteKeyValueInt("VideoCoin")); }

std::string StoreMenu::PurchaseSku(const Row& row) {
  if (!row.item) return {};
  if (row.discounted && !row.item->skuDiscount.empty()) return row.item->skuDiscount;
  return row.item->sku;
}

void StoreMenu::GrantPack(const StoreItem& item) {
  const int count = item.count.GetValue();
  if (item.type == StoreItem::Type::Gem) {
    AssetAdder::Play(AssetAdder::AddingAssetType::gem, count);
    GameNetwork::SetBoolean("UserBoughtGem", true);
    GameNetwork::EarnGems(count);
  } else {
    AssetAdder::Play(AssetAdder::AddingAssetType::coin, count);
    GameNetwork::SetBoolean("UserBoughtCoin", true);
    GameNetwork::EarnCoins(count);
  }
}

void StoreMenu::Awake() {
  State().page = this;
  UpdateBudgets();
  ManageFirstPurchaseDiscount();
}

void StoreMenu::OnDestroy() {
  if (State().page == this) State().page = nullptr;
}

void StoreMenu::Init() {
  ui::MainMenuCamera::SetActive(false);
  frontend::HeaderMenu::SetProfileView(false, false, false);
  UpdateBudgets();
  ShowCoins();
}

void StoreMenu::OnHideMenu() { UpdateBudgets(); }

void StoreMenu::UpdateBudgets() {
  const bool open = CanShowFirstBuyDiscount();
  coinBudget = open && budgetShowCoins() ? 1 : 0;
  gemBudget = open && budgetShowGems() ? 1 : 0;
  freeBudget = (GameNetwork::GetBoolean("InstagramFreeCoinGot", false) ? 0 : 1) + (ui::VideoAd::IsReadyVideo() ? 1 : 0) +
               (GameNetwork::GetBoolean("TelegramFreeCoinGot", false) ? 0 : 1) +
               (HasClaimedDailyRewardToday() ? 0 : 1);
  totalBudget = coinBudget + gemBudget + freeBudget;
}

void StoreMenu::OnFrame() {
  Page::OnFrame();
  const DateTime now = GameNetwork::GetServerDateTime();
  for (Row& row : rows) {
    if (row.discounted && row.endDateTime != DateTime::MinValue())
      row.remainTimeTxt = RemainText(row.endDateTime - now);
    if (!row.isFree || !row.hasTimer) continue;
    const auto timer = GameNetwork::GetTimer(kVideoTimer);
    const int64_t left = timer ? timer->RemainTime().TotalSecondes() : 0;
    if (left <= 0) {
      row.hasTimer = false;
      row.priceTxt = row.btnTitle;
    } else {
      row.priceTxt = RemainText(Velmo::Core::TimeSpan::FromSeconds(static_cast<double>(left)));
    }
  }
}

void StoreMenu::ShowCoins() {
  platform::Analytics::DesignEvent("ScreenVisit:Store:Coins");
  budgetShowCoins() = false;
  ShowPacks(CostType::coin);
}

void StoreMenu::ShowGems() {
  platform::Analytics::DesignEvent("ScreenVisit:Store:Gems");
  budgetShowGems() = false;
  ShowPacks(CostType::gem);
}

void StoreMenu::ShowPacks(CostType type) {
  shownTab = type == CostType::coin ? "ShowCoins" : "ShowGems";
  rows.clear();
  const bool open = CanShowFirstBuyDiscount();
  const DateTime firstBuyEnd = FirstBuyDiscountEnd();
  const DateTime now = Now();
  const auto wanted = type == CostType::coin ? StoreItem::Type::Coin : StoreItem::Type::Gem;
  int lastDiscounted = -1;
  for (const auto& item : GameNetwork::GetStoreItems()) {
    if (item->type != wanted) continue;
    bool discounted = false;
    if (item->discountPersent != 0) {
      if (item->firstByDiscount) {
        if (!open) continue;
        discounted = true;
      } else {
        discounted = now < item->discountEndDateTime;
      }
    } else if (item->firstByDiscount) {
      continue;
    }
    Row row;
    row.type = type;
    row.item = item;
    row.discounted = discounted;
    row.revealDelay = static_cast<float>(rows.size()) * 0.05f;
    row.countTxt = CountText(item->count.GetValue(), type);
    row.priceTxt = Rials(item->costRials.GetValue());
    if (discounted) {
      row.budget = 1;
      row.priceDiscountedTxt = Rials(item->costRialsDiscount.GetValue());
      row.discountPercentTxt = std::to_string(item->discountPersent) + "%";
      row.discountTitleTxt = item->firstByDiscount ? "تخفیف برای اولین خرید" : item->desc;
      row.endDateTime = item->firstByDiscount ? firstBuyEnd : item->discountEndDateTime;
      lastDiscounted = static_cast<int>(rows.size());
    } else {
      row.recommended = item->recommended;
      if (item->freeCount.GetValue() > 0) row.freeCoinTxt = " " + GroupedOrEmpty(item->freeCount.GetValue()) + " رایگان";
    }
    rows.push_back(std::move(row));
  }
  scrollTo = static_cast<float>(lastDiscounted >= 1 ? lastDiscounted - 1 : 0);
}

void StoreMenu::ShowFreeCoins(bool focus) {
  shownTab = "ShowFreeCoins";
  rows.clear();
  auto add = [this](CostType type, int count, const std::string& link, const std::string& title, float delay) -> Row& {
    Row row;
    row.isFree = true;
    row.type = type;
    row.freeLink = link;
    row.freeGivenCount = count;
    row.countTxt = CountText(count, type);
    row.priceTxt = title;
    row.btnTitle = title;
    row.revealDelay = delay;
    rows.push_back(std::move(row));
    return rows.back();
  };
  if (GameNetwork::RemoteKeyValueBool("Show2kan")) {
    Row& partner = add(CostType::coin, kPartnerCoins, "2kan", "خرید شارژ", 0);
    partner.countTxt = "شارژ و جایزه";
    // Paid once: the flag is set before the reward, as for the other one-time offers.
    if (GameNetwork::GetBoolean("PartnerFreeCoinGot", false)) {
      partner.locked = true;
      partner.priceTxt.clear();
    }
  }
  const bool videoReady = ui::VideoAd::IsReadyVideo();
  if (videoReady || (GameNetwork::HasTimer(kVideoTimer) && ui::VideoAd::CanShow())) {
    Row& video = add(CostType::coin, VideoCoinCount(), "VIDEO", "ویدیو جایزه ای", 0);
    video.hasTimer = GameNetwork::HasTimer(kVideoTimer);
    video.focusArrow = focus && videoReady;
    video.budget = videoReady ? 1 : 0;
  }
  const std::pair<const char*, const char*> social[] = {{"InstagramFreeCoinGot", "instagram"},
                                                        {"TelegramFreeCoinGot", "tg"}};
  for (int k = 0; k < 2; ++k) {
    Row& row = add(CostType::gem, k == 0 ? kInstagramGems : kTelegramGems, social[k].second,
                   k == 0 ? "دنبال کردن" : "پیوستن به کانال", 0.05f * static_cast<float>(k + 1));
    row.locked = GameNetwork::GetBoolean(social[k].first, false);
    row.budget = row.locked ? 0 : 1;
    if (row.locked) row.priceTxt.clear();
  }
  DailyRewardPage* daily = DailyRewardPage::p();
  int dailyCount = 0;
  CostType dailyType = CostType::coin;
  if (daily) {
    const auto today = daily->GetTodayRewardItem();
    dailyCount = today.rewardCount;
    dailyType = today.gems() ? CostType::gem : CostType::coin;
  }
  Row& prize = add(dailyType, dailyCount, "DAILYPRIZE", "جایزه روزانه", 0.15f);
  prize.budget = HasClaimedDailyRewardToday() ? 0 : 1;
}

void StoreMenu::Buy(size_t rowIndex) {
  if (rowIndex >= rows.size()) return;
  const Row row = rows[rowIndex];
  if (row.locked) return;
  if (row.isFree) {
    if (!row.hasTimer || !VideoTimerRunning()) LauchFreeCoinsURL(row.freeLink, row.type, row.freeGivenCount);
    return;
  }
  if (row.item) StorePurchase::Buy(PurchaseSku(row), {{"kind", "pack"}});
}

void StoreMenu::LauchFreeCoinsURL(const std::string& link, CostType type, int count) {
  if (link == "VIDEO") {
    videoGivenType = type;
    videoGivencount = count;
    if (VideoTimerRunning() || !ui::VideoAd::CanShow()) return;
    ui::VideoAd::SetOnAdPlayed([] {
      if (StoreMenu* store = StoreMenu::p()) store->OnAdPlayed();
    });
    ui::VideoAd::ShowAd("MainZone");
  } else if (link == "DAILYPRIZE") {
    Hide();
    if (DailyRewardPage* daily = DailyRewardPage::p()) daily->Show(this);
  } else if (link.find("instagram") != std::string::npos) {
    if (GameNetwork::GetBoolean("InstagramFreeCoinGot", false)) return;
    GameNetwork::SetBoolean("InstagramFreeCoinGot", true);
    ui::AndroidBridge::OpenInstagram(kInstagramId);
    GetFreeCoins(type, count);
  } else if (link.find("tg") != std::string::npos) {
    if (GameNetwork::GetBoolean("TelegramFreeCoinGot", false)) return;
    GameNetwork::SetBoolean("TelegramFreeCoinGot", true);
    ui::AndroidBridge::OpenTelegram(kTelegramId);
    GetFreeCoins(type, count);
  } else if (link.find("Comment") != std::string::npos) {
    if (Rate5StarMenu* rate = Rate5StarMenu::p()) rate->Show(this);
    Hide();
    return;
  } else {
    if (link == "2kan") {
      if (GameNetwork::GetBoolean("PartnerFreeCoinGot", false)) return;
      GameNetwork::SetBoolean("PartnerFreeCoinGot", true);
    }
    GetFreeCoins(type, count);
  }
  UpdateBudgets();
}

void StoreMenu::GetFreeCoins(CostType type, int count) { StartRoutine(PayFreeLater(type, count), "PayFree"); }

engine::Routine StoreMenu::PayFreeLater(CostType type, int count) {
  co_await engine::WaitSeconds(1.0f);
  using platform::Analytics;
  if (type == CostType::gem) {
    GameNetwork::EarnGems(count);
    Analytics::ResourceEvent(Analytics::FlowType::Source, "Gem", count, "Gift", "StoreFreeGem");
    AssetAdder::Play(AssetAdder::AddingAssetType::gem, count);
  } else {
    GameNetwork::EarnCoins(count);
    Analytics::ResourceEvent(Analytics::FlowType::Source, "Coin", count, "Video", "Default");
    AssetAdder::Play(AssetAdder::AddingAssetType::coin, count);
  }
  ShowFreeCoins(false);
  UpdateBudgets();
}

void StoreMenu::OnAdPlayed() {
  const auto minutes = GameNetwork::RemoteKeyValueInt("TimerTime.NextVideo.Default");
  const auto span = TimeSpan::FromMinutes(minutes);
  if (GameNetwork::HasTimer(kVideoTimer))
    GameNetwork::ResetTimer(kVideoTimer, span);
  else
    GameNetwork::AddTimer(kVideoTimer, span);
  GetFreeCoins(videoGivenType, videoGivencount);
  UpdateBudgets();
}

void StoreMenu::ShowFreeCoinsVideo() {
  if (VideoTimerRunning() || !ui::VideoAd::CanShow()) return;
  videoGivenType = CostType::coin;
  videoGivencount = VideoCoinCount();
  ui::VideoAd::SetOnAdPlayed([] {
    if (StoreMenu* store = StoreMenu::p()) store->OnAdPlayed();
  });
  ui::VideoAd::ShowAd("MainZone");
  ShowFreeCoins(false);
}

const engine::MethodTable& StoreMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("ShowCoins", &StoreMenu::ShowCoins)
                                               .Add("ShowGems", &StoreMenu::ShowGems)
                                               .Add("ShowFreeCoins", &StoreMenu::ShowFreeCoinsNoFocus)
                                               .Add("ShowFreeCoinsVideo", &StoreMenu::ShowFreeCoinsVideo);
  return table;
}

}  // namespace campaign
