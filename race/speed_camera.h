#pragma once
// A speed camera beside the track: it records the local car's speed when the car passes within
// its radius at or above its set speed, then waits until the car is more than twice the radius
// away before it can record again. Every camera of the loaded scene is in `allSpeedCams`.
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class SpeedCamera : public engine::Component {
 public:
  using OnMaxSpeedReached = std::function<void(float kmh)>;

  static std::vector<SpeedCamera*>& allSpeedCams();
  // The speed as the banner writes it: one optional decimal, no leading zero ("120.5", "80").
  static std::string SpeedText(float kmh);

  float radius = 10.0f;
  engine::Vector3 pos{0.0f};
  float maxSpeed = 80.0f;  // km/h

  // Makes the callback the only one told of a capture.
  void SetOnMaxSpeedReached(OnMaxSpeedReached callback);
  // Adds a callback beside the others.
  engine::SubscriptionId Subscribe(OnMaxSpeedReached callback);
  void Unsubscribe(engine::SubscriptionId id) { onMaxSpeedReched.Unsubscribe(id); }
  bool armed() const { return canCapture; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FindCar();
  void Capture(float kmh);

  engine::Ref<vehicle::Car> currentCar;
  bool canCapture = true;
  engine::Event<float> onMaxSpeedReched;
  bool carCaptured = false;
  engine::Vector3 ppos{0.0f};
};

}  // namespace race
