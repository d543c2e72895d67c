// korvask-server: the local backend on one port (TCP and WebSocket, UDP side channel) with its
// JSON service; accounts are kept in the data folder. Logs each connection, login and
// disconnect, and a summary every minute; stops cleanly on SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include <future>
#include <vector>

#include "app/option_values.h"
#include "server/local_backend.h"
#include "server/operator_console.h"

namespace {

using korvask::server::CloseReason;

// Exit code for a command line that cannot be used, returned by both main and Admin; Usage spells
// it out as 2, so the two must change together.
constexpr int kBadUsage = 2;
// Upper bound in seconds for --keepalive and --summary. Usage repeats the number as text.
constexpr double kLongestPeriod = 86400;

// The first variable that is set and not empty decides; the `*xdg` and `*home` tests make an empty
// variable count as unset. With XDG_DATA_HOME unset and HOME=/home/u the result is
// /home/u/.local/share/korvask-server. The path is only built here; main creates the folder.
// Server and admin both fall back to it, which is how they meet on the same folder without --data.
std::filesystem::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "korvask-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "korvask-server";
  // This last choice depends on the working directory, so a server and an admin command that both
  // end up here must be started from the same directory.
  return std::filesystem::current_path() / "korvask-server-data";
}

// Counted in bytes, and applied alike to the key file and to KORVASK_API_KEY.
constexpr size_t kLongestApiKey = 512;

// The key is the file's first line, without its line end; the file holds nothing else of use.
std::optional<std::string> ReadApiKeyFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be read";
    return std::nullopt;
  }
  // Two bytes more than the longest key, so a key of 512 bytes ending in "\r\n" is read whole (514
  // bytes). A longer line still has over 512 bytes after the trimming below, so it is refused and
  // not silently cut.
  std::string key(kLongestApiKey + 2, '\0');
  in.read(key.data(), static_cast<std::streamsize>(key.size()));
  // A file shorter than the buffer makes read() fail, yet gcount() still tells how much arrived;
  // the resize drops the zero padding that would otherwise become part of the key.
  key.resize(static_cast<size_t>(in.gcount()));
  // Without a '\n', find returns npos and substr keeps everything, so a file lacking a final line
  // end works too.
  key = key.substr(0, key.find('\n'));
  if (!key.empty() && key.back() == '\r') key.pop_back();
  // Tested after the trimming, so a file that starts with a blank line is refused even if a key
  // follows on its second line.
  if (key.empty()) {
    *error = "holds no key on its first line";
    return std::nullopt;
  }
  if (key.size() > kLongestApiKey) {
    *error = "holds a key longer than 512 characters";
    return std::nullopt;
  }
  return key;
}

// Shared by the server's --help and the admin one. Apart from the data folder, the defaults are
// written out as text and have to be kept in step with ParseOptions and ServerRun.
std::string Usage() {
  return "usage: korvask-server [OPTIONS]\n"
         "       korvask-server admin [--data DIR] COMMAND...\n"
         "Runs the game's local backend: plain TCP and WebSocket (no TLS) on one port, with a UDP side channel\n"
         "on the same port number, until SIGINT (Ctrl-C) or SIGTERM; then it finishes its writes and stops.\n"
         "\n"
         "  --address A        the address to listen on (default 127.0.0.1)\n"
         "  --port N           the port, 1 to 65535 (default 7000)\n"
         "  --listener ID      the listener id given to clients (default L1)\n"
         "  --keepalive S      seconds between keep-alives, above 0 and at most 86400 (default 4)\n"
         "  --data DIR         where the accounts are kept (default: $XDG_DATA_HOME/korvask-server or\n"
         "                     ~/.local/share/korvask-server; here " +
         DefaultDataFolder().string() +
         ")\n"
         "  --api-key-file F   a file whose first line is the key clients must send; or set KORVASK_API_KEY\n"
         "                     (default: any key is accepted). The key is never taken on the command line,\n"
         "                     where other users could read it.\n"
         "  --summary S        seconds between summary lines, above 0 and at most 86400 (default 60)\n"
         "  -h, --help         this text\n"
         "\n"
         "It logs one line per connection, login (with the account id) and disconnect (with its reason), every\n"
         "console command, and a summary of connections, logins and requests per second.\n"
         "Exit codes: 0 stopped by a signal; 1 cannot start (port taken, data folder unusable); 2 bad usage.\n"
         "\n"
         "korvask-server admin sends one command to the server running on the data folder (--data, default as\n"
         "above) through its socket file " + std::string(korvask::server::OperatorConsole::kSocketName) +
         ", which only the user running the server may open.\n" + korvask::server::OperatorConsole::Help() +
         "Exit codes of admin: 0 done; 1 refused, nothing changed (unknown account, entity or value), or no server\n"
         "answers; 2 not a command.\n";
}

