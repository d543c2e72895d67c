#pragma once
// The small car badge of rows that show a stored car record: its code name and score. The
// record is not the player's shown car, so the fuel gauges stay hidden.
#include <string>

#include "engine/object.h"
#include "engine/sprite.h"
#include "ui/shadow_text.h"

namespace garage {

class CarData;

class CarLogoNameViewer : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> logoRenderer;
  engine::Ref<ui::ShadowText> nameText, scoreTxt;
  engine::Ref<engine::Object> fuelProgress, InfinityFuelProgress, upgradeEffect;
  float scoreLerp = 0.0f;
  int oldCarScore = 0;
  bool isUserCar = false;

  // Shows the record's code name and its "score" (0 when it has none).
  void SetCarData(CarData& record);
  void UpdateFuel();
};

}  // namespace garage
