// korvask-server admin against a running korvask-server with a game's backend client logged in:
// every command acts on the running server and reaches the game, every bad one is refused with a
// clear message and a non-zero exit code and changes nothing, and every command is logged.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/entity.h"
#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "child_program.h"
#include "core/util.h"
#include "test_support.h"

using backend::VelmoServer;
using nlohmann::json;
using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Has;
using testing_support::ProgramResult;
using testing_support::PumpUntil;

namespace {

// Upper bound for each wait on a child process: the server's start-up line, its log lines, its
// exit, and each run of the admin program. Waits on the game client go through PumpUntil with
// their own limits.
constexpr auto kDeadline = 120s;

// Each test gets its own server process on its own port and data folder, while the game client
// lives in the test process and talks to it over TCP. Admin() starts another short-lived process
// that finds the server through the data folder, so a command travels from admin program to server
// to client, and the client sees it only once the test pumps.
class KorvaskServerAdminTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The version is global to the test process, so TearDown puts it back to 1.0.0.
    engine::Application::version = "1.5";
    const std::string port = std::to_string(testing_support::FreeLoopbackPort());
    server = std::make_unique<ChildProgram>(
        std::vector<std::string>{KORVASK_SERVER_BINARY, "--port", port, "--data", serverData.str()});
    // The client may connect only once the server has announced its console. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    ASSERT_TRUE(server->WaitForLine(std::regex("console: korvask-server admin --data "), kDeadline))
        << server->out() << server->err();
    // The override must be in place before Connect(), or the client would not be directed to this
    // test's port.
    backend::VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + port);
    Velmo::Core::Util::Init();
    VelmoServer::Instance();
    VelmoServer::Connect();
    ASSERT_TRUE(PumpUntil([] { return VelmoServer::IsOnline(); }, 60));
    account = VelmoServer::AccountId();
  }
  void TearDown() override {
    // The runtime is reset while the server is still up. The server must then exit with 0 on
    // SIGTERM, so every test also checks an orderly shutdown.
    engine::Runtime::Reset();
    if (server) {
      server->Signal(SIGTERM);
      EXPECT_EQ(server->Wait(kDeadline), 0) << server->out() << server->err();
    }
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }
  // Puts the program, "admin" and the data folder in front of the words: {"online"} becomes
  // <binary> admin --data <folder> online. An empty folder means the fixture's own server. The
  // result tells how the command ended, not that the client has heard of it, so callers wait for
  // that separately.
  ProgramResult Admin(std::vector<std::string> words, const std::string& folder = {}) {
    words.insert(words.begin(), {KORVASK_SERVER_BINARY, "admin", "--data", folder.empty() ? serverData.str() : folder});
    return testing_support::RunProgram(std::move(words), {}, kDeadline);
  }
  // The server's clock as a reply tells it.
  Velmo::Core::DateTime ServerTime() {
    std::string text;
    // The "?" fallback makes text non-empty even if the reply lacks the field, so the wait below
    // ends and the pattern check reports the bad reply.
    VelmoServer::Request("ServerTime", [&](const VelmoServer::ResponseClass& r) {
      text = r.result.value("ServerTime_utc", "?");
    });
    EXPECT_TRUE(PumpUntil([&] { return !text.empty(); }));
    std::smatch m;
    // Only the start of the text is matched, so whatever follows the seconds is ignored.
    EXPECT_TRUE(std::regex_search(text, m, std::regex(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}))"))) << text;
    // Without a match there are no groups to convert, and std::stoi would throw on the empty
    // strings. The failure is already recorded above.
    if (m.empty()) return {};
    return Velmo::Core::DateTime(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                                 std::stoi(m[5]), std::stoi(m[6]));
  }
  // Reads the client's copy of the entity, so a change shows here only after the server has passed
  // it on.
  static int FuelMax() { return VelmoServer::EntityManager::GetEntity("Global>Params")->Item("FuelMax")->AsInt(); }

  // Declared before server, so it is destroyed after it.
  testing_support::TempDir serverData;
  std::unique_ptr<ChildProgram> server;
  std::string account;
};

}  // namespace

