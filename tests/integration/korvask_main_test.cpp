// The game's executable: its first start registers with the local backend it starts, the next
// start logs in with the stored token as the same account; --backend and KORVASK_BACKEND point it
// at another backend.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

#include "server/local_backend.h"
#include "test_support.h"

using testing_support::TempDir;

namespace {

struct GameRun {
  int status = -1;
  std::string out;
};

GameRun Korvask(const std::string& args, const std::string& env = "") {
  GameRun run;
  const std::string command = env + " " KORVASK_BINARY " " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string AccountOf(const std::string& out) {
  std::smatch m;
  static const std::regex account("logged in: account (\\S+)");
  return std::regex_search(out, m, account) ? m[1].str() : std::string();
}

}  // namespace

TEST(KorvaskMainTest, FirstStartRegistersAndTheSecondLogsInAsTheSameAccount) {
  TempDir data;
  const GameRun first = Korvask("--data " + data.str() + " --seconds 2");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("local backend on 127.0.0.1:"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("registering a new account"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("resources: Coin 1000"), std::string::npos) << first.out;
  const std::string account = AccountOf(first.out);
  ASSERT_FALSE(account.empty()) << first.out;

  const GameRun second = Korvask("--data " + data.str() + " --seconds 2");
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("logging in with the stored token"), std::string::npos) << second.out;
  EXPECT_EQ(AccountOf(second.out), account) << second.out;
}

TEST(KorvaskMainTest, TheBackendOptionAndVariablePointItElsewhere) {
  TempDir data, serverData;
  korvask::server::LocalBackendOptions o;
  o.backend.dataFolder = serverData.path();
  korvask::server::LocalBackend backend(o);
  ASSERT_TRUE(backend.Start());
  const std::string port = std::to_string(backend.Port());

  const GameRun ws = Korvask("--data " + data.str() + " --seconds 2", "KORVASK_BACKEND=ws://127.0.0.1:" + port);
  ASSERT_EQ(ws.status, 0) << ws.out;
  EXPECT_EQ(ws.out.find("local backend on"), std::string::npos) << ws.out;
  const std::string account = AccountOf(ws.out);
  ASSERT_FALSE(account.empty()) << ws.out;
  EXPECT_TRUE(backend.service().AccountById(account));

  const GameRun tcp = Korvask("--data " + data.str() + " --seconds 2 --backend tcp://127.0.0.1:" + port);
  EXPECT_EQ(AccountOf(tcp.out), account) << tcp.out;

  const GameRun bad = Korvask("--data " + data.str() + " --backend http://127.0.0.1:" + port);
  EXPECT_EQ(bad.status, 2);
  backend.Stop();
}
