#pragma once
// The phone's local notifications, answered locally: channels, a schedule of notifications with
// their fire times on the device clock, and the tray of those shown. Everything is kept in
// kFile in the data folder after every change and read back on first use in a run, so the
// schedule outlives the app. At the start of every engine frame the due ones move to the tray
// and OnDisplayed fires, as on a phone, whether or not the game has used the service in this
// run. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"

namespace platform {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // 0 none .. 4 high, as the platform numbers them
};

struct LocalNotification {
  int id = -1;
  std::string channelId;
  std::string title;
  std::string text;
  int64_t fireTime = 0;  // device clock, milliseconds since 1970 UTC
};

class NotificationService {
 public:
  static constexpr const char* kFile = "local_notifications.json";

  static void RegisterChannel(const NotificationChannel& channel);
  static std::optional<NotificationChannel> GetChannel(const std::string& id);
  // The new notification's id; -1 (logged) on a channel that was never registered. A fire time
  // at or before now is shown at the next check.
  static int Schedule(const std::string& channelId, const std::string& title, const std::string& text,
                      int64_t fireTime);
  // Cancels a scheduled notification or takes a shown one off the tray; unknown ids do nothing.
  static void Cancel(int id);
  static void CancelAllDisplayed();
  // By fire time, then id.
  static std::vector<LocalNotification> Scheduled();
  static std::vector<LocalNotification> Displayed();
  // Moves every notification that is due by the device clock to the tray now.
  static void RaiseDue();
  static engine::Event<const LocalNotification&>& OnDisplayed();
};

}  // namespace platform
