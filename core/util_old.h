#pragma once
// Util_old: the component that records the frame and physics-step lengths for the springs,
// and the static helpers the screens, the car and the race share (springs, angle and line
// geometry, screen and bounds measurements, binary object serialisation, text wrapping,
// cost rounding, Persian time texts and random plates).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_codec.h"
#include "core/car_record.h"
#include "core/ctime.h"
#include "core/date_time.h"
#include "engine/bounds.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace Velmo::Core {

// A rectangle in screen pixels from its lower-left corner.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const ScreenRect&) const = default;
};

// A type that SerializeToByteArray can write and Deserialize read back:
//   static constexpr std::string_view kSerialName;  // names the type in the bytes
//   void Serialize(ByteWriter&) const;
//   static T Deserialize(ByteReader&);
template <class T>
concept BinarySerializable = requires(const T& t, ByteWriter& w, ByteReader& r) {
  { T::kSerialName } -> std::convertible_to<std::string_view>;
  t.Serialize(w);
  { T::Deserialize(r) } -> std::same_as<T>;
};

class Util_old : public engine::Component {
 public:
  // The last frame's length and the physics step length (0 until an instance has run), and the
  // one kept instance: the run's state, gone with its engine.
  struct Statics {
    float deltaTime = 0.0f;
    float fixedDeltaTime = 0.0f;
    engine::Ref<Util_old> p;
  };
  static float& deltaTime() { return engine::State<Statics>().deltaTime; }
  static float& fixedDeltaTime() { return engine::State<Statics>().fixedDeltaTime; }
  static engine::Ref<Util_old>& p() { return engine::State<Statics>().p; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // --- springs (dt = fixedDeltaTime) ---
  // buffer <- Lerp(buffer, to - from, dt·damp); from + buffer·dt·spring.
  static float Spring(float from, float to, float& buffer, float damp, float spring);
  static engine::Vector3 SpringPosition(const engine::Vector3& from, const engine::Vector3& to, engine::Vector3& buffer,
                                        float damp, float spring);
  // Angle vectors in degrees; the buffer blends the short way round.
  static engine::Vector3 SpringRotation(const engine::Vector3& from, const engine::Vector3& to, engine::Vector3& buffer,
                                        float damp, float spring);
  static engine::Quaternion SpringRotation(const engine::Quaternion& from, const engine::Quaternion& to,
                                           engine::Vector3& buffer, float damp, float spring);
  static engine::Vector3 LerpVertor3Angle(const engine::Vector3& from, const engine::Vector3& to, float t);

  // --- geometry ---
  // atan(y / x) in radians, plus pi when x is not negative, plus pi/2.
  static float DirToAngle(const engine::Vector2& direction);
  // The crossing of the infinite lines through the two point pairs; none when parallel.
  static std::optional<engine::Vector2> LineIntersectionPoint(const engine::Vector2& start1,
                                                              const engine::Vector2& end1,
                                                              const engine::Vector2& start2,
                                                              const engine::Vector2& end2);
  // Looks along the mean of the unit normals (C - D) x (A - C) and (A - B) x (B - D), with
  // `right` as the up direction.
  static engine::Quaternion MakeQuaternionFrom4Point(const engine::Vector3& a, const engine::Vector3& b,
                                                     const engine::Vector3& c, const engine::Vector3& d,
                                                     const engine::Vector3& right);
  // The screen rectangle spanned by a UI rectangle's four world corners projected through the
  // camera; with no camera the corners already lie in screen pixels (an overlay canvas).
  static ScreenRect GetScreenRect(const std::array<engine::Vector3, 4>& worldCorners, const engine::Camera* camera);
  // A box from the root's position with size 0, grown over the bounds of every mesh renderer
  // (when `renderers`) and every collider (when `colliders`) on the root and below it.
  static engine::Bounds CalcBound(const engine::Object& root, bool renderers, bool colliders);
  // Shows the text on the 3D text of the active object tagged "Status", when there is one.
  static void StatusLog(std::string_view text);

  // --- binary object serialisation ---
  // None for none.
  template <BinarySerializable T>
  static std::optional<std::vector<uint8_t>> SerializeToByteArray(const T* object);
  // None for no bytes. Throws std::invalid_argument when the bytes hold another type and
  // std::runtime_error when they are malformed.
  template <BinarySerializable T>
  static std::optional<T> Deserialize(std::span<const uint8_t> bytes);
  // A vector as three floats, x, y, z.
  static void WriteVector3(ByteWriter& w, const engine::Vector3& v) {
    w.WriteFloat(v.x);
    w.WriteFloat(v.y);
    w.WriteFloat(v.z);
  }
  static engine::Vector3 ReadVector3(ByteReader& r) {
    const float x = r.ReadFloat(), y = r.ReadFloat(), z = r.ReadFloat();
    return {x, y, z};
  }

  // --- numbers and texts ---
  static double DoubleLerp(double from, double to, double t) { return from + (to - from) * t; }
  static double DoubleAbs(double v) { return v > 0 ? v : -v; }
  static float InverseLerpUnclamped(float a, float b, float value) { return (value - a) / (b - a); }
  // accuracy × (cost / accuracy in single precision, cut toward zero); 0 for accuracy 0.
  static int32_t ReoundCost(int32_t cost, int32_t accuracy);
  // Wraps the text's words so that a line's running length (each word's length + 1) stays
  // within the width; every word is followed by a blank and every line by "\n". Lengths
  // count UTF-16 units.
  static std::string FixMultiLineString(int width, std::string_view text);

  // --- Persian time texts ---
  // 1 day 2 h 3 min 4 s: 1:2:03':04"
  static std::string RemainTimeToText(const CTime& time);
  // 1 day 2 h 3 min: 26:03'
  static std::string RemainTimeToTextShort(const CTime& time);
  // 2d 05:07' / 05:07' / 07':09" / 09"
  static std::string GetRemainTime(TimeSpan span);
  // Persian words: 2ساعت و 5ثانیه
  static std::string TimeToText(const CTime& time);
  // A chat message's time against the server's current date (ServerTime).
  static std::string DateTimeToString(DateTime date);

  // --- random plates ---
  // Writes a plate drawn from the engine's generator seeded with `seed` under "pelak" and a
  // city number under "pelak.cityNo"; the generator is left as it was.
  static void SetRandomPelak(ICarRecord& car, int32_t seed);
};

template <BinarySerializable T>
std::optional<std::vector<uint8_t>> Util_old::SerializeToByteArray(const T* object) {
  if (!object) return std::nullopt;
  ByteWriter writer;
  writer.WriteText(T::kSerialName);
  object->Serialize(writer);
  return writer.Take();
}

template <BinarySerializable T>
std::optional<T> Util_old::Deserialize(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  ByteReader reader(bytes);
  if (reader.ReadText() != std::string_view(T::kSerialName))
    throw std::invalid_argument("serialised object is of another type");
  T out = T::Deserialize(reader);
  if (!reader.AtEnd()) throw std::runtime_error("serialised object has bytes after its end");
  return out;
}

}  // namespace Velmo::Core
