#pragma once
// platform::DeviceInfo: what the device reports about itself (the engine's system information on
// a phone; here read from the host). The unique identifier is made once per data folder and kept.
#include <cstdint>
#include <string>

namespace platform {

struct DeviceInfo {
  static std::string deviceUniqueIdentifier();
  static std::string deviceName();
  static std::string deviceModel();
  static std::string platformName();   // the engine's platform ("Headless")
  static int32_t systemMemorySize();   // megabytes
  static float batteryLevel();         // 0..1, -1 when unknown
  static std::string batteryStatus();  // "Unknown", "Charging", "Discharging", "NotCharging", "Full"
  static std::string systemLanguage();
};

}  // namespace platform
