#pragma once
// What the toolkit needs of the layers above it, filled in by them at start-up: the network
// facade's connection status and the player's boolean prefs by dotted key, the analytics
// service's design events, and the login page's A/B group. Unset, the facade counts as not
// connected, design events go nowhere and the group is "B". Each engine run has its own.
#include <functional>
#include <string>

namespace ui {

struct UiServices {
  std::function<bool()> facadeConnected;
  std::function<bool(const std::string& key, bool defaultValue)> getBoolean;
  std::function<void(const std::string& key, bool value)> setBoolean;
  std::function<void(const std::string& eventId)> designEvent;
  std::function<bool()> isA;

  static UiServices& Get();  // the current run's
  // Helpers that treat a missing service as the description above says.
  static bool FacadeConnected();
  static bool GetBoolean(const std::string& key, bool defaultValue);
  static void SetBoolean(const std::string& key, bool value);
  static void DesignEvent(const std::string& eventId);
  static bool IsA();
};

}  // namespace ui
