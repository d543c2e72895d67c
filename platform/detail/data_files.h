#pragma once
// Files of the platform services in the persistent data folder.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform::detail {

// "<persistent data folder>/<name>".
std::filesystem::path DataFile(const std::string& name);
// Appends the value as one JSON line; false (and an error logged) when the file cannot be written.
bool AppendJsonLine(const std::string& name, const nlohmann::json& value);
// Writes the whole text through a temporary file and a rename, so a crash leaves the old file.
bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text);
// The file's text; none when it does not exist or cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file);
// Loads a JSON object kept by a service. A missing file gives none; a malformed one is logged
// and moved aside (as "<file>.bad") so its content is not lost, then gives none.
std::optional<nlohmann::json> LoadJsonObject(const std::filesystem::path& file);

}  // namespace platform::detail
