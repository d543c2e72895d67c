/*
 * Maps each race type to a constant string spelled like its enumerator.
 */
#include "race/game_property.h"

namespace race {

const char* GameTypeName(GameProperty::GameType type) {
  using T = GameProperty::GameType;
  switch (type) {
    case T::onlineLeague: return "onlineLeague";
    case T::offlineRace: return "offlineRace";
    case T::offlineSpeed: return "offlineSpeed";
    case T::offlinedrift: return "offlinedrift";
    case T::offlineLader: return "offlineLader";
    case T::testMode: return "testMode";
    case T::onlineDuel: return "onlineDuel";
    case T::tutorial: return "tutorial";
    case T::onlineFriendly: return "onlineFriendly";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; the switch has no
  // default, so compilers can warn about an unnamed type.
  return "unknown";
}

}  // namespace race
