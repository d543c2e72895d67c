#pragma once
// Animation clips played, queued and rewound by name. Headless: a clip is a length, a wrap
// mode and its events; the player advances each playing state by the game frame time and
// sends a clip's events by name to its object when their time is passed.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::any parameter;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<AnimationEvent> events;
};

struct AnimationState {
  std::shared_ptr<const AnimationClip> clip;
  float time = 0.0f;
  float speed = 1.0f;
  bool enabled = false;  // playing
  const std::string& name() const { return clip->name; }
  float length() const { return clip->length; }
};

class Animation : public Component {
 public:
  bool playAutomatically = true;
  std::string defaultClip;  // played at start when playAutomatically

  void AddClip(std::shared_ptr<const AnimationClip> clip);
  void AddClip(const std::string& name, float length, WrapMode wrap = WrapMode::Once);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  // None when there is no clip of that name.
  AnimationState* GetState(const std::string& name);
  const AnimationState* GetState(const std::string& name) const;
  // The clip's length in seconds; 0 for an unknown name.
  float GetClipLength(const std::string& name) const;

  // Plays the clip from where it stands, stopping the others; false for an unknown name.
  bool Play(const std::string& name);
  bool Play() { return Play(defaultClip); }
  // Plays the clip once every other one has stopped.
  void PlayQueued(const std::string& name);
  void Rewind(const std::string& name);
  void Rewind();
  void Stop(const std::string& name);
  void Stop();
  bool IsPlaying(const std::string& name) const;
  bool isPlaying() const;

  // Every clip name that started playing, in order (what the screen showed).
  const std::vector<std::string>& playHistory() const { return history_; }

  void Start() override;
  void Update() override;

 private:
  void Begin(AnimationState& s);
  std::vector<AnimationState> states_;
  std::vector<std::string> queued_;
  std::vector<std::string> history_;
};

}  // namespace engine
