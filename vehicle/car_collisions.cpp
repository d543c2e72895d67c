// How the car answers contacts of its spheres and of its rigid collider.
#include <cmath>

#include "engine/physics.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/race_services.h"

namespace vehicle {

using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Vec3 = engine::Vec3;

namespace {

// The car on the root object of another sphere's object.
Car* OtherCar(const CustomCollisionData& data) {
  return data.otherObject ? data.otherObject->transform().root().gameObject().GetComponent<Car>() : nullptr;
}

}  // namespace

// Returns early for other contact types, and for dynamic spheres while collidOtherCars is off;
// drift and particles are then left alone.
void Car::FrontCollisionEnter(const CustomCollisionData& data) {
  const float dt = engine::Time::fixedDeltaTime();
  engine::Transform& t = transform();
  const Vector3 P = t.position();
  const Vector3 f = t.forward();
  const Vector3 n = data.normal;
  if (data.collisionType == collision_type::toLine) {
    // Set, not added, so a contact reported step after step does not build up speed.
    SecondaryVelocity = 2.0f * n;
    const float w = RaceServices::getRankByCar(*this) == 1 ? 1.0f : 0.5f;
    // The loss grows with speed and with how squarely the car hits. At dt 0.02, multiplier 1 and
    // speed 30, a head-on contact costs the leader 24 m/s and any other car 12. The floor of 1
    // keeps the car moving.
    speed = std::fmax(speed - coliisonMultiplyer * w * 40.0f * dt * speed * std::fabs(Vec3::Dot(n, f)), 1.0f);
    // Turns the car along the edge. With normal (1, 0, 0) the yaw is 0, facing +z; a car that was
    // heading towards -z gets 180 instead, so it keeps its direction of travel.
    const Vector3 c = Vec3::Cross(-Vec3::up, n);
    RotationY = std::atan2(c.x, c.z) * Mathf::Rad2Deg;
    if (Vec3::Cross(f, n).y < 0.0f) RotationY += 180.0f;
  } else if (data.collisionType == collision_type::toSphere) {
    const Vector3 u = Vec3::Normalized(P - data.point);
    const Vector3 uh(u.x, 0.0f, u.z);
    if (data.otherPhysics && data.otherPhysics->isDynanic) {
      if (!collidOtherCars) return;
      speed = std::fmax(speed - 10.0f * dt * speed * std::fabs(Vec3::Dot(n, f)), 1.0f);
      const Car* other = OtherCar(data);
      const Vector3 ov = other ? other->velocity : Vector3(0.0f);
      // Relative speed along the contact direction, without sign. Own x speed -10 against 2, with
      // u along x, gives 12 and a push of 12 * 2 * 0.9 = 21.6.
      const float a = std::fabs(u.x * (ov.x - velocity.x) + u.z * (ov.z - velocity.z));
      SecondaryVelocity = Vector3(u.x * a * CollisionForce * 0.9f, 0.0f, u.z * a * CollisionForce * 0.9f);
      // The cross product gives the side to turn to; a contact straight ahead turns nothing.
      RotationY += CollisionRotationForce * dt * a * Vec3::Cross(uh, f).y;
    } else {
      // A fixed sphere has no speed of its own, so only the car's counts, and its forward speed is
      // not cut.
      const float c = std::fabs(velocity.x * u.x + velocity.z * u.z);
      SecondaryVelocity = CollisionForce * Vector3(u.x * c, 0.0f, u.z * c);
      RotationY += CollisionRotationForce * dt * c * Vec3::Cross(uh, f).y;
    }
  } else {
    return;
  }
  if (isInDrift) {
    // Raised before the flag is cleared, so listeners still see isInDrift as true.
    onDriftEnd.Raise(driftDistance);
    isInDrift = false;
  }
  if (collidParticlesTemplate) {
    if (!collidParticles) collidParticles = collidParticlesTemplate.Instantiate();
    if (engine::Object* fx = collidParticles.get()) {
      const float h = body ? body->position().y : P.y;
      fx->transform().set_position({data.point.x, h + 0.85f, data.point.z});
      fx->transform().set_eulerAngles(wheelBodyRot ? wheelBodyRot->eulerAngles() : Vector3(0.0f));
    }
  }
}

// A knock from behind pushes and turns the car but keeps its speed and any drift, and shows no
// particles.
void Car::BackCollisionEnter(const CustomCollisionData& data) {
  if (!enabled() || data.collisionType != collision_type::toSphere || !data.otherPhysics ||
      !data.otherPhysics->isDynanic || !collidOtherCars)
    return;
  const float dt = engine::Time::fixedDeltaTime();
  const Vector3 P = transform().position();
  const Vector3 f = transform().forward();
  const Vector3 u = Vec3::Normalized(P - data.point);
  const Car* other = OtherCar(data);
  const Vector3 ov = other ? other->velocity : Vector3(0.0f);
  const float a = std::fabs(u.x * (ov.x - velocity.x) + u.z * (ov.z - velocity.z));
  SecondaryVelocity = Vector3(u.x * a * CollisionForce, 0.0f, u.z * a * CollisionForce);
  RotationY += CollisionRotationForce * dt * a * Vec3::Cross(Vector3(u.x, 0.0f, u.z), f).y;
}

void Car::CarCollidPhysics_onCollisionEnter(const engine::Collision& collision) {
  // The object that was hit stays for 5 s, then goes.
  if (collision.gameObject) engine::Object::Destroy(collision.gameObject, 5.0f);
}

void Car::CarCollidPhysics_onTriggerEnter(engine::Collider& other) {
  engine::Object& o = other.gameObject();
  // A car without bottles leaves the pickup for others.
  if (o.CompareTag("NitroPickUp") && carNitro.GetNitroCount() > 0 && carNitro.GetPercent() < 1.0f) {
    if (engine::Transform* parent = o.transform().parent()) parent->gameObject().SendMessage("Pick");
    carNitro.AddNitro(1.0f);
  }
  if (o.CompareTag("CheckpointFlag")) {
    if (engine::Transform* parent = o.transform().parent())
      RaceServices::PickFlag(parent->gameObject(), RaceServices::GetGamePlayerOfCar(*this));
  }
}

}  // namespace vehicle
