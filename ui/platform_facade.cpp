/*
 * Forwards each static call to the matching std::function slot in the current run's facade. The
 * slot is looked up on every call, so one that is set or replaced later takes effect with the next
 * call. Writes made while a slot is empty are lost, not queued.
 */
#include "ui/platform_facade.h"

#include "engine/runtime.h"

namespace ui {

PlatformFacade& PlatformFacade::Get() { return engine::State<PlatformFacade>(); }

int PlatformFacade::GetInteger(const std::string& key, int defaultValue) {
  const auto& f = Get().getInteger;
  // An empty std::function must be tested first, since calling one throws std::bad_function_call;
  // the other forwarders test for the same reason.
  return f ? f(key, defaultValue) : defaultValue;
}

void PlatformFacade::SetInteger(const std::string& key, int value) {
  if (const auto& f = Get().setInteger) f(key, value);
}

void PlatformFacade::SetString(const std::string& key, const std::string& value) {
  if (const auto& f = Get().setString) f(key, value);
}

double PlatformFacade::RemoteKeyValueInt(const std::string& key) {
  const auto& f = Get().remoteKeyValueInt;
  return f ? f(key) : 0.0;
}

bool PlatformFacade::HasTimer(const std::string& key) {
  const auto& f = Get().hasTimer;
  return f && f(key);
}

void PlatformFacade::AddTimer(const std::string& key, int64_t seconds) {
  if (const auto& f = Get().addTimer) f(key, seconds);
}

void PlatformFacade::ResetTimer(const std::string& key, const Velmo::Core::CTime& duration) {
  if (const auto& f = Get().resetTimer) f(key, duration);
}

void PlatformFacade::SetFirebaseToken(const std::string& token) {
  if (const auto& f = Get().setFirebaseToken) f(token);
}

std::string PlatformFacade::AccountId() {
  const auto& f = Get().accountId;
  return f ? f() : std::string();
}

}  // namespace ui
