/*
 * A seeded generator whose draws all step the same four words through NextUInt, so equal seeds and
 * equal call order give equal results. Adding, dropping or reordering a draw shifts everything
 * after it.
 */
#include "engine/random.h"

#include "engine/runtime.h"

namespace engine {
namespace {

uint32_t SplitMix32(uint32_t& x) {
  uint32_t z = (x += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

// k must lie in 1 to 31, since a shift by 32 is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void RandomGenerator::InitState(int32_t seed) {
  seed_ = seed;
  uint32_t x = static_cast<uint32_t>(seed);
  for (auto& s : state_) s = SplitMix32(x);
  // From an all-zero state NextUInt would return zero forever.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

uint32_t RandomGenerator::NextUInt() {
  const uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
  // Taken before state_[1] changes below; the order of these steps defines the sequence.
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

float RandomGenerator::value() {
  // 24 random bits over [0, 2^24], both ends reachable.
  const uint32_t bits = NextUInt() % 16777217u;
  // A float holds every whole number up to 2^24 exactly, so nothing is rounded.
  return static_cast<float>(bits) / 16777216.0f;
}

float RandomGenerator::Range(float min, float max) { return min + (max - min) * value(); }

// max is excluded. The draw is scaled by the span and the top 32 bits kept: for 10 to 14 the span
// is 4, and a draw of 0x80000000 gives 2, so 12. An empty range returns min without using a draw.
int32_t RandomGenerator::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  const uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int32_t>(min + static_cast<int64_t>(r));
}

double RandomGenerator::NextDouble() {
  // Takes 27 and 26 bits, hi first, for 53 in all; divided by 2^53 the result stays below 1.
  const uint64_t hi = NextUInt() >> 5, lo = NextUInt() >> 6;
  return static_cast<double>((hi << 26) | lo) / 9007199254740992.0;
}

// The coordinates are drawn one statement each, x first: the compiler picks the order in which
// a call's arguments run, and another build would draw them into other coordinates.
Vector3 RandomGenerator::insideUnitSphere() {
  // Points in the cube's corners are thrown away, not scaled in, which keeps the spread even; the
  // number of draws therefore varies.
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    const Vector3 v(x, y, z);
    if (Vec3::SqrMagnitude(v) <= 1.0f) return v;
  }
}

Vector2 RandomGenerator::insideUnitCircle() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const Vector2 v(x, y);
    if (v.x * v.x + v.y * v.y <= 1.0f) return v;
  }
}

Vector3 RandomGenerator::onUnitSphere() {
  for (;;) {
    const Vector3 v = insideUnitSphere();
    const float m = Vec3::Magnitude(v);
    // Very short vectors are drawn again, as dividing by a length near zero would be inaccurate or
    // fail.
    if (m > 1e-3f) return v / m;
  }
}

namespace {
// The run's shared generator, seeded with 0.
struct SharedRandom {
  RandomGenerator generator{0};
};
}  // namespace

RandomGenerator& Random::shared() { return State<SharedRandom>().generator; }

}  // namespace engine
