#include "platform/android_bridge.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "engine/log.h"
#include "engine/loop.h"

namespace platform {
namespace {

struct State {
  std::mutex mutex;
  std::map<std::string, AndroidBridge::Handler, std::less<>> handlers;
  std::string activity;  // given by "SetActivity"
};

State& state();

bool IsInstallationId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewInstallationId() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t word = device();
    for (int k = 0; k < 8; ++k, word >>= 4) id += kHex[word & 15];
  }
  return id;
}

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
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << id;
    if (!out.flush()) return BridgeResult::Fail("cannot keep the installation id in " + file.string());
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) return BridgeResult::Fail("cannot keep the installation id in " + file.string());
  return BridgeResult::Ok(id);
}

void InstallBuiltIns(State& s) {
  s.handlers.clear();
  s.activity.clear();
  s.handlers["SetActivity"] = SetActivity;
  s.handlers["GetVelmoID"] = GetVelmoID;
}

State& state() {
  static State s;
  static const bool ready = [] {
    InstallBuiltIns(s);
    engine::Runtime::AddResetHook([] { AndroidBridge::ResetHandlers(); });
    return true;
  }();
  (void)ready;
  return s;
}

}  // namespace

BridgeResult AndroidBridge::CallStatic(std::string_view operation, const std::vector<std::string>& args) {
  Handler handler;
  {
    std::lock_guard lock(state().mutex);
    const auto it = state().handlers.find(operation);
    if (it == state().handlers.end()) return BridgeResult::Fail("no such operation: " + std::string(operation));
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
  InstallBuiltIns(s);
}

std::string AndroidBridge::CurrentActivity() { return "VelmoActivity"; }

}  // namespace platform