// korvask-server admin [--data DIR] COMMAND...
int Admin(int argc, char** argv) {
  // Stays empty unless --data is given, so the default folder is worked out only when it is
  // needed.
  std::optional<std::string> dataFolder;
  std::vector<std::string> words;
  // Shifted by one so that "admin" takes the place the program name has in ParseOptions' call.
  korvask::app::Arguments args(argc - 1, argv + 1);  // after "admin"
  while (!args.Done()) {
    const std::string_view arg = args.Take();
    // Options count only before the first command word. In `admin --data D X --data Y` the folder
    // is D and the command is the three words X, --data and Y.
    if (words.empty() && (arg == "--help" || arg == "-h")) {
      std::cout << Usage();
      return 0;
    }
    if (words.empty() && arg == "--data") {
      std::string error;
      if (!(dataFolder = korvask::app::Text(arg, args.Next(), "a folder", 4096, &error))) {
        std::cerr << "korvask-server admin: " << error << "\n";
        return kBadUsage;
      }
      continue;
    }
    words.emplace_back(arg);
  }
  // Checked before the socket is touched, so a malformed or empty command gives exit code 2
  // whether or not a server is running.
  if (const auto bad = korvask::server::OperatorConsole::NotACommand(words)) {
    std::cerr << "korvask-server admin: " << bad->text;
    return kBadUsage;
  }
  // Must come out as the same folder the server uses, because main puts the console's socket under
  // its own data folder with the same kSocketName.
  const std::filesystem::path folder = dataFolder ? std::filesystem::path(*dataFolder) : DefaultDataFolder();
  const auto answer =
      korvask::server::OperatorConsole::Send(folder / korvask::server::OperatorConsole::kSocketName, words, 30);
  (answer.code == 0 ? std::cout : std::cerr) << (answer.code == 0 ? "" : "korvask-server admin: ") << answer.text
                                             << "\n";
  // The answer's code becomes the exit code. Its text went to stdout for 0 and to stderr
  // otherwise, so a script can capture results apart from refusals.
  return answer.code;
}

const char* Why(CloseReason reason) {
  // There is no default case, so a compiler that checks switches can point out a CloseReason added
  // later; the return after the switch covers such a value at run time.
  switch (reason) {
    case CloseReason::ClientClosed: return "the client closed it";
    case CloseReason::ServerClosed: return "the server closed it";
    case CloseReason::ResumeTimeout: return "the link broke and the client did not come back in time";
    case CloseReason::ServerStopped: return "the server is stopping";
  }
  return "it ended";
}

// Log lines on stdout with the time of day; the io thread and the main thread both write.
class ServerLog {
 public:
  void operator()(const std::string& line) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own tm, while localtime shares one buffer between threads;
    // the stamp can therefore be made before the lock is taken.
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // Held for the whole line, so lines from two threads do not mix. std::endl flushes each one,
    // which makes it show at once even when stdout is a pipe or a file.
    std::lock_guard lock(mutex_);
    std::cout << stamp << " korvask-server: " << line << std::endl;
  }

 private:
  std::mutex mutex_;
};

