/*
 * Keeps one game session in engine state and drives it from a scene component. Instance() creates
 * the component and a first session; Start then replaces that session with an initialised one
 * holding the test player, and Update advances its clock. The static functions reach the session
 * through the shared state, not through the component.
 */
#include "sandbox/virtual_game_server_handler.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "sandbox/binary_reader.h"
#include "sandbox/game_network_handler.h"

namespace Velmo::GameNetwork::General::Core {
namespace {

struct ServerState {
  VirtualGameServerHandler* instance = nullptr;
  // Stays set after the component is destroyed, so Instance() then returns null instead of making
  // a second one.
  bool instanceFlag = false;
  std::shared_ptr<ServerSide::SGameSession> session;
};

ServerState& S() { return engine::State<ServerState>(); }

}  // namespace

VirtualGameServerHandler* VirtualGameServerHandler::Instance() {
  ServerState& s = S();
  if (!s.instanceFlag) {
    s.instanceFlag = true;
    engine::Object* o = engine::Object::Create("VIRTUAL_GAME_SERVER");
    s.instance = o->AddComponent<VirtualGameServerHandler>();
    s.session = std::make_shared<ServerSide::SGameSession>();
  }
  return s.instance;
}

ServerSide::SGameSession* VirtualGameServerHandler::Session() { return S().session.get(); }

void VirtualGameServerHandler::InjectIncomeByte(uint32_t playerId, std::span<const uint8_t> batch) {
  // The local shared_ptr keeps the session alive through the call, even if handling the batch
  // replaces the current one.
  if (const auto session = S().session) session->OnData(playerId, batch);
}

void VirtualGameServerHandler::LoadSnapshot(std::span<const uint8_t> snapshot) {
  const auto session = S().session;
  if (!session) return;
  try {
    session->LoadSnapshot(snapshot);
  } catch (const NetReadError& e) {
    engine::Log::Warning(std::string("Refused a server snapshot: ") + e.what());
    return;
  }
  if (ServerSide::SPlayer* tester = session->GetPlayer(kTestAccountId)) session->SendSnapshot(*tester);
}

std::vector<uint8_t> VirtualGameServerHandler::WorldSnapshot() {
  const auto session = S().session;
  return session ? session->Snapshot() : std::vector<uint8_t>{};
}

void VirtualGameServerHandler::Start() { RunAsSandbox(); }

void VirtualGameServerHandler::Update() {
  if (const auto session = S().session) session->Time += engine::Time::deltaTime();
}

void VirtualGameServerHandler::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
}

void VirtualGameServerHandler::RunAsSandbox() {
  ServerState& s = S();
  // Dropping the pointer may not end the old session, as a call in progress can still hold it, so
  // its loops are stopped explicitly.
  if (s.session) s.session->StopLoops();
  s.session = std::make_shared<ServerSide::SGameSession>();
  ServerSide::SGameSession& session = *s.session;
  session.Time = 0;
  session.Init();
  auto tester = std::make_unique<ServerSide::SPlayer>();
  tester->AccountId = kTestAccountId;
  tester->Id = session.GeneratePlayerId();
  tester->ViewRadius = ServerSide::SGameSession::kDefaultViewRadius;
  tester->ViewPoint = engine::Vector3(0.0f);
  // Must precede EnterPlayer, which sends the welcome snapshot: without a receiver, SendData drops
  // frames whose player id differs from MyPlayerId.
  GameNetworkHandler::Instance()->MyPlayerId = tester->Id;
  session.EnterPlayer(std::move(tester));
}

}  // namespace Velmo::GameNetwork::General::Core
