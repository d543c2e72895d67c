// Prints the hash of the eight-car race over 10,000 physics steps and of a recorded online race,
// so that builds made with other compilers and flags can be compared bit for bit:
//   car-trace <16 hex digits>
//   session-trace <16 hex digits>
// Exits 1, saying why on stderr, when a run went wrong (a pose that is not finite, a race that did
// not run as recorded): its hash would prove nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

#include "../vehicle/race_trace.h"
#include "engine/engine.h"
#include "session_trace.h"

namespace {

constexpr int32_t kCarSeed = 1234;
constexpr int kCarSteps = 10000;
constexpr int32_t kSessionSeed = 42;

// An empty data folder, so saved preferences of the machine play no part.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvask-trace-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int main() {
  const ScratchFolder data;
  if (data.path().empty()) {
    std::fprintf(stderr, "trace_hash: cannot make a temporary data folder\n");
    return 1;
  }
  engine::Application::SetPersistentDataPath(data.path());
  engine::PlayerPrefs::Reload();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);

  std::optional<engine::Engine> run;
  run.emplace();
  const uint64_t car = vehicle_test::RaceTrace(kCarSeed, kCarSteps);
  run.emplace();  // the session starts from a fresh engine
  const determinism::SessionTrace session = determinism::RecordedSessionTrace(kSessionSeed);
  run.reset();

  int status = 0;
  if (car == 0) {
    std::fprintf(stderr, "trace_hash: a car's pose stopped being finite\n");
    status = 1;
  }
  if (!session.fault.empty()) {
    std::fprintf(stderr, "trace_hash: the recorded race went wrong: %s\n", session.fault.c_str());
    status = 1;
  }
  std::printf("car-trace %016llx\nsession-trace %016llx\n", static_cast<unsigned long long>(car),
              static_cast<unsigned long long>(session.hash));
  return status;
}
