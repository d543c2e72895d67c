#pragma once
// What the ad, notification and push adapters need of the network facade, filled in from it at
// start-up (app/): player prefs by dotted key, remote parameters, online timers, the push token
// hand-over and the backend account id. Unset, prefs read their defaults and writes go nowhere,
// remote numbers read 0, no timer exists and the token is dropped. Each engine run has its own.
#include <cstdint>
#include <functional>
#include <string>

#include "core/ctime.h"

namespace ui {

struct PlatformFacade {
  std::function<int(const std::string& key, int defaultValue)> getInteger;
  std::function<void(const std::string& key, int value)> setInteger;
  std::function<void(const std::string& key, const std::string& value)> setString;
  std::function<double(const std::string& key)> remoteKeyValueInt;
  std::function<bool(const std::string& key)> hasTimer;
  std::function<void(const std::string& key, int64_t seconds)> addTimer;
  std::function<void(const std::string& key, const Velmo::Core::CTime& duration)> resetTimer;
  std::function<void(const std::string& token)> setFirebaseToken;
  std::function<std::string()> accountId;

  static PlatformFacade& Get();  // the current run's

  static int GetInteger(const std::string& key, int defaultValue);
  static void SetInteger(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static double RemoteKeyValueInt(const std::string& key);
  static bool HasTimer(const std::string& key);
  static void AddTimer(const std::string& key, int64_t seconds);
  static void ResetTimer(const std::string& key, const Velmo::Core::CTime& duration);
  static void SetFirebaseToken(const std::string& token);
  static std::string AccountId();
};

}  // namespace ui
