/*
 * Supplies the local time zone, detected on the first call to Local() or set beforehand by
 * SetLocal. The result stays in the runtime state, so later changes to the system's setting go
 * unnoticed.
 */
#include "engine/time_zone.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

#include "engine/runtime.h"

namespace engine {
namespace {

TimeZoneInfo FromSystem() {
  TimeZoneInfo z;
  // POSIX allows a leading colon, so ":Asia/Tehran" gives "Asia/Tehran". An empty TZ counts as
  // unset.
  if (const char* tz = std::getenv("TZ"); tz && *tz) z.id = *tz == ':' ? tz + 1 : tz;
  if (z.id.empty()) {
    std::ifstream in("/etc/timezone");
    std::getline(in, z.id);
  }
  if (z.id.empty()) z.id = "UTC";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_gmtoff is in seconds east of UTC and holds for the present moment: 12600 becomes 210
  // minutes. If the conversion fails, the offset stays 0.
  if (localtime_r(&now, &local)) z.baseUtcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  z.displayName = TimeZoneInfo::DisplayNameFor(z.id, z.baseUtcOffsetMinutes);
  return z;
}

// The run's local zone, read from the system on first use unless set.
struct LocalZone {
  std::optional<TimeZoneInfo> zone;
};
std::optional<TimeZoneInfo>& Current() { return State<LocalZone>().zone; }

}  // namespace

const TimeZoneInfo& TimeZoneInfo::Local() {
  auto& z = Current();
  if (!z) z = FromSystem();
  return *z;
}

// The zone is stored as given; displayName is not rebuilt from id and offset.
void TimeZoneInfo::SetLocal(TimeZoneInfo zone) { Current() = std::move(zone); }

std::string TimeZoneInfo::DisplayNameFor(const std::string& id, int offsetMinutes) {
  // The sign is printed apart from the digits because -30 / 60 is 0 and would lose it: -30 gives
  // "(GMT-00:30) ".
  const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char buf[32];
  std::snprintf(buf, sizeof buf, "(GMT%c%02d:%02d) ", offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
  return buf + id;
}

}  // namespace engine
