#pragma once
// LocalNotificationManager: the phone's local reminders on the channel "DefaultChannel". Every
// reminder is scheduled under a text tag (or an upgrade timer's key) whose device preference
// keeps the notification's id, so its owner can cancel it by the same tag. Scheduling under a
// tag first cancels the reminder the tag held, so reminders replace and never stack. Static,
// main thread only.
#include <cstdint>
#include <string>

#include "core/ctime.h"
#include "core/date_time.h"

namespace ui {

class LocalNotificationManager {
 public:
  static constexpr const char* ChannelId = "DefaultChannel";

  static bool inited();
  static int notifCode();

  // Once per run: registers the channel and clears the notifications still on the tray.
  static void Init();
  // Scheduled at the device's time plus afterSeconds; the notification's id.
  static int Show(int64_t afterSeconds, const std::string& title, const std::string& message);
  // At that date when it lies ahead; otherwise nothing is scheduled (logged) and -1 comes back.
  static int Show(const Velmo::Core::DateTime& date, const std::string& title, const std::string& message);
  static void Remove(int id);
  static void AddLocalNotif(int64_t afterSeconds, const std::string& title, const std::string& message,
                            const std::string& tag);
  static void RemoveLocalNotif(const std::string& tag);

  // An upgrade delivery reminder under the timer's stored key, for its remaining time.
  static void AddTimer(const std::string& timerKey, const Velmo::Core::CTime& remainTime);
  static void RemoveTimer(const std::string& timerKey);
  // The same for any timer with a stored `key` and `RemainTime()` (the facade's online timer).
  template <class Timer>
  static void AddTimer(const Timer& timer) {
    AddTimer(timer.key, timer.RemainTime());
  }
  template <class Timer>
  static void RemoveTimer(const Timer& timer) {
    RemoveTimer(timer.key);
  }

  // "UpgradeTimer_<car>_<group>_<index>" → the Persian text of that delivery.
  static std::string GetUpgradeMessage(const std::string& timerKey);
};

}  // namespace ui
