#pragma once
// platform::ProtectedStore: the platform's protected storage for credentials such as the login
// token. Each entry is a file under "<data folder>/protected/" named by the SHA-256 of its key and
// holding the value sealed with AES-256-GCM under a device key kept in its own file (owner-only
// permissions), so no value is ever on disk in clear. Writes persist at once (new file, flushed
// and renamed into place); a device key that cannot be read is kept aside, never overwritten.
// Values are never logged. Any thread; one lock.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ProtectedStore {
 public:
  // False (and an error line) when the value could not be stored. An older entry under the key
  // that cannot be opened is kept aside first, as GetString does.
  static bool SetString(std::string_view key, std::string_view value);
  // None when there is no entry or it cannot be opened. An entry that cannot be opened (damaged,
  // foreign, or its device key missing or damaged) is moved aside under a new name, never
  // overwritten, and one warning line names `what`, where it was kept and how to put it back.
  static std::optional<std::string> GetString(std::string_view key, std::string_view what = "A protected entry");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  // The entry's file (for tests and tools).
  static std::string EntryPath(std::string_view key);
};

}  // namespace platform
