#include "vehicle/detail/clip_library.h"

#include <map>

#include "engine/runtime.h"

namespace vehicle {

namespace {

// The clips read in the current run, by name; none for a clip that could not be read.
struct Clips {
  std::map<std::string, std::shared_ptr<engine::AudioClip>> byName;
};

}  // namespace

std::shared_ptr<engine::AudioClip> ClipLibrary::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& clips = engine::State<Clips>().byName;
  const auto it = clips.find(name);
  if (it != clips.end()) return it->second;
  auto clip = engine::AudioClip::Load(name);  // logs when it cannot
  clips[name] = clip;
  return clip;
}

}  // namespace vehicle
