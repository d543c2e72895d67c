// The game's executable: its first start registers with the local backend it starts, the next
// start logs in with the stored token as the same account; --backend and KORVASK_BACKEND point it
// at another backend; it tries again after a lost or refused connection, tells a refusal by its
// exit code, copies an older version's account named by --legacy and --legacy-token once, and
// refuses every bad option before it writes anything.
#include <signal.h>
#include <sys/mount.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "backend/velmo_prefs.h"
#include "backend/velmo_server.h"
#include "child_program.h"
#include "refused_options.h"
#include "server/legacy_server.h"
#include "server/local_backend.h"
#include "test_support.h"

using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Has;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// Generous: the suite also passes on a machine whose every core is busy.
constexpr auto kDeadline = 120s;

// Runs the game to its end with one shared deadline; past it the result has no code, so a
// comparison with an exit code fails instead of the test hanging.
ProgramResult Korvask(std::vector<std::string> args, std::vector<std::string> env = {}) {
  return testing_support::RunKorvask(std::move(args), std::move(env), kDeadline);
}

// Takes the first login only. Empty means that the run never logged in, which a test has to rule
// out before it compares accounts: two empty results would be equal.
std::string AccountOf(const std::string& out) {
  std::smatch m;
  static const std::regex account("logged in: account (\\S+)");
  return std::regex_search(out, m, account) ? m[1].str() : std::string();
}

// An older server on an io thread of its own.
struct OlderServer {
  // Declared first and so destroyed last: the work guard and the server both refer to it.
  boost::asio::io_context io;
  // Keeps io.run() from returning while the server has nothing to do.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work = boost::asio::make_work_guard(io);
  korvask::server::LegacyServer server{io, korvask::server::LegacyServer::Options{}};
  std::thread thread;
  OlderServer() {
    server.Start();
    thread = std::thread([this] { io.run(); });
  }
  // Stops the server, then drops the work guard and stops the loop so that run() returns and the
  // join can end. A std::thread that is still joinable when destroyed terminates the program.
  ~OlderServer() {
    server.Stop();
    work.reset();
    io.stop();
    thread.join();
  }
};

}  // namespace

TEST(KorvaskMainTest, FirstStartRegistersAndTheSecondLogsInAsTheSameAccount) {
  TempDir data;
  const ProgramResult first = Korvask({"--data", data.str(), "--seconds", "2"});
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  EXPECT_TRUE(Has(first.out, "local backend on 127.0.0.1:")) << first.out;
  EXPECT_TRUE(Has(first.out, "registering a new account")) << first.out;
  EXPECT_TRUE(Has(first.out, "resources: Coin 1000")) << first.out;
  // The time stamp is matched by its shape, such as "korvask [  0.4 s]", because its value and
  // padding differ from run to run, and so does the port.
  EXPECT_TRUE(std::regex_search(first.out, std::regex(R"(korvask \[ *\d+\.\d s\] connecting to tcp://127\.0\.0\.1:)")))
      << first.out;
  const std::string account = AccountOf(first.out);
  ASSERT_FALSE(account.empty()) << first.out;

  // The same data folder holds the token that the first run stored; nothing else links the two
  // runs.
  const ProgramResult second = Korvask({"--data", data.str(), "--seconds", "2"});
  ASSERT_EQ(second.code, 0) << second.out << second.err;
  EXPECT_TRUE(Has(second.out, "logging in with the stored token")) << second.out;
  EXPECT_EQ(AccountOf(second.out), account) << second.out;
}

