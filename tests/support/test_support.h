#pragma once
// Shared test fixtures: a fresh engine, a temporary data folder and a quiet log per test.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace testing_support {

// A temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Resets the engine and gives the test its own data folder and log capture.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempDir data;
  std::unique_ptr<engine::LogCapture> log;
};

// Runs frames of `dt` until `pred` holds or `maxSeconds` of wall time pass; true when it held.
// For tests against real sockets and threads.
bool PumpUntil(const std::function<bool()>& pred, double maxSeconds = 5.0, float dt = 1.0f / 60.0f);

}  // namespace testing_support
