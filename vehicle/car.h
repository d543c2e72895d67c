/*
 * Keeps a car's tuning, inputs, motion state and part references in one class with mostly public
 * fields, so the factory, the drivers and the contact handlers all work on the same state. Tuning
 * and parts are filled in before the components wake. Inputs then arrive through GetInput or the
 * setters, the Simulate methods run from FixedUpdate and Update, and contacts change speed,
 * RotationY and SecondaryVelocity directly. Event fields carry the results to listeners, so the
 * car needs no knowledge of who they are.
 */
#pragma once
// The car: its own kinematic model, integrated each physics step (speed along the heading, the
// heading, a decaying sideways bounce, drift, nitro, air time), written into its transform and
// placed on the ground by line-casts. Who drives it is its control type: the local player, the
// AI driver, or `craft`, whose pose is set from outside each step.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "vehicle/car_nitro.h"
#include "vehicle/detail/local_angles.h"
#include "vehicle/optimize_flare.h"
#include "vehicle/physics_object.h"

namespace engine {
struct Collision;
class Collider;
}  // namespace engine

namespace vehicle {

class wheel;
class Exhaust;
class SkidmarkMaker;
class EngineSound;
class NestedPerfab;
class Sphere_Collider;
class CarColliderPhysics;

class Car : public engine::Component {
 public:
  // InstallUpgrade takes this same struct, and there the factory reads each value as a number from
  // 0 to 1 instead of the units below.
  struct CarStatus {
    float topSpeed = 0.0f;      // m/s
    float acceleration = 0.0f;  // the gas law adds acceleration / 10 m/s per second
    float handeling = 0.0f;
    float nitro = 0.0f;  // its integer part sets the bottles

    static CarStatus Lerp(const CarStatus& a, const CarStatus& b, float t);
    // Does not limit t: from topSpeed 50 to 70, a t of 1.2 gives 74, where Lerp stops at 70.
    static CarStatus LerpUnlcamped(const CarStatus& a, const CarStatus& b, float t);
  };

  // The factory accepts a row only when minSpeed is below maxSpeed; it does not compare rows with
  // each other.
  struct Gear {
    float minSpeed = 0.0f, maxSpeed = 0.0f;  // m/s, without nitro
    float accFactor = 0.0f;
    float minRpm = 0.0f, maxRpm = 0.0f;
  };

  // FixedUpdate branches on this: player and aiInput share the same move and drift code, while
  // craft has its own pair.
  enum class CarCtrlType : int32_t { player = 0, craft = 1, aiInput = 2 };

  using OnTriggerObjects = std::function<void(CustomCollisionData)>;
  using OnNitroStart = std::function<void(int)>;
  using OnNitroEnd = std::function<void(float)>;
  using OnDriftStart = std::function<void()>;
  using OnDriftEnd = std::function<void(float)>;
  using OnAirStart = std::function<void()>;
  using OnAirEnd = std::function<void(float)>;
  using CollidGround = std::function<void(float)>;
  using OnGearUp = std::function<void(int)>;
  using OnGearDown = std::function<void(int)>;

  // Raised from the front sphere's trigger-stay reports, so a listener must expect repeats during
  // one overlap.
  engine::Event<CustomCollisionData> onTriggerObjects;
  engine::Event<int> onNitroStart;
  engine::Event<float> onNitroEnd;
  engine::Event<> onDriftStart;
  // Carries driftDistance. A front contact raises it too, when it cuts a drift short.
  engine::Event<float> onDriftEnd;
  engine::Event<> onAirStart;
  engine::Event<float> onAirEnd;
  // The car listens to this itself: Start subscribes OnCollidGround.
  engine::Event<float> onCollidGround;
  engine::Event<int> onGearUp;
  engine::Event<int> onGearDown;

