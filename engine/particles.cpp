/*
 * Counts emission in whole particles and carries the fraction between frames: at rate 10 and a dt
 * of 0.25, 2.5 are owed, 2 counted and 0.5 kept.
 */
#include "engine/particles.h"

#include <cmath>

#include "engine/time.h"

namespace engine {

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // A Play during play keeps the elapsed time but still counts.
  if (!playing_) playTime_ = 0.0f;
  playing_ = true;
  ++plays_;
}

void ParticleSystem::Stop() {
  playing_ = false;
  owed_ = 0.0f;
}

void ParticleSystem::Emit(int count) {
  if (count > 0) emitted_ += count;
}

void ParticleSystem::Update() {
  if (!playing_) return;
  const float dt = Time::deltaTime();
  playTime_ += dt;
  if (emission.enabled && emission.rateOverTime > 0.0f) {
    owed_ += emission.rateOverTime * dt;
    const float whole = std::floor(owed_);
    emitted_ += static_cast<int64_t>(whole);
    owed_ -= whole;
  }
  if (!loop && playTime_ >= duration) Stop();
}

}  // namespace engine
