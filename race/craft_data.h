#pragma once
// A recorded drive: ten time-keyed curves of a car's position, heading and inputs. `Craft`
// records a car into one or plays one back on it; `CraftDataHolder` keeps one in a scene.
// Drives are stored as JSON of (time, value) keys per curve, checked before any key is added.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/byte_codec.h"
#include "engine/curve.h"
#include "engine/math.h"
#include "engine/object.h"

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

namespace CurveUtil {
// Adds the key, then gives the curve's last key smooth in and out tangents.
void AddLSmoothKey(engine::AnimationCurve& curve, float time, float value);
}  // namespace CurveUtil

class CraftData {
 public:
  static constexpr int kMaxPosToTimeKeys = 4000;  // PosToTime looks at about this many keys at most
  static constexpr size_t kMaxKeys = 200000;      // per curve, for a stored drive
  static constexpr size_t kMaxBytes = 16 * 1024 * 1024;

  int recordFrameRate = 10;
  engine::AnimationCurve posX, posY, posZ, forwardVelocity, rotate, move, steer, drift, brake, nitro;
  float lastYRot = 0.0f;
  float offsetRot = 0.0f;

  void SetPosition(const engine::Vector3& p, float time);
  void SetRotation(float heading, float time);  // unwrapped across 360 degrees
  void SetMove(float v, float time) { CurveUtil::AddLSmoothKey(move, time, v); }
  void SetSteer(float v, float time) { CurveUtil::AddLSmoothKey(steer, time, v); }
  void SetDrift(float v, float time) { CurveUtil::AddLSmoothKey(drift, time, v); }
  void SetBrake(float v, float time) { CurveUtil::AddLSmoothKey(brake, time, v); }
  void SetNitro(float v, float time) { CurveUtil::AddLSmoothKey(nitro, time, v); }
  void SetForwardVelocity(float v, float time) { CurveUtil::AddLSmoothKey(forwardVelocity, time, v); }

  engine::Vector3 GetPosition(float t) const { return {posX.Evaluate(t), posY.Evaluate(t), posZ.Evaluate(t)}; }
  float GetRotation(float t) const { return rotate.Evaluate(t); }
  float GetMove(float t) const { return move.Evaluate(t); }
  float GetSteer(float t) const { return steer.Evaluate(t); }
  float GetDrift(float t) const { return drift.Evaluate(t); }
  float GetBrake(float t) const { return brake.Evaluate(t); }
  float GetNitro(float t) const { return nitro.Evaluate(t); }
  float GetForwardVelocity(float t) const { return forwardVelocity.Evaluate(t); }

  void Clear();

  // The time of the key nearest to `v` among every step-th key of the position curves (step =
  // keys / 4000 + 1), each key's distance counted one centimetre more per key index, so the
  // earliest of equally near keys wins; -1 for an empty drive or nothing nearer than 10 km.
  // Answered from a box tree over the keys in index order, rebuilt when the keys change.
  float PosToTime(const engine::Vector3& v) const;
  // The same answer by looking at every step-th key in turn.
  float PosToTimeScan(const engine::Vector3& v) const;
  // Keys whose score the last PosToTime worked out.
  int lastExamined() const { return examined_; }

  // The curves' values in key order, without times, in the binary record form.
  std::vector<uint8_t> Serialize(float dt) const;

  // The stored form: {"recordFrameRate": n, "curves": {"posX": [[time, value], ...], ...}}.
  nlohmann::json ToJson() const;
  // None (and the reason) for a drive that is not an object of finite keys in rising time.
  static std::optional<CraftData> FromJson(const nlohmann::json& j, std::string* error = nullptr);

  // The curves in the order the stored and serialised forms list them.
  static constexpr const char* kCurveNames[10] = {"posX", "posY",  "posZ",  "forwardVelocity", "rotate",
                                                  "move", "steer", "drift", "brake",           "nitro"};
  engine::AnimationCurve* Curve(size_t i);
  const engine::AnimationCurve* Curve(size_t i) const;

 private:
  struct Node {
    engine::Vector3 lo, hi;  // bounds of the sampled keys below
    int first = 0;           // the lowest key index below
  };
  void BuildIndex() const;

  mutable std::vector<Node> tree_;  // implicit binary tree over the sampled keys, leaves last
  mutable std::vector<int> leafKey_;
  mutable int leaves_ = 0;
  mutable size_t indexedKeys_ = static_cast<size_t>(-1);
  mutable const void* indexedData_ = nullptr;
  mutable int examined_ = 0;
};

// The binary record of a drive's values: the time step between values and one channel per curve.
struct FloadChannel {
  std::string name;
  std::vector<float> data;
};

struct FloatChannelList {
  static constexpr std::string_view kSerialName = "FloatChannelList";
  float dt = 0.0f;
  std::vector<FloadChannel> channels;
  void Serialize(Velmo::Core::ByteWriter& w) const;
  static FloatChannelList Deserialize(Velmo::Core::ByteReader& r);
};

class CraftDataHolder : public engine::Component {
 public:
  CraftData data;
  // Loads the drive stored in content under `name`; false (logged, the drive untouched) when
  // it is missing or refused.
  bool Load(const std::string& name);
};

class Craft : public engine::Component {
 public:
  enum class CraftMode : int32_t { Record = 0, Play = 1, Stop = 2, ControledByAI = 3 };

  CraftMode mode = CraftMode::Stop;
  engine::Ref<vehicle::Car> car;
  engine::Ref<CraftDataHolder> holder;
  float time = 0.0f;
  float speed = 1.0f;
  float startW = 0.0f;
  engine::Vector3 firstPos{0.0f};
  float a = 100.0f;

  void Awake() override;
  void FixedUpdate() override;

  void SetMode(CraftMode m) { mode = m; }
  void SetSpeed(float s) { speed = s; }
  void SetHolder(CraftDataHolder* h) { holder = h; }
  void Record();
  void Stop();
  void Play();
  void Play(CraftDataHolder* h);

 private:
  void Apply(const CraftData& data, float t, float w);
};

}  // namespace race