TEST_F(KorvaskServerAdminTest, EveryCommandActsOnTheRunningServerAndReachesTheGame) {
  std::vector<json> mail;
  // Hooked up before any command runs, so that the message from the inbox command cannot be
  // missed.
  VelmoServer::Social().inboxRawPacket = [&](const std::string& type, const json& data) {
    if (type == "NewMessage") mail.push_back(data["message"]);
  };
  // Collects errors over the whole test. The comparison after the kick expects exactly one entry,
  // so an error raised by an earlier command would fail it too.
  std::vector<std::string> errors;
  VelmoServer::OnServerError().Subscribe(
      [&](const std::string& e, const std::string& m, const std::string&) { errors.push_back(e + "|" + m); });

  ProgramResult r = Admin({"online"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The space after the account makes sure the whole id is matched and not just the start of a
  // longer one.
  EXPECT_TRUE(Has(r.out, "1 logged in:\n" + account + " ")) << r.out;

  r = Admin({"resource", "set", account, "Coin", "300"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Coin of " + account + " set from 1000 to 300")) << r.out;
  ASSERT_TRUE(PumpUntil([] { return VelmoServer::Resource::Get("Coin") == 300; }));
  ASSERT_EQ(Admin({"resource", "grant", account, "Coin", "5.5"}).code, 0);
  // 300 + 5.5 is exactly representable as a float, so comparing with == is sound.
  ASSERT_TRUE(PumpUntil([] { return VelmoServer::Resource::Get("Coin") == 305.5f; }));

  ASSERT_EQ(Admin({"inbox", account, "Hello", "Welcome back"}).code, 0);
  // Must hold before mail[0] is read below.
  ASSERT_TRUE(PumpUntil([&] { return mail.size() == 1; }));
  EXPECT_EQ(mail[0]["subject"], "Hello");
  EXPECT_EQ(mail[0]["body"], "Welcome back");
  EXPECT_EQ(mail[0]["fromId"], "SERVER");

  ASSERT_EQ(Admin({"entity", "set", "Global", "Params", "FuelMax", "14"}).code, 0);
  ASSERT_TRUE(PumpUntil([] { return FuelMax() == 14; }));

  // The end lies far ahead because the server refuses one that is not later than its clock. The
  // description is a JSON object keyed by language.
  ASSERT_EQ(Admin({"maintenance", "start", "2099-05-06T07:08:09Z", R"({"En":"new cars"})"}).code, 0);
  ASSERT_TRUE(PumpUntil([] { return VelmoServer::Maintenance::InMaintenance(); }));
  EXPECT_EQ(VelmoServer::Maintenance::LDesc().English, "new cars");
  EXPECT_EQ(VelmoServer::Maintenance::EndDateTime(), Velmo::Core::DateTime(2099, 5, 6, 7, 8, 9));
  ASSERT_EQ(Admin({"maintenance", "stop"}).code, 0);
  ASSERT_TRUE(PumpUntil([] { return !VelmoServer::Maintenance::InMaintenance(); }));

  const auto before = ServerTime();
  ASSERT_EQ(Admin({"clock", "advance", "7200"}).code, 0);
  // Only a lower bound, since real time also passes between the two readings.
  EXPECT_GE((ServerTime() - before).TotalSeconds(), 7200);

  // Comes last among the commands on the account because it ends the client's session.
  r = Admin({"kick", account, "please update"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(PumpUntil([] { return !VelmoServer::IsOnline(); }));
  EXPECT_EQ(errors, std::vector<std::string>{"Kicked|please update"});
  // Waits until the server itself has logged the closed connection, so that the next command does
  // not still find the account logged in.
  ASSERT_TRUE(server->WaitForLine(std::regex("closed: the server closed it"), kDeadline)) << server->out();
  EXPECT_EQ(Admin({"online"}).out, "nobody is logged in\n");

  // Each command is in the server's log with its outcome; the login token never is.
  ASSERT_TRUE(server->WaitForLine(std::regex("console: online: done: nobody"), kDeadline)) << server->out();
  for (const std::string& line : std::vector<std::string>{
           "console: online: done", "console: resource set " + account + " Coin 300: done",
        "console: inbox " + account + " Hello Welcome back: done", "console: entity set Global Params FuelMax 14: done",
        "console: maintenance stop: done", "console: clock advance 7200: done",
        "console: kick " + account + " please update: done"})
    EXPECT_TRUE(Has(server->out(), line)) << line << "\n" << server->out();
  EXPECT_FALSE(Has(server->out(), VelmoServer::LoginToken()));
}

TEST_F(KorvaskServerAdminTest, BadCommandsAreRefusedWithTheirReasonAndChangeNothing) {
  const float coins = VelmoServer::Resource::Get("Coin");
  const auto clock = ServerTime();
  struct Case {
    std::vector<std::string> words;
    int code;
    std::string message;
  };
  // Code 1 is for a known command whose values or target the server refuses, code 2 for words that
  // form no command at all. "nan" and "12abc" are there because common number parsers accept them
  // in full or in part.
  const std::vector<Case> cases = {
      {{"resource", "grant", "nobody", "Coin", "5"}, 1, "there is no account nobody"},
      {{"resource", "grant", account, "Coin", "-5"}, 1, "the amount must be a number above 0"},
      {{"resource", "grant", account, "Coin", "0"}, 1, "the amount must be a number above 0"},
      {{"resource", "set", account, "Coin", "-1"}, 1, "the value must be a number from 0 to 1e12"},
      {{"resource", "set", account, "Coin", "lots"}, 1, "\"lots\" is not a number"},
      {{"resource", "set", account, "Coin", "nan"}, 1, "\"nan\" is not a number"},
      {{"resource", "set", account, "Coin", "12abc"}, 1, "\"12abc\" is not a number"},
      {{"resource", "set", account, "Co in", "1"}, 1, "\"Co in\" is not a resource name"},
      {{"entity", "set", "Global", "Nope", "FuelMax", "1"}, 1, "there is no entity Global>Nope"},
      {{"entity", "set", "Global", "Params", "Nope", "1"}, 1, "the entity Global>Params has no property Nope"},
      {{"entity", "set", "Global", "Params", "FuelMax", "ten"}, 1, "\"ten\" is not a value of the property's type Int"},
      {{"clock", "advance", "-60"}, 1, "the clock only moves ahead"},
      {{"clock", "advance", "0"}, 1, "the clock only moves ahead"},
      {{"clock", "advance", "soon"}, 1, "\"soon\" is not a whole number of seconds"},
      {{"kick", "nobody", "x"}, 1, "there is no account nobody"},
      {{"kick", account, ""}, 1, "the reason must be 1 to 1024 bytes"},
      {{"maintenance", "start", "tomorrow", "x"}, 1, "\"tomorrow\" is not a UTC date and time"},
      {{"maintenance", "start", "2000-01-01T00:00:00Z", "x"}, 1, "the end 2000-01-01T00:00:00Z is not later than the server's clock"},
      {{"maintenance", "stop"}, 1, "the server is not under maintenance"},
      {{"inbox", "nobody", "s", "b"}, 1, "there is no account nobody"},
      {{"inbox", account, "", "b"}, 1, "the subject must be 1 to 100 characters"},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"resource", "set", account}, 2, "wrong number of words for this command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ProgramResult r = Admin(c.words);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "korvask-server admin: " + c.message)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Gives a change that was wrongly made time to reach the client. Without these frames the checks
  // below could pass merely because nothing had arrived yet.
  engine::Loop::RunFrames(20, 0.02f);
  EXPECT_EQ(VelmoServer::Resource::Get("Coin"), coins);
  EXPECT_EQ(FuelMax(), 10);
  EXPECT_FALSE(VelmoServer::Maintenance::InMaintenance());
  EXPECT_TRUE(VelmoServer::IsOnline());
  // A bound and not equality, because running the whole table takes real time.
  EXPECT_LT((ServerTime() - clock).TotalSeconds(), 60);
  EXPECT_TRUE(server->WaitForLine(std::regex("console: clock advance -60: refused: the clock only moves ahead"), kDeadline))
      << server->out();

  // No server on a folder: said so, exit code 1; no command: usage, exit code 2.
  testing_support::TempDir empty;
  ProgramResult r = Admin({"online"}, empty.str());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.err, "no server answers on " + (empty.path() / "control.sock").string())) << r.err;
  r = Admin({});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(Has(r.err, "no command given")) << r.err;
  // A command that is none is named as such before any server is looked for.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"bogus"}, {"online", "now"}, {"maintenance"}}) {
    r = Admin(words, empty.str());
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_FALSE(Has(r.err, "no server answers")) << r.err;
    EXPECT_TRUE(Has(r.err, "unknown command") || Has(r.err, "wrong number of words")) << r.err;
  }
}

// The socket file answers any client of the server's user, so what it reads is bounded: a line
// that is no command, or one too long, is answered "not a command" and the server goes on.
TEST_F(KorvaskServerAdminTest, TheConsoleSocketRefusesWhatIsNoCommand) {
  // Writes raw bytes to the server's socket, past the admin program and its own checks, and
  // returns the first line of the reply as JSON.
  const auto ask = [&](const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (serverData.path() / "control.sock").string();
    // The extra byte copies the terminating null.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (size_t sent = 0; sent < bytes.size();) {
      // MSG_NOSIGNAL turns writing to a closed connection into an error return; otherwise SIGPIPE
      // would end the test process. A call may also take only part of the bytes, hence the loop.
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // the server may stop reading a line that is too long
      sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    // Reads until the server closes the connection or an error occurs.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    // With exceptions switched off, text that is not JSON gives a discarded value, which
    // is_object() below reports as false.
    return json::parse(reply.substr(0, reply.find('\n')), nullptr, false);
  };
  // In turn: no JSON, JSON that is not an array, an array with an element that is not a string,
  // and a single line of 204800 bytes.
  for (const std::string& bad : {std::string("not json\n"), std::string(R"({"command":"online"})") + "\n",
                                 std::string(R"(["resource", 5])") + "\n",
                                 std::string(200 * 1024, 'x') + "\n"}) {
    SCOPED_TRACE(bad.substr(0, 40));
    const json answer = ask(bad);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["code"], 2);
  }
  // Sent after all the bad lines, so a correct answer shows that the same server still works and
  // still has the client logged in.
  const json online = ask(R"(["online"])" "\n");
  EXPECT_EQ(online["code"], 0);
  EXPECT_TRUE(Has(online.value("text", ""), account)) << online;
}
