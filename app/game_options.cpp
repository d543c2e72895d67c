/*
 * Turns the arguments and one environment value into a GameOptions, and supplies the help text and
 * the default data folder. The parser checks each option's value as it is read, then the
 * combinations, and the environment's backend last. It stops at the first problem, so the caller
 * gets either a finished set of options or a message. Names in an autoplay list pass through
 * unchecked; the caller compares them with the registered steps.
 */
#include "app/game_options.h"

#include <cstdlib>
#include <filesystem>

#include "app/option_values.h"

namespace korvask::app {
namespace {

// GameUsage spells out this limit and the next one as plain digits, so a change here needs the
// same change in the help text.
constexpr int64_t kMostFrames = 1'000'000'000;
constexpr double kMostSeconds = 31'536'000;  // a year
constexpr size_t kLongestToken = 512;
constexpr size_t kLongestPath = 4096;

}  // namespace

// An empty variable counts as unset. With XDG_DATA_HOME=/srv the result is /srv/korvask; without
// it, HOME=/home/player gives /home/player/.local/share/korvask. The folder is only named here,
// not created.
std::filesystem::path DefaultGameDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "korvask";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "korvask";
  return std::filesystem::current_path() / "korvask-data";
}

// The default folder in the text is worked out for the current environment, so the help shows the
// path a run without --data would use. With no steps the list is left blank.
std::string GameUsage(const std::vector<std::pair<std::string, std::string>>& steps) {
  std::string stepLines;
  for (const auto& [name, help] : steps) stepLines += "                      " + name + ": " + help + "\n";
  return "usage: korvask [OPTIONS]\n"
         "Runs the game headless: logs in to the backend (by default a local backend started in-process),\n"
         "prints its progress, and runs until stopped with Ctrl-C (SIGINT or SIGTERM) or by --frames or --seconds.\n"
         "\n"
         "  --frames N        stop after N frames (1 to 1000000000)\n"
         "  --seconds S       stop after S seconds of game time (above 0, at most 31536000)\n"
         "                    Game time follows the clock, except with --fast. A limit ends the run only once\n"
         "                    the login has had its chance: when start-up or a login attempt is still under\n"
         "                    way as the limit comes, the run waits for it to end (at most 60 s more).\n"
         "  --fast            once start-up is over, run frames back to back instead of in real time (game time\n"
         "                    then runs ahead of the clock)\n"
         "  --data DIR        the persistent data folder (default: $XDG_DATA_HOME/korvask or\n"
         "                    ~/.local/share/korvask; here " +
         DefaultGameDataFolder().string() +
         ")\n"
         "  --backend URL     the backend, tcp://HOST:PORT or ws://HOST:PORT (also KORVASK_BACKEND); wss:// is\n"
         "                    not supported. Without it a local backend runs in-process on a free loopback\n"
         "                    port, with its accounts in DIR/local-backend\n"
         "  --legacy URL      the previous version's server, tcp://HOST:PORT (default: an in-process one beside\n"
         "                    the local backend, else the address in the content)\n"
         "  --legacy-token T  put a login token T of the previous version on the device before start-up, as that\n"
         "                    version would have left it; start-up then copies that account once\n"
         "  --previous-version\n"
         "                    seed an account on an in-process server of the previous version and put its token\n"
         "                    on the device, so start-up copies it (not with --legacy or --legacy-token)\n"
         "  --autoplay[=STEP,...]\n"
         "                    a scripted player walks the game (implies --fast) and prints\n"
         "                    \"korvask: autoplay: STEP: what it saw\" for each step; with a list only those\n"
         "                    steps run, after start-up and the login. The steps, in order:\n" +
         stepLines +
         "                    Exit code 0 when every step passed, 3 when one did not within its time-out.\n"
         "  -h, --help        this text\n"
         "\n"
         "When the backend cannot be reached or the connection is lost, the game tries again after 1 s,\n"
         "doubling the wait up to 30 s (with jitter), and prints each attempt and its reason. An account\n"
         "the backend does not know is asked for again 1 s after each answer.\n"
         "\n"
         "Exit codes: 0 logged in and stopped as asked; 1 start-up error; 2 bad usage; 3 never logged in\n"
         "(the last reason is printed); 4 refused by the backend (maintenance, update required, account\n"
         "limited); 5 the data folder cannot be written (checked before any backend is\n"
         "contacted), or a save of the local data failed during the run.\n";
}

