// The local backend's executable: --help, strict options, its data folder in the user's data
// directory, one log line per connection, login and disconnect, the summary, and a clean stop.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child_program.h"
#include "refused_options.h"
#include "test_support.h"

using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Has;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// The one limit handed to each program run and each wait in these tests, so no step sets a shorter
// one of its own.
constexpr auto kDeadline = 120s;

// For runs that end by themselves: help, refused options, a failed start. The arguments leave out
// the program itself. Tests that need a server to stay up hold a ChildProgram instead, whose list
// begins with the binary.
ProgramResult Server(std::vector<std::string> args, std::vector<std::string> env = {}) {
  return testing_support::RunKorvaskServer(std::move(args), std::move(env), kDeadline);
}

}  // namespace

TEST(KorvaskServerMainTest, HelpNamesTheOptionsAndTheDataFolder) {
  // A fresh data home makes the default folder predictable and keeps the test out of the user's
  // real one.
  TempDir home;
  const ProgramResult r = Server({"--help"}, {"XDG_DATA_HOME=" + home.str()});
  EXPECT_EQ(r.code, 0);
  for (const char* part : {"--address A", "--port N", "--listener ID", "--keepalive S", "--data DIR", "--api-key-file F", "KORVASK_API_KEY",
                           "--summary S", "SIGTERM", "Exit codes"})
    EXPECT_TRUE(Has(r.out, part)) << part;
  EXPECT_TRUE(Has(r.out, "here " + (home.path() / "korvask-server").string())) << r.out;
  // Help may print the folder's path but must not create it: a new "korvask-server" here would
  // make the directory non-empty.
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(KorvaskServerMainTest, EveryBadOptionIsNamedAndEndsWithExitCode2) {
  // Each case pairs arguments with a text expected in the refusal. The number cases aim at
  // different slips: "2abc" starts with a valid number, so a parser that stops at the first letter
  // would take it as 2; "nan" compares false with every bound, so a check for "too low or too
  // high" would let it through; "1e9" is a proper number but above 86400.
  const std::vector<testing_support::RefusedOption> cases = {
      {{"--port"}, "--port needs a value: a whole number from 1 to 65535"},
      {{"--port", ""}, "--port takes a whole number from 1 to 65535, not \"\""},
      {{"--port", "abc"}, "not \"abc\""},
      {{"--port", "70000"}, "not \"70000\""},
      {{"--port", "-1"}, "not \"-1\""},
      {{"--port", "0"}, "not \"0\""},
      {{"--port", "2abc"}, "not \"2abc\""},
      {{"--port", "nan"}, "not \"nan\""},
      {{"--port", "inf"}, "not \"inf\""},
      {{"--keepalive"}, "--keepalive needs a value"},
      {{"--keepalive", "nan"}, "--keepalive takes a number of seconds above 0 and at most 86400, not \"nan\""},
      {{"--keepalive", "inf"}, "not \"inf\""},
      {{"--keepalive", "-1"}, "not \"-1\""},
      {{"--keepalive", "0"}, "not \"0\""},
      {{"--keepalive", "1e9"}, "not \"1e9\""},
      {{"--keepalive", "4s"}, "not \"4s\""},
      {{"--summary", ""}, "--summary takes a number of seconds"},
      {{"--summary", "x"}, "not \"x\""},
      {{"--address"}, "--address needs a value"},
      {{"--address", ""}, "--address takes an address of 1 to 253 characters, not \"\""},
      {{"--listener", ""}, "--listener takes an id of 1 to 64 characters, not \"\""},
      {{"--data", ""}, "--data takes a folder of 1 to 4096 characters, not \"\""},
      {{"--api-key", "secret"}, "--api-key is not taken"},
      {{"--api-key-file"}, "--api-key-file needs a value"},
      {{"--api-key-file", "/no/such/file"}, "--api-key-file \"/no/such/file\": cannot be read"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"7000"}, "unexpected argument \"7000\""},
  };
  testing_support::ExpectEachRefused("korvask-server", cases, [](auto args, auto env) { return Server(args, env); });
}

