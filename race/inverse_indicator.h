#pragma once
// The wrong-way indicator of the race screen: shown while the local car drives backwards.
// The scene's instance is `p`.
#include "engine/object.h"

namespace race {

class InverseIndicator : public engine::Component {
 public:
  static InverseIndicator* p();

  engine::Ref<engine::Object> view;
  bool showing = false;
  int timesShown = 0;  // how often it came up

  void Awake() override;
  void OnDestroy() override;
  void Show();
  void Hide();
};

}  // namespace race
