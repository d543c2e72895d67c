#pragma once
// The maker's Android plug-in: static operations called by name with text arguments, each
// giving a text or a failure. On this machine every operation is answered by a local handler;
// an operation without one fails. Handlers can be replaced (tests, later platform layers).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct BridgeResult {
  bool success = false;
  std::string value;  // the operation's answer
  std::string error;  // why it failed

  static BridgeResult Ok(std::string value = {}) { return {true, std::move(value), {}}; }
  static BridgeResult Fail(std::string why) { return {false, {}, std::move(why)}; }
};

class AndroidBridge {
 public:
  using Handler = std::function<BridgeResult(const std::vector<std::string>& args)>;

  // Runs the operation's handler; a missing handler or one that throws gives a failure.
  static BridgeResult CallStatic(std::string_view operation, const std::vector<std::string>& args = {});
  // Installs or replaces the operation's handler; an empty handler removes it.
  static void SetHandler(std::string operation, Handler handler);
  static bool HasHandler(std::string_view operation);
  // Back to the built-in handlers only (also done by every engine reset).
  static void ResetHandlers();

  // The engine player's current activity, as the plug-in is given it.
  static std::string CurrentActivity();
  // The file in the data folder that keeps the installation id of "GetVelmoID".
  static constexpr const char* kInstallationIdFile = "velmo_installation_id";
};

}  // namespace platform
