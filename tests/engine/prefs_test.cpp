// The device preferences file when its write fails part way (a full disk): the old file stays.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "test_support.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Files of this process may grow to `bytes` only while it lives; a longer write fails as on a
// full disk (EFBIG, the signal ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

using DevicePrefsTest = EngineTest;

TEST_F(DevicePrefsTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  PlayerPrefs::SetString("name", "Sara");
  PlayerPrefs::SetInt("coins", 40);
  PlayerPrefs::Save();
  const auto file = testing_support::DataFile("prefs.json");
  const std::string before = Read(file);
  ASSERT_NE(before.find("Sara"), std::string::npos);
  {
    const FileSizeLimit limit(before.size() + 16);
    PlayerPrefs::SetString("note", std::string(4096, 'x'));
    PlayerPrefs::Save();
  }
  EXPECT_EQ(Read(file), before);
  EXPECT_GE(log->Count("Device preferences could not be written", LogLevel::Error), 1u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  PlayerPrefs::Reload();  // as after a restart
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Sara");
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 40);
  EXPECT_FALSE(PlayerPrefs::HasKey("note"));

  // With room again the next write goes through whole.
  PlayerPrefs::SetString("note", std::string(4096, 'y'));
  PlayerPrefs::Save();
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("note"), std::string(4096, 'y'));
}

}  // namespace
