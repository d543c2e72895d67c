#pragma once
// The device's time zone: its id, display name and offset from UTC. Taken from the system
// (TZ, then /etc/timezone) on first use; settable, so tests choose the device.
#include <string>

namespace engine {

struct TimeZoneInfo {
  std::string id;           // such as "Asia/Tehran"
  std::string displayName;  // such as "(GMT+03:30) Asia/Tehran"
  int baseUtcOffsetMinutes = 0;

  static const TimeZoneInfo& Local();
  static void SetLocal(TimeZoneInfo zone);
  // "(GMT+hh:mm) id".
  static std::string DisplayNameFor(const std::string& id, int offsetMinutes);
};

}  // namespace engine
