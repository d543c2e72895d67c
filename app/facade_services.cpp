/*
 * Connects two service tables and a settings source to the network facade through small lambdas.
 * None of them captures anything, so each call asks the facade afresh and a changed value shows at
 * the next call. Design events are the exception, as they go to analytics instead.
 */
#include "app/facade_services.h"

#include "network/game_network.h"
#include "network/settings_menu.h"
#include "platform/analytics.h"
#include "ui/platform_facade.h"
#include "ui/ui_services.h"
#include "ui/ui_settings.h"

void InstallFacadeServices() {
  using Zandrel::GameNetwork;
  auto& services = ui::UiServices::Get();
  services.facadeConnected = [] { return GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; };
  services.getBoolean = [](const std::string& key, bool def) { return GameNetwork::GetBoolean(key, def); };
  services.setBoolean = [](const std::string& key, bool value) { GameNetwork::SetBoolean(key, value); };
  services.designEvent = [](const std::string& eventId) { platform::Analytics::DesignEvent(eventId); };

  ui::UiSettingsSource::Set([]() -> std::optional<ui::UiSettings> {
    const auto s = Zandrel::SettingsMenu::GetSettings();
    // Absent settings are passed on as an empty optional, so the toolkit can tell them from real
    // values.
    if (!s) return std::nullopt;
    // The values are matched by position, so their order must follow the members of
    // ui::UiSettings: music, sound effects, graphic level, resolution.
    return ui::UiSettings{s->musicStatus, s->fxSoundStatus, s->graphicLevel, s->resoulationStatus};
  });

  auto& platform = ui::PlatformFacade::Get();
  platform.getInteger = [](const std::string& key, int def) { return GameNetwork::GetInteger(key, def); };
  platform.setInteger = [](const std::string& key, int value) { GameNetwork::SetInteger(key, value); };
  platform.setString = [](const std::string& key, const std::string& value) { GameNetwork::SetString(key, value); };
  platform.remoteKeyValueInt = [](const std::string& key) {
    // The cast makes the lambda return a double, although the facade is asked for an integer.
    return static_cast<double>(GameNetwork::RemoteKeyValueInt(key));
  };
  platform.hasTimer = [](const std::string& key) { return GameNetwork::HasTimer(key); };
  platform.addTimer = [](const std::string& key, int64_t seconds) { GameNetwork::AddTimer(key, seconds); };
  platform.resetTimer = [](const std::string& key, const Velmo::Core::CTime& d) { GameNetwork::ResetTimer(key, d); };
  platform.setFirebaseToken = [](const std::string& token) { GameNetwork::SetFirebaseToken(token); };
  platform.accountId = [] { return GameNetwork::GetAccountId(); };
}