  // Starts false, so a new car ignores player input and outside poses until someone sets it.
  bool canMove = false;
  bool paused = false;
  CarCtrlType ctrlType = CarCtrlType::player;
  engine::Transform* body = nullptr;
  // The first two are the limits from the tuning. The preview starts as a copy of the current
  // status and has its own score, so trying an upgrade leaves the real one alone.
  CarStatus minCarStatus, maxCarStatus, currentCarStatus, previewCarStatus;
  int score = 0, previewScore = 0;
  // Speed without the nitro share; GetVelocity adds nitroSpeed.
  float speed = 0.0f;
  float InputMove = 0.0f;
  float InputSteer = 0.0f;
  float InputBrake = 0.0f;
  float InputDrift = 0.0f;
  bool InputNitro = false;
  float deltaForward = 0.0f;
  // Anchors at the wheel positions; the factory puts each wheel component on a child of its
  // anchor.
  engine::Transform *wheelFL = nullptr, *wheelFR = nullptr, *wheelBL = nullptr, *wheelBR = nullptr;
  // May be null, so the loops over them test each one.
  wheel *_wheelFL = nullptr, *_wheelFR = nullptr, *_wheelBL = nullptr, *_wheelBR = nullptr;
  EngineSound* engineAudio = nullptr;
  engine::Transform* wheelBodyRot = nullptr;
  engine::Transform* driftPivot = nullptr;
  int hitMask = 0;
  std::vector<Exhaust*> nitroObj;
  CarNitro carNitro;
  Sphere_Collider *frontCollider = nullptr, *backCollider = nullptr;
  std::vector<SkidmarkMaker*> skidmarks;
  bool isInAre = false;
  std::vector<Gear> gears;
  engine::ObjectTemplate collidParticlesTemplate;
  // Made at the first front contact and then moved from contact to contact.
  engine::Ref<engine::Object> collidParticles;
  // Scales the sideways push: against a fixed sphere, 3 m/s along the contact direction gives a
  // push of 6 m/s.
  float CollisionForce = 2.0f;
  // Scales the turn a sphere contact adds to RotationY, in degrees.
  float CollisionRotationForce = 10.0f;
  std::vector<NestedPerfab*> frontLightsNested, backLightsNested;
  std::vector<OptimizeFlare*> frontLights, backLights;
  CarColliderPhysics* carCollidPhysics = nullptr;
  bool fade = false;
  OptimizeFlare::State backLightsState = OptimizeFlare::State::Off;
  // The visibility the next toggle will apply, so true means the body is hidden now.
  bool nextFrameFade = false;
  float fadeTime = 0.0f;
  float flakePerSecond = 20.0f;
  bool lightsInited = false;
  // Seconds and metres since UpdateDriveTimeDistance last ran.
  float driveTime = 0.0f, driveDistance = 0.0f;
  float steer = 0.0f;
  // Contacts overwrite this value and FixedUpdate lets it fade to zero.
  engine::Vector3 SecondaryVelocity{0.0f};
  // Heading in degrees. Contacts add to it without wrapping, so it can leave the range 0 to 360.
  float RotationY = 0.0f;
  // Added to the position in SetPosition, including its height.
  engine::Vector3 SecondaryPosEffect{0.0f};
  engine::Vector3 lastPosition{0.0f}, velocity{0.0f}, lastVelocity{0.0f}, acceleration{0.0f};
  engine::Vector3 bufferBodyRotaton{0.0f}, bodyRotationTarget{0.0f};
  float bodyYBuffer = 0.0f;
  float airTime = 0.0f;
  int skipFrame = 9, skipFrameCount = 5;
  float bodyPosyOptimized = 0.0f;
  uint8_t skipFrameBodyRotation = 5;
  engine::Quaternion lastBodyRotation{0.0f, 0.0f, 0.0f, 0.0f};  // no target yet
  float nextNearCheckTime = 0.0f;
  bool prevNearResult = true;
  float driftValue = 0.0f, driftSpringBuffer = 0.0f;
  bool isInDrift = false;
  float brakeTime = 0.0f, steerTime = 0.0f;
  float driftDistance = 0.0f;
  float nitroSpeed = 0.0f;
  bool oldInputNitro = false;
  bool e_nitroObject = false;
  float nitroStartTime = -1.0f;
  int gearIndex = 0;
  float gearChangeTime = 0.0f;
  float Rpm = 0.0f;
  // Awake sets this to true, so a false given earlier is lost.
  bool collidOtherCars = true;
  // Scales the speed lost on road edges only; sphere contacts ignore it.
  float coliisonMultiplyer = 1.0f;