TEST(KorvaskMainTest, TheBackendOptionAndVariablePointItElsewhere) {
  TempDir data, serverData;
  korvask::server::LocalBackendOptions o;
  // The backend keeps its data in a folder apart from the game's, so the account found in it later
  // came over the connection.
  o.backend.dataFolder = serverData.path();
  korvask::server::LocalBackend backend(o);
  ASSERT_TRUE(backend.Start());
  const std::string port = std::to_string(backend.Port());

  const ProgramResult ws =
      Korvask({"--data", data.str(), "--seconds", "2"}, {"KORVASK_BACKEND=ws://127.0.0.1:" + port});
  ASSERT_EQ(ws.code, 0) << ws.out << ws.err;
  EXPECT_FALSE(Has(ws.out, "local backend on")) << ws.out;
  const std::string account = AccountOf(ws.out);
  ASSERT_FALSE(account.empty()) << ws.out;
  EXPECT_TRUE(backend.service().AccountById(account));

  const ProgramResult tcp = Korvask({"--data", data.str(), "--seconds", "2", "--backend", "tcp://127.0.0.1:" + port});
  EXPECT_EQ(tcp.code, 0) << tcp.out << tcp.err;
  EXPECT_EQ(AccountOf(tcp.out), account) << tcp.out;
  backend.Stop();
}

