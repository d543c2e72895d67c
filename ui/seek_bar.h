#pragma once
// The value widgets: the slider SeekBar (tells its target by handler name), the bar
// ProgressBar (display only). Where a range or length is empty the widget stays still.
#include <string>

#include "engine/camera.h"
#include "engine/pointer.h"

namespace ui {

class SeekBar : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<engine::Object> obj;
  std::string onSeek;
  std::string onChange;
  engine::Ref<engine::Object> seek;
  engine::Ref<engine::Object> bar;
  float value = 0.0f;
  float min = 0.0f, max = 1.0f;
  float width = 5.0f;
  float step = 0.0f;  // scene data that no operation uses
  engine::Ref<engine::Camera> UICamera;
  bool isX = true, isY = false;

  void SetValue(float v);

  void Start() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;

 private:
  void Place();
};

class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Object> progressView;
  engine::Ref<engine::Object> progresEndView;
  engine::Ref<engine::Object> progressStartView;
  float progress = 0.0f;
  float min = 0.0f, max = 1.0f;
  float width = 1.0f;

  void Set(float v) { Apply(v, true); }
  void SetWithoutHideZero(float v) { Apply(v, false); }
  void SetMin(float v) { min = v; }
  void SetMax(float v) { max = v; }

 private:
  void Apply(float v, bool hideAtZero);
};

}  // namespace ui
