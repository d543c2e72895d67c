#pragma once
// The shared tuning of the run: the AI drivers' curves (road angle to steering, power difference
// to gas level, the metres the player is ahead to a gas factor, from the content "ai/tuning"),
// the tilt input curve, the nitro burst shown at pickups and flags, and the store the build is
// made for with its share titles (from the content "ShareResource"). Read when a run first uses
// it; a value missing there is logged and the built-in default takes its place.
#include <cstdint>
#include <string>

#include "engine/curve.h"
#include "engine/object_template.h"

namespace vehicle {

class ShareResource {
 public:
  enum class MarketType : int32_t { Cafebazaar = 0, GooglePlay = 1, Myket = 2 };

  static ShareResource& instance();

  MarketType marketType = MarketType::Cafebazaar;
  engine::AnimationCurve inputExpo;
  engine::AnimationCurve ai_roadAngleToSteer;
  engine::AnimationCurve ai_deltaPowerToMul;
  engine::AnimationCurve aiDeltaDistanceToAdditiveGas;

  // Reads the three curves from a content record; false when the record is missing or unreadable
  // (the defaults stay). Each curve the record lacks or spoils keeps its default, with a warning.
  bool Load(const std::string& name);
  void SetDefaults();
  // Reads the store kind, the share titles and the tilt curve; false when the record is missing
  // or unreadable (the defaults stay).
  bool LoadStore(const std::string& name);

  engine::ObjectTemplate nitroParticleTemplate;  // none: pickups and flags show no burst
  std::string shareTitleCafe;
  std::string shareTitleMyket;
};

}  // namespace vehicle