// With --fast the frames pass in no time; the limits still wait for the login under way.
TEST(KorvaskMainTest, LimitsWithFastWaitForTheLogin) {
  TempDir data;
  // Both limits share one folder, so the first pass registers an account and the second logs in
  // with its stored token. A limit of 1 with --fast could be reached before any answer if it did
  // not wait.
  for (const char* limit : {"--frames", "--seconds"}) {
    SCOPED_TRACE(limit);
    const ProgramResult r = Korvask({"--data", data.str(), "--fast", limit, "1"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_FALSE(AccountOf(r.out).empty()) << r.out;
  }
}

TEST(KorvaskMainTest, AnUnreachableBackendIsTriedAgainWithAGrowingWaitAndEndsWithExitCode3) {
  TempDir data;
  // The port was bound and released a moment ago, so connects to it should be refused rather than
  // left to time out.
  const int port = testing_support::FreeLoopbackPort();
  // Long enough for a second attempt even when a loaded machine slows the start and each refused connect.
  const ProgramResult r =
      Korvask({"--data", data.str(), "--seconds", "12", "--backend", "tcp://127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "nothing accepts connections at 127.0.0.1:" + std::to_string(port))) << r.out;
  EXPECT_TRUE(Has(r.out, "connecting to tcp://127.0.0.1:" + std::to_string(port) + " (attempt 2)")) << r.out;
  EXPECT_TRUE(Has(r.out, "stopped: never logged in: nothing accepts connections")) << r.out;
  // The waits it printed: 1 s then 2 s, each within the jitter of a fifth.
  const std::regex retry(R"(trying again in (\d+\.\d) s \(attempt (\d+)\))");
  std::vector<std::pair<double, int>> waits;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), retry); it != std::sregex_iterator(); ++it)
    waits.emplace_back(std::stod((*it)[1]), std::stoi((*it)[2]));
  ASSERT_GE(waits.size(), 2u) << r.out;
  for (size_t i = 0; i < waits.size(); ++i) {
    // Doubles from 1 s and stops at 30: i = 4 gives 16, i = 5 gives 32 and so 30.
    const double base = std::min(30.0, static_cast<double>(1 << i));
    EXPECT_EQ(waits[i].second, static_cast<int>(i) + 2);
    // The 0.05 covers rounding to one decimal: the 2 s wait is accepted from 1.55 to 2.45, around
    // its jitter range of 1.6 to 2.4.
    EXPECT_GE(waits[i].first, base * 0.8 - 0.05) << r.out;
    EXPECT_LE(waits[i].first, base * 1.2 + 0.05) << r.out;
  }
}

TEST(KorvaskMainTest, AServerRestartedMidRunIsLoggedInToAgainAsTheSameAccount) {
  TempDir data, serverData;
  // A fixed port, because the second server must stand where the game already looks for the first.
  const std::string port = std::to_string(testing_support::FreeLoopbackPort());
  const std::vector<std::string> server = {KORVASK_SERVER_BINARY, "--port", port, "--data", serverData.str()};
  auto backend = std::make_unique<ChildProgram>(server);
  ASSERT_TRUE(backend->WaitForLine(std::regex("listening on"), kDeadline)) << backend->out() << backend->err();

  ChildProgram game({KORVASK_BINARY, "--data", data.str(), "--backend", "tcp://127.0.0.1:" + port});
  const auto first = game.WaitForLines(std::regex("logged in: account (\\S+)"), 1, kDeadline);
  ASSERT_EQ(first.size(), 1u) << game.out() << game.err();

  backend->Signal(SIGTERM);
  // Waiting for the exit lets go of the port and the data folder before the next server takes
  // them; the 0 also shows that SIGTERM is an orderly stop.
  ASSERT_EQ(backend->Wait(kDeadline), 0) << backend->out() << backend->err();
  // The new server starts before the old ChildProgram is destroyed; that one has been reaped
  // already, so its destructor kills nothing.
  backend = std::make_unique<ChildProgram>(server);
  ASSERT_TRUE(backend->WaitForLine(std::regex("listening on"), kDeadline)) << backend->out() << backend->err();

  // WaitForLines searches the whole output again, so the count is 2 with the first login included,
  // and both[0] is that login.
  const auto both = game.WaitForLines(std::regex("logged in: account (\\S+)"), 2, kDeadline);
  ASSERT_EQ(both.size(), 2u) << game.out() << game.err();
  EXPECT_EQ(both[1], both[0]);
  EXPECT_TRUE(Has(game.out(), "connecting to tcp://127.0.0.1:" + port + " (attempt 2)")) << game.out();
  // The game was started without a limit, so it runs until a signal comes; Wait would give -2 if
  // SIGINT had killed it instead of being handled.
  game.Signal(SIGINT);
  EXPECT_EQ(game.Wait(kDeadline), 0) << game.out() << game.err();
  EXPECT_TRUE(Has(game.out(), "stopping: asked to by a signal")) << game.out();
}

TEST(KorvaskMainTest, ARefusedLoginEndsTheRunWithExitCode4) {
  struct Case {
    const char* name;
    std::function<void(korvask::server::BackendService&)> refuse;
    const char* words;
  };
  // The generic lambdas take the service as auto&, which std::function fixes to BackendService;
  // each puts the running backend into a state that refuses logins.
  const std::vector<Case> cases = {
      {"maintenance", [](auto& s) { s.SetMaintenance(true, "{}", ""); }, "refused: the backend is under maintenance"},
      {"update", [](auto& s) { s.SetMinimumVersion(9.0); }, "refused: the backend asks for a newer version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data, serverData;
    korvask::server::LocalBackendOptions o;
    o.backend.dataFolder = serverData.path();
    korvask::server::LocalBackend backend(o);
    ASSERT_TRUE(backend.Start());
    c.refuse(backend.service());
    // The limit of 30 s is only a backstop: a game that kept trying after the refusal would have
    // time to print "attempt 2".
    const ProgramResult r = Korvask(
        {"--data", data.str(), "--seconds", "30", "--backend", "tcp://127.0.0.1:" + std::to_string(backend.Port())});
    EXPECT_EQ(r.code, 4) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, c.words)) << r.out;
    EXPECT_TRUE(Has(r.out, "stopped: refused by the backend")) << r.out;
    EXPECT_FALSE(Has(r.out, "attempt 2")) << r.out;
  }
}

