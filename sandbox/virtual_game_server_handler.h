#pragma once
// The in-process game server: a hidden scene object carrying one game session, whose clock
// advances with each frame. Its session outlives the object (after a scene change it still
// answers batches and runs its loops, with its clock stopped).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/object.h"
#include "sandbox/s_game_session.h"

namespace Velmo::GameNetwork::General::Core {

class VirtualGameServerHandler : public engine::Component {
 public:
  static constexpr const char* kTestAccountId = "_userTest_";

  // Creates the handler on its hidden object on first use; none once that object is gone.
  static VirtualGameServerHandler* Instance();
  static void Wakeup() { Instance(); }
  // The current session (none before the handler started).
  static ServerSide::SGameSession* Session();

  static void InjectIncomeByte(uint32_t playerId, std::span<const uint8_t> batch);
  // Loads the snapshot into the session and welcomes the test player with its view.
  static void LoadSnapshot(std::span<const uint8_t> snapshot);
  // The snapshot of the session's whole world (empty without a session).
  static std::vector<uint8_t> WorldSnapshot();

  // A new session with the test player, whose id becomes the client's player id.
  void RunAsSandbox();

  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace Velmo::GameNetwork::General::Core
