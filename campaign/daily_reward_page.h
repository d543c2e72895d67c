#pragma once
// The daily login reward: a calendar of days claimed one a server day. Consecutive days walk
// the calendar; a missed day, or the end of the calendar, starts it again.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/date_time.h"
#include "engine/routine.h"
#include "ui/page.h"

namespace campaign {

class DailyRewardPage : public ui::Page {
 public:
  static constexpr const char* kContent = "progression/daily_rewards";
  static constexpr size_t kMaxDays = 64;

  struct DailyRewardItem {
    int dayNumber = 1;
    int rewardType = 0;  // coin 0 gives coins; any other value gives gems
    int rewardCount = 0;
    bool isToday = false, showTommorow = false, claimed = false;
    bool gems() const { return rewardType != 0; }
  };

  std::vector<DailyRewardItem> dailyRewards;
  Velmo::Core::DateTime today;
  int continuesDays = 0;
  float scrolledTo = 0.0f;  // the list's scroll target after Init
  // Run after a claim has gone back (the store refreshes its badges).
  std::function<void()> onClaimed;

  static DailyRewardPage* p();
  // The run's calendar (from the content when none was set); false (logged, unchanged) when
  // the JSON is not a calendar.
  static bool LoadCalendar(const nlohmann::json& calendar);

  bool HasClaimedToday();
  void LoadData();
  DailyRewardItem GetTodayRewardItem();
  DailyRewardItem GetTommorowRewardItem();
  // The cell's claim: only today's unclaimed day. False when it claimed nothing.
  bool ClaimDay(int index);
  // The cell's tomorrow button: the toast, on the day marked for it. False otherwise.
  bool Tommorow(int index);
  // "روز " and the Persian ordinal of the day number (empty outside 1..7).
  static std::string DayText(int dayNumber);

  void Awake() override;
  void OnDestroy() override;
  void Init() override;

 private:
  void ScheduleReminders();
  void Claim(const DailyRewardItem& day);
  engine::Routine BackLater();
};

// Today's claim state without a page in the scene (the hub's start-up question).
bool HasClaimedDailyRewardToday();

}  // namespace campaign