// Raised by the observers and read by WaitForSignal on the main thread, hence atomic. `open` goes
// up and down; the other three only grow, and the summary works with their differences.
struct Counters {
  std::atomic<int64_t> open{0}, connections{0}, logins{0}, requests{0};
};

// What ParseOptions hands to main. When `help` is true parsing stopped early and the data folder
// and key were not filled in, so main must look at it first.
struct ServerRun {
  korvask::server::LocalBackendOptions backend;
  double summaryPeriod = 60;
  bool help = false;
};

// The options of the command line; the usage error when they are wrong.
std::optional<ServerRun> ParseOptions(int argc, char** argv, std::string* error) {
  ServerRun run;
  // A reference into `run`, so the assignments below fill the result itself.
  korvask::server::ServerOptions& options = run.backend.server;
  options.port = 7000;
  std::optional<std::string> dataFolder, apiKeyFile;
  korvask::app::Arguments args(argc, argv);
  // Arguments are handled from left to right: the first error ends the parsing, and a repeated
  // option replaces its earlier value.
  while (!args.Done()) {
    const std::string_view arg = args.Take();
    if (arg == "--help" || arg == "-h") {
      // Returns at once, so anything after --help goes unchecked, while an error before it is
      // still reported.
      run.help = true;
      return run;
    } else if (arg == "--address") {
      const auto v = korvask::app::Text(arg, args.Next(), "an address", 253, error);
      if (!v) return std::nullopt;
      options.address = *v;
    } else if (arg == "--port") {
      const auto v = korvask::app::Port(arg, args.Next(), error);
      if (!v) return std::nullopt;
      options.port = *v;
    } else if (arg == "--listener") {
      const auto v = korvask::app::Text(arg, args.Next(), "an id", 64, error);
      if (!v) return std::nullopt;
      options.listenerId = *v;
    } else if (arg == "--keepalive") {
      const auto v = korvask::app::Seconds(arg, args.Next(), kLongestPeriod, error);
      if (!v) return std::nullopt;
      options.keepAliveTime = *v;
    } else if (arg == "--data") {
      if (!(dataFolder = korvask::app::Text(arg, args.Next(), "a folder", 4096, error))) return std::nullopt;
    } else if (arg == "--api-key") {
      *error = "--api-key is not taken: the process's arguments are readable by every user; give the key in a "
               "file with --api-key-file F or in the environment variable KORVASK_API_KEY";
      // The word after --api-key is not taken, so the message does not repeat the key.
      return std::nullopt;
    } else if (arg == "--api-key-file") {
      if (!(apiKeyFile = korvask::app::Text(arg, args.Next(), "a file", 4096, error))) return std::nullopt;
    } else if (arg == "--summary") {
      const auto v = korvask::app::Seconds(arg, args.Next(), kLongestPeriod, error);
      if (!v) return std::nullopt;
      run.summaryPeriod = *v;
    } else if (arg.substr(0, 1) == "-") {
      *error = "unknown option " + korvask::app::Shown(arg);
      return std::nullopt;
    } else {
      *error = "unexpected argument " + korvask::app::Shown(arg) + " (the server takes options only)";
      return std::nullopt;
    }
  }
  run.backend.backend.dataFolder = dataFolder ? std::filesystem::path(*dataFolder) : DefaultDataFolder();
  // The file takes precedence: once it is named, a failure to read it is an error and the
  // environment variable is not tried instead. With neither given, or the variable empty, apiKey
  // keeps its default.
  if (apiKeyFile) {
    // On failure ReadApiKeyFile leaves only the end of a sentence in *error; the option and the
    // path are put in front of it below.
    const auto key = ReadApiKeyFile(*apiKeyFile, error);
    if (!key) {
      *error = "--api-key-file " + korvask::app::Shown(*apiKeyFile) + ": " + *error;
      return std::nullopt;
    }
    run.backend.backend.apiKey = *key;
  } else if (const char* key = std::getenv("KORVASK_API_KEY"); key && *key) {
    if (std::strlen(key) > kLongestApiKey) {
      *error = "KORVASK_API_KEY is longer than 512 characters";
      return std::nullopt;
    }
    run.backend.backend.apiKey = key;
  }
  return run;
}

