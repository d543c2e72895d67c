#pragma once
// The tests' stand-in for the network facade behind PlatformFacade (player prefs, remote
// parameters, timers, the push token), a settable server clock and the JSON lines of the data
// folder.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "core/server_time.h"
#include "engine/loop.h"
#include "test_support.h"
#include "ui/platform_facade.h"

namespace platform_ui_test {

constexpr float kFrame = 1.0f / 60.0f;

struct FakeFacade {
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
  std::map<std::string, double> remote;
  std::map<std::string, int64_t> timers;  // key → seconds of its latest start
  std::vector<std::string> tokensSent;
  std::string accountId = "ACC-0042";
  Velmo::Core::DateTime serverNow{2026, 3, 10, 9, 0, 0, Velmo::Core::DateTimeKind::Utc};

  void Install() {
    auto& f = ui::PlatformFacade::Get();
    f.getInteger = [this](const std::string& k, int d) { return ints.count(k) ? ints[k] : d; };
    f.setInteger = [this](const std::string& k, int v) { ints[k] = v; };
    f.setString = [this](const std::string& k, const std::string& v) { strings[k] = v; };
    f.remoteKeyValueInt = [this](const std::string& k) { return remote.count(k) ? remote[k] : 0.0; };
    f.hasTimer = [this](const std::string& k) { return timers.count(k) > 0; };
    f.addTimer = [this](const std::string& k, int64_t s) { timers[k] = s; };
    f.resetTimer = [this](const std::string& k, const Velmo::Core::CTime& d) { timers[k] = d.TotalSecondes(); };
    f.setFirebaseToken = [this](const std::string& t) { tokensSent.push_back(t); };
    f.accountId = [this] { return accountId; };
    Velmo::Core::ServerTime::SetSource([this] { return serverNow; });
  }
  ~FakeFacade() { Velmo::Core::ServerTime::SetSource({}); }
};

using testing_support::DataFile;
using testing_support::JsonLines;

inline void Seconds(double s) { engine::Loop::RunSeconds(s, kFrame); }

}  // namespace platform_ui_test
