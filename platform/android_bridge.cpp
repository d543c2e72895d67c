/*
 * Answers named plug-in calls from a table of handlers that stand for the Android side. CallStatic
 * copies a handler out under the mutex and runs it unlocked, since the built-in handlers take that
 * same mutex. Apart from SetActivity, the built-in ones fail until an activity has been set. Calls
 * that would leave the game are written as JSON lines to the outbox, while sign-in results are
 * left in static fields for GetStaticField. The state belongs to the engine run; the installation
 * id and copied files are kept in the data folder.
 */
#include "platform/android_bridge.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/hex.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "platform/detail/data_files.h"

namespace platform {
namespace {

struct State {
  // Not recursive: a function that holds it must not call HasActivity, Precheck, Send or OpenUrl.
  std::mutex mutex;
  std::map<std::string, AndroidBridge::Handler, std::less<>> handlers;
  std::string activity;                                    // given by "SetActivity"
  std::map<std::string, std::string, std::less<>> fields;  // the plug-in's static text fields
  AndroidBridge::Settings settings;
  std::vector<std::string> openedUrls;
};

// Declared early because the handlers below need it, while its body needs RunBridge, which
// installs those handlers.
State& state();

// Exactly 32 digits in lower case; a trailing carriage return or an upper-case letter makes the
// text invalid.
bool IsInstallationId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewInstallationId() {
  std::random_device device;
  std::string id;
  // Four numbers of 8 digits give the 32 that IsInstallationId demands; another length would be
  // rejected at the next read and replaced.
  for (int i = 0; i < 4; ++i) engine::hex::AppendDigitsLowFirst(id, static_cast<uint32_t>(device()), 8);
  return id;
}

// Skips Precheck, which would fail here because no activity is set yet. Arguments after the first
// are ignored.
BridgeResult SetActivity(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return BridgeResult::Fail("SetActivity needs an activity");
  std::lock_guard lock(state().mutex);
  state().activity = args[0];
  return BridgeResult::Ok();
}

// The installation id: made once, then read back from the data folder.
BridgeResult GetVelmoID(const std::vector<std::string>&) {
  {
    std::lock_guard lock(state().mutex);
    if (state().activity.empty()) return BridgeResult::Fail("no activity set");
  }
  const std::filesystem::path file =
      std::filesystem::path(engine::Application::persistentDataPath()) / AndroidBridge::kInstallationIdFile;
  // A file that does not open leads straight to a new id; one whose first line is invalid is
  // logged and then replaced.
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::string text;
    std::getline(in, text);
    if (IsInstallationId(text)) return BridgeResult::Ok(text);
    engine::Log::Warning("Installation id file is unreadable; making a new id");
  }
  const std::string id = NewInstallationId();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside the target and renamed over it, so a failed write leaves no half id under the
  // real name.
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << id;
    // Also catches a file that would not open, as when its folder could not be made.
    if (!out.flush()) return BridgeResult::Fail("cannot keep the installation id in " + file.string());
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) return BridgeResult::Fail("cannot keep the installation id in " + file.string());
  return BridgeResult::Ok(id);
}

bool HasActivity() {
  std::lock_guard lock(state().mutex);
  return !state().activity.empty();
}

// The checks every plug-in method makes before it runs.
std::optional<BridgeResult> Precheck(std::string_view op, const std::vector<std::string>& args, size_t count) {
  // The activity is tested before the count. An OpenEmail call with two arguments gives "OpenEmail
  // takes 3 arguments, not 2"; nullopt means the call may go on.
  if (!HasActivity()) return BridgeResult::Fail(std::string(op) + ": no activity set");
  if (args.size() != count)
    return BridgeResult::Fail(std::string(op) + " takes " + std::to_string(count) + " arguments, not " +
                              std::to_string(args.size()));
  return std::nullopt;
}

BridgeResult Send(nlohmann::json line) {
  {
    std::lock_guard lock(state().mutex);
    line["activity"] = state().activity;
  }
  if (!detail::AppendJsonLine(AndroidBridge::kOutboxFile, line)) return BridgeResult::Fail("cannot write the outbox");
  return BridgeResult::Ok();
}

BridgeResult OpenUrl(const std::string& op, const std::string& url) {
  {
    std::lock_guard lock(state().mutex);
    // Noted before the outbox write, so OpenedUrls lists the URL even when that write fails.
    state().openedUrls.push_back(url);
  }
  return Send({{"op", op}, {"url", url}});
}

// Other spellings, such as "TRUE" or "yes", count as false.
bool IsTrue(const std::string& text) { return text == "true" || text == "True" || text == "1"; }

