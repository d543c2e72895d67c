#pragma once
// The wrong-way indicator of the race screen: shown while the local car drives backwards.
// The scene's instance is `p`.
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animation;
}  // namespace engine

namespace race {

class InverseIndicator : public engine::Component {
 public:
  static InverseIndicator* p();
  static constexpr const char* kShowClip = "InverseShow";
  static constexpr const char* kLoopClip = "InverseLoop";
  static constexpr const char* kHideClip = "InverseHide";

  engine::Ref<engine::Object> view;  // the root shown and hidden
  bool showing = false;
  int timesShown = 0;  // how often it came up
  engine::Ref<engine::Animation> anim;

  void Awake() override;
  void OnDestroy() override;
  void Show();
  void Hide();

 private:
  engine::Routine HideAfterClip(float seconds);
};

}  // namespace race