// The account of the stored token is not on this backend: the login page asks again by itself
// each time, 1 s after the answer, and the run is not ended as refused.
TEST(KorvaskMainTest, AnAccountTheBackendDoesNotKnowIsAskedForAgainAfterOneSecond) {
  TempDir data, serverData;
  // Registers with the game's own local backend, which leaves a token in the data folder for an
  // account that the second backend has never seen.
  const ProgramResult first = Korvask({"--data", data.str(), "--seconds", "2"});
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  ASSERT_FALSE(AccountOf(first.out).empty()) << first.out;

  korvask::server::LocalBackendOptions o;
  o.backend.dataFolder = serverData.path();
  korvask::server::LocalBackend other(o);
  ASSERT_TRUE(other.Start());
  const ProgramResult r = Korvask(
      {"--data", data.str(), "--seconds", "8", "--backend", "tcp://127.0.0.1:" + std::to_string(other.Port())});
  // Not 4: an unknown account leaves the run trying until its limit, and only then does it end as
  // never logged in.
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_FALSE(Has(r.out, "refused")) << r.out;
  EXPECT_TRUE(Has(r.out, "connected by the login page (attempt 2)")) << r.out;
  EXPECT_TRUE(Has(r.out, "stopped: never logged in: the backend does not know the account")) << r.out;
  const std::regex unknown(R"(korvask \[ *(\d+\.\d) s\] not logged in: the backend does not know the account)");
  std::vector<double> at;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), unknown); it != std::sregex_iterator(); ++it)
    at.push_back(std::stod((*it)[1].str()));
  ASSERT_GE(at.size(), 2u) << r.out;
  // The times are printed to a tenth of a second, so 0.9 leaves room for rounding: answers at 1.2
  // and 2.2 pass, 1.2 and 2.0 do not.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 0.9) << r.out;  // never sooner than 1 s
  EXPECT_FALSE(Has(r.out, "registering a new account")) << r.out;  // the stored token is kept
  other.Stop();
}

TEST(KorvaskMainTest, AWrongApiKeyIsNamedAsTheReason) {
  TempDir data, serverData;
  korvask::server::LocalBackendOptions o;
  o.backend.dataFolder = serverData.path();
  o.backend.apiKey = "not-the-games-key";
  korvask::server::LocalBackend backend(o);
  ASSERT_TRUE(backend.Start());
  const ProgramResult r = Korvask(
      {"--data", data.str(), "--seconds", "1", "--backend", "tcp://127.0.0.1:" + std::to_string(backend.Port())});
  // A wrong key counts as never logged in, so the code is 3 and not the 4 of a backend that turns
  // the game away for maintenance or an update.
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "the backend refused the login: the API key is not this server's")) << r.out;
}

TEST(KorvaskMainTest, AnOlderAccountNamedByLegacyAndLegacyTokenIsCopiedOnce) {
  OlderServer older;
  korvask::server::LegacyAccount old;
  old.nickname = "older-player";
  old.coins = 4321;
  old.prefs = {{"int", "tutorialStep", "3"}};
  // The token stands for the seeded account. Its nickname and coins are easy to recognise in the
  // game's output below, and 4321 cannot be mistaken for the 1000 coins of a new account.
  const std::string token = older.server.AddAccount(old);
  TempDir data, serverData;
  korvask::server::LocalBackendOptions o;
  o.backend.dataFolder = serverData.path();
  korvask::server::LocalBackend backend(o);
  ASSERT_TRUE(backend.Start());
  // Shared by the three runs, all on one data folder and one backend; only the first two add the
  // token.
  const std::vector<std::string> args = {"--data",    data.str(),
                                         "--seconds", "1",
                                         "--backend", "tcp://127.0.0.1:" + std::to_string(backend.Port()),
                                         "--legacy",  "tcp://127.0.0.1:" + std::to_string(older.server.port())};

  std::vector<std::string> withToken = args;
  withToken.insert(withToken.end(), {"--legacy-token", token});
  const ProgramResult first = Korvask(withToken);
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  EXPECT_TRUE(Has(first.out, "start-up: the previous version's account was copied")) << first.out;
  EXPECT_TRUE(Has(first.out, "nickname older-player")) << first.out;
  EXPECT_TRUE(Has(first.out, "Coin 4321")) << first.out;
  EXPECT_FALSE(Has(first.out, token)) << "the token is never printed";
  EXPECT_FALSE(Has(first.err, token)) << "the token is never logged";
  EXPECT_FALSE(Has(first.err, "[warning] {")) << "the older server's frames are not warnings";
  // Counted on the older server itself, so a second copy would show even if the game printed
  // nothing about it.
  const int profileRequests = older.server.ReceivedCount("REQUEST");
  EXPECT_EQ(profileRequests, 1);

  // The token again: the backend account holds the done flag, so nothing is copied twice.
  const ProgramResult again = Korvask(withToken);
  ASSERT_EQ(again.code, 0) << again.out << again.err;
  EXPECT_EQ(AccountOf(again.out), AccountOf(first.out));
  EXPECT_EQ(older.server.ReceivedCount("REQUEST"), profileRequests);
  // And without it: no copy at all.
  const ProgramResult plain = Korvask(args);
  ASSERT_EQ(plain.code, 0) << plain.out << plain.err;
  EXPECT_FALSE(Has(plain.out, "copying the previous version's account")) << plain.out;
  EXPECT_EQ(AccountOf(plain.out), AccountOf(first.out));
}

