#pragma once
// Headless particle systems: they keep whether they emit, their rate and what they emitted,
// so tests can see what a screen would show.
#include <cstdint>

#include "engine/object.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second while playing
  };
  EmissionModule emission;
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5.0f;  // seconds a non-looping system plays

  void Play();
  void Stop();
  void Clear() { emitted_ = 0; }
  // Emits `count` particles at once, playing or not.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emission.enabled; }
  // Particles emitted so far, bursts and rate together.
  int64_t emittedCount() const { return emitted_; }
  int playCount() const { return plays_; }

  void Awake() override;
  void Update() override;

 private:
  bool playing_ = false;
  float playTime_ = 0.0f;
  float owed_ = 0.0f;
  int64_t emitted_ = 0;
  int plays_ = 0;
};

}  // namespace engine