  // --- engine entry points ---
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  // --- inputs, pose and state (Part of the race, the AI and the menus) ---
  void Pause();
  void UnPause();
  void GetInput();
  // This and the next three setters store the value even while canMove is false; only
  // SetInputDrift checks it.
  void SetInputMove(float v) { InputMove = v; }
  void SetInputSteer(float v) { InputSteer = v; }
  void SetInputBrake(float v) { InputBrake = v; }
  void SetInputNitro(bool b) { InputNitro = b; }
  // For analogue sources: exactly 0.5 still counts as off.
  void SetInputNitro(float v) { InputNitro = v > 0.5f; }
  void SetInputDrift(float v) {
    if (canMove) InputDrift = v;
  }
  float GetInputMove() const { return InputMove; }
  float GetInputSteer() const { return InputSteer; }
  float GetInputBrake() const { return InputBrake; }
  float GetInputDrift() const { return InputDrift; }
  float GetInputNitro() const { return InputNitro ? 1.0f : 0.0f; }
  bool IsBrake() const { return InputBrake > 0.0f; }
  // Metres per second to km/h: speed 30 with nitroSpeed 5 shows 126.
  float GetSpeedKM() const { return (speed + nitroSpeed) * 3.6f; }
  float GetVelocity() const { return speed + nitroSpeed; }
  engine::Vector3 GetPosition() const;
  void SetPosition(const engine::Vector3& p);
  float GetRotation() const;
  void SetRotation(float yaw);
  CarNitro& GetCarNitro() { return carNitro; }
  void SetColliedOtherCars(bool b) { collidOtherCars = b; }
  void SetCollisionMultiplyer(float m) { coliisonMultiplyer = m; }
  void SetSpeedToZero();
  void TurnOffAllSounds();
  void SetEngineWorking(bool b);
  void UpdateDriveTimeDistance();
  void CalculateDriveTimeDistance();
  static void SetLightsState(const std::vector<OptimizeFlare*>& lights, OptimizeFlare::State state);
  void SetFrontLights(OptimizeFlare::State state) { SetLightsState(frontLights, state); }
  void InitLights();
  void ManageLights();
  void ProcessFade();
  void GetInputMobile();

  // --- motion, steering and drift ---
  void SimulateMove();
  void SimulateDrift();
  void SimulateMoveInCraft();
  void SimulateDriftInCraft();
  float GetDeltaRotInDeltaTime(float dt, float spd, float steerInput);
  static engine::Vector3 GetDeltaMoveInDeltaTime(float dt, float spd, float yaw);
  // A drift is not reported while isInAre is set, though isInDrift itself stays as it was.
  bool IsDrifting() const { return isInDrift && !isInAre; }
  void DriftStart();
  void DriftEnd();
  void SetSkidMarks(bool on);

  // --- suspension, air time and ground ---
  void SimulateSprings();
  bool IsNearPlayer();
  void AirEnd();
  void AirStart();
  void OnCollidGround(float s);
  void MakeSmokeShot(int emit);
  void PlaceOnGround();
  void AutoFindWheels();

  // --- gears, RPM and score ---
  void SimulateGears();
  void GearUp(int index);
  void GearDown(int index);
  void SetRpm(float rpm);
  float GetRpm() const { return Rpm; }
  // The score is a stored copy, so call this after each change to currentCarStatus.
  void RecalculateCarScore() { score = GetCarStatusScore(currentCarStatus); }
  void RecalculatePreviewCarScore() { previewScore = GetCarStatusScore(previewCarStatus); }
  static int GetCarStatusScore(const CarStatus& cs);
  int GetMinScore() const { return GetCarStatusScore(minCarStatus); }
  int GetMaxScore() const { return GetCarStatusScore(maxCarStatus); }
  void InstallUpgrade(const CarStatus& item);
  void InstallPreviewUpgrade(const CarStatus& item);
  void ResetUpgrades() {}
  void ResetPreviewUpgrades() {}
  void SetScoreForAi(int wantedScore, const CarStatus& min, const CarStatus& max);

  // --- nitro ---
  void SimulateNitro();
  void NitroStart(int level);
  void NitroEnd();
  void AddExhaustObject(Exhaust* e);
  void RemoveExhaustObhect(Exhaust* e);
  bool IsNitroEnabled() const { return carNitro.burning; }

  // --- collision responses ---
  void FrontCollisionEnter(const CustomCollisionData& data);
  void TriggerObjects(const CustomCollisionData& data) { onTriggerObjects.Raise(data); }
  void BackCollisionEnter(const CustomCollisionData& data);
  void CarCollidPhysics_onCollisionEnter(const engine::Collision& collision);
  void CarCollidPhysics_onTriggerEnter(engine::Collider& other);

 private:
  void FrontWheels(float target, float rate);
  void SetDriftRoll(float target, float rate);
  engine::Ref<engine::Object> colliderObject_;  // the rigid collider's object, detached at set-up
  detail::LocalAngles yawAngles_, bodyAngles_, wheelAngles_, wheelAnglesR_, driftAngles_, chassisAngles_;
};

}  // namespace vehicle
