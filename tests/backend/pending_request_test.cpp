// Requests whose session ends for good: each pending callback runs once, on the main thread,
// with a failure that says why; a reply that comes after that finds nothing; a request made on
// the ended connection fails in a later frame; a document change that was never confirmed goes
// back into the local change set.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_prefs.h"
#include "backend/velmo_server_domain.h"
#include "core/game_connection.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::PumpUntil;
using Velmo::Core::DisconnectReason;

namespace {

struct Outcome {
  int calls = 0;
  bool onMainThread = false;
  VelmoServer::ResponseClass response;
};

VelmoServer::ResponseCallback Record(Outcome& out) {
  return [&out](const VelmoServer::ResponseClass& r) {
    ++out.calls;
    out.onMainThread = engine::Runtime::IsMainThread();
    out.response = r;
  };
}

}  // namespace

TEST_F(BackendTest, AnEndedSessionFailsEveryPendingRequestOnceAndDropsLateReplies) {
  ASSERT_TRUE(ConnectAndLogin());
  VelmoServer* client = VelmoServer::Instance();
  std::vector<DisconnectReason> disconnects;
  VelmoServer::OnDisconnect().Subscribe([&](DisconnectReason r) { disconnects.push_back(r); });

  backend->server().Faults().silent = true;  // the server still reads, but answers nothing
  std::vector<Outcome> outcomes(3);
  const std::vector<std::string> ids = {
      VelmoServer::Request("ServerTime", Record(outcomes[0])),
      VelmoServer::Request("Profile.Get", json{{"AccountId", VelmoServer::AccountId()}}, Record(outcomes[1])),
      VelmoServer::Request("No.Such.Request", Record(outcomes[2])),
  };
  (*VelmoServer::ClientFlexData())["settings"]["music"].asString("off");
  const size_t asked = requests().Names().size();
  ASSERT_TRUE(PumpUntil([&] { return requests().Names().size() >= asked + 4; }));  // all four reached it
  EXPECT_EQ(client->PendingRequestCount(), 4u);
  EXPECT_TRUE(VelmoServer::Domain("Client")->LocalSyncDiffData.empty());

  StopServer();
  ASSERT_TRUE(PumpUntil([&] { return !disconnects.empty(); }, 60));
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& o = outcomes[i];
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.onMainThread);
    ASSERT_TRUE(o.response.failure.has_value());
    EXPECT_EQ(*o.response.failure, disconnects.front());
    EXPECT_EQ(o.response.result["Success"], false);
    EXPECT_EQ(o.response.result["Status"], "Faild");
    EXPECT_EQ(o.response.result["Reason"], std::string(Velmo::Core::ToString(disconnects.front())));
  }
  EXPECT_EQ(client->PendingRequestCount(), 0u);
  // The unconfirmed change stays for the next login.
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, (json{{"settings", {{"music", "off"}}}}));
  client->SaveVSaveData(false);
  const auto saved = backend::VelmoPrefs::GetBytes(VelmoServer::kSaveDataKey);
  ASSERT_TRUE(saved);
  EXPECT_EQ(json::parse(saved->begin(), saved->end())["LocalChangesFlexData.Client"],
            (json{{"settings", {{"music", "off"}}}}));

  // A reply that comes now is dropped.
  client->GameConnection_onRecievedString(
      json{{"type", "Response"}, {"data", {{"id", ids[0]}, {"result", {{"ServerTime_utc", "2026-01-01T00:00:00Z"}}}}}}
          .dump());
  engine::Loop::RunFrames(3, 0.02f);
  EXPECT_EQ(outcomes[0].calls, 1);

  // A request made on the ended connection fails too, in a later frame rather than in its own call.
  Outcome late;
  VelmoServer::Request("ServerTime", Record(late));
  EXPECT_EQ(late.calls, 0);
  ASSERT_TRUE(PumpUntil([&] { return late.calls > 0; }));
  EXPECT_EQ(late.calls, 1);
  EXPECT_EQ(late.response.failure, disconnects.front());
  EXPECT_EQ(client->PendingRequestCount(), 0u);
  EXPECT_EQ(disconnects.size(), 1u);
}

// A session that resumes keeps its requests: they are answered, not failed.
TEST_F(BackendTest, ARequestSurvivesAResumedLink) {
  ASSERT_TRUE(ConnectAndLogin());
  Outcome o;
  VelmoServer::Request("ServerTime", Record(o));
  VelmoServer::Resume();
  ASSERT_TRUE(PumpUntil([&] { return o.calls > 0; }));
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.response.failure.has_value());
  EXPECT_TRUE(o.response.result["ServerTime_utc"].is_string());
}
