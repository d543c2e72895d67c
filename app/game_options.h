#pragma once
// The game's command line, read completely before anything is started or written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/backend_address.h"

namespace korvask::app {

// The exit codes of the game.
enum ExitCode : int {
  kLoggedIn = 0,       // logged in and stopped as asked
  kStartupError = 1,   // the data folder, the content or a local server could not be set up
  kBadUsage = 2,       // a bad option or value
  kNeverLoggedIn = 3,  // the run ended without a login (the last reason is printed)
  kRefused = 4,        // the backend refused the login
  kDataNotWritable = 5,  // the data folder cannot be written (checked at start), or a save failed
};
// With --autoplay: 0 every step passed; kNeverLoggedIn (3) a step failed (it is named).

struct GameOptions {
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  bool fast = false;
  std::optional<std::string> dataFolder;
  std::optional<Velmo::Core::BackendAddress> backend;  // --backend or KORVASK_BACKEND
  std::optional<Velmo::Core::BackendAddress> legacy;
  std::optional<std::string> legacyToken;
  bool previousVersion = false;
  // --autoplay (empty: every step) or --autoplay=STEP,...; implies fast.
  std::optional<std::string> autoplay;
  bool help = false;
};

// The options, or none with the message (naming the option and the value) in `error`.
// `backendVariable` is the value of KORVASK_BACKEND (none when unset or empty).
std::optional<GameOptions> ParseGameOptions(int argc, char** argv, const char* backendVariable, std::string* error);

std::filesystem::path DefaultGameDataFolder();
// `steps`: the autoplay's step names with their one-line help.
std::string GameUsage(const std::vector<std::pair<std::string, std::string>>& steps = {});

}  // namespace korvask::app
