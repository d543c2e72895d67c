#pragma once
// The base of the race director and of every race mode: the race request it runs and whether
// its race is under way. A mode keeps a static instance that the result pages read.
#include "engine/object.h"
#include "race/game_property.h"

namespace race {

class BaseGameManager : public engine::Component {
 public:
  GameProperty gameProperty;
  bool isGameRunning = false;

  virtual void InitGame(const GameProperty& gp) { (void)gp; }
  virtual void SetGameEnd() {}
};

}  // namespace race
