/*
 * Keeps loaded clips in a map by name, so a repeated request shares the first load's result, a
 * failed one included, until the runtime's reset hook empties the map.
 */
#include "vehicle/clip_library.h"

#include <map>

#include "engine/loop.h"

std::shared_ptr<engine::AudioClip> ClipLibrary::Get(const std::string& name) {
  static std::map<std::string, std::shared_ptr<engine::AudioClip>>* clips = [] {
    static std::map<std::string, std::shared_ptr<engine::AudioClip>> m;
    engine::Runtime::AddResetHook([] { m.clear(); });
    return &m;
  }();
  if (name.empty()) return nullptr;
  const auto it = clips->find(name);
  if (it != clips->end()) return it->second;
  auto clip = engine::AudioClip::Load(name);  // logs when it cannot
  (*clips)[name] = clip;
  return clip;
}
