#pragma once
// The maker's Android plug-in: static operations called by name with text arguments, each
// giving a text or a failure. On this machine every operation is answered by a local handler;
// an operation without one fails. Handlers can be replaced (tests, later platform layers).
//
// The local plug-in: every operation but "SetActivity" needs an activity set first. E-mails
// and shares are written, one JSON line each, to kOutboxFile in the data folder; store pages
// and links are recorded there too and kept in OpenedUrls; "CopyFile" copies into
// kGalleryFolder; "SignIn" signs in the account of the settings and leaves the sign-in
// service's proof of it (platform/sign_in_proof.h) in the field "proof"; "GetOpenUrl" answers the
// launch link of the settings.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sign_in_proof.h"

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

  // Calls a method of the current activity itself (not of the plug-in class): the handler
  // installed as "Activity." + method. Built in: "SignIn" and "SignOut", as the plug-in's.
  static BridgeResult CallActivity(std::string_view method, const std::vector<std::string>& args = {});
  // A static text field of the plug-in class ("mail", "id" and "proof" after a sign-in); none for an
  // unknown name.
  static std::optional<std::string> GetStaticField(std::string_view name);
  // Starts an activity for an intent, as the engine player does (the view intent of a store
  // page); records the link. Fails without an action or data.
  static BridgeResult StartActivity(const std::string& action, const std::string& data);

  // What the local plug-in answers from; back to the defaults with every engine reset.
  struct Settings {
    std::string openUrl;     // the link that opened the app ("" when none)
    std::string signInMail;  // the device's Google account; empty: a sign-in gives nothing
    std::string signInId;
    // Signs the proof a sign-in leaves in the field "proof" (shared with the backend).
    std::string signInKey{SignInProof::kDefaultKey};
  };
  static Settings& settings();
  // Every store page and link opened so far in this run, in order.
  static std::vector<std::string> OpenedUrls();

  // The engine player's current activity, as the plug-in is given it.
  static std::string CurrentActivity();
  // The file in the data folder that keeps the installation id of "GetVelmoID".
  static constexpr const char* kInstallationIdFile = "velmo_installation_id";
  static constexpr const char* kOutboxFile = "android_outbox.jsonl";
  static constexpr const char* kGalleryFolder = "Gallery";
  static constexpr const char* kViewAction = "android.intent.action.VIEW";
};

}  // namespace platform
