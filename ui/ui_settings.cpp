#include "ui/ui_settings.h"

#include "engine/loop.h"

namespace {
UiSettingsSource::Source& Current() {
  static UiSettingsSource::Source source;
  static const bool hooked = (engine::Runtime::AddResetHook([] { source = nullptr; }), true);
  (void)hooked;
  return source;
}
}  // namespace

std::optional<UiSettings> UiSettingsSource::Get() {
  const auto& s = Current();
  return s ? s() : std::nullopt;
}

void UiSettingsSource::Set(Source source) { Current() = std::move(source); }