BridgeResult OpenEmail(const std::vector<std::string>& args) {
  if (auto bad = Precheck("OpenEmail", args, 3)) return *bad;
  if (args[0].empty()) return BridgeResult::Fail("OpenEmail needs an address");
  return Send({{"op", "OpenEmail"}, {"to", args[0]}, {"subject", args[1]}, {"body", args[2]}});
}

BridgeResult OpenProfilePage(const std::string& op, const std::string& prefix, const std::vector<std::string>& args) {
  if (auto bad = Precheck(op, args, 1)) return *bad;
  if (args[0].empty()) return BridgeResult::Fail(op + " needs an id");
  return OpenUrl(op, prefix + args[0]);
}

BridgeResult OpenStorePage(const std::string& op, const std::string& scheme, const std::vector<std::string>& args) {
  if (auto bad = Precheck(op, args, 2)) return *bad;
  if (args[0].empty()) return BridgeResult::Fail(op + " needs a package name");
  // Arguments "a.b" and "true" give the scheme followed by "comment?id=a.b"; with "false" it is
  // "details?id=a.b".
  BridgeResult opened = OpenUrl(op, scheme + (IsTrue(args[1]) ? "comment?id=" : "details?id=") + args[0]);
  if (!opened.success) return opened;
  return BridgeResult::Ok("true");
}

// A folder or file name with no way out of its folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

BridgeResult CopyFile(const std::vector<std::string>& args) {
  if (auto bad = Precheck("CopyFile", args, 3)) return *bad;
  const std::string& source = args[0];
  const std::string& folder = args[1];
  const std::string& fileName = args[2];
  // Both names are joined to the gallery path below, where ".." or a slash would lead elsewhere.
  if (!IsPlainName(folder) || !IsPlainName(fileName))
    return BridgeResult::Fail("CopyFile: the folder and file name must be plain names");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return BridgeResult::Fail("CopyFile: no file " + source);
  const std::filesystem::path dir =
      std::filesystem::path(engine::Application::persistentDataPath()) / AndroidBridge::kGalleryFolder / folder;
  std::filesystem::create_directories(dir, ec);
  // An existing file of that name is replaced. The copy sets ec anew and also fails if the folder
  // could not be made, so one test afterwards is enough.
  std::filesystem::copy_file(source, dir / fileName, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return BridgeResult::Fail("CopyFile: " + ec.message());
  return BridgeResult::Ok("Done");
}

BridgeResult GetOpenUrl(const std::vector<std::string>& args) {
  if (auto bad = Precheck("GetOpenUrl", args, 0)) return *bad;
  std::lock_guard lock(state().mutex);
  // The setting is not cleared, so a repeated call gives the same URL.
  return BridgeResult::Ok(state().settings.openUrl);
}

BridgeResult ShareImage(const std::vector<std::string>& args) {
  if (auto bad = Precheck("ShareImage", args, 2)) return *bad;
  std::error_code ec;
  // The outbox line carries the path and not the picture, so a path with no file is refused here.
  if (!std::filesystem::is_regular_file(args[0], ec)) return BridgeResult::Fail("ShareImage: no file " + args[0]);
  return Send({{"op", "ShareImage"}, {"path", args[0]}, {"title", args[1]}});
}

BridgeResult ShareText(const std::vector<std::string>& args) {
  if (auto bad = Precheck("ShareText", args, 1)) return *bad;
  return Send({{"op", "ShareText"}, {"text", args[0]}});
}

BridgeResult SignIn(const std::vector<std::string>& args) {
  if (auto bad = Precheck("SignIn", args, 0)) return *bad;
  std::lock_guard lock(state().mutex);
  // An empty mail in the settings acts as nobody signed in: the call still succeeds, and id and
  // proof are stored empty.
  state().fields["mail"] = state().settings.signInMail;
  state().fields["id"] = state().settings.signInMail.empty() ? std::string() : state().settings.signInId;
  // Made from the mail and id just stored, so those two lines must come first.
  state().fields["proof"] = state().settings.signInMail.empty()
                                ? std::string()
                                : SignInProof::Make(state().settings.signInKey, state().fields["mail"],
                                                    state().fields["id"]);
  return BridgeResult::Ok();
}

BridgeResult SignOut(const std::vector<std::string>& args) {
  if (auto bad = Precheck("SignOut", args, 0)) return *bad;
  std::lock_guard lock(state().mutex);
  // Emptied but kept, so GetStaticField gives empty text and not nullopt. The settings stay, and a
  // later SignIn fills the fields from them again.
  state().fields["mail"].clear();
  state().fields["id"].clear();
  state().fields["proof"].clear();
  return BridgeResult::Ok();
}

// Puts the whole state back to its start, not just the handlers. Except during construction the
// caller must hold the mutex. It works on s because state() is not ready while RunBridge is being
// built.
void InstallBuiltIns(State& s) {
  s.handlers.clear();
  s.activity.clear();
  s.fields = {{"mail", ""}, {"id", ""}, {"proof", ""}};
  s.settings = {};
  s.openedUrls.clear();
  s.handlers["SetActivity"] = SetActivity;
  s.handlers["GetVelmoID"] = GetVelmoID;
  s.handlers["OpenEmail"] = OpenEmail;
  s.handlers["OpenInstagram"] = [](const auto& a) {
    return OpenProfilePage("OpenInstagram", "https://instagram.com/_u/", a);
  };
  s.handlers["OpenTelegram"] = [](const auto& a) { return OpenProfilePage("OpenTelegram", "https://t.me/", a); };
  s.handlers["OpenCafebazaar"] = [](const auto& a) { return OpenStorePage("OpenCafebazaar", "bazaar://", a); };
  s.handlers["OpenGooglePlay"] = [](const auto& a) { return OpenStorePage("OpenGooglePlay", "market://", a); };
  s.handlers["CopyFile"] = CopyFile;
  s.handlers["GetOpenUrl"] = GetOpenUrl;
  s.handlers["ShareImage"] = ShareImage;
  s.handlers["ShareText"] = ShareText;
  s.handlers["SignIn"] = SignIn;
  s.handlers["SignOut"] = SignOut;
  // The names CallActivity looks up: it puts "Activity." before the method.
  s.handlers["Activity.SignIn"] = SignIn;
  s.handlers["Activity.SignOut"] = SignOut;
}

// The run's bridge, with the built-in handlers from the start.
struct RunBridge : State {
  RunBridge() { InstallBuiltIns(*this); }
};

State& state() { return engine::State<RunBridge>(); }

}  // namespace

