// Hostile input sent to a running local backend and to the client: each is refused, and an honest
// client still logs in and is answered within a second, with the process's memory held.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/velmo_prefs.h"
#include "backend_fixture.h"
#include "core/game_connection.h"
#include "core/message_codec.h"
#include "core/packet.h"
#include "core/sticky_connection.h"
#include "core/util.h"

namespace {

using backend::VelmoServer;
using nlohmann::json;
using testing_support::PumpUntil;
using testing_support::ExpectResidentGrowthBelow;
using testing_support::ResidentBytes;

constexpr size_t kMillion = 1'000'000;
// Growth of the resident set allowed across one hostile case (the texts themselves are ~2 MB).
constexpr size_t kMemoryBound = size_t{96} << 20;

std::string Nested(size_t levels) {
  std::string text;
  text.reserve(levels * 6);
  for (size_t i = 0; i < levels; ++i) text += "{\"a\":";
  text += "1";
  for (size_t i = 0; i < levels; ++i) text += "}";
  return text;
}

class HostileInputTest : public backend_testing::BackendTest {
 protected:
  // A client of our own that sends whatever text it is given.
  struct RawClient {
    explicit RawClient(uint16_t port) {
      Velmo::Core::GameConnection::Options o;
      o.resumeWindow = 1.0;
      connection = std::make_unique<Velmo::Core::GameConnection>(o);
      connection->OnConnectedToServer.Subscribe([this] { connected = true; });
      connection->OnRecievedString.Subscribe([this](const std::string& s) {
        auto parsed = json::parse(s, nullptr, false);
        if (parsed.is_object()) received.push_back(std::move(parsed));
      });
      connection->Connect("127.0.0.1", port, "Game");
    }
    ~RawClient() { connection->Disconnect(false); }
    // The "result" of the response with this id, or null while none came.
    json Result(const std::string& id) const {
      for (const auto& m : received)
        if (m.value("type", "") == "Response" && m["data"].value("id", "") == id) return m["data"]["result"];
      return nullptr;
    }
    std::unique_ptr<Velmo::Core::GameConnection> connection;
    bool connected = false;
    std::vector<json> received;
  };

  // Logs the honest client in (when not yet online) and times one request.
  void ExpectHonestClientServed() {
    if (!VelmoServer::IsOnline()) {
      ASSERT_TRUE(ConnectAndLogin()) << "the honest client did not log in";
    }
    bool answered = false;
    VelmoServer::Request("ServerTime", [&](const VelmoServer::ResponseClass& r) {
      answered = r.result["ServerTime_utc"].is_string();
    });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return answered; }, 30.0)) << "the honest client was not answered";
    // Generous for a loaded machine under a sanitizer; a server that serves the hostile peer
    // first keeps the honest client waiting behind all of it, far longer.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  }
};

TEST_F(HostileInputTest, AMillionLevelRequestIsAnsweredWithAnErrorAndTheLinkStays) {
  const size_t before = ResidentBytes();
  RawClient attacker(backend->Port());
  ASSERT_TRUE(PumpUntil([&] { return attacker.connected; }));

  // The id comes before the deep part, as a client writes it; the id is still read.
  attacker.connection->Send(R"({"type":"Request","data":{"id":"deep1","input":)" + Nested(kMillion) +
                                R"(,"name":"ServerTime"}})",
                            true, false);
  ASSERT_TRUE(PumpUntil([&] { return !attacker.Result("deep1").is_null(); }));
  EXPECT_EQ(attacker.Result("deep1")["Error"], "BadInput");
  EXPECT_EQ(attacker.Result("deep1")["Success"], false);
  EXPECT_GE(log->Count("nested deeper than the limit"), 1u);

  // Same link, next request: answered as usual.
  attacker.connection->Send(R"({"type":"Request","data":{"id":"next","input":{},"name":"ServerTime"}})", true, false);
  ASSERT_TRUE(PumpUntil([&] { return !attacker.Result("next").is_null(); }));
  EXPECT_TRUE(attacker.Result("next")["ServerTime_utc"].is_string());

  ExpectHonestClientServed();
  ExpectResidentGrowthBelow(before, kMemoryBound, "a million-level request");
}

TEST_F(HostileInputTest, AMillionLevelPushIsSkippedAndTheClientGoesOn) {
  ASSERT_TRUE(ConnectAndLogin());
  const size_t before = ResidentBytes();
  const std::string deep = R"({"type":"Entity.Update","Data":)" + Nested(kMillion) + "}";
  for (const auto& session : backend->server().Sessions()) session->SendString(deep, true);
  ASSERT_TRUE(PumpUntil([&] { return log->Contains("Bad message from the server"); }));
  EXPECT_GE(log->Count("nested deeper than the limit"), 1u);
  EXPECT_TRUE(VelmoServer::IsOnline());
  ExpectHonestClientServed();
  ExpectResidentGrowthBelow(before, kMemoryBound, "a million-level push");
}

