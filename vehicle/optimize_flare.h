#pragma once
// A light flare: of the scenery (static: asleep and hidden beyond 90 m of the camera, woken by
// the camera point of the scenery triggers) or of a car's lights and nitro flames (dynamic:
// always awake, driven by SetState). Its parts fade with the camera's distance and heading.
#include <cstdint>

#include "engine/curve.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/sprite.h"

namespace engine {
class SphereCollider;
}  // namespace engine

namespace vehicle {

class OptimizeFlare : public engine::Component {
 public:
  enum class State : int32_t { Off = 0, Low = 1, High = 2 };
  static constexpr float showDistance = 90.0f;
  static constexpr float kFullFrom = 81.0f;

  // Scene data. Flares default to dynamic, as a car's are; scenery sets `isDinamic` false
  // before the flare wakes.
  bool isDinamic = true;
  bool haloRotate = true;
  bool useCurve = true;
  engine::AnimationCurve xDirectionLimit;  // brightness by 180 minus the camera's relative heading
  engine::Ref<engine::SpriteRenderer> pointSprite, haloSprite, flareSprite, opticaFlare;

  // State.
  bool a = false;  // the camera point is inside the range
  bool e_pointSprite = false, e_haloSprite = false, e_flareSprite = false, e_opticaFlare = false;
  float rotSeed = 3.0f;
  float targetBrightness = 1.0f;  // the brightness the flare moves toward
  float power = 0.0f;
  int optmz = 0;
  State state = State::High;
  int stateChanges = 0;

  // Off 0, Low 0.3, High 1; other values are ignored.
  void SetState(State s);
  // 0 hides the parts, 1 shows them, 2 applies the brightness.
  void Refresh(int mode);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Object> r_;  // the child "r"
  engine::Ref<engine::SphereCollider> sphere_;
  engine::SubscriptionId enterId_ = 0, exitId_ = 0;
  bool awake_ = false;
};

}  // namespace vehicle
