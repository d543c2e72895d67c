#pragma once
// The chase camera: it follows the player's car at a distance and field of view that grow with
// speed, rolls with the steering, shakes on hits, landings and nitro and at high speed, and
// tints the motion-blur overlay while nitro burns.
#include <memory>

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/event.h"
#include "engine/object.h"
#include "network/settings_menu.h"

namespace vehicle {
class Car;
struct CustomCollisionData;
}  // namespace vehicle

namespace engine {
struct Collision;
}  // namespace engine

namespace race {

class CarFollow : public engine::Component {
 public:
  static constexpr const char* kTargetPath = "SpinHeight/CameraTarget";

  float deltaY = 1.6f;
  float distance = 4.5f;
  float speed = 1.0f;
  float rotY = 0.0f, rotZ = 0.0f;
  engine::Ref<engine::Object> motionBlurObj;  // its renderer's material takes "_Color" and "_offset"
  engine::Color nitroImageEffectColor{0.2f, 0.4f, 1.0f, 1.0f}, nitroImageEffectColor1{1.0f, 0.3f, 0.1f, 1.0f};
  engine::Ref<vehicle::Car> currentCar;
  engine::Ref<engine::Object> target;
  engine::Ref<engine::Camera> cam;
  std::shared_ptr<Zandrel::SettingsMenu::GameSettings> settings;
  bool hasTarget = false;
  engine::Vector3 shakePos{0.0f}, shakeRot{0.0f}, gShakePos{0.0f}, gShakeRot{0.0f};
  float shakeVal = 0.0f, shakeTime = 0.0f, shakeValMinusStep = 0.0f, globalShakeVal = 0.0f;
  float maxSpeed = 200.0f, minSpeed = 40.0f;
  float maxFov = 85.0f, minFov = 65.0f;
  float minDis = 4.5f, maxDis = 4.1f;
  float targetFov = 65.0f, nitroFov = 0.0f, targetDistance = 4.5f;
  engine::Color addingColor = engine::Color::black();
  float offset = 0.0f;

  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

  void SetCar(vehicle::Car* car);
  engine::Camera* GetCamera() const { return cam.get(); }
  void ResetCameraToCar(float d);
  void Shake(float amplitude, float time);

 private:
  float CarKmh() const;
  void Unsubscribe();
  void OnCollisionEnter(const engine::Collision& c);
  void OnFrontStay(const vehicle::CustomCollisionData& data);
  void OnNitroStart(int level);
  void OnGround(float verticalSpeed);
  void MotionBlur(float kmh);
  engine::Material* BlurMaterial() const;

  engine::SubscriptionId frontId_ = 0, nitroId_ = 0, groundId_ = 0, hitId_ = 0;
};

// Shakes the interface camera around its rest position and size.
class UICameraShake : public engine::Component {
 public:
  static UICameraShake* p();

  engine::Vector3 firstPos{0.0f};
  float firstFov = 5.0f;
  engine::Vector3 shakePos{0.0f}, shakeRot{0.0f};
  float shakeVal = 0.0f, shakeTime = 0.0f, shakeValMinusStep = 0.0f, shakeFov = 0.0f;
  engine::Ref<engine::Camera> cam;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;
  void Shake(float amplitude, float time);
};

}  // namespace race