BridgeResult AndroidBridge::CallStatic(std::string_view operation, const std::vector<std::string>& args) {
  Handler handler;
  {
    std::lock_guard lock(state().mutex);
    const auto it = state().handlers.find(operation);
    if (it == state().handlers.end()) return BridgeResult::Fail("no such operation: " + std::string(operation));
    // Copied so that the handler can run after the lock is released, even if it replaces itself
    // through SetHandler.
    handler = it->second;
  }
  try {
    return handler(args);
  } catch (const std::exception& e) {
    return BridgeResult::Fail(std::string(operation) + " failed: " + e.what());
  } catch (...) {
    return BridgeResult::Fail(std::string(operation) + " failed");
  }
}

void AndroidBridge::SetHandler(std::string operation, Handler handler) {
  std::lock_guard lock(state().mutex);
  // An empty handler removes the operation, built-in ones included; ResetHandlers brings those
  // back.
  if (handler)
    state().handlers[std::move(operation)] = std::move(handler);
  else
    state().handlers.erase(operation);
}

bool AndroidBridge::HasHandler(std::string_view operation) {
  std::lock_guard lock(state().mutex);
  return state().handlers.find(operation) != state().handlers.end();
}

void AndroidBridge::ResetHandlers() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The activity is dropped too, so SetActivity must be called again before the other built-in
  // operations.
  InstallBuiltIns(s);
}

BridgeResult AndroidBridge::CallActivity(std::string_view method, const std::vector<std::string>& args) {
  return CallStatic("Activity." + std::string(method), args);
}

std::optional<std::string> AndroidBridge::GetStaticField(std::string_view name) {
  std::lock_guard lock(state().mutex);
  const auto it = state().fields.find(name);
  if (it == state().fields.end()) return std::nullopt;
  return it->second;
}

// Does not go through the handler table or Precheck, so it works before SetActivity.
BridgeResult AndroidBridge::StartActivity(const std::string& action, const std::string& data) {
  if (action.empty() || data.empty()) return BridgeResult::Fail("an intent needs an action and data");
  if (action != kViewAction) return BridgeResult::Fail("no activity answers " + action);
  return OpenUrl("StartActivity", data);
}

AndroidBridge::Settings& AndroidBridge::settings() { return state().settings; }

std::vector<std::string> AndroidBridge::OpenedUrls() {
  std::lock_guard lock(state().mutex);
  return state().openedUrls;
}

// A fixed name, whatever SetActivity stored.
std::string AndroidBridge::CurrentActivity() { return "VelmoActivity"; }

}  // namespace platform
