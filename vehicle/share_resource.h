#pragma once
// The shared tuning the AI drivers read: road angle to steering, power difference to gas level,
// and the metres the player is ahead to a gas factor. Loaded from the content "ai/tuning" on
// first use; a curve missing there is logged once and the built-in default takes its place.
#include <string>

#include "engine/curve.h"

class ShareResource {
 public:
  static ShareResource& instance();

  engine::AnimationCurve ai_roadAngleToSteer;
  engine::AnimationCurve ai_deltaPowerToMul;
  engine::AnimationCurve aiDeltaDistanceToAdditiveGas;

  // Reads the three curves from a content record; false when the record is missing or unreadable
  // (the defaults stay). Each curve the record lacks or spoils keeps its default, with a warning.
  bool Load(const std::string& name);
  void SetDefaults();
};