// Beside another backend the seeded older server runs on an io thread of the game's own.
TEST(KorvaskMainTest, PreviousVersionSeedsOneAccountAndCopiesItAlsoBesideBackend) {
  TempDir data, serverData;
  korvask::server::LocalBackendOptions o;
  o.backend.dataFolder = serverData.path();
  korvask::server::LocalBackend backend(o);
  ASSERT_TRUE(backend.Start());
  const ProgramResult r = Korvask({"--data", data.str(), "--seconds", "1", "--previous-version", "--backend",
                                   "tcp://127.0.0.1:" + std::to_string(backend.Port())});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The older server's port is chosen at run time, so the pattern takes any number there; the
  // coins must match the 2500 of the resources line, which shows that the seeded sum is the one
  // that was copied.
  const std::regex seeded(
      "previous version: seeded the account \"previous-player\" \\(coins 2500, .*\\) on "
      "127\\.0\\.0\\.1:\\d+ and put its token on the device");
  EXPECT_TRUE(std::regex_search(r.out, seeded)) << r.out;
  EXPECT_TRUE(Has(r.out, "start-up: the previous version's account was copied")) << r.out;
  EXPECT_TRUE(Has(r.out, "resources: Coin 2500")) << r.out;
  const auto account = backend.service().AccountById(AccountOf(r.out));
  ASSERT_TRUE(account) << r.out;
  EXPECT_EQ(backend.service().Accounts().size(), 1u) << "the copy goes into the one account the game uses";
}

// A data folder that cannot be written stops the game before it contacts any backend: a file
// where the folder should be, and (where one can be mounted) a read-only disk, on which the
// folder's permissions say nothing.
TEST(KorvaskMainTest, AnUnwritableDataFolderStopsTheGameBeforeAnyBackendIsContacted) {
  TempDir dir, serverData;
  korvask::server::LocalBackendOptions o;
  o.backend.dataFolder = serverData.path();
  korvask::server::LocalBackend backend(o);
  ASSERT_TRUE(backend.Start());
  const std::string url = "tcp://127.0.0.1:" + std::to_string(backend.Port());

  // A path that is a file cannot be used as a folder, whoever runs the test; permission bits would
  // not stop root.
  const auto file = dir.path() / "a-file";
  std::ofstream(file) << "x";
  std::vector<std::filesystem::path> folders = {file};
  const auto readOnly = dir.path() / "read-only";
  std::filesystem::create_directory(readOnly);
  // Mounting needs privileges. Where it fails the test goes on with the file alone, so this case
  // may be left out without a word.
  const bool mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  if (mounted) folders.push_back(readOnly);
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.string());
    // The second run shows that the first left nothing behind that would let the game start after
    // all.
    for (int run = 0; run < 2; ++run) {
      const ProgramResult r = Korvask({"--data", folder.string(), "--seconds", "1", "--backend", url});
      EXPECT_EQ(r.code, 5) << r.out << r.err;
      EXPECT_TRUE(Has(r.err, "cannot use the data folder " + folder.string())) << r.err;
      // The exit code alone would not tell when the check took place; this line and the empty
      // account list below show that it came before the first connect.
      EXPECT_FALSE(Has(r.out, "connecting to")) << r.out;
    }
  }
  // Undone before the temporary folder is removed, as a mount point cannot be deleted; MNT_DETACH
  // takes it away even when something still uses it.
  if (mounted) ::umount2(readOnly.c_str(), MNT_DETACH);
  EXPECT_TRUE(backend.service().Accounts().empty());
  backend.Stop();
}

