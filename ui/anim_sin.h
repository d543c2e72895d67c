#pragma once
// Sine wobbles of position, rotation or scale, applied after each frame:
// value_k = sin(speed_k x t + offset_k) x area_k + base_k, t the game time, base the start
// value (or, additive, the current value).
#include "engine/object.h"

namespace ui {

class Anim_Sin_Base : public engine::Component {
 public:
  engine::Vector3 area{0.0f}, speed{0.0f}, offset{0.0f};
  bool additive = false;

  void Start() override { first = Read(); }
  void LateUpdate() override;

 protected:
  virtual engine::Vector3 Read() const = 0;
  virtual void Write(const engine::Vector3& v) = 0;
  engine::Vector3 first{0.0f};
};

class Anim_Sin_Pos : public Anim_Sin_Base {
 protected:
  engine::Vector3 Read() const override { return transform().localPosition(); }
  void Write(const engine::Vector3& v) override { transform().set_localPosition(v); }
};

class Anim_Sin_Rot : public Anim_Sin_Base {
 public:
  bool workInEditor = false;  // not used
  void Refresh() { Anim_Sin_Base::LateUpdate(); }
  void LateUpdate() override { Refresh(); }

 protected:
  engine::Vector3 Read() const override { return transform().localEulerAngles(); }
  void Write(const engine::Vector3& v) override { transform().set_localEulerAngles(v); }
};

class Anim_Sin_Scale : public Anim_Sin_Base {
 protected:
  engine::Vector3 Read() const override { return transform().localScale(); }
  void Write(const engine::Vector3& v) override { transform().set_localScale(v); }
};

}  // namespace ui
