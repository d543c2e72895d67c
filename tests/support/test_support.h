#pragma once
// Shared test fixtures: a fresh engine, a temporary data folder and a quiet log per test.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// Gives the test its own engine (dropped after it), data folder and log capture.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempDir data;
  std::unique_ptr<engine::LogCapture> log;
  std::optional<engine::Engine> run;  // this test's engine
};

// Runs frames of `dt` until `pred` holds or `maxSeconds` of wall time pass; true when it held.
// For tests against real sockets and threads.
bool PumpUntil(const std::function<bool()>& pred, double maxSeconds = 30.0, float dt = 1.0f / 60.0f);

// A file in the engine's data folder.
std::filesystem::path DataFile(const std::string& name);
// Each non-empty line of a data-folder file read as JSON (a damaged line fails the test).
std::vector<nlohmann::json> JsonLines(const std::string& name);

// The process's resident memory now, read from /proc/self/statm (0 where it cannot be read), after
// the allocator gave back what it keeps of freed memory.
size_t ResidentBytes();

// A memory allowance for a bound on ResidentBytes: as given, but several times larger under
// ThreadSanitizer, whose shadow memory grows with every byte the program touches.
constexpr size_t MemoryAllowance(size_t bytes) {
#if defined(__SANITIZE_THREAD__)
  return bytes * 8;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return bytes * 8;
#else
  return bytes;
#endif
#else
  return bytes;
#endif
}

// Fails unless the resident set grew by less than `bound` (after MemoryAllowance) since
// `before`, and prints the growth measured, so runs show how close each case comes.
void ExpectResidentGrowthBelow(size_t before, size_t bound, const std::string& what);

}  // namespace testing_support