// A save that fails during the run (here a folder stands where the save's file goes) is reported
// as it happens and ends the run with exit code 5, not as a success.
TEST(KorvaskMainTest, AFailedSaveEndsTheRunWithExitCode5) {
  TempDir data;
  // EntryName turns the save's key into its file name, so the folder created here lies exactly on
  // the save file's path; writing a file there fails for root too.
  const auto inTheWay = data.path() / "vprefs" / "b" /
                        backend::VelmoPrefs::EntryName(backend::VelmoServer::kSaveDataKey);
  std::filesystem::create_directories(inTheWay);
  const ProgramResult r = Korvask({"--data", data.str(), "--seconds", "2"});
  EXPECT_EQ(r.code, 5) << r.out << r.err;
  // The login still succeeds, so the 5 comes from the save and not from a start that was stopped.
  EXPECT_FALSE(AccountOf(r.out).empty()) << r.out;
  EXPECT_TRUE(Has(r.out, "saving failed: The local save data could not be written")) << r.out;
  EXPECT_TRUE(Has(r.out, "the local data could not be saved")) << r.out;
  EXPECT_TRUE(Has(r.err, "The local save data could not be written")) << r.err;
}

TEST(KorvaskMainTest, HelpListsTheOptionsTheDataFolderAndTheExitCodes) {
  TempDir home;
  // XDG_DATA_HOME moves the default data folder into the temporary one, so the path that the help
  // prints is known: that folder followed by "korvask".
  const ProgramResult r = Korvask({"--help"}, {"XDG_DATA_HOME=" + home.str()});
  EXPECT_EQ(r.code, 0);
  for (const char* part : {"--frames N", "--seconds S", "--fast", "--data DIR", "--backend URL", "--legacy URL",
                           "--legacy-token T", "--previous-version", "runs until stopped", "Exit codes: 0",
                           "5 the data folder cannot be written"})
    EXPECT_TRUE(Has(r.out, part)) << part;
  EXPECT_TRUE(Has(r.out, "here " + (home.path() / "korvask").string())) << r.out;
}

