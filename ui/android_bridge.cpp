/*
 * Turns the game's requests into named calls on the Android plug-in. Operations that need the
 * activity go through CallPlugin, which logs a failure and returns an empty optional; CopyFile and
 * GetOpenUrl turn that into a text answer, while the void operations drop it. OpenMyket and
 * GetString talk to the platform bridge directly. The support address is kept in the engine's
 * per-run state.
 */
#include "ui/android_bridge.h"

#include <optional>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/android_bridge.h"
#include "ui/platform_facade.h"

namespace ui {

namespace {

// The activity hand-over, then the method; the method's answer, or none (logged) on a failure.
std::optional<std::string> CallPlugin(const std::string& method, const std::vector<std::string>& args = {}) {
  // Fetched anew for each call instead of being kept, so the plug-in is handed the activity that
  // is current now.
  const std::string activity = platform::AndroidBridge::CurrentActivity();
  const auto handedOver = platform::AndroidBridge::CallStatic("SetActivity", {activity});
  // Without the hand-over the method itself is not called.
  if (!handedOver.success) {
    engine::Log::Error("AndroidBridge " + method + ": SetActivity failed: " + handedOver.error);
    return std::nullopt;
  }
  const auto result = platform::AndroidBridge::CallStatic(method, args);
  if (!result.success) {
    engine::Log::Error("AndroidBridge " + method + " failed: " + result.error);
    return std::nullopt;
  }
  return result.value;
}

// Plug-in arguments travel as text, so flags are spelled out.
const char* BoolText(bool value) { return value ? "true" : "false"; }

struct BridgeSettings {
  std::string supportAddress = "support@korvask.example";
};

}  // namespace

// Returns a reference into the run's state: assigning to it changes where the next Support()
// without an argument writes to.
std::string& AndroidBridge::supportAddress() { return engine::State<BridgeSettings>().supportAddress; }

void AndroidBridge::Support(const std::string& address) {
  // A space and nine line feeds leave the player room to write above the account id.
  std::string body = " ";
  body.append(9, '\n');
  body += " AccountId:" + PlatformFacade::AccountId() + "\n";
  CallPlugin("OpenEmail", {address, "KorvaskSupport", body});
}

void AndroidBridge::Support() { CallPlugin("OpenEmail", {supportAddress(), "FeedBack", ""}); }

void AndroidBridge::OpenInstagram(const std::string& id) { CallPlugin("OpenInstagram", {id}); }

void AndroidBridge::OpenTelegram(const std::string& id) { CallPlugin("OpenTelegram", {id}); }

void AndroidBridge::OpenCafeBazaarPage(const std::string& packageName, bool comment) {
  CallPlugin("OpenCafebazaar", {packageName, BoolText(comment)});
}

void AndroidBridge::OpenGooglePlayPage(const std::string& packageName, bool comment) {
  CallPlugin("OpenGooglePlay", {packageName, BoolText(comment)});
}

void AndroidBridge::OpenMyket(const std::string& packageName, bool comment) {
  const std::string uri = std::string("myket://") + (comment ? "comment?id=" : "details?id=") + packageName;
  const auto started = platform::AndroidBridge::StartActivity(platform::AndroidBridge::kViewAction, uri);
  if (!started.success) engine::Log::Error("AndroidBridge OpenMyket failed: " + started.error);
}

std::string AndroidBridge::CopyFile(const std::string& source, const std::string& destDir,
                                    const std::string& fileName) {
  return CallPlugin("CopyFile", {source, destDir, fileName}).value_or("Error");
}

std::string AndroidBridge::GetOpenUrl() { return CallPlugin("GetOpenUrl").value_or("Error"); }

void AndroidBridge::ShareImage(const std::string& path, const std::string& title) {
  CallPlugin("ShareImage", {path, title});
}

void AndroidBridge::ShareText(const std::string& text) { CallPlugin("ShareText", {text}); }

void AndroidBridge::LoginGoogle() { CallPlugin("SignIn"); }

void AndroidBridge::LogoutGoogle() { CallPlugin("SignOut"); }

std::string AndroidBridge::GetString(const std::string& name) {
  // A failed read is not logged here and looks the same as an empty field.
  return platform::AndroidBridge::GetStaticField(name).value_or("");
}

}  // namespace ui
