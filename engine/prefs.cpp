/*
 * Keeps the preferences as one JSON object in memory and rewrites the whole file on each change.
 * Data loads it on first use; the public calls go through Locked, which holds the mutex over both
 * the lookup and any write. Each value is stored under a type letter, and a getter accepts only
 * its own letter.
 */
#include "engine/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/json_reader.h"

namespace engine {
namespace {

struct Store {
  std::mutex mutex;
  // Empty means not loaded yet, which differs from a loaded object without keys.
  std::optional<nlohmann::json> data;  // {"key": {"i": 1} | {"f": 1.5} | {"s": "text"}}
};

Store& S() {
  static Store s;
  return s;
}

std::filesystem::path FilePath() { return std::filesystem::path(Application::persistentDataPath()) / "prefs.json"; }

// Call with the mutex held; it fills the shared store without locking.
nlohmann::json& Data() {
  auto& s = S();
  if (!s.data) {
    // Set before reading, so a missing or damaged file leaves a usable empty object and isn't read
    // again on the next call.
    s.data = nlohmann::json::object();
    std::ifstream in(FilePath(), std::ios::binary);
    if (in) {
      std::stringstream buffer;
      buffer << in.rdbuf();
      auto parsed = engine::ReadJson(buffer.str());
      if (parsed.is_object())
        s.data = std::move(parsed);
      else
        Log::Warning("Device preferences are damaged; starting with none");
    }
  }
  return *s.data;
}

// Writes a new file beside the old one, checks that every byte went out and reached the disk,
// and only then renames it into place: a failed write (a full disk) keeps the old file.
void WriteFile(const nlohmann::json& data) {
  std::error_code ec;
  const auto path = FilePath();
  std::filesystem::create_directories(path.parent_path(), ec);
  // Same folder as the target, so the rename stays within one file system and can replace the old
  // file in a single step.
  const std::string temp = path.string() + ".tmp";
  const std::string text = data.dump();
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    Log::Error("Device preferences could not be written");
    return;
  }
  size_t done = 0;
  bool ok = true;
  // write may take only part of the text: if 60 of 100 bytes go out, the next round sends the
  // other 40 from offset 60. An interrupted call is simply repeated.
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left so that it runs even after a failure; otherwise the descriptor would
  // leak.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    // Saved before unlink, which may change errno.
    const int err = errno;
    ::unlink(temp.c_str());
    Log::Error("Device preferences could not be written: " + std::string(std::strerror(err)));
    return;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    Log::Error("Device preferences could not be written: " + ec.message());
  }
}

// Returns by value, so the result is complete before the lock is released. The mutex is not
// recursive: f must not call a PlayerPrefs method, or it would deadlock.
template <class F>
auto Locked(F&& f) {
  std::lock_guard lock(S().mutex);
  return f(Data());
}

// Replaces the whole entry, so a key has one type at a time. The value in memory changes even when
// the write fails.
void Set(const std::string& key, nlohmann::json value) {
  Locked([&](nlohmann::json& d) {
    d[key] = std::move(value);
    WriteFile(d);
    return 0;
  });
}

}  // namespace

// The nested braces build an object with one entry, such as {"i": 5}.
void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, {{"i", value}}); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, {{"f", value}}); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, {{"s", value}}); }

// A key saved as another type counts as absent: after SetFloat("volume", 0.5f), GetInt("volume",
// 3) returns 3.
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
    // Accepts whole numbers too, so a file holding {"f": 2} reads as 2.0.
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
    // erase returns the number of keys removed, so deleting an unknown key leaves the file
    // untouched.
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

// Locks by hand, because Locked would call Data and load the file just to discard it.
void PlayerPrefs::Reload() {
  std::lock_guard lock(S().mutex);
  S().data.reset();
}

}  // namespace engine
