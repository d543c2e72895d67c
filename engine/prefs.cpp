#include "engine/prefs.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/loop.h"

namespace engine {
namespace {

struct Store {
  std::mutex mutex;
  std::optional<nlohmann::json> data;  // {"key": {"i": 1} | {"f": 1.5} | {"s": "text"}}
};

Store& S() {
  static Store s;
  return s;
}

std::filesystem::path FilePath() { return std::filesystem::path(Application::persistentDataPath()) / "prefs.json"; }

nlohmann::json& Data() {
  auto& s = S();
  if (!s.data) {
    s.data = nlohmann::json::object();
    std::ifstream in(FilePath(), std::ios::binary);
    if (in) {
      std::stringstream buffer;
      buffer << in.rdbuf();
      auto parsed = nlohmann::json::parse(buffer.str(), nullptr, false);
      if (parsed.is_object())
        s.data = std::move(parsed);
      else
        Log::Warning("Device preferences are damaged; starting with none");
    }
  }
  return *s.data;
}

void WriteFile(const nlohmann::json& data) {
  std::error_code ec;
  const auto path = FilePath();
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      Log::Error("Device preferences could not be written");
      return;
    }
    out << data.dump();
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) Log::Error("Device preferences could not be written: " + ec.message());
}

template <class F>
auto Locked(F&& f) {
  std::lock_guard lock(S().mutex);
  return f(Data());
}

void Set(const std::string& key, nlohmann::json value) {
  Locked([&](nlohmann::json& d) {
    d[key] = std::move(value);
    WriteFile(d);
    return 0;
  });
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, {{"i", value}}); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, {{"f", value}}); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, {{"s", value}}); }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return Locked([&](nlohmann::json& d) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_object() || !it->contains("i") || !(*it)["i"].is_number_integer()) return defaultValue;
    return (*it)["i"].get<int>();
  });
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Locked([&](nlohmann::json& d) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_object() || !it->contains("f") || !(*it)["f"].is_number()) return defaultValue;
    return (*it)["f"].get<float>();
  });
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Locked([&](nlohmann::json& d) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_object() || !it->contains("s") || !(*it)["s"].is_string()) return defaultValue;
    return (*it)["s"].get<std::string>();
  });
}

bool PlayerPrefs::HasKey(const std::string& key) {
  return Locked([&](nlohmann::json& d) { return d.contains(key); });
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Locked([&](nlohmann::json& d) {
    if (d.erase(key)) WriteFile(d);
    return 0;
  });
}

void PlayerPrefs::DeleteAll() {
  Locked([&](nlohmann::json& d) {
    d = nlohmann::json::object();
    WriteFile(d);
    return 0;
  });
}

void PlayerPrefs::Save() {
  Locked([&](nlohmann::json& d) {
    WriteFile(d);
    return 0;
  });
}

void PlayerPrefs::Reload() {
  std::lock_guard lock(S().mutex);
  S().data.reset();
}

}  // namespace engine
