#pragma once
// Files that cannot be used are moved out of the way, never overwritten: a damaged secret or
// save keeps its bytes under a new name beside it, so the player can put it back.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Renames `file` to "<file>.kept-<UTC time>" (with "-2", "-3", ... when that name is taken),
// never replacing an existing file. The new path, or none with the reason in `error`.
std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& file, std::string* error = nullptr);

// Flushes a folder's entries (a rename into it) to the disk; false when that failed.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace platform