// One log line per connection opened, login and connection closed, and the counters behind the
// summary.
void Observe(korvask::server::LocalBackend& server, ServerLog& log, Counters& counters) {
  // The lambdas capture reference parameters by reference, so they refer to main's own log and
  // counters, which must exist for as long as the server can call them.
  korvask::server::BackendService::SessionObserver observer;
  observer.opened = [&](const korvask::server::ClientSession& s) {
    // Raised before the line is logged, so the number shown includes the new connection.
    ++counters.open;
    ++counters.connections;
    log("connection " + s.Id() + " opened (" + std::to_string(counters.open.load()) + " open)");
  };
  observer.loggedIn = [&](const korvask::server::ClientSession& s, const std::string& accountId) {
    ++counters.logins;
    log("connection " + s.Id() + " logged in as account " + accountId);
  };
  observer.closed = [&](const korvask::server::ClientSession& s, CloseReason reason) {
    --counters.open;
    log("connection " + s.Id() + " closed: " + Why(reason));
  };
  server.service().SetSessionObserver(std::move(observer));
  // Requests are only counted, not logged one by one; they show up as the rate in the summary.
  server.service().SetRequestObserver([&](const std::string&, const nlohmann::json&) { ++counters.requests; });
}

// Waits for SIGINT or SIGTERM (blocked in `set`), logging a summary every period meanwhile.
void WaitForSignal(const sigset_t& set, double summaryPeriod, ServerLog& log, const Counters& counters) {
  const auto period = std::chrono::duration<double>(summaryPeriod);
  // The steady clock, so setting the system time neither delays a summary nor distorts the rate.
  auto last = std::chrono::steady_clock::now();
  int64_t lastConnections = 0, lastLogins = 0, lastRequests = 0;
  for (;;) {
    // What is left of the current period, worked out anew on each pass: with a 60 s period and 45
    // s gone it is 15 s. An interrupted wait therefore does not start the period over.
    const auto wait =
        std::chrono::duration_cast<std::chrono::nanoseconds>(period - (std::chrono::steady_clock::now() - last));
    // Stays zero when the period is already over, which makes sigtimedwait return immediately.
    // Otherwise the time is split, as tv_nsec must be below one billion: 1.5 s becomes 1 and
    // 500000000.
    timespec timeout{};
    if (wait.count() > 0) {
      timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
    }
    siginfo_t info{};
    // Gives the signal's number, or -1 with EAGAIN when the time runs out. It takes a signal that
    // arrived earlier as well, since a blocked one stays pending.
    const int sig = sigtimedwait(&set, &info, &timeout);
    if (sig == SIGINT || sig == SIGTERM) {
      log(std::string("stopping (") + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
          "): ending the sessions, writing the accounts");
      return;
    }
    if (sig < 0 && errno == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    // A wake-up slightly before the end of the period goes back to waiting and logs nothing.
    if (now - last < period) continue;
    // The time really elapsed, not the nominal period, so a late wake-up does not inflate the
    // rate. It is at least the period, so it is not zero as long as the period is above 0.
    const double seconds = std::chrono::duration<double>(now - last).count();
    // Read once, then both printed and kept as the next baseline, so a request counted meanwhile
    // falls into the next summary and is neither lost nor counted twice. From 1000 to 1150
    // requests in 60 s gives 2.50.
    const int64_t connections = counters.connections, logins = counters.logins, requests = counters.requests;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", static_cast<double>(requests - lastRequests) / seconds);
    log("summary: " + std::to_string(counters.open.load()) + " open, " + std::to_string(connections - lastConnections) +
        " connections, " + std::to_string(logins - lastLogins) + " logins, " + rate + " requests per second");
    // The next period starts from this summary, so a long delay is not followed by a burst of
    // overdue ones.
    last = now;
    lastConnections = connections;
    lastLogins = logins;
    lastRequests = requests;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Recognised only as the first argument. It branches off before the signals are blocked, so
  // Ctrl-C can still end an admin command that is waiting.
  if (argc > 1 && std::string_view(argv[1]) == "admin") return Admin(argc, argv);
  std::string error;
  const auto run = ParseOptions(argc, argv, &error);
  if (!run) {
    std::cerr << "korvask-server: " << error << "\nkorvask-server: run korvask-server --help for the options\n";
    return kBadUsage;
  }
  // Answered before anything is created, so --help leaves no data folder behind.
  if (run->help) {
    std::cout << Usage();
    return 0;
  }
  const korvask::server::LocalBackendOptions& backendOptions = run->backend;
  const korvask::server::ServerOptions& options = backendOptions.server;

  // Run until SIGINT or SIGTERM (blocked before any thread starts, so sigtimedwait gets them).
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Threads started later inherit this mask. A signal that comes during start-up stays pending
  // until WaitForSignal picks it up, and then leads to the ordinary stop.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  ServerLog log;
  std::error_code ec;
  // An existing folder is not an error here. The check that follows needs its own wording for the
  // case in which `ec` is clear but the path is no folder.
  std::filesystem::create_directories(backendOptions.backend.dataFolder, ec);
  if (ec || !std::filesystem::is_directory(backendOptions.backend.dataFolder)) {
    std::cerr << "korvask-server: cannot use the data folder " << backendOptions.backend.dataFolder.string() << ": "
              << (ec ? ec.message() : std::string("it is not a folder")) << "\n";
    return 1;
  }

  korvask::server::LocalBackend server(backendOptions);
  Counters counters;
  // Before Start, so that the first connection is already counted and logged.
  Observe(server, log, counters);
  // Checked before listening, so no client can connect to a server whose accounts cannot be used.
  if (!server.service().StoreError().empty()) {
    std::cerr << "korvask-server: cannot use the store: " << server.service().StoreError() << "\n";
    return 1;
  }
  if (!server.Start(&error)) {
    std::cerr << "korvask-server: cannot listen on " << options.address << ":" << options.port << ": " << error << "\n";
    return 1;
  }
  log("listening on " + options.address + ":" + std::to_string(server.Port()) + " (TCP and WebSocket), accounts in " +
      backendOptions.backend.dataFolder.string());
  // Shared with the server through AddModule; main keeps its own pointer to read Error()
  // afterwards.
  const auto console = std::make_shared<korvask::server::OperatorConsole>(
      server.service(), backendOptions.backend.dataFolder / korvask::server::OperatorConsole::kSocketName,
      [&log](const std::string& line) { log(line); });
  server.server().AddModule(console);
  std::promise<void> consoleStarted;
  server.server().Post([&] { consoleStarted.set_value(); });  // after the console's start
  // Holds the main thread until the posted task has run, so Error() is read only once the
  // console's start is over, and the promise captured by reference still exists when the task sets
  // it.
  consoleStarted.get_future().wait();
  // A console that cannot start is only logged; the server goes on without admin commands.
  if (console->Error().empty())
    log("console: korvask-server admin --data " + backendOptions.backend.dataFolder.string() + " COMMAND...");
  else
    log("no console: " + console->Error());
  WaitForSignal(set, run->summaryPeriod, log, counters);
  // Runs while log, counters and console still exist, as callbacks refer to them. SIGINT and
  // SIGTERM remain blocked, so a second Ctrl-C does not cut the stop short.
  server.Stop();
  log("stopped");
  return 0;
}
