#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine {
namespace {

uint32_t U32(std::span<const unsigned char> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(std::span<const unsigned char> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}  // namespace

AudioClip::AudioClip(std::string name, int samples, int channels, int frequency)
    : name_(std::move(name)),
      samples_(std::max(0, samples)),
      channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)) {}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, std::span<const unsigned char> b,
                                              std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return fail("not a WAV file");
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    if (size > b.size() - body) return fail("truncated chunk");
    if (id == "fmt ") {
      if (size < 16) return fail("short format chunk");
      if (U16(b, body) != 1) return fail("not PCM");
      channels = U16(b, body + 2);
      rate = static_cast<int>(U32(b, body + 4));
      bits = U16(b, body + 14);
      if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16)) return fail("unsupported format");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail("data before format");
      const size_t bytesPerSample = static_cast<size_t>(bits / 8);
      const size_t frames = size / (bytesPerSample * static_cast<size_t>(channels));
      auto clip = std::make_shared<AudioClip>(name, static_cast<int>(frames), channels, rate);
      clip->data.reserve(frames * static_cast<size_t>(channels));
      for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
        const size_t p = body + i * bytesPerSample;
        const float v = bits == 16 ? static_cast<int16_t>(U16(b, p)) / 32768.0f : (b[p] - 128) / 128.0f;
        clip->data.push_back(v);
      }
      return clip;
    }
    at = body + size + (size & 1u);
  }
  return fail("no data chunk");
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
  std::string file = name;
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".wav") != 0) file += ".wav";
  const auto bytes = Resources::LoadBytes(file);
  if (!bytes) {
    Log::Error("Audio clip '" + name + "' not found");
    return nullptr;
  }
  std::string why;
  auto clip = FromWav(name, *bytes, &why);
  if (!clip) Log::Error("Audio clip '" + name + "' unreadable: " + why);
  return clip;
}

AudioMixer::AudioMixer(std::string name, std::vector<std::string> exposed) : name_(std::move(name)) {
  for (auto& p : exposed) parameters_[p] = {};
}

bool AudioMixer::SetFloat(const std::string& parameter, float value) {
  auto it = parameters_.find(parameter);
  if (it == parameters_.end()) return false;
  it->second.value = value;
  ++it->second.sets;
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& value) const {
  auto it = parameters_.find(parameter);
  if (it == parameters_.end()) return false;
  value = it->second.value;
  return true;
}

int AudioMixer::setCount(const std::string& parameter) const {
  auto it = parameters_.find(parameter);
  return it == parameters_.end() ? 0 : it->second.sets;
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  playing_ = false;
  sounding_.clear();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  playing_ = clip != nullptr;
  ++plays_;
}

void AudioSource::Stop() {
  playing_ = false;
  sounding_.clear();
}

void AudioSource::Pause() { playing_ = false; }

void AudioSource::set_time(float seconds) {
  const float len = clip ? clip->length() : 0.0f;
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, len) : 0.0f;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  OneShot s{oneShot->name(), volumeScale, Time::timeAsDouble(), oneShot->length()};
  log_.push_back(s);
  sounding_.push_back(s);
}

std::vector<AudioSource::OneShot> AudioSource::soundingOneShots() const { return sounding_; }

void AudioSource::Update() {
  const float dt = Time::deltaTime();
  for (auto& s : sounding_) s.remaining -= dt;
  std::erase_if(sounding_, [](const OneShot& s) { return s.remaining <= 0.0f; });
  if (!playing_ || !clip) return;
  const float len = clip->length();
  time_ += dt * pitch;
  if (time_ >= len || time_ < 0.0f) {
    if (loop && len > 0.0f) {
      time_ = std::fmod(time_, len);
      if (time_ < 0.0f) time_ += len;
    } else {
      time_ = std::clamp(time_, 0.0f, len);
      playing_ = false;
    }
  }
}

}  // namespace engine
