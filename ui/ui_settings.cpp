/*
 * Holds one settings source per engine run and asks it on each Get; an unset source gives the same
 * empty answer as one without settings.
 */
#include "ui/ui_settings.h"

#include "engine/runtime.h"

namespace ui {

namespace {

struct SettingsSource {
  UiSettingsSource::Source source;
};

UiSettingsSource::Source& Current() { return engine::State<SettingsSource>().source; }

}  // namespace

std::optional<UiSettings> UiSettingsSource::Get() {
  const auto& s = Current();
  return s ? s() : std::nullopt;
}

void UiSettingsSource::Set(Source source) { Current() = std::move(source); }

}  // namespace ui
