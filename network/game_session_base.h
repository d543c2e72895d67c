#pragma once
// The client side of a live race session that the backend hosts: binds to the backend client's
// current session at start, queues the session's remote calls and control messages, and runs
// them in fixed 0.02 s steps on a clock that chases the server's, in arrival order, once their
// server time is reached. Itself a session object (object id 1). Main thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/binary_frame_channel.h"
#include "core/flex_data.h"
#include "network/network_game_session_object.h"
#include "network/session_clock.h"
#include "network/session_member.h"

class GameSessionBase : public NetworkGameSessionObject, public Velmo::SessionBinding {
 public:
  // One queued remote call (`isCall`) or control message, due at `serverTime`.
  struct Packet_BufferBase {
    float serverTime = 0;
    bool isCall = false;
    float senderSimulateTime = 0;
    int32_t playerId = 0;
    int32_t objectId = 0;
    std::vector<uint8_t> bytes;
  };

  // The description of a local session without the server.
  struct CustomInitSetup {
    struct Member {
      std::string Nickname;
      bool isOwner = false;
      std::string InputFlexData;  // JSON text
      backend::MemberType Type = backend::MemberType::Player;
    };
    struct Team {
      std::vector<Member> Members;
    };
    int32_t seed = -1;  // -1: the current clock's millisecond
    float Speed = 1.0f;
    std::string FlexDataTemplate;
    backend::NetworkMode Mode = static_cast<backend::NetworkMode>(0);
    std::vector<Team> Teams;
  };

  GameSessionBase();
  ~GameSessionBase() override;

  // The scene's session component (looked up on first use, kept until it is gone).
  static GameSessionBase* Instance();
  static void RegisterSessionObject(const std::shared_ptr<GS_OBJECT_INFO>& info);
  static void DestroySessionObject(const std::shared_ptr<GS_OBJECT_INFO>& info);
  // The same on this session: the object's random state is this session's draw in [0, 1000),
  // its id the next one; it starts (is torn down) in the next step.
  void RegisterSessionObjectHere(const std::shared_ptr<GS_OBJECT_INFO>& info);
  void DestroySessionObjectHere(const std::shared_ptr<GS_OBJECT_INFO>& info);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // --- hooks for subclasses ---
  virtual void OnEnterMember(const SessionMember::Ptr&) {}
  virtual void OnExitMember(const SessionMember::Ptr&) {}
  virtual void OnGiveUpMember(const SessionMember::Ptr&) {}
  virtual void OnFinishedGame(const std::shared_ptr<FinishResult>&) {}
  virtual void OnSessionStart() {}
  virtual void OnSessionEnd() {}

  // --- the backend client's binding ---
  void OnBindSession(const std::string& id, int32_t idHash,
                     const std::shared_ptr<backend::VelmoServer::MatchConfig>& config) override;
  int32_t BoundIdHash() const override { return IdHash; }
  // One inner frame of the bound session; a bad one is logged and dropped.
  void OnRecievedRowPacket(std::span<const uint8_t> innerFrame) override;
  // The channel to bind to and send through (by default the backend client's); set before Start.
  void SetChannel(Velmo::BinaryFrameChannel& channel) { channel_ = &channel; }
  Velmo::BinaryFrameChannel& Channel() const { return *channel_; }

  // --- outgoing ---
  void SendSessionObjectPayload(int32_t objectId, std::span<const uint8_t> payload);
  void SendDeteminesticMessage(const nlohmann::ordered_json& message);
  void SendPacket(std::span<const uint8_t> innerFrame, bool compress);
  void FinishGame(const FinishInfo* info);
  void Giveup();

  void SetResponseLatency(float seconds) { clock_.ResponseLatency = seconds; }
  void InitSandBox(CustomInitSetup setup);
  // Applies one control message (run by the step).
  void OnRecievedDeteminesticMessage(const nlohmann::json& message);
  void _EnterMember(const SessionMember::Ptr& member, bool forceOwner);

  SessionMember::Ptr MemberById(int32_t playerId) const;

  // --- state ---
  bool Auto2DPhysicsSimulations = true;
  std::string Id;
  int32_t IdHash = 0;
  std::shared_ptr<backend::VelmoServer::MatchConfig> MatchConfig =
      std::make_shared<backend::VelmoServer::MatchConfig>();
  std::vector<SessionMember::Ptr> Members;
  std::vector<std::shared_ptr<SessionTeam>> Teams;
  Velmo::Data::FlexData::Ptr ClientFlexData;

  float Time() const { return Time_; }
  float UnScaledTime() const { return UnScaledTime_; }
  float DeltaTime() const { return DeltaTime_; }
  float UnScaledDeltaTime() const { return UnScaledDeltaTime_; }
  float TimeScale = 1.0f;
  float NetworkLatency() const { return clock_.NetworkLatency; }
  float RowServerTime() const { return clock_.RowServerTime; }
  bool IsLoading() const { return clock_.simulateTime <= LoadingTime; }
  bool IsSandboxMode() const { return IsSandboxMode_; }
  bool IsFinishedGame() const { return IsFinishedGame_; }
  bool IsInit() const { return isInit; }
  const SessionMember::Ptr& OwnerPlayer() const { return OwnerPlayer_; }
  const SessionClock& clock() const { return clock_; }
  size_t QueuedEntries() const { return packetBuffer_base.size(); }
  // The entity a key of "SessionData" names, or none.
  std::shared_ptr<Velmo::Entity> GetEntity(const std::string& key) const {
    return FinishResult::FindEntity(keyEntityDatas, valueEntity, key);
  }
  std::vector<Velmo::KeyEntityData> keyEntityDatas;
  std::vector<std::shared_ptr<Velmo::Entity>> valueEntity;

 protected:
  // One step call (a 0.02 s slice of engine time).
  void StepCall();
  void SessionStep();

  SessionClock clock_;

 private:
  void RunQueue();
  void RunEntry(const Packet_BufferBase& entry);
  void Enqueue(Packet_BufferBase entry);
  void _InitSandBox();
  void SafeHook(const char* what, const std::function<void()>& hook);

  Velmo::BinaryFrameChannel* channel_;
  SessionMember::Ptr OwnerPlayer_;
  std::deque<Packet_BufferBase> packetBuffer_base;
  bool packetBuffer_base_flag = false;
  std::vector<std::shared_ptr<GS_OBJECT_INFO>> sessionObjects, newRegisterObjects, newDestroyObjects;
  bool newRegisterSessionObjectFalg = false;
  bool newDestroySessionObjectFalg = false;
  std::map<int32_t, Velmo::Data::FlexData::Ptr> _temp_member_clientFlexData, _temp_team_ClientFlexData;
  float Time_ = 0, UnScaledTime_ = 0, DeltaTime_ = 0.02f, UnScaledDeltaTime_ = 0.02f;
  bool IsFinishedGame_ = false;
  float LoadingTime = 0;
  bool isInit = false;
  bool IsSandboxMode_ = false;
  bool isOnline = false;
  double lastUpdated = 0;
  int32_t IdGenerator = 0;
  CustomInitSetup _initSetup;
  bool initSandBoxFlag = false;
  float lastQueuedTime_ = 0;
};