TEST(KorvaskServerMainTest, APortInUseIsAStartupError) {
  TempDir home;
  // Both servers get this same number, which is the whole conflict.
  const std::string port = std::to_string(testing_support::FreeLoopbackPort());
  ChildProgram first({KORVASK_SERVER_BINARY, "--port", port}, {"XDG_DATA_HOME=" + home.str()});
  // The first server must hold the port before the second starts, or the second could get it and
  // the roles would swap.
  ASSERT_TRUE(first.WaitForLine(std::regex("listening on"), kDeadline)) << first.out() << first.err();
  const ProgramResult second = Server({"--port", port}, {"XDG_DATA_HOME=" + home.str()});
  EXPECT_EQ(second.code, 1) << second.err;
  // The two also share a data home, so the text is checked as well as the code: it ties the
  // failure to the port, not to the folder.
  EXPECT_TRUE(Has(second.err, "cannot listen on 127.0.0.1:" + port)) << second.err;
  // Stopped with SIGINT here and with SIGTERM in the tests below; both must end with exit code 0.
  first.Signal(SIGINT);
  EXPECT_EQ(first.Wait(kDeadline), 0);
}

// A game logs in: the server logs its connection, its login by account id, its disconnect with
// the reason and a summary; SIGTERM stops it cleanly with its accounts in the user's data folder.
TEST(KorvaskServerMainTest, ItLogsEachConnectionLoginAndDisconnectAndStopsCleanly) {
  TempDir home, gameData;
  const std::string port = std::to_string(testing_support::FreeLoopbackPort());
  ChildProgram server({KORVASK_SERVER_BINARY, "--port", port, "--summary", "0.5"}, {"XDG_DATA_HOME=" + home.str()});
  const auto dataFolder = home.path() / "korvask-server";
  // The folder's path goes into a regex, so its special characters are escaped first: "$&" stands
  // for the matched character, and "/tmp/a.b" becomes "/tmp/a\.b".
  ASSERT_TRUE(server.WaitForLine(
      std::regex("listening on 127\\.0\\.0\\.1:" + port + " .*accounts in " +
                 std::regex_replace(dataFolder.string(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&")),
      kDeadline))
      << server.out() << server.err();

  const ProgramResult game =
      RunProgram({KORVASK_BINARY, "--data", gameData.str(), "--seconds", "1", "--backend", "tcp://127.0.0.1:" + port},
                 {}, kDeadline);
  ASSERT_EQ(game.code, 0) << game.out << game.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(game.out, m, std::regex("logged in: account (\\S+)"))) << game.out;
  const std::string account = m[1];

  // The game has exited, but the server logs the closing in its own time, hence a wait. The
  // opening and the login come earlier in the log, so they are then checked without one.
  ASSERT_TRUE(server.WaitForLine(std::regex("connection \\S+ closed: the client closed it"), kDeadline))
      << server.out();
  EXPECT_TRUE(std::regex_search(server.out(), std::regex("connection (\\S+) opened \\(1 open\\)"))) << server.out();
  EXPECT_TRUE(Has(server.out(), "logged in as account " + account)) << server.out();
  ASSERT_TRUE(server.WaitForLine(
      std::regex("summary: 0 open, \\d+ connections, \\d+ logins, [0-9.]+ requests per second"), kDeadline))
      << server.out();
  // Over all the summaries so far: the one connection, the one login and its requests.
  int connections = 0, logins = 0;
  // A rate can't be added up like the counts, so the highest is kept: 12.0 followed by a quiet 0.0
  // leaves 12.0.
  double busiest = 0;
  const std::regex summary("summary: \\d+ open, (\\d+) connections, (\\d+) logins, ([0-9.]+) requests per second");
  // Copied once, because the iterators point into the string: begin and end must belong to the
  // same one, and it must outlive the loop.
  const std::string out = server.out();
  for (auto it = std::sregex_iterator(out.begin(), out.end(), summary); it != std::sregex_iterator(); ++it) {
    // Adding up gives 1 only if a summary counts just its own interval: 1 then 0 makes 1, while
    // running totals of 1 and 1 would make 2.
    connections += std::stoi((*it)[1]);
    logins += std::stoi((*it)[2]);
    busiest = std::max(busiest, std::stod((*it)[3]));
  }
  EXPECT_EQ(connections, 1) << out;
  EXPECT_EQ(logins, 1) << out;
  EXPECT_GT(busiest, 0.0) << out;

  server.Signal(SIGTERM);
  // Waiting for the exit comes first, so the closing lines are already written when the output is
  // read below.
  EXPECT_EQ(server.Wait(kDeadline), 0) << server.out() << server.err();
  EXPECT_TRUE(Has(server.out(), "stopping (SIGTERM)")) << server.out();
  EXPECT_TRUE(Has(server.out(), "korvask-server: stopped")) << server.out();
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder));
  EXPECT_FALSE(std::filesystem::is_empty(dataFolder));
}

