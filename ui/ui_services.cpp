/*
 * Looks up each service in the current run's state at the moment of the call, so one that is set
 * later works from then on. The test before each call matters because calling an empty
 * std::function throws.
 */
#include "ui/ui_services.h"

#include "engine/runtime.h"

namespace ui {

UiServices& UiServices::Get() { return engine::State<UiServices>(); }

bool UiServices::FacadeConnected() {
  const auto& f = Get().facadeConnected;
  return f && f();
}

bool UiServices::GetBoolean(const std::string& key, bool defaultValue) {
  const auto& f = Get().getBoolean;
  return f ? f(key, defaultValue) : defaultValue;
}

void UiServices::SetBoolean(const std::string& key, bool value) {
  if (const auto& f = Get().setBoolean) f(key, value);
}

void UiServices::DesignEvent(const std::string& eventId) {
  if (const auto& f = Get().designEvent) f(eventId);
}

bool UiServices::IsA() {
  const auto& f = Get().isA;
  return f && f();
}

}  // namespace ui
