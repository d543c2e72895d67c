/*
 * Converts between a value in min..max and a fraction of a length. A drag on the slider turns the
 * pointer position into a value, reports it through onSeek and then redraws; release reports
 * through onChange. SetValue redraws without calling either handler. The progress bar runs the
 * conversion one way, from value to view.
 */
#include "ui/seek_bar.h"

#include "engine/input.h"
#include "ui/btn.h"
#include "ui/detail/send_handler.h"

namespace ui {

using engine::Mathf::Clamp;

void SeekBar::Start() { UICamera = FindUICamera(); }

void SeekBar::Place() {
  if (max == min) return;  // an empty range: the knob stays where it is
  // For a range of 10 to 20, value 15 gives 0.5, and a width of 5 puts the knob at 2.5.
  const float f = (value - min) / (max - min);
  if (auto* s = seek.get())
    s->transform().set_localPosition(isX ? engine::Vector3(f * width, 0, 0) : engine::Vector3(0, f * width, 0));
  if (auto* b = bar.get()) b->transform().set_localScale({f, 1, 1});
}

void SeekBar::SetValue(float v) {
  value = Clamp(v, min, max);
  Place();
}

void SeekBar::OnMouseDrag() {
  if (!isX && !isY) return;
  if (width == 0.0f) return;
  if (!UICamera) UICamera = FindUICamera();
  engine::Camera* cam = UICamera.get();
  if (!cam) return;
  const engine::Vector3 p = cam->ScreenToWorldPoint(engine::Input::mousePosition());
  const engine::Vector3 me = transform().position();
  // The track starts at this object's own position. With width 5, a pointer 2 units along gives
  // 0.4; beyond the ends it is held at 0 or 1.
  const float f = engine::Mathf::Clamp01(isX ? (p.x - me.x) / width : (p.y - me.y) / width);
  value = engine::Mathf::LerpUnclamped(min, max, f);
  if (obj && !onSeek.empty()) SendHandler(obj.get(), onSeek, value);
  Place();
}

void SeekBar::OnMouseUp() {
  if (obj && !onChange.empty()) SendHandler(obj.get(), onChange, value);
}

void ProgressBar::Apply(float v, bool hideAtZero) {
  progress = Clamp(v, min, max);
  if (max == min) return;  // an empty range: the bar stays as it is
  const float f = (progress - min) / (max - min);
  if (auto* p = progressView.get()) {
    engine::Vector3 s = p->transform().localScale();
    s.x = f;
    p->transform().set_localScale(s);
  }
  if (auto* e = progresEndView.get()) {
    engine::Vector3 pos = e->transform().localPosition();
    pos.x = f * width;
    e->transform().set_localPosition(pos);
    // The exact comparison works because a value at or below min is clamped to min, which makes f
    // exactly 0.
    e->SetActive(!hideAtZero || f != 0.0f);
  }
  if (auto* s = progressStartView.get()) s->SetActive(!hideAtZero || f != 0.0f);
}

}  // namespace ui
