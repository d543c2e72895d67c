#pragma once
// Small scene components: a spinner, animation-event relays to sounds and camera shakes, a
// countdown digit, screen fitting, a sorting order, nested templates and track scatter settings.
#include <functional>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/object_template.h"
#include "engine/renderer.h"

namespace ui {

class Rotate : public engine::Component {
 public:
  float speed = 90.0f;  // degrees per second about the object's own up axis
  void Update() override;
};

// A camera that animation events can shake; the race camera and the interface camera's shake
// implement it.
class ShakeableCamera {
 public:
  virtual ~ShakeableCamera() = default;
  virtual void Shake(float value, float time) = 0;
};

class AnimEventTools : public engine::Component {
 public:
  engine::Ref<engine::Component> camera;    // the race camera (a ShakeableCamera)
  engine::Ref<engine::Component> uiCamera;  // an interface camera shake (a ShakeableCamera)
  float time = 1.0f;

  // The scene's interface camera shake, used when `uiCamera` is not set; the race sets it.
  static std::function<ShakeableCamera*()>& sceneUICameraShake();

  void ShakeCamera(float value);
  void PlaySoundFx(int index);
  const engine::MethodTable& methods() const override;
};

class AnimFx : public engine::Component {
 public:
  void PlayFX(int index);
  void PlayClick(int index);
  const engine::MethodTable& methods() const override;
};

class CountDowner : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> texts;
  engine::Ref<engine::Animation> anim;
  void Awake() override { anim = GetComponent<engine::Animation>(); }
  // Exactly texts[i] active; an index without a digit leaves none shown.
  void Show(int i);
  const engine::MethodTable& methods() const override;
};

class MatchScreenSize : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;  // the orthographic interface camera
  void Start() override { Init(engine::Camera::main()); }
  // Draws the camera's view into a texture of the resolution level, shown full-screen on this quad.
  void Init(engine::Camera* camera);
};

class FillScreenSize : public engine::Component {
 public:
  float sizeX = 1.0f, sizeY = 1.0f;
  bool fitX = false, fitY = false, keepAspect = false;
  engine::Ref<engine::Camera> UICamera;
  void Start() override;
  void Init(engine::Camera* camera);
};

class ScreenPos : public engine::Component {
 public:
  bool xEnabled = true, yEnabled = true;
  float x = 0.0f, y = 0.0f;
  engine::Ref<engine::Camera> UICamera;
  void Start() override { Locate(); }
  void Locate();
};

class SortLayer : public engine::Component {
 public:
  int orderInLayer = 0;
  engine::Ref<engine::Renderer> renderer;
  void Start() override;
};

class NestedTemplate : public engine::Component {
 public:
  engine::ObjectTemplate objectTemplate;  // the template field
  engine::Ref<engine::Object> instanceTemplate;
  bool isInit = false;

  void Awake() override { Make(); }
  template <class T>
  T* GetNestedComponent() {
    Make();
    engine::Object* o = instanceTemplate.get();
    return o ? o->GetComponent<T>() : nullptr;
  }

 private:
  void Make();
};

// Settings for scattering template objects along a track path in the editor; nothing at run
// time. The path is the object that holds the track's centre line.
class InstanceMaker : public engine::Component {
 public:
  engine::Ref<engine::Object> curve;
  std::vector<engine::Ref<engine::Object>> sourceObjects;
  float minOffsetProcess = 0.0f, maxOffsetProcess = 0.0f;
  bool physics = false;
  int physicsLayer = 0;
  bool randomSeed = true;
  int seed = 0;
  bool autoPlace = false;  // the setting "auto"
  int maxCount = 0, count = 0;
  float space = 0.0f;
  bool randomYRotation = false;
  float yAngleOffsetFrom = 0.0f, yAngleOffsetTo = 0.0f;
  float extrude = 0.0f;
  bool rndExtrude = false;
  float rndExtrudeFrom = 0.0f, rndExtrudeTo = 0.0f;
};

}  // namespace ui
