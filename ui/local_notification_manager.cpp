/*
 * Schedules local notifications through the platform service and remembers their ids in the player
 * prefs, so that a later call, even in another run, can cancel one by its tag or timer key. The
 * public calls that schedule or cancel go through Init first, which registers the channel and
 * clears displayed notifications once. Adding under a tag replaces the notification stored there.
 * Upgrade timers work the same way, with a message built from the parts of their key.
 */
#include "ui/local_notification_manager.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "platform/device_clock.h"
#include "platform/notification_service.h"

namespace ui {

namespace {

struct ManagerState {
  bool inited = false;
  int notifCode = 0;
};

ManagerState& S() { return engine::State<ManagerState>(); }

// About 100 years: far enough for any reminder, short of overflowing the clock.
constexpr int64_t kLongestDelay = 100LL * 365 * 86400;

// The tag or timer key is itself the pref name, so it must not collide with another pref,
// "NotifCode" included. Saving at once keeps the id if the game is closed before the notification
// fires.
void Remember(const std::string& key, int id) {
  S().notifCode = id;
  engine::PlayerPrefs::SetInt("NotifCode", id);
  engine::PlayerPrefs::SetInt(key, id);
  engine::PlayerPrefs::Save();
}

}  // namespace

bool LocalNotificationManager::inited() { return S().inited; }
int LocalNotificationManager::notifCode() { return S().notifCode; }

void LocalNotificationManager::Init() {
  if (S().inited) return;
  platform::NotificationService::RegisterChannel({ChannelId, "Default Channel", "Generic notifications", 4});
  platform::NotificationService::CancelAllDisplayed();
  S().inited = true;
}

int LocalNotificationManager::Show(int64_t afterSeconds, const std::string& title, const std::string& message) {
  Init();
  // Clamped before the conversion to milliseconds, because a huge count of seconds would overflow
  // when multiplied by 1000.
  const int64_t delay = std::clamp(afterSeconds, -kLongestDelay, kLongestDelay);
  const int64_t fireTime = platform::DeviceClock::NowUnixMilliseconds() + delay * 1000;
  return platform::NotificationService::Schedule(ChannelId, title, message, fireTime);
}

int LocalNotificationManager::Show(const Velmo::Core::DateTime& date, const std::string& title,
                                   const std::string& message) {
  Init();
  const auto now = Velmo::Core::DateTime::FromUnixTimeMilliseconds(platform::DeviceClock::NowUnixMilliseconds());
  // Both times are compared in UTC, so the device's time zone does not shift the delay.
  const auto at = date.ToUniversalTime();
  if (at <= now) {
    engine::Log::Warning("Notification \"" + title + "\" is dated in the past; not scheduled");
    // The same -1 that RemoveLocalNotif reads as nothing to cancel.
    return -1;
  }
  // The cast drops the fraction: 90.7 seconds become 90.
  return Show(static_cast<int64_t>((at - now).TotalSeconds()), title, message);
}

void LocalNotificationManager::Remove(int id) {
  Init();
  platform::NotificationService::Cancel(id);
}

void LocalNotificationManager::AddLocalNotif(int64_t afterSeconds, const std::string& title, const std::string& message,
                                             const std::string& tag) {
  // The old notification must go first, since Remember overwrites the only stored copy of its id.
  RemoveLocalNotif(tag);
  Remember(tag, Show(afterSeconds, title, message));
}

void LocalNotificationManager::RemoveLocalNotif(const std::string& tag) {
  Init();
  const int id = engine::PlayerPrefs::GetInt(tag, -1);
  if (id != -1) Remove(id);
}

void LocalNotificationManager::AddTimer(const std::string& timerKey, const Velmo::Core::CTime& remainTime) {
  RemoveTimer(timerKey);
  Remember(timerKey, Show(remainTime.TotalSecondes(), "دریافت ارتقا", GetUpgradeMessage(timerKey)));
}

void LocalNotificationManager::RemoveTimer(const std::string& timerKey) {
  Init();
  if (engine::PlayerPrefs::HasKey(timerKey)) Remove(engine::PlayerPrefs::GetInt(timerKey, -1));
}

// The key is split at underscores and slashes; part 1 is the car, part 2 the item group and part 3
// an index from zero. "x_car5_engine_2" gives car5, engine and level 3. A separator inside the car
// name would shift the later parts.
std::string LocalNotificationManager::GetUpgradeMessage(const std::string& timerKey) {
  std::string key = timerKey;
  std::replace(key.begin(), key.end(), '_', '/');
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t slash = key.find('/', start);
    parts.push_back(key.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // A short key yields empty parts instead of reading past the end.
  const auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  const std::string codeName = part(1);
  const std::string group = part(2);
  const std::string indexText = part(3);

  // Stays empty for an unlisted group, and the message is then built without a part name.
  std::string groupWord;
  if (group == "engine")
    groupWord = " موتور ";
  else if (group == "gearbox")
    groupWord = " جعبه دنده ";
  else if (group == "wheels")
    groupWord = " لاستیک ";
  else if (group == "nitros")
    groupWord = " نیترو ";
  else if (group == "body")
    groupWord = " بدنه ";

  std::string level = indexText;
  int index = 0;
  const auto [end, ec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
  // The whole part must be a number, so "2x" and an empty part are refused, and the largest int is
  // excluded because adding 1 would overflow. In those cases the raw text stands in for the level
  // and a warning is logged.
  if (ec == std::errc() && end == indexText.data() + indexText.size() && index < INT32_MAX)
    level = std::to_string(index + 1);
  else
    engine::Log::Warning("Upgrade timer key without an item index: " + timerKey);
  return "ارتقای سطح " + level + " برای " + groupWord + " ماشین " + codeName + "  رسید ";
}

}  // namespace ui
