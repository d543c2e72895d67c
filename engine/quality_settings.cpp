/*
 * Holds one level in the run's state, starting at 0 and clamped when set, so readers get a valid
 * level.
 */
#include "engine/quality_settings.h"

#include <algorithm>

#include "engine/runtime.h"

namespace engine {

namespace {
struct Quality {
  int level = 0;
};
}  // namespace

int QualitySettings::GetQualityLevel() { return State<Quality>().level; }

void QualitySettings::SetQualityLevel(int level) { State<Quality>().level = std::clamp(level, 0, kLevels - 1); }

}  // namespace engine
