#pragma once
// Headless physics: colliders on layers (boxes, spheres, triangle meshes), line-casts and
// ray-casts against a layer mask, and rigid bodies that take the poses given to them
// (MovePosition / MoveRotation) or integrate gravity and forces, with collision-enter and
// trigger-enter and -exit notices. Contacts are reported, never resolved: bodies pass through each other.
// Mesh colliders answer casts only (ground and ramps) and take part in no contact.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bounds.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

// One contact as the receiving body sees it: the other side and where they met.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, when it has one
  Object* gameObject = nullptr;    // the other collider's object
  Vector3 point{0.0f};
  Vector3 normal{0.0f};            // from the other collider toward the receiver
  Vector3 relativeVelocity{0.0f};  // the other's velocity minus the receiver's
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;

  // The body on this object or on the nearest ancestor, if any.
  Rigidbody* attachedRigidbody() const;
  Bounds bounds() const { return ComputeBounds(); }
  // Ray from origin along a unit direction, up to maxDistance; the nearest hit.
  virtual bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) const = 0;
  // The point of this collider nearest to p (p itself when inside).
  virtual Vector3 ClosestPoint(const Vector3& p) const = 0;
  virtual bool takesContacts() const { return true; }

  // Raised on a trigger collider when another collider with a body enters it, and when that
  // collider has left it again (both still there and enabled).
  Event<Collider&> onTriggerEnter;
  Event<Collider&> onTriggerExit;

  uint64_t physicsId() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  virtual Bounds ComputeBounds() const = 0;

 private:
  uint64_t id_;
};

class BoxCollider : public Collider {
 public:
  Vector3 center{0.0f};
  Vector3 size{1.0f};

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) const override;
  Vector3 ClosestPoint(const Vector3& p) const override;
  // The box in world space: centre, unit axes and half extents (scale included).
  void WorldBox(Vector3& c, Vector3 axes[3], Vector3& half) const;

 protected:
  Bounds ComputeBounds() const override;
};

class SphereCollider : public Collider {
 public:
  Vector3 center{0.0f};
  float radius = 0.5f;

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) const override;
  Vector3 ClosestPoint(const Vector3& p) const override;
  Vector3 worldCenter() const;
  float worldRadius() const;

 protected:
  Bounds ComputeBounds() const override;
};

// A static triangle mesh. Vertices are given in the object's local space and taken into world
// space when set (and again on Refresh, after the object was moved).
class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
  void Refresh();
  int triangleCount() const;

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) const override;
  Vector3 ClosestPoint(const Vector3& p) const override;
  bool takesContacts() const override { return false; }

 protected:
  Bounds ComputeBounds() const override;

 private:
  struct Grid;
  std::vector<Vector3> local_;
  std::vector<int> triangles_;
  std::unique_ptr<Grid> grid_;
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  float drag = 0.0f;
  Vector3 velocity{0.0f};

  // The pose the body takes in the next physics step.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  Vector3 position() const { return transform().position(); }
  Quaternion rotation() const { return transform().rotation(); }
  // Forces act on non-kinematic bodies only.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // A push away from `position`, fading linearly to nothing at `radius`.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  Event<const Collision&> onCollisionEnter;
  Event<Collider&> onTriggerEnter;  // the trigger collider entered (or the other collider, when ours is the trigger)
  Event<Collider&> onTriggerExit;   // the same collider, once the two no longer overlap

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct PhysicsWorldAccess;
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vector3 movePosition_{0.0f};
  Quaternion moveRotation_ = Quat::identity;
  Vector3 pendingVelocity_{0.0f};  // from forces, applied in the next step
};

class Physics {
 public:
  static constexpr int AllLayers = ~0;

  // Whether the segment from start to end hits a collider of the mask; the hit nearest to start.
  // Trigger colliders are skipped unless asked for.
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit = nullptr, int layerMask = AllLayers,
                       bool hitTriggers = false);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                      int layerMask = AllLayers, bool hitTriggers = false);
  // Layers whose colliders never report contacts with each other.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static Vector3 gravity();
  static void set_gravity(const Vector3& g);
  static size_t colliderCount();
};

}  // namespace engine