// The key comes from a file or the environment, never from the arguments: a game with another key
// is refused either way, and --api-key says where to put the key instead.
TEST(KorvaskServerMainTest, TheApiKeyComesFromAFileOrTheEnvironment) {
  const ProgramResult refused = Server({"--api-key", "secret"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_TRUE(Has(refused.err, "--api-key-file")) << refused.err;
  EXPECT_TRUE(Has(refused.err, "KORVASK_API_KEY")) << refused.err;
  // Other refused values are quoted back in the message; a key must not be, since that would copy
  // it into logs.
  EXPECT_FALSE(Has(refused.err, "secret")) << refused.err;

  TempDir home, keys;
  const auto keyFile = keys.path() / "key";
  // The temporary stream closes at the end of the statement, so the key is on disk before a server
  // starts.
  std::ofstream(keyFile) << "not-the-games-key\n";
  const auto emptyFile = keys.path() / "empty";
  // A lone line break makes the file non-empty yet must still count as no key.
  std::ofstream(emptyFile) << "\n";
  const ProgramResult empty = Server({"--api-key-file", emptyFile.string()}, {"XDG_DATA_HOME=" + home.str()});
  EXPECT_EQ(empty.code, 2);
  EXPECT_TRUE(Has(empty.err, "holds no key")) << empty.err;

  struct Case {
    const char* name;
    std::vector<std::string> args, env;
  } cases[] = {
      {"file", {"--api-key-file", keyFile.string()}, {}},
      {"environment", {}, {"KORVASK_API_KEY=not-the-games-key"}},
  };
  // Not const, because the data home is appended to the case's own environment below.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir gameData;
    const std::string port = std::to_string(testing_support::FreeLoopbackPort());
    std::vector<std::string> args = {KORVASK_SERVER_BINARY, "--port", port};
    args.insert(args.end(), c.args.begin(), c.args.end());
    c.env.push_back("XDG_DATA_HOME=" + home.str());
    ChildProgram server(args, c.env);
    ASSERT_TRUE(server.WaitForLine(std::regex("listening on"), kDeadline)) << server.out() << server.err();
    const ProgramResult game =
        RunProgram({KORVASK_BINARY, "--data", gameData.str(), "--seconds", "1", "--backend", "tcp://127.0.0.1:" + port},
                   {}, kDeadline);
    // The login test's game ends with 0, so a server that ignored its configured key would show up
    // here.
    EXPECT_EQ(game.code, 3) << game.out << game.err;
    EXPECT_TRUE(Has(game.out, "the API key is not this server's")) << game.out;
    server.Signal(SIGTERM);
    // Exit code 0 also shows that refusing the game did not bring the server down.
    EXPECT_EQ(server.Wait(kDeadline), 0);
  }
}
