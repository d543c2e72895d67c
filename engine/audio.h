#pragma once
// Headless audio: clips (made in code or read from 16-bit PCM WAV resources), sources that keep
// their play position, pitch (a negative pitch plays backwards), volume, loop, mute and the
// one-shots they were asked to play, and mixers with parameters set by name. Nothing is heard;
// everything is recorded for tests.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int samples, int channels, int frequency);
  // A mono or stereo clip from the bytes of a PCM WAV file (8 or 16 bits); none with a reason when unreadable.
  static std::shared_ptr<AudioClip> FromWav(const std::string& name, std::span<const unsigned char> bytes,
                                            std::string* error = nullptr);
  // The WAV resource of that name (".wav" added when missing); none, logged, when missing or unreadable.
  static std::shared_ptr<AudioClip> Load(const std::string& name);

  const std::string& name() const { return name_; }
  int samples() const { return samples_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.0f; }
  // Interleaved samples in -1..1 (empty for a clip made without data).
  std::vector<float> data;

 private:
  std::string name_;
  int samples_;
  int channels_;
  int frequency_;
};

class AudioMixer {
 public:
  explicit AudioMixer(std::string name, std::vector<std::string> exposedParameters = {});
  const std::string& name() const { return name_; }
  // False when the mixer exposes no parameter of that name.
  bool SetFloat(const std::string& parameter, float value);
  bool GetFloat(const std::string& parameter, float& value) const;
  int setCount(const std::string& parameter) const;

 private:
  struct Parameter {
    float value = 0.0f;
    int sets = 0;
  };
  std::string name_;
  std::map<std::string, Parameter> parameters_;
};

class AudioSource : public Component {
 public:
  struct OneShot {
    std::string clip;
    float volumeScale = 1.0f;
    double startTime = 0.0;  // game time
    float remaining = 0.0f;  // seconds still sounding
  };

  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixer> outputMixer;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  float spatialBlend = 0.0f;

  void Play();
  void Stop();  // stops the clip and cuts every one-shot still sounding
  void Pause();
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  bool isPlaying() const { return playing_; }
  // Play position in seconds, kept inside the clip.
  float time() const { return time_; }
  void set_time(float seconds);

  // Every one-shot asked for, in order, and those still sounding.
  const std::vector<OneShot>& oneShotLog() const { return log_; }
  std::vector<OneShot> soundingOneShots() const;
  int playCount() const { return plays_; }

  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool playing_ = false;
  float time_ = 0.0f;
  int plays_ = 0;
  std::vector<OneShot> log_;
  std::vector<OneShot> sounding_;
};

}  // namespace engine
