#pragma once
// Device key/value preferences, kept in "prefs.json" under the persistent data folder.
// Loaded on first use, written by Save (and after every change when autosave is on).
#include <string>

namespace engine {

class PlayerPrefs {
 public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
  // Forgets what is in memory, so the next read loads the file again (the data folder may have moved).
  static void Reload();
};

}  // namespace engine