// A repeated option overwrites its earlier value: "--frames 5 --frames 9" stops after 9.
std::optional<GameOptions> ParseGameOptions(int argc, char** argv, const char* backendVariable, std::string* error) {
  GameOptions o;
  std::string why;
  // Callers may pass a null `error`; the message is then dropped and the empty result alone
  // reports the failure.
  auto fail = [&](std::string text) -> std::optional<GameOptions> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  Arguments args(argc, argv);
  while (!args.Done()) {
    const std::string_view arg = args.Take();
    if (arg == "--frames") {
      // The result is stored and tested in one go: an empty optional means the value was rejected,
      // and `why` then holds the reason. The other options that take a value follow the same
      // pattern.
      if (!(o.frames = WholeNumber(arg, args.Next(), 1, kMostFrames, &why))) return fail(why);
    } else if (arg == "--seconds") {
      if (!(o.seconds = Seconds(arg, args.Next(), kMostSeconds, &why))) return fail(why);
    } else if (arg == "--fast") {
      o.fast = true;
    } else if (arg == "--data") {
      if (!(o.dataFolder = Text(arg, args.Next(), "a folder", kLongestPath, &why))) return fail(why);
    } else if (arg == "--backend") {
      if (!(o.backend = Address(arg, args.Next(), true, &why))) return fail(why);
    } else if (arg == "--legacy") {
      if (!(o.legacy = Address(arg, args.Next(), false, &why))) return fail(why);
    } else if (arg == "--legacy-token") {
      if (!(o.legacyToken = Text(arg, args.Next(), "a token", kLongestToken, &why))) return fail(why);
      // Start-up reads a stored "NONE" as no token at all, so accepting it here would skip the
      // account copy without a word.
      if (*o.legacyToken == "NONE") return fail("--legacy-token takes a token, not \"NONE\" (that means none)");
    } else if (arg == "--autoplay") {
      // An engaged but empty string asks for every step, while a disengaged optional means no
      // autoplay.
      o.autoplay = std::string();
      o.fast = true;
    } else if (arg.substr(0, 11) == "--autoplay=") {
      // The prefix "--autoplay=" is 11 characters long, so the rest is the list: "--autoplay=a,b"
      // leaves "a,b".
      const std::string list(arg.substr(11));
      // An empty list must fail here, because stored as it is it would mean every step, just like
      // plain --autoplay.
      if (list.empty() || list.size() > kLongestPath) return fail("--autoplay= takes a list of step names");
      o.autoplay = list;
      o.fast = true;
    } else if (arg == "--previous-version") {
      o.previousVersion = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
      // Returns at once, so later arguments, the combination checks and the environment's backend
      // cannot get in the way of the help. An error before it still wins: "--bogus --help" fails,
      // "--help --bogus" does not.
      return o;
    } else if (arg.substr(0, 1) == "-") {
      return fail("unknown option " + Shown(arg));
    } else {
      return fail("unexpected argument " + Shown(arg) + " (the game takes options only)");
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (o.previousVersion && o.legacy)
    return fail("--previous-version seeds an in-process server of the previous version; it does not go with --legacy");
  if (o.previousVersion && o.legacyToken)
    return fail("--previous-version puts its own token on the device; it does not go with --legacy-token");
  // The environment counts only when --backend was not given, so a malformed variable cannot fail
  // a run that names its backend. If both are missing, `backend` stays empty and the caller starts
  // a local one.
  if (!o.backend && backendVariable && *backendVariable) {
    if (!(o.backend = Address("KORVASK_BACKEND", std::string_view(backendVariable), true, &why))) return fail(why);
  }
  return o;
}

}  // namespace korvask::app
