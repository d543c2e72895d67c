#pragma once
// platform::ProtectedStore: the platform's protected storage for credentials such as the login
// token. Each entry is a file under "<data folder>/protected/" named by the SHA-256 of its key and
// holding the value sealed with AES-256-GCM under a device key kept in its own file (owner-only
// permissions), so no value is ever on disk in clear. Writes persist at once (new file, renamed
// into place). Values are never logged. Any thread; one lock.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ProtectedStore {
 public:
  static void SetString(std::string_view key, std::string_view value);
  // None when there is no entry or it cannot be opened (a damaged or foreign entry).
  static std::optional<std::string> GetString(std::string_view key);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  // The entry's file (for tests and tools).
  static std::string EntryPath(std::string_view key);
};

}  // namespace platform
