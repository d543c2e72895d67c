#pragma once
// Reading what the local platform services left in the data folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/loop.h"

namespace platform_test {

constexpr float kFrame = 1.0f / 60.0f;

inline std::filesystem::path DataFile(const std::string& name) {
  return std::filesystem::path(engine::Application::persistentDataPath()) / name;
}

inline std::vector<nlohmann::json> JsonLines(const std::string& name) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(DataFile(name));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Runs frames until the engine's unscaled time has moved on by `seconds`.
inline void Seconds(double seconds) { engine::Loop::RunSeconds(seconds, kFrame); }

// A restart of the app on the same device: the engine starts afresh on the same data folder.
inline void Restart() {
  const std::string folder = engine::Application::persistentDataPath();
  engine::Runtime::Reset();
  engine::Application::SetPersistentDataPath(folder);
}

}  // namespace platform_test
