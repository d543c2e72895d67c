#include "engine/animation.h"

#include <cmath>

#include "engine/time.h"

namespace engine {

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  for (auto& s : states_)
    if (s.clip->name == clip->name) {
      s.clip = std::move(clip);
      return;
    }
  AnimationState s;
  s.clip = std::move(clip);
  states_.push_back(std::move(s));
  if (defaultClip.empty()) defaultClip = states_.back().clip->name;
}

void Animation::AddClip(const std::string& name, float length, WrapMode wrap) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->wrapMode = wrap;
  AddClip(std::move(clip));
}

AnimationState* Animation::GetState(const std::string& name) {
  for (auto& s : states_)
    if (s.clip->name == name) return &s;
  return nullptr;
}

const AnimationState* Animation::GetState(const std::string& name) const {
  for (const auto& s : states_)
    if (s.clip->name == name) return &s;
  return nullptr;
}

float Animation::GetClipLength(const std::string& name) const {
  const AnimationState* s = GetState(name);
  return s ? s->clip->length : 0.0f;
}

void Animation::Begin(AnimationState& s) {
  s.enabled = true;
  history_.push_back(s.clip->name);
}

bool Animation::Play(const std::string& name) {
  AnimationState* target = GetState(name);
  if (!target) return false;
  for (auto& s : states_)
    if (&s != target) s.enabled = false;
  if (!target->enabled) {
    // A finished clip that was not rewound starts over.
    if (target->clip->wrapMode == WrapMode::Once && target->time >= target->clip->length) target->time = 0.0f;
    Begin(*target);
  }
  return true;
}

void Animation::PlayQueued(const std::string& name) {
  if (!GetState(name)) return;
  if (!isPlaying())
    Play(name);
  else
    queued_.push_back(name);
}

void Animation::Rewind(const std::string& name) {
  if (AnimationState* s = GetState(name)) s->time = 0.0f;
}

void Animation::Rewind() {
  for (auto& s : states_) s.time = 0.0f;
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled = false;
    s->time = 0.0f;
  }
}

void Animation::Stop() {
  for (auto& s : states_) {
    s.enabled = false;
    s.time = 0.0f;
  }
  queued_.clear();
}

bool Animation::IsPlaying(const std::string& name) const {
  const AnimationState* s = GetState(name);
  return s && s->enabled;
}

bool Animation::isPlaying() const {
  for (const auto& s : states_)
    if (s.enabled) return true;
  return false;
}

void Animation::Start() {
  if (playAutomatically && !defaultClip.empty() && !isPlaying()) Play(defaultClip);
}

void Animation::Update() {
  const float dt = Time::deltaTime();
  for (size_t i = 0; i < states_.size(); ++i) {
    if (!states_[i].enabled) continue;
    const std::shared_ptr<const AnimationClip> clip = states_[i].clip;  // events may change the states
    const float before = states_[i].time;
    float after = before + dt * states_[i].speed;
    const float len = clip->length;
    bool ended = false;
    if (clip->wrapMode == WrapMode::Once && after >= len) {
      after = len;
      ended = true;
    }
    for (const auto& e : clip->events) {
      bool due = e.time > before && e.time <= after;
      if (!due && clip->wrapMode != WrapMode::Once && len > 0.0f && after > len)
        due = e.time <= after - len;  // passed again after wrapping
      if (due && !gameObject().SendMessage(e.functionName, e.parameter))
        Log::Error("AnimationEvent '" + e.functionName + "' on '" + gameObject().name() + "' has no receiver");
    }
    if (i >= states_.size() || states_[i].clip != clip) continue;
    AnimationState& s = states_[i];
    if (ended) {
      s.time = after;
      s.enabled = false;
    } else if (clip->wrapMode == WrapMode::ClampForever) {
      s.time = std::min(after, len);
    } else if (len > 0.0f && after > len) {
      s.time = std::fmod(after, len);
    } else {
      s.time = after;
    }
  }
  if (!queued_.empty() && !isPlaying()) {
    const std::string next = queued_.front();
    queued_.erase(queued_.begin());
    Play(next);
  }
}

}  // namespace engine
