#pragma once
// The seeded random generator: xoshiro128** seeded through splitmix32, so every
// client that sets the same seed draws the same numbers.
#include <array>
#include <cstdint>

#include "engine/math.h"

namespace engine {

class RandomGenerator {
 public:
  using State = std::array<uint32_t, 4>;

  explicit RandomGenerator(int32_t seed = 0) { InitState(seed); }

  void InitState(int32_t seed);
  int32_t seed() const { return seed_; }
  const State& state() const { return state_; }
  void set_state(const State& s) { state_ = s; }

  uint32_t NextUInt();
  // Uniform in [0, 1].
  float value();
  // Uniform in [min, max] (inclusive).
  float Range(float min, float max);
  // Uniform in [min, max); min when max <= min.
  int32_t Range(int32_t min, int32_t max);
  double NextDouble();  // [0, 1)
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();

 private:
  int32_t seed_ = 0;
  State state_{};
};

// The one shared generator of the engine.
class Random {
 public:
  static RandomGenerator& shared();
  static void InitState(int32_t seed) { shared().InitState(seed); }
  static int32_t seed() { return shared().seed(); }
  static RandomGenerator::State state() { return shared().state(); }
  static void set_state(const RandomGenerator::State& s) { shared().set_state(s); }
  static float value() { return shared().value(); }
  static float Range(float min, float max) { return shared().Range(min, max); }
  static int32_t Range(int32_t min, int32_t max) { return shared().Range(min, max); }
  static Vector3 insideUnitSphere() { return shared().insideUnitSphere(); }
  static Vector2 insideUnitCircle() { return shared().insideUnitCircle(); }
  static Vector3 onUnitSphere() { return shared().onUnitSphere(); }
};

}  // namespace engine