// Every option with a missing, empty, non-numeric, partly numeric, infinite, NaN, negative or
// too-large value: one message naming the option and the value, exit code 2, nothing written.
TEST(KorvaskMainTest, EveryBadOptionIsNamedAndEndsWithExitCode2) {
  const std::string longToken(513, 't');
  // Each case pairs the arguments with a part of the message they must bring. Many values sit just
  // outside a limit or nearly parse: 31536001 is one above the largest number of seconds, the long
  // token one character above 512, 1e999 is too large for a double, and "2abc" starts with a
  // number that must not be taken alone. The fuller messages pin the wording, the shorter ones
  // only the piece that differs.
  const std::vector<testing_support::RefusedOption> cases = {
      {{"--frames"}, "--frames needs a value: a whole number from 1 to 1000000000"},
      {{"--frames", ""}, "--frames takes a whole number from 1 to 1000000000, not \"\""},
      {{"--frames", "abc"}, "--frames takes a whole number from 1 to 1000000000, not \"abc\""},
      {{"--frames", "2abc"}, "not \"2abc\""},
      {{"--frames", "1.5"}, "not \"1.5\""},
      {{"--frames", "inf"}, "not \"inf\""},
      {{"--frames", "nan"}, "not \"nan\""},
      {{"--frames", "-1"}, "not \"-1\""},
      {{"--frames", "0"}, "not \"0\""},
      {{"--frames", "99999999999999999999"}, "not \"99999999999999999999\""},
      {{"--seconds"}, "--seconds needs a value: a number of seconds above 0"},
      {{"--seconds", ""}, "--seconds takes a number of seconds above 0 and at most 31536000, not \"\""},
      {{"--seconds", "abc"}, "--seconds takes a number of seconds above 0 and at most 31536000, not \"abc\""},
      {{"--seconds", "2abc"}, "not \"2abc\""},
      {{"--seconds", "inf"}, "not \"inf\""},
      {{"--seconds", "-inf"}, "not \"-inf\""},
      {{"--seconds", "nan"}, "not \"nan\""},
      {{"--seconds", "-1"}, "not \"-1\""},
      {{"--seconds", "0"}, "not \"0\""},
      {{"--seconds", "1e999"}, "not \"1e999\""},
      {{"--seconds", "31536001"}, "not \"31536001\""},
      {{"--data"}, "--data needs a value: a folder"},
      {{"--data", ""}, "--data takes a folder of 1 to 4096 characters, not \"\""},
      {{"--backend"}, "--backend needs a value: tcp://HOST:PORT or ws://HOST:PORT"},
      {{"--backend", ""}, "--backend takes tcp://HOST:PORT or ws://HOST:PORT, not \"\""},
      {{"--backend", "http://a:1"}, "not \"http://a:1\" (the scheme is not"},
      {{"--backend", "wss://a:1"},
       "--backend does not take wss:// (\"wss://a:1\"): the local backend speaks plain TCP"},
      {{"--backend", "tcp://a:0"}, "not \"tcp://a:0\" (the port is not a number from 1 to 65535)"},
      {{"--backend", "tcp://a:70000"}, "not \"tcp://a:70000\" (the port"},
      {{"--backend", "tcp://a:-1"}, "not \"tcp://a:-1\" (the port"},
      {{"--backend", "tcp://a:2abc"}, "not \"tcp://a:2abc\" (the port"},
      {{"--backend", "tcp://a:nan"}, "not \"tcp://a:nan\" (the port"},
      {{"--backend", "tcp://a"}, "not \"tcp://a\" (a host and a port are needed)"},
      {{"--legacy"}, "--legacy needs a value: tcp://HOST:PORT"},
      {{"--legacy", ""}, "--legacy takes tcp://HOST:PORT, not \"\""},
      {{"--legacy", "ws://a:1"}, "not \"ws://a:1\" (the older server speaks plain TCP only)"},
      {{"--legacy", "tcp://a:99999"}, "not \"tcp://a:99999\" (the port"},
      {{"--legacy-token"}, "--legacy-token needs a value: a token"},
      {{"--legacy-token", ""}, "--legacy-token takes a token of 1 to 512 characters, not \"\""},
      {{"--legacy-token", longToken}, "--legacy-token takes a token of 1 to 512 characters, not \"ttt"},
      {{"--legacy-token", "a\tb"}, "--legacy-token takes a token without control characters, not \"a\\x09b\""},
      {{"--legacy-token", "NONE"}, "--legacy-token takes a token, not \"NONE\""},
      {{"--previous-version", "--legacy", "tcp://a:1"}, "it does not go with --legacy"},
      {{"--previous-version", "--legacy-token", "t"}, "it does not go with --legacy-token"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"stray"}, "unexpected argument \"stray\""},
  };
  testing_support::ExpectEachRefused("korvask", cases, [](auto args, auto env) { return Korvask(args, env); });
  TempDir home;
  // No --data here, so the game would use its default folder under XDG_DATA_HOME; that it stays
  // empty shows that the variable's bad port was caught before anything was written.
  const ProgramResult env =
      Korvask({"--seconds", "1"}, {"XDG_DATA_HOME=" + home.str(), "KORVASK_BACKEND=tcp://127.0.0.1:70000"});
  EXPECT_EQ(env.code, 2);
  EXPECT_TRUE(Has(env.err, "KORVASK_BACKEND takes tcp://HOST:PORT or ws://HOST:PORT, not \"tcp://127.0.0.1:70000\""))
      << env.err;
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}