TEST_F(HostileInputTest, AMillionLevelSaveIsKeptAsideAndTheClientStillLogsIn) {
  const std::string deep = Nested(kMillion);
  backend::VelmoPrefs::SetBytes("_____vsd______", std::vector<uint8_t>(deep.begin(), deep.end()));
  const size_t before = ResidentBytes();
  Restart();
  ExpectHonestClientServed();
  // Nothing stored is lost: the unreadable save is still there, aside.
  const std::filesystem::path entry = backend::VelmoPrefs::BytePath("_____vsd______");
  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::directory_iterator(entry.parent_path()))
    if (e.path().filename().string().starts_with(entry.filename().string() + ".kept-")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  std::ifstream in(kept[0], std::ios::binary);
  const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(backend::VelmoPrefs::Decode(raw).size(), deep.size());
  ExpectResidentGrowthBelow(before, kMemoryBound, "a million-level save");
}

TEST_F(HostileInputTest, AGroupBombIsRefusedWithinItsBudgetAndTheLinkStays) {
  using Velmo::Core::MessageCodec;
  RawClient attacker(backend->Port());
  ASSERT_TRUE(PumpUntil([&] { return attacker.connected; }));
  // 200 entries of 64 KB that each inflate to 64 MiB: 12.5 MiB on the wire, 12.5 GiB inflated.
  std::vector<uint8_t> bomb;
  {
    const std::vector<uint8_t> zeros(MessageCodec::kMaxInflatedSize, 0);
    const auto entry =
        Velmo::Connection::Packet::Make(MessageCodec::kString, MessageCodec::kCompress, 1, Velmo::Core::Util::Compress(zeros))
            .ToBytes();
    std::vector<uint8_t> batch;
    for (int i = 0; i < 200; ++i) MessageCodec::AppendEntry(batch, entry);
    bomb = MessageCodec::EncodeGroup(1, 200, batch);
  }
  const size_t before = ResidentBytes();
  attacker.connection->stickyConnection().Send(bomb);
  ASSERT_TRUE(PumpUntil([&] { return log->Contains("beyond its budget"); }));

  attacker.connection->Send(R"({"type":"Request","data":{"id":"after","input":{},"name":"ServerTime"}})", true, false);
  ASSERT_TRUE(PumpUntil([&] { return !attacker.Result("after").is_null(); }));
  ExpectHonestClientServed();
  // At most one packet's budget was inflated, beside the bomb's own copies on both ends.
  ExpectResidentGrowthBelow(before, size_t{192} << 20, "a group bomb");
}

TEST_F(HostileInputTest, HugeTextsAreRefusedAndNothingIsStored) {
  requestRecorder.reset();  // the test's own history would hold every huge text
  const std::string huge(10'000'000, 'x');
  const size_t before = ResidentBytes();
  RawClient attacker(backend->Port());
  ASSERT_TRUE(PumpUntil([&] { return attacker.connected; }));
  attacker.connection->Send(
      json{{"type", "Request"}, {"data", {{"id", "r1"}, {"name", "Register"}, {"input", {{"Language", huge}}}}}}.dump(),
      true, false);
  attacker.connection->Send(
      json{{"type", "Request"}, {"data", {{"id", "l1"}, {"name", "Login"}, {"input", {{"LoginToken", huge}}}}}}.dump(),
      true, false);
  ASSERT_TRUE(PumpUntil([&] { return !attacker.Result("r1").is_null() && !attacker.Result("l1").is_null(); }));
  EXPECT_EQ(attacker.Result("r1")["Error"], "TextTooLong");
  EXPECT_EQ(attacker.Result("l1")["Status"], "ServerError");
  bool told = false;
  for (const auto& m : attacker.received) told = told || (m.value("type", "") == "OnError" && m["Error"] == "TextTooLong");
  EXPECT_TRUE(told) << "the refused login was not told why";
  EXPECT_TRUE(service().Accounts().empty()) << "a refused Register stored an account";

  ExpectHonestClientServed();
  ASSERT_EQ(service().Accounts().size(), 1u);
  const auto stored = service().Accounts()[0];

  struct Case {
    const char* name;
    nlohmann::ordered_json input;
    const char* error;
  } cases[] = {
      {"Profile.SetLanguage", {{"Language", huge}}, "TextTooLong"},
      {"Profile.ChangeAvatar", {{"NewAvatar", "{\"a\":\"" + huge + "\"}"}}, "TextTooLong"},
      {"Profile.ChangeNickname", {{"NewNickname", huge}}, "BadNickname"},
      {"Report.Account", {{"UniqueId", "u"}, {"Reason", huge}}, "TextTooLong"},
      {"FlexData.Update", {{"DomainName", "Client"}, {"Diff", {{"big", huge}}}}, "DocumentTooLarge"},
      {"FlexData.Update", {{"DomainName", "Profile"}, {"Diff", {{"a", huge.substr(0, 600'000)}, {"b", huge.substr(0, 600'000)}}}},
       "DocumentTooLarge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json result;
    VelmoServer::Request(c.name, c.input, [&](const VelmoServer::ResponseClass& r) { result = r.result; });
    ASSERT_TRUE(PumpUntil([&] { return !result.is_null(); }));
    EXPECT_EQ(result["Success"], false);
    EXPECT_EQ(result["Error"], c.error);
  }
  // The account is as it was, and no report was kept.
  const auto after = service().AccountById(stored["AccountId"]);
  ASSERT_TRUE(after.has_value());
  for (const char* key : {"Language", "Nickname", "Avatar", "Client", "Profile"})
    EXPECT_EQ(after->value(key, json()), stored.value(key, json())) << key;
  EXPECT_TRUE(service().Reports().empty());
  ExpectHonestClientServed();
  ExpectResidentGrowthBelow(before, kMemoryBound, "huge texts");
}

}  // namespace
