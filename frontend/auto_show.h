#pragma once
// The first-car scene "AutoShow", as far as start-up needs it until the car shop stands: the
// player who has no car gets the first car of the catalogue, the first-car hint is marked shown,
// and the game goes on to "Menu".
#include "engine/object.h"

namespace frontend {

class AutoShowStandIn : public engine::Component {
 public:
  static constexpr const char* kHint = "first_firstCarBought";
  void Start() override;
};

}  // namespace frontend
