/*
 * Calls the sign-in and sign-out methods on the activity without handing it over first; a failure
 * is logged and the caller learns nothing of it.
 */
#include "ui/detail/plugin_helper.h"

#include "engine/log.h"
#include "platform/android_bridge.h"

namespace ui {

namespace {
void CallActivity(const char* method) {
  const auto result = platform::AndroidBridge::CallActivity(method);
  if (!result.success) engine::Log::Error(std::string("PluginHelper ") + method + " failed: " + result.error);
}
}  // namespace

void PluginHelper::LoginGoogle() { CallActivity("SignIn"); }
void PluginHelper::LogoutGoogle() { CallActivity("SignOut"); }

}  // namespace ui
