/*
 * Turns a JSON car record into a checked CarTuning, then builds the object tree of a working car
 * from it. Load fetches the record and Parse reads it: a bad status or gear row rejects the whole
 * record, while other unusable values leave their defaults in place. Create starts with an
 * inactive object from MakeRoot, and the Add helpers hang parts on it and store pointers to them
 * in the Car. Only then is the object switched on, given its upgrade and set on the ground,
 * because Awake and Start read those pointers.
 */
#include "vehicle/car_factory.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "vehicle/ai_car.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/car_property.h"
#include "vehicle/car_sounds.h"
#include "vehicle/detail/clip_library.h"
#include "vehicle/detail/engine_sound.h"
#include "vehicle/detail/exhaust.h"
#include "vehicle/detail/nested_perfab.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/layers.h"
#include "vehicle/sphere_collider.h"
#include "vehicle/wheel.h"

namespace vehicle {

using engine::Object;
using engine::Vector3;
using nlohmann::json;
using Result = Velmo::Core::FuncResult<CarTuning>;

namespace {

// Reads values for one car and remembers what went wrong. It holds the name by reference, so it
// must not outlive the string passed to Parse.
struct Reader {
  const std::string& car;
  std::string error;

  // Keeps the first error only, and returns false so that callers can fail and return in one
  // statement.
  bool Fail(const std::string& what) {
    if (error.empty()) error = "Car '" + car + "': " + what;
    return false;
  }
  // A required number in [lo, hi] (lo excluded when `open`).
  bool Number(const json& j, const std::string& label, const char* key, float lo, float hi, bool open, float& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return Fail(label + key + " is missing or not a number");
    const double v = it->get<double>();
    // With lo 0 and open set, a topSpeed of 0 is refused; nitro is not open, so 0 passes. The
    // upper bound itself is allowed in both cases.
    if (!std::isfinite(v) || (open ? v <= lo : v < lo) || v > hi)
      return Fail(label + key + " is out of range (" + it->dump() + ")");
    out = static_cast<float>(v);
    return true;
  }
  // An optional number: missing keeps the default; absurd falls back with a warning.
  void Optional(const json& j, const char* key, float lo, float hi, float& out) {
    const auto it = j.find(key);
    // A missing key is normal and gives no warning.
    if (it == j.end()) return;
    // NAN stands for a value that is not a number, so the one check below covers wrong types as
    // well as bad ranges.
    const double v = it->is_number() ? it->get<double>() : NAN;
    if (std::isfinite(v) && v >= lo && v <= hi) {
      out = static_cast<float>(v);
      return;
    }
    engine::Log::Warning("Car '" + car + "': " + key + " " + it->dump() + " is not usable; the default is kept");
  }
  // Stops at the first bad field. The status may then be half filled, which does no harm because
  // Parse drops the whole tuning.
  bool Status(const json& j, const char* key, Car::CarStatus& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return Fail(std::string(key) + " is missing");
    // Makes messages name the full key, such as minCarStatus.topSpeed.
    const std::string label = std::string(key) + ".";
    const json& s = *it;
    return Number(s, label, "topSpeed", 0.0f, 200.0f, true, out.topSpeed) &&
           Number(s, label, "acceleration", 0.0f, 1000.0f, true, out.acceleration) &&
           Number(s, label, "handeling", 0.0f, 1000.0f, true, out.handeling) &&
           Number(s, label, "nitro", 0.0f, 100.0f, false, out.nitro);
  }
};

}  // namespace

// Required parts come first, so a record that must be refused gives its error before any warnings
// about optional values.
Result CarFactory::Parse(const json& j, const std::string& name) {
  if (!j.is_object()) return Result::Error("Car '" + name + "': the record is not an object");
  CarTuning tuning;
  tuning.name = name;
  Reader r{name, {}};
  if (!r.Status(j, "minCarStatus", tuning.minCarStatus) || !r.Status(j, "maxCarStatus", tuning.maxCarStatus))
    return Result::Error(r.error);

  const auto gears = j.find("gears");
  if (gears == j.end() || !gears->is_array() || gears->empty())
    return Result::Error("Car '" + name + "': the gear table is missing or empty");
  for (const auto& row : *gears) {
    // The order in a row is fixed: minSpeed, maxSpeed, accFactor, minRpm, maxRpm. A row [0, 12, 1,
    // 900, 6000] is a gear for 0 to 12 m/s.
    if (!row.is_array() || row.size() != 5) return Result::Error("Car '" + name + "': a gear row is not five numbers");
    float v[5];
    for (size_t i = 0; i < 5; ++i) {
      const double d = row[i].is_number() ? row[i].get<double>() : NAN;
      if (!std::isfinite(d)) return Result::Error("Car '" + name + "': a gear row holds " + row[i].dump());
      v[i] = static_cast<float>(d);
    }
    // Compared after the conversion to float, so two limits that round to the same float are
    // refused as well.
    if (!(v[0] < v[1])) return Result::Error("Car '" + name + "': a gear row's minSpeed is not below its maxSpeed");
    tuning.gears.push_back({v[0], v[1], v[2], v[3], v[4]});
  }

  // Each value is limited to 0 to 1; without this section the tuning's own defaults stand.
  if (const auto up = j.find("upgrade"); up != j.end() && up->is_object()) {
    r.Optional(*up, "topSpeed", 0, 1, tuning.upgrade.topSpeed);
    r.Optional(*up, "acceleration", 0, 1, tuning.upgrade.acceleration);
    r.Optional(*up, "handeling", 0, 1, tuning.upgrade.handeling);
    r.Optional(*up, "nitro", 0, 1, tuning.upgrade.nitro);
  }
  r.Optional(j, "collisionForce", 0, 100, tuning.collisionForce);
  r.Optional(j, "collisionRotationForce", 0, 1000, tuning.collisionRotationForce);
  // Goes through a float because Optional writes floats. The cast back drops the fraction, so 5.9
  // becomes 5, and the lower bound of 1 means a value from the record never ends up as 0.
  float period = static_cast<float>(tuning.skipFrameCount);
  r.Optional(j, "skipFrameCount", 1, 100, period);
  tuning.skipFrameCount = static_cast<int>(period);

  if (const auto m = j.find("model"); m != j.end() && m->is_object()) {
    r.Optional(*m, "sphereRadius", 0.1f, 10, tuning.sphereRadius);
    r.Optional(*m, "sphereFront", -10, 10, tuning.sphereFront);
    r.Optional(*m, "sphereBack", -10, 10, tuning.sphereBack);
    r.Optional(*m, "wheelRadius", 0.05f, 3, tuning.wheelRadius);
    r.Optional(*m, "springH", 0, 2, tuning.springH);
    r.Optional(*m, "wheelFront", -10, 10, tuning.wheelFront);
    r.Optional(*m, "wheelBack", -10, 10, tuning.wheelBack);
    r.Optional(*m, "wheelTrack", 0.1f, 5, tuning.wheelTrack);
    float exhausts = static_cast<float>(tuning.exhausts);
    // Zero is allowed and builds a car without exhausts.
    r.Optional(*m, "exhausts", 0, 4, exhausts);
    tuning.exhausts = static_cast<int>(exhausts);
    if (const auto size = m->find("collider"); size != m->end()) {
      bool ok = size->is_array() && size->size() == 3;
      // The size is collected here and copied only when all three numbers pass, so a bad entry
      // never leaves a mix of new and default sides.
      Vector3 v(0.0f);
      for (size_t i = 0; ok && i < 3; ++i) {
        const double d = (*size)[i].is_number() ? (*size)[i].get<double>() : NAN;
        // Both ends are excluded: a side of 0 or of 50 is refused.
        ok = std::isfinite(d) && d > 0.0 && d < 50.0;
        v[static_cast<int>(i)] = static_cast<float>(d);
      }
      if (ok)
        tuning.colliderSize = v;
      else
        engine::Log::Warning("Car '" + name + "': collider " + size->dump() + " is not usable; the default is kept");
    }
  }
  if (const auto s = j.find("sounds"); s != j.end() && s->is_object()) {
    // A missing clip name or one that is not a string keeps the default without a warning, unlike
    // the numbers above.
    auto text = [&](const char* key, std::string& out) {
      if (const auto it = s->find(key); it != s->end() && it->is_string()) out = it->get<std::string>();
    };
    text("engine", tuning.engineClip);
    text("gearUp", tuning.gearUpClip);
    text("gearDown", tuning.gearDownClip);
    text("crash", tuning.crashClip);
    text("nitro", tuning.nitroClip);
    text("nitroEnd", tuning.nitroEndClip);
    text("addNitro", tuning.addNitroClip);
    text("drift", tuning.driftClip);
    text("wind", tuning.windClip);
  }
  return Result::Successful(std::move(tuning));
}

// The name serves both as the resource path under cars/ and as the label in error messages.
Result CarFactory::Load(const std::string& name) {
  const auto j = engine::Resources::LoadJson("cars/" + name);
  if (!j) return Result::Error("Car '" + name + "' not found");
  return Parse(*j, name);
}

namespace {

// The position is relative to the parent, so the car's place and heading carry over to the part.
Object* Child(Object* parent, const std::string& name, const Vector3& localPos) {
  Object* o = Object::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  o->transform().set_localPosition(localPos);
  return o;
}

engine::ParticleSystem* Particles(Object* on, bool emitting, bool playOnAwake = true) {
  auto* ps = on->AddComponent<engine::ParticleSystem>();
  ps->emission.enabled = emitting;
  ps->playOnAwake = playOnAwake;
  return ps;
}

engine::ObjectTemplate FlareTemplate(const std::string& name) {
  // The name is captured by value because the template runs this function long after FlareTemplate
  // has returned.
  return engine::ObjectTemplate([name] {
    Object* o = Object::Create(name);
    o->AddComponent<OptimizeFlare>();
    return o;
  });
}

// The car object and the components on it.
struct CarRoot {
  Object* object = nullptr;
  PhysicsParent* group = nullptr;  // the two spheres never test against each other
  Car* car = nullptr;
  engine::AudioSource* engineSource = nullptr;
  EngineSound* engineSound = nullptr;
  CarSounds* sounds = nullptr;
};

// Makes the parts that later helpers rely on: AddSpheres needs the group, and AddSounds the engine
// source and sound components.
CarRoot MakeRoot(const CarTuning& tuning, const Vector3& position, float heading) {
  CarRoot r;
  r.object = Object::Create("Car:" + tuning.name);
  r.object->SetActive(false);  // fields are wired before the components wake
  r.object->transform().set_position(position);
  r.object->transform().set_rotation(engine::Quat::Euler(0.0f, heading, 0.0f));
  r.group = r.object->AddComponent<PhysicsParent>();
  r.car = r.object->AddComponent<Car>();
  r.object->AddComponent<CarProperty>();
  r.engineSource = r.object->AddComponent<engine::AudioSource>();
  r.engineSource->loop = false;
  r.engineSound = r.object->AddComponent<EngineSound>();
  r.sounds = r.object->AddComponent<CarSounds>();
  r.object->AddComponent<AICAR>();
  return r;
}

// currentCarStatus is not set here; it comes from InstallUpgrade once the car is awake.
void SetStats(Car& car, const CarTuning& tuning) {
  car.minCarStatus = tuning.minCarStatus;
  car.maxCarStatus = tuning.maxCarStatus;
  car.gears = tuning.gears;
  car.CollisionForce = tuning.collisionForce;
  car.CollisionRotationForce = tuning.collisionRotationForce;
  car.skipFrameCount = tuning.skipFrameCount;
  car.hitMask = layers::GroundMask;
}

// driftPivot > wheelBodyRot > body: the drift yaw, the chassis tilt and the body.
void AddPivots(Object* root, Car& car) {
  Object* pivot = Child(root, "driftPivot", Vector3(0.0f));
  // Each pivot is a child of the one before, so tilting the chassis leaves the drift yaw alone.
  // Wheels and spheres hang from the root instead and do not move with these pivots.
  Object* chassis = Child(pivot, "wheelBodyRot", Vector3(0.0f));
  Object* body = Child(chassis, "body", Vector3(0.0f));
  car.driftPivot = &pivot->transform();
  car.wheelBodyRot = &chassis->transform();
  car.body = &body->transform();
}

void AddWheels(Object* root, Car& car, const CarTuning& tuning) {
  const char* names[] = {"wheelFL", "wheelFR", "wheelBL", "wheelBR"};
  // The order must match names and slots, since one index serves all three. wheelTrack is the
  // distance from the centre line to a wheel, so 0.8 puts the wheels 1.6 apart.
  const Vector3 anchors[] = {{-tuning.wheelTrack, tuning.wheelRadius, tuning.wheelFront},
                             {tuning.wheelTrack, tuning.wheelRadius, tuning.wheelFront},
                             {-tuning.wheelTrack, tuning.wheelRadius, tuning.wheelBack},
                             {tuning.wheelTrack, tuning.wheelRadius, tuning.wheelBack}};
  // Addresses of the car's own fields, so the loop can fill in all four anchors.
  engine::Transform** slots[] = {&car.wheelFL, &car.wheelFR, &car.wheelBL, &car.wheelBR};
  for (int i = 0; i < 4; ++i) {
    Object* anchor = Child(root, names[i], anchors[i]);
    *slots[i] = &anchor->transform();
    Object* w = Child(anchor, "wheel", Vector3(0.0f));
    auto* wc = w->AddComponent<wheel>();
    wc->Radius = tuning.wheelRadius;
    wc->springH = tuning.springH;
    wc->hitMask = layers::GroundMask;
    // The visible part is one level further down, so spinning it turns neither the wheel
    // component's object nor the anchor.
    wc->view = Child(w, "view", Vector3(0.0f));
    wc->spin = &wc->view->transform();
  }
}

// The front sphere also meets the road edges; the back one only other spheres.
void AddSpheres(const CarRoot& root, const CarTuning& tuning) {
  // Both spheres are dynamic, which is what makes other cars answer them as moving cars and not as
  // fixed obstacles.
  auto sphere = [&](const char* name, float z, bool edges) {
    auto* s = Child(root.object, name, {0.0f, 0.5f, z})->AddComponent<Sphere_Collider>();
    s->set_radius(tuning.sphereRadius);
    s->isDynanic = true;
    s->collidLineColliders = edges;
    s->physicsParent = root.group;
    return s;
  };
  root.car->frontCollider = sphere("frontCollider", tuning.sphereFront, true);
  root.car->backCollider = sphere("backCollider", tuning.sphereBack, false);
}

// The engine rigid body that reports triggers and scenery; it ignores other cars and the ground.
void AddRigidCollider(Object* root, Car& car, const CarTuning& tuning) {
  // Half the height up, so the box starts with its underside level with the car's origin: a height
  // of 1.2 gives 0.6.
  Object* colliderObject = Child(root, "carCollider", {0.0f, tuning.colliderSize.y * 0.5f, 0.0f});
  colliderObject->set_layer(layers::CarCollider);
  auto* rb = colliderObject->AddComponent<engine::Rigidbody>();
  // The body takes its pose from the car each physics step; gravity would pull it down in between.
  rb->useGravity = false;
  colliderObject->AddComponent<engine::BoxCollider>()->size = tuning.colliderSize;
  car.carCollidPhysics = colliderObject->AddComponent<CarColliderPhysics>();
  // This applies to whole layers, not to this one car, so each further car just sets the same rule
  // again.
  engine::Physics::IgnoreLayerCollision(layers::CarCollider, layers::CarCollider);
  engine::Physics::IgnoreLayerCollision(layers::CarCollider, layers::Ground);
}

// The exhausts sit on the car object itself: nothing reads their place.
void AddExhausts(Object* root, const CarTuning& tuning) {
  for (int i = 0; i < tuning.exhausts; ++i) {
    auto* e = root->AddComponent<Exhaust>();
    e->nitroParticles = {Particles(root, true)};
    e->nitroParticles1 = {Particles(root, true)};
    e->nitroParticles2 = {Particles(root, true)};
    // Unlike the nitro systems, this one does not start by itself when the car wakes; it has to be
    // played.
    e->gearParticles = {Particles(root, true, false)};
    e->nitroFlares = {root->AddComponent<OptimizeFlare>()};
    e->nitroFlares1 = {root->AddComponent<OptimizeFlare>()};
  }
}

// One mark maker behind each back wheel.
void AddSkidmarks(Object* root, Car& car, const CarTuning& tuning) {
  // The left wheel comes first, so skidmarks[0] is the left maker.
  for (float x : {-tuning.wheelTrack, tuning.wheelTrack}) {
    Object* m = Child(root, "skidmarks", {x, 0.02f, tuning.wheelBack});
    auto* maker = m->AddComponent<SkidmarkMaker>();
    maker->material.name = "skidmark";
    // Emission is off from the start, so a car that has just been built leaves no smoke.
    maker->particles = {Particles(m, false)};
    maker->nitro2Particles = {Particles(m, false)};
    car.skidmarks.push_back(maker);
  }
}

// The light templates (made on first use) and the template of the contact particles.
void AddLightsAndParticles(Object* root, Car& car) {
  auto* front = root->AddComponent<NestedPerfab>();
  front->nested = FlareTemplate("frontFlare");
  // Awake builds frontLights from this list, so the entry must be there before the object is
  // switched on.
  car.frontLightsNested.push_back(front);
  auto* back = root->AddComponent<NestedPerfab>();
  back->nested = FlareTemplate("backFlare");
  car.backLightsNested.push_back(back);
  car.collidParticlesTemplate = engine::ObjectTemplate([] {
    Object* o = Object::Create("collidParticles");
    o->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
    return o;
  });
}

// The effect sources on the child "Sound", the clips by name and the engine's mixer.
void AddSounds(const CarRoot& root, const CarTuning& tuning) {
  CarSounds* sounds = root.sounds;
  // Car::TurnOffAllSounds looks this child up by the name "Sound", so the two must stay the same.
  Object* soundRoot = Child(root.object, "Sound", Vector3(0.0f));
  // Separate sources let a one-shot effect, the drift loop and the wind loop sound together.
  sounds->audioSource = soundRoot->AddComponent<engine::AudioSource>();
  sounds->driftAudioSource = soundRoot->AddComponent<engine::AudioSource>();
  sounds->airAudioSource = soundRoot->AddComponent<engine::AudioSource>();
  sounds->driftAudioSource->loop = sounds->airAudioSource->loop = true;
  // A clip that is not found gives an empty list, so the pools never hold a null entry.
  auto pool = [](const std::string& name) {
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    if (auto c = ClipLibrary::Get(name)) clips.push_back(std::move(c));
    return clips;
  };
  sounds->gearUp = pool(tuning.gearUpClip);
  sounds->gearDown = pool(tuning.gearDownClip);
  sounds->crash = pool(tuning.crashClip);
  // Single clips are stored as they come back from the library, so these can be null.
  sounds->nitroSound = ClipLibrary::Get(tuning.nitroClip);
  sounds->nitroEnd = ClipLibrary::Get(tuning.nitroEndClip);
  sounds->addNitroSound = ClipLibrary::Get(tuning.addNitroClip);
  sounds->driftAudioSource->clip = ClipLibrary::Get(tuning.driftClip);
  sounds->airAudioSource->clip = ClipLibrary::Get(tuning.windClip);
  root.engineSource->clip = ClipLibrary::Get(tuning.engineClip);
  // Each car gets its own mixer, so changing one engine's sound leaves the others alone. The
  // parameter names come from EngineSound, which keeps both sides in step.
  root.engineSound->mainMixer = std::make_shared<engine::AudioMixer>(
      "CarMixer", std::vector<std::string>{EngineSound::kCenterFreq, EngineSound::kFrequencyGain, EngineSound::kOctave,
                                           EngineSound::kVolume});
}

}  // namespace

Car* CarFactory::Create(const CarTuning& tuning, const Vector3& position, float heading) {
  const CarRoot root = MakeRoot(tuning, position, heading);
  Car& car = *root.car;
  SetStats(car, tuning);
  AddPivots(root.object, car);
  AddWheels(root.object, car, tuning);
  AddSpheres(root, tuning);
  AddRigidCollider(root.object, car, tuning);
  AddExhausts(root.object, tuning);
  AddSkidmarks(root.object, car, tuning);
  AddLightsAndParticles(root.object, car);
  AddSounds(root, tuning);

  // Wakes the components. Car::Start skips a collider pointer that is still null without a
  // message, so a part added after this line would get no handlers.
  root.object->SetActive(true);
  car.InstallUpgrade(tuning.upgrade);
  // Copied after the upgrade is installed, so the preview and its score start out equal to the
  // real status.
  car.previewCarStatus = car.currentCarStatus;
  car.RecalculatePreviewCarScore();
  // Comes last, when the wheels, the ground mask and the status are all in place.
  car.PlaceOnGround();
  return &car;
}

}  // namespace vehicle
