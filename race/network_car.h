#pragma once
// The online race's car samples. On the player's car `NetworkCar` fills the session's outgoing
// sample each physics step (the facade sends it about seven times a second); on a human
// opponent's car it buffers the received samples as a recorded drive and replays them one
// second plus the smoothed delay in the past, projected on the track and pushed ahead by the
// smoothed speed times that lag (at most 5 s). Samples that are not finite, not later than the
// last one or far ahead of the session clock are refused and counted.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "race/craft_data.h"

class GameSessionBase;
struct NetworkPlayerStreamData;

namespace Zandrel {
class ZandrelPlayer;
}  // namespace Zandrel

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class NetworkCar : public engine::Component {
 public:
  enum class NetCarState : int32_t { none = 0, other = 1, owner = 2 };

  static constexpr float kBehind = 1.0f;          // s: replayed this far behind plus the delay
  static constexpr float kMaxLead = 5.0f;         // s: the push ahead counts at most this lag
  static constexpr float kFaceTrackSpeed = 10.0f;  // m/s: from here the car faces the track ahead
  static constexpr float kHeadingLead = 1.2f;     // the heading looks this much further ahead
  static constexpr size_t kMaxSamples = 20000;    // a 300 s race sends about 2,100
  static constexpr float kFutureSlack = 5.0f;     // s: a sample may lead the local clock this much

  NetCarState state = NetCarState::none;
  std::shared_ptr<Zandrel::ZandrelPlayer> netPlayer;
  NetworkPlayerStreamData* outputStreamData = nullptr;
  CraftData bufferCraftData;
  engine::Ref<vehicle::Car> car;
  float netDelay = 0.0f;
  float netDelayRaw = 0.0f;
  float sidePos = 0.0f;
  float net_sidePos = 0.0f;
  engine::Vector3 net_velocity{0.0f};
  engine::Vector3 net_smoothVelocity{0.0f};

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  void SetOutputStreamData(NetworkPlayerStreamData* sample);
  // Fills the outgoing sample once and marks it ready.
  void StartSending();
  void SetPlayer(std::shared_ptr<Zandrel::ZandrelPlayer> player);
  // The race session whose clock the car follows; by default the scene's.
  void SetSession(GameSessionBase* session);

  // One received sample into the buffer; false (counted, logged) when it is refused.
  bool AddSample(const NetworkPlayerStreamData& sample);
  // The session time the replay shows.
  float DisplayTime() const;
  float SessionTime() const;
  bool readySeen() const { return readySeen_; }
  size_t acceptedSamples() const { return accepted_; }
  size_t refusedSamples() const { return refused_; }

 private:
  void OwnerStep();
  void OpponentStep();
  void Unsubscribe();

  engine::Ref<GameSessionBase> session_;
  bool hasSession_ = false;
  engine::SubscriptionId updatedId_ = 0;
  bool readySeen_ = false;
  bool hasKey_ = false;
  float lastKey_ = 0.0f;
  size_t accepted_ = 0;
  size_t refused_ = 0;
};

// The low-connection indicator: "show" follows the facade's low-network state each frame.
class LowConnectionMeter : public engine::Component {
 public:
  bool show = false;
  void Update() override;
};

}  // namespace race
