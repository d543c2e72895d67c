/*
 * Works out from a stored claim date and day counter which calendar day can be claimed today, pays
 * it and schedules reminder notifications. LoadData turns the two values into flags on the day
 * list, and ClaimDay, the item getters and Init call it before using them. The advanced counter
 * stays in memory until Claim writes it with the date, so LoadData can run repeatedly in one day
 * with the same result.
 */
#include "campaign/daily_reward_page.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "campaign/asset_adder.h"
#include "campaign/pref_dates.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "frontend/header_menu.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "ui/local_notification_manager.h"
#include "ui/toast_manager.h"

namespace campaign {

using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Zandrel::GameNetwork;

namespace {

constexpr const char* kLastClaimDate = "lastClaimDate";
constexpr const char* kContinuesDays = "continuesDays";
// The first four must stay in the order of hours[] in ScheduleReminders, which pairs them by
// index.
constexpr const char* kReminderTags[] = {"DailyTommorow11AM", "DailyTommorow14PM", "DailyTommorow20PM",
                                         "DailyTommorow23PM", "DailyToday"};

struct RewardState {
  std::vector<DailyRewardPage::DailyRewardItem> calendar;
  bool loaded = false;
  DailyRewardPage* page = nullptr;
};
RewardState& State() { return engine::State<RewardState>(); }

const std::vector<DailyRewardPage::DailyRewardItem>& Calendar() {
  auto& s = State();
  if (!s.loaded) {
    // Set before the attempt, so a missing calendar is logged once and not loaded again on later
    // calls.
    s.loaded = true;
    const auto j = engine::Resources::LoadJson(DailyRewardPage::kContent);
    if (!j || !DailyRewardPage::LoadCalendar(*j)) engine::Log::Error("Daily rewards: the calendar is missing or unreadable");
  }
  return s.calendar;
}

// With no readable date the last claim falls on the minimum date, far from today, so LoadData
// begins at the first day.
DateTime LastClaimDay() {
  return ReadPrefDate(GameNetwork::GetString(kLastClaimDate, "")).value_or(DateTime::MinValue()).Date();
}

int64_t DaysBetween(DateTime from, DateTime to) { return (to.Ticks() - from.Ticks()) / TimeSpan::TicksPerDay; }

std::string RewardTitle(const DailyRewardPage::DailyRewardItem& day) {
  return std::to_string(day.rewardCount) + " " + (day.gems() ? "الماس" : "سکه") + " برای شما";
}

}  // namespace

DailyRewardPage* DailyRewardPage::p() { return State().page; }

bool DailyRewardPage::LoadCalendar(const nlohmann::json& calendar) {
  const auto days = calendar.is_object() ? calendar.find("days") : calendar.end();
  if (days == calendar.end() || !days->is_array() || days->empty() || days->size() > kMaxDays) {
    engine::Log::Error("Daily rewards: no list of 1.." + std::to_string(kMaxDays) + " days");
    return false;
  }
  // Filled apart from the shared calendar, so a bad entry halfway leaves the old one in place. An
  // entry without dayNumber takes its position, the third becoming 3.
  std::vector<DailyRewardItem> list;
  for (const auto& d : *days) {
    if (!d.is_object()) return false;
    DailyRewardItem item;
    item.dayNumber = d.value("dayNumber", static_cast<int>(list.size()) + 1);
    item.rewardType = d.value("rewardType", 0);
    item.rewardCount = std::max(0, d.value("rewardCount", 0));
    list.push_back(item);
  }
  State().calendar = std::move(list);
  State().loaded = true;
  return true;
}

bool HasClaimedDailyRewardToday() { return LastClaimDay() == GameNetwork::GetServerDateTime().Date(); }

bool DailyRewardPage::HasClaimedToday() {
  today = GameNetwork::GetServerDateTime().Date();
  return LastClaimDay() == today;
}

// Example with 7 days and a stored counter of 2: claimed yesterday, it becomes 3, so index 3 is
// today's and 0 to 2 show as claimed; claimed today, it stays 2; after a longer gap, or with a
// claim date ahead of the server's, it returns to 0.
void DailyRewardPage::LoadData() {
  if (dailyRewards.empty()) dailyRewards = Calendar();
  if (dailyRewards.empty()) return;
  today = GameNetwork::GetServerDateTime().Date();
  const DateTime last = LastClaimDay();
  continuesDays = GameNetwork::GetInteger(kContinuesDays, 0);
  const int64_t d = DaysBetween(last, today);
  if (d == 1)
    ++continuesDays;
  else if (d != 0)
    continuesDays = 0;
  const int count = static_cast<int>(dailyRewards.size());
  // Stepping past the last day wraps to the first: with 7 days, 6 becomes 7, then 0. This also
  // keeps a counter from a longer calendar inside the list.
  if (continuesDays > count - 1 || continuesDays < 0) continuesDays = 0;
  for (int i = 0; i < count; ++i) {
    auto& day = dailyRewards[static_cast<size_t>(i)];
    day.isToday = i == continuesDays;
    day.claimed = day.isToday ? last == today : i < continuesDays;
  }
  for (int i = 0; i < count; ++i) {
    auto& day = dailyRewards[static_cast<size_t>(i)];
    const auto& before = dailyRewards[static_cast<size_t>(i == 0 ? count - 1 : i - 1)];
    day.showTommorow = before.isToday && before.claimed;  // day 0 follows the last day
  }
}

DailyRewardPage::DailyRewardItem DailyRewardPage::GetTodayRewardItem() {
  LoadData();
  for (const auto& d : dailyRewards)
    if (d.isToday) return d;
  return dailyRewards.empty() ? DailyRewardItem{} : dailyRewards.front();
}

// A day is marked as tomorrow's once today's is claimed; before that this returns the first day,
// so ask after a claim, as ScheduleReminders does.
DailyRewardPage::DailyRewardItem DailyRewardPage::GetTommorowRewardItem() {
  LoadData();
  for (const auto& d : dailyRewards)
    if (d.showTommorow) return d;
  return dailyRewards.empty() ? DailyRewardItem{} : dailyRewards.front();
}

std::string DailyRewardPage::DayText(int dayNumber) {
  static const char* kOrdinals[] = {"اول", "دوم", "سوم", "چهارم", "پنجم", "ششم", "هفتم"};
  if (dayNumber < 1 || dayNumber > 7) return "روز ";
  return std::string("روز ") + kOrdinals[dayNumber - 1];
}

bool DailyRewardPage::ClaimDay(int index) {
  // Reloading makes the test below use the current server day, even on a page left open past
  // midnight.
  LoadData();
  if (index < 0 || static_cast<size_t>(index) >= dailyRewards.size()) return false;
  auto& day = dailyRewards[static_cast<size_t>(index)];
  if (!day.isToday || day.claimed) return false;
  day.claimed = true;
  Claim(day);
  return true;
}

bool DailyRewardPage::Tommorow(int index) {
  if (index < 0 || static_cast<size_t>(index) >= dailyRewards.size()) return false;
  if (!dailyRewards[static_cast<size_t>(index)].showTommorow) return false;
  ui::ToastManager::Show("برای دریافت جایزه فردا به بازی سر بزن");
  return true;
}

void DailyRewardPage::Claim(const DailyRewardItem& day) {
  // The two values belong together: tomorrow's step adds one to the stored counter, so a date
  // saved without it would offer the same day again.
  GameNetwork::SetString(kLastClaimDate, WritePrefDate(today));
  GameNetwork::SetInteger(kContinuesDays, continuesDays);
  using platform::Analytics;
  if (day.gems()) {
    AssetAdder::Play(AssetAdder::AddingAssetType::gem, day.rewardCount);
    GameNetwork::EarnGems(day.rewardCount);
  } else {
    AssetAdder::Play(AssetAdder::AddingAssetType::coin, day.rewardCount);
    GameNetwork::EarnCoins(day.rewardCount);
  }
  Analytics::ResourceEvent(Analytics::FlowType::Source, day.gems() ? "Gem" : "Coin", day.rewardCount, "DailyReward",
                           "Day" + std::to_string(day.dayNumber));
  StartRoutine(BackLater(), "BackLater");
}

engine::Routine DailyRewardPage::BackLater() {
  co_await engine::WaitSeconds(1.0f);
  Back();
  if (onClaimed) onClaimed();
}

void DailyRewardPage::Awake() {
  if (!State().page) ScheduleReminders();
  State().page = this;
}

void DailyRewardPage::OnDestroy() {
  if (State().page == this) State().page = nullptr;
}

void DailyRewardPage::ScheduleReminders() {
  // All five tags go first, since a claim made since the last run would otherwise leave the
  // unclaimed reminder standing.
  for (const char* tag : kReminderTags) ui::LocalNotificationManager::RemoveLocalNotif(tag);
  const DateTime now = GameNetwork::GetServerDateTime();
  if (HasClaimedToday()) {
    const std::string title = RewardTitle(GetTommorowRewardItem());
    const int hours[] = {11, 14, 20, 23};
    for (int k = 0; k < 4; ++k) {
      const DateTime at = now.Date().AddDays(1).AddHours(hours[k]);
      // The delay counts from server time: at 22:00 the 11:00 reminder is 13 hours away, 46800
      // seconds.
      const auto seconds = static_cast<int64_t>((at - now).TotalSeconds());
      ui::LocalNotificationManager::AddLocalNotif(seconds, title, "بیا تو بازی و جایزه امروزت رو دریافت کن",
                                                  kReminderTags[k]);
    }
  } else {
    ui::LocalNotificationManager::AddLocalNotif(2 * 3600, RewardTitle(GetTodayRewardItem()),
                                                "بیا تو و جایزه ات رو دریافت کن", "DailyToday");
  }
}

void DailyRewardPage::Init() {
  frontend::HeaderMenu::SetProfileView(false, false, false);
  LoadData();
  // Aims two places before today's day, or before tomorrow's once today is claimed: index 4
  // scrolls to 2, index 1 to 0.
  int s = continuesDays;
  for (int i = 0; i < static_cast<int>(dailyRewards.size()); ++i)
    if (dailyRewards[static_cast<size_t>(i)].showTommorow) s = i;
  scrolledTo = static_cast<float>(std::max(0, s - 2));
}

}  // namespace campaign
