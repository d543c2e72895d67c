#pragma once
// The car clips by resource name, each read once per run; a missing or unreadable clip is logged
// and answers none, so the sound that would play it stays silent.
#include <memory>
#include <string>

#include "engine/audio.h"

namespace vehicle {

class ClipLibrary {
 public:
  // None for an empty name (no clip wanted) and for a clip that cannot be read.
  static std::shared_ptr<engine::AudioClip> Get(const std::string& name);
};

}  // namespace vehicle
