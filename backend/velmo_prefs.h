#pragma once
// VelmoPrefs: a small key/value store, one file per key under the persistent data folder.
// Byte entries ("/vprefs/b/<md5 of key>") are read from and written to disk on every call, in a
// protected form; text entries ("/vprefs/t/<md5 of key>", Base64 of the UTF-8 text) are loaded
// into memory on first use and written through. Files are written to a new file and renamed
// into place, so a crash mid-write keeps the previous value. Every operation may be called from
// any thread; one lock serialises them.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

class VelmoPrefs {
 public:
  struct SaveData {
    struct Item {
      std::string dKey;    // the entry name
      std::string dValue;  // the value as Base64 of its UTF-8 bytes
      std::string value() const;
      void set_value(std::string_view text);
    };
    std::string dId;
    std::map<std::string, Item> dicItems;
  };

  // Loads the text entries once; does nothing when already loaded.
  static void Init();
  // Deletes every entry on disk and in memory; the next use loads again.
  static void Clear();
  static bool IsLoaded();

  // A text entry of the key is in memory or a byte file of the key exists.
  static bool HasKey(std::string_view key);

  // False (and an error line) when the entry could not be written; the older file then stays.
  static bool SetBytes(std::string_view key, std::span<const uint8_t> bytes);
  // Moves the byte entry's file aside under a new name beside it (never replacing a file) so
  // that nothing overwrites it; the kept file's path, or none with the reason in `error`.
  static std::optional<std::string> KeepBytesAside(std::string_view key, std::string* error = nullptr);
  // None when there is no such file or it cannot be read.
  static std::optional<std::vector<uint8_t>> GetBytes(std::string_view key);

  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view alter = "");
  // Typed entries are texts ("en-US" numbers, "True"/"False"); a stored text that does not read as
  // the type throws std::invalid_argument.
  static void SetInt(std::string_view key, int32_t value);
  static int32_t GetInt(std::string_view key, int32_t alter = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float alter = 0.0f);
  static void SetDouble(std::string_view key, double value);
  static double GetDouble(std::string_view key, double alter = 0.0);
  static void SetBool(std::string_view key, bool value);
  static bool GetBool(std::string_view key, bool alter = false);

  // The protected byte form (every byte shifted by kShift, modulo 256) and its reverse.
  static std::vector<uint8_t> Encode(std::span<const uint8_t> bytes);
  static std::vector<uint8_t> Decode(std::span<const uint8_t> bytes);
  static constexpr uint8_t kShift = 0x4B;

  // Lower-case MD5 hex of the key: the file name of its entries.
  static std::string EntryName(std::string_view key);
  // "<data folder>/vprefs/b/<name>" for the folder in use (for tools and tests).
  static std::string BytePath(std::string_view key);
};

}  // namespace backend
