#pragma once
// Reading what the local platform services left in the data folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/loop.h"
#include "test_support.h"

namespace platform_test {

constexpr float kFrame = 1.0f / 60.0f;

using testing_support::DataFile;
using testing_support::JsonLines;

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
