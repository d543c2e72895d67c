/*
 * Gives each test a private data folder and engine, and offers helpers to run frames, read data
 * files and measure memory. EngineTest points the engine at its temporary folder before the engine
 * starts, and DataFile and JsonLines then resolve names against that same folder. PumpUntil drives
 * the engine loop while real threads and sockets work beside it.
 */
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVASK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVASK_TEST_ASAN 1
#endif
#endif
#ifndef KORVASK_TEST_ASAN
#define KORVASK_TEST_ASAN 0
#endif
#if KORVASK_TEST_ASAN
// The sanitizer runtime's own call (its header is not always installed).
extern "C" void __sanitizer_purge_allocator();
#endif

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("korvask-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a name clash leads to
    // another try and never to a shared folder.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ec);
}

void EngineTest::SetUp() {
  log = std::make_unique<engine::LogCapture>();
  engine::Application::SetPersistentDataPath(data.str());
  // Preferences are reloaded after the path changes, so values held from an earlier test do not
  // carry over.
  engine::PlayerPrefs::Reload();
  run.emplace();
}

void EngineTest::TearDown() {
  // The engine goes first, while the log capture is still there to take what it writes on
  // shutdown.
  run.reset();
  engine::PlayerPrefs::Reload();
  log.reset();
}

bool PumpUntil(const std::function<bool()>& pred, double maxSeconds, float dt) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
  // The condition is tested before the first frame, so one that already holds runs none.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine::Loop::Frame(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::filesystem::path DataFile(const std::string& name) {
  return std::filesystem::path(engine::Application::persistentDataPath()) / name;
}

std::vector<nlohmann::json> JsonLines(const std::string& name) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(DataFile(name));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << name << ": " << line;
    lines.push_back(std::move(parsed));
  }
  return lines;
}

size_t ResidentBytes() {
  // Freed memory the allocator still holds (the sanitizer's quarantine, malloc's free lists) is
  // given back first, so the figure is what is live.
#if KORVASK_TEST_ASAN
  __sanitizer_purge_allocator();
#else
  malloc_trim(0);
#endif
  std::ifstream in("/proc/self/statm");
  size_t pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void ExpectResidentGrowthBelow(size_t before, size_t bound, const std::string& what) {
  const size_t now = ResidentBytes();
  // The subtraction is done in doubles because memory may have shrunk, and an unsigned difference
  // would wrap to a huge number.
  const double grewMib = (static_cast<double>(now) - static_cast<double>(before)) / (1 << 20);
  const size_t allowed = MemoryAllowance(bound);
  std::printf("[ memory   ] %s: resident set grew by %.1f MiB (bound %zu MiB)\n", what.c_str(), grewMib,
              allowed >> 20);
  EXPECT_LT(now, before + allowed) << what;
}

}  // namespace testing_support
