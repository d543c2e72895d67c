/*
 * Moves rigidbodies once per physics step, finds which colliders then overlap and tells listeners,
 * without pushing anything apart; it also answers ray and line casts. All of it works on one World
 * held in engine state, which colliders and bodies join on enable and leave on disable or
 * destruction. A step integrates, pairs the colliders, compares the pairs with those of the step
 * before and raises its notices last. The shape classes supply bounds, closest points and ray
 * tests, and a mesh answers from world-space triangles that Refresh bakes.
 */
#include "engine/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/loop.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace engine {

struct PhysicsWorldAccess {
  // Applies what MovePosition, MoveRotation and AddForce queued, then clears it. An inactive body
  // returns first, so its queue waits until it is active again.
  static void Integrate(Rigidbody& b, float dt, const Vector3& gravity) {
    if (!b.isActiveAndEnabled()) return;
    Transform& t = b.transform();
    const Vector3 old = t.position();
    if (b.hasMovePosition_) {
      t.set_position(b.movePosition_);
      // The velocity follows from the move, so contacts can report it: 0.1 units in a 0.02 s step
      // gives 5 units per second. Forces queued for the same step are dropped.
      if (dt > 0.0f) b.velocity = (b.movePosition_ - old) / dt;
    } else if (!b.isKinematic) {
      b.velocity += b.pendingVelocity_;
      if (b.useGravity) b.velocity += gravity * dt;
      // Without the clamp a strong drag would reverse the velocity. With drag 2 and a dt of 0.02
      // the body keeps 0.96 of its speed.
      if (b.drag > 0.0f) b.velocity *= std::max(0.0f, 1.0f - b.drag * dt);
      // The new velocity does the moving, so a force shows in the same step: from rest, gravity of
      // -9.81 over 0.02 s gives a speed of -0.1962 and a drop of 0.003924.
      t.set_position(old + b.velocity * dt);
    }
    if (b.hasMoveRotation_) t.set_rotation(b.moveRotation_);
    b.hasMovePosition_ = b.hasMoveRotation_ = false;
    b.pendingVelocity_ = Vector3(0.0f);
  }
};

namespace {

constexpr Vector3 kDefaultGravity{0.0f, -9.81f, 0.0f};

// Holds Refs instead of raw pointers because a pair is kept until the next step, and either side
// may be destroyed before then.
struct PairRefs {
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  bool trigger = false;
};

struct World {
  std::vector<Collider*> colliders;  // enabled colliders, in the order they were enabled
  std::vector<Rigidbody*> bodies;
  // Collider id pairs in contact after the last step, with what a trigger's exit needs, by key.
  std::vector<std::pair<std::pair<uint64_t, uint64_t>, PairRefs>> touching;
  std::array<uint32_t, 32> ignore{};                 // bit b of ignore[a]: layers a and b report no contacts
  Vector3 gravity = kDefaultGravity;
  // Counts up, so a destroyed collider's id is not handed to a new one that `touching` would then
  // mistake for it.
  uint64_t nextId = 1;
};

void Step();

// The static's initialiser runs once per process, so Step is hooked into the loop a single time
// even if the World is made afresh.
World& W() {
  static const bool hooked = (Loop::AddPhysicsHook([] { Step(); }), true);
  (void)hooked;
  return State<World>();
}

// The search keeps a repeated enable from listing a pointer twice, which would move a body twice
// in one step.
template <class T>
void AddUnique(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
// Keeps the order of the rest. A pointer that is not listed is no error, so disabling and
// destruction may both call this.
template <class T>
void Remove(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// Faces that just meet count as overlap: centres 2 apart with extents of 1 each give 2 <= 2.
bool Intersects(const Bounds& a, const Bounds& b) {
  const Vector3 d = glm::abs(a.center - b.center), e = a.extents + b.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

// A layer outside 0 to 31 has no bit in the mask, so it matches nothing, not even a mask with all
// bits set.
bool InMask(const Collider& c, int mask) {
  const int layer = c.gameObject().layer();
  return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0;
}

// Ray against a triangle (both faces); distance along the ray or a negative value.
float RayTriangle(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c,
                  Vector3& normal) {
  // Solves for u along e1, v along e2 and t along the ray. The hit lies in the triangle when u and
  // v are not negative and add up to at most 1.
  const Vector3 e1 = b - a, e2 = c - a;
  const Vector3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  // The ray runs parallel to the plane or the triangle has next to no area, so the division below
  // would have no useful result.
  if (std::fabs(det) < 1e-12f) return -1.0f;
  const float inv = 1.0f / det;
  const Vector3 s = o - a;
  const float u = glm::dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return -1.0f;
  const Vector3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return -1.0f;
  const float t = glm::dot(e2, q) * inv;
  if (t < 0.0f) return -1.0f;
  normal = Vec3::Normalized(glm::cross(e1, e2));
  // The winding may give either side, so the normal is turned to face the ray's start.
  if (glm::dot(normal, d) > 0.0f) normal = -normal;
  return t;
}

// Tests the corner and edge regions first and returns at the one that fits p, so what is left lies
// over the face. d1 to d6 are the dot products of ab and ac with p as seen from a, b and c; va, vb
// and vc are the unscaled weights of the corners.
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vector3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // The fraction is how far along ab the point projects. With ab 4 long and p 1 past a, d1 is 4
  // and d3 is -12, which gives 0.25.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Dividing by the sum makes the three weights add up to 1; a needs no term of its own because ab
  // and ac start there.
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Centre, unit axes and the half size along each axis, all in world space.
struct Box {
  Vector3 c;
  Vector3 axes[3];
  Vector3 half;
};

Box GetBox(const BoxCollider& b) {
  Box box;
  b.WorldBox(box.c, box.axes, box.half);
  return box;
}

// Separating axis test: the boxes are apart when their projections miss each other on one of 15
// axes, the three face axes of each box and the nine cross products between them. The work is done
// in a's frame, with r holding b's axes as seen from there.
bool BoxBox(const Box& a, const Box& b) {
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      // The small addition keeps nearly parallel edges, whose cross product is close to zero, from
      // showing a gap that is only rounding.
      ar[i][j] = std::fabs(r[i][j]) + 1e-6f;
    }
  const Vector3 d = b.c - a.c;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  for (int i = 0; i < 3; ++i) {
    const float ra = a.half[i], rb = b.half[0] * ar[i][0] + b.half[1] * ar[i][1] + b.half[2] * ar[i][2];
    // For aligned boxes with half sizes of 1 whose centres are 3 apart along this axis, 3 > 2, so
    // they are apart.
    if (std::fabs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = a.half[0] * ar[0][j] + a.half[1] * ar[1][j] + a.half[2] * ar[2][j], rb = b.half[j];
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
  }
  // The cross product of a's axis i and b's axis j, written out in a's frame, where two terms
  // remain per sum. It is not normalized, as both sides of the comparison scale alike.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = a.half[i1] * ar[i2][j] + a.half[i2] * ar[i1][j];
      const float rb = b.half[j1] * ar[i][j2] + b.half[j2] * ar[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// The point from which a step measures the contact point and normal of a new pair.
Vector3 ContactCenter(const Collider& c) {
  if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->worldCenter();
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
    Vector3 center, axes[3], half;
    b->WorldBox(center, axes, half);
    return center;
  }
  return c.bounds().center;
}

bool Overlap(const Collider& a, const Collider& b) {
  const auto* sa = dynamic_cast<const SphereCollider*>(&a);
  const auto* sb = dynamic_cast<const SphereCollider*>(&b);
  if (sa && sb) {
    const float r = sa->worldRadius() + sb->worldRadius();
    return Vec3::SqrMagnitude(sa->worldCenter() - sb->worldCenter()) <= r * r;
  }
  // A sphere touches another shape when that shape's closest point is within its radius. A box
  // returns a point inside it as it is, so a sphere centred in a box is at distance zero.
  if (sa || sb) {
    const SphereCollider& s = sa ? *sa : *sb;
    const Collider& other = sa ? b : a;
    const Vector3 c = s.worldCenter();
    const float r = s.worldRadius();
    return Vec3::SqrMagnitude(other.ClosestPoint(c) - c) <= r * r;
  }
  const auto* ba = dynamic_cast<const BoxCollider*>(&a);
  const auto* bb = dynamic_cast<const BoxCollider*>(&b);
  if (ba && bb) return BoxBox(GetBox(*ba), GetBox(*bb));
  // A mesh can touch only spheres; against a box or another mesh it makes no contact.
  return false;
}

// Worked out once per collider, so the pair loop does not repeat the body lookup and bounds for
// each partner.
struct Entry {
  Collider* collider;
  Rigidbody* body;
  Bounds bounds;
  int layer;
};

// Whether the world's table has layers a and b report no contacts.
bool Ignored(const World& w, int a, int b) {
  return a >= 0 && a < 32 && b >= 0 && b < 32 && (w.ignore[static_cast<size_t>(a)] & (1u << b)) != 0;
}

// A new contact, held back until the pairing is finished so that no listener runs in the middle of
// it.
struct PendingNotice {
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  bool trigger;
  Vector3 point, normalToA;
};

void Raise(const PendingNotice& n) {
  // A listener called earlier in the step may have destroyed either side.
  if (!n.a || !n.b) return;
  if (n.trigger) {
    // Both bodies hear of the trigger, and so does a collider that is itself one. Any listener may
    // destroy a side, so the refs are tested again before each Raise.
    if (n.bodyA && n.b) n.bodyA->onTriggerEnter.Raise(*n.b.get());
    if (n.bodyB && n.a) n.bodyB->onTriggerEnter.Raise(*n.a.get());
    if (n.b && n.a && n.b->isTrigger) n.b->onTriggerEnter.Raise(*n.a.get());
    if (n.a && n.b && n.a->isTrigger) n.a->onTriggerEnter.Raise(*n.b.get());
    return;
  }
  // Both velocities are read before a listener runs, so one that changes a velocity does not alter
  // what the other body is told. A side without a body counts as at rest.
  const Vector3 va = n.bodyA ? n.bodyA->velocity : Vector3(0.0f);
  const Vector3 vb = n.bodyB ? n.bodyB->velocity : Vector3(0.0f);
  // The relative velocity is the other's minus the receiver's own: with a at 3 and b at -1, a is
  // told -4 and b is told 4. The normal points towards a, so b gets it negated.
  if (n.bodyA && n.b)
    n.bodyA->onCollisionEnter.Raise(
        Collision{n.b.get(), n.bodyB.get(), &n.b->gameObject(), n.point, n.normalToA, vb - va});
  if (n.bodyB && n.a)
    n.bodyB->onCollisionEnter.Raise(
        Collision{n.a.get(), n.bodyA.get(), &n.a->gameObject(), n.point, -n.normalToA, va - vb});
}

// A trigger pair that no longer overlaps; nothing when either side is gone or switched off.
void RaiseExit(const PairRefs& p) {
  Collider* a = p.a.get();
  Collider* b = p.b.get();
  if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) return;
  // This is the body recorded at the last overlap, even if the collider has since moved under
  // another.
  if (Rigidbody* body = p.bodyA.get()) body->onTriggerExit.Raise(*b);
  if (Rigidbody* body = p.bodyB.get()) body->onTriggerExit.Raise(*a);
  if (p.b && p.a && b->isTrigger) b->onTriggerExit.Raise(*a);
  if (p.a && p.b && a->isTrigger) a->onTriggerExit.Raise(*b);
}

// What a step builds and drops again, kept so that a step allocates nothing once warm.
struct StepBuffers {
  std::vector<Rigidbody*> bodies;
  std::vector<Entry> entries;
  std::vector<std::pair<std::pair<uint64_t, uint64_t>, PairRefs>> now;
  std::vector<PendingNotice> notices;
  std::vector<PairRefs> left;
};

bool KeyLess(const std::pair<std::pair<uint64_t, uint64_t>, PairRefs>& a, const std::pair<uint64_t, uint64_t>& key) {
  return a.first < key;
}

bool Touching(const World& w, const std::pair<uint64_t, uint64_t>& key) {
  // A binary search works here because Step sorts the list by key before storing it.
  const auto it = std::lower_bound(w.touching.begin(), w.touching.end(), key, KeyLess);
  return it != w.touching.end() && it->first == key;
}

void Step() {
  World& w = W();
  // A step inside a step (a listener running the loop) takes buffers of its own.
  static thread_local StepBuffers spare;
  static thread_local bool busy = false;
  StepBuffers local;
  // Listeners run while the outer step is still reading `spare`; a nested step sharing it would
  // clear the notices under that loop.
  StepBuffers& buf = busy ? local : spare;
  const bool outer = !busy;
  busy = true;
  // Frees the buffers however the step ends, also when a listener throws. A nested step leaves the
  // flag set for the outer one.
  struct Release {
    bool outer;
    ~Release() {
      if (outer) busy = false;
    }
  } release{outer};

  const float dt = Time::fixedDeltaTime();
  buf.bodies.assign(w.bodies.begin(), w.bodies.end());
  for (Rigidbody* b : buf.bodies) PhysicsWorldAccess::Integrate(*b, dt, w.gravity);

  auto& entries = buf.entries;
  entries.clear();
  // Bodies have moved by now, so contacts are judged at their new places. A collider that takes no
  // contacts is left out here but still answers ray casts, which read the world's own list.
  for (Collider* c : w.colliders)
    if (c->isActiveAndEnabled() && c->takesContacts())
      entries.push_back({c, c->attachedRigidbody(), c->bounds(), c->gameObject().layer()});

  auto& now = buf.now;
  auto& notices = buf.notices;
  now.clear();
  notices.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Starting past i meets each pair once and never pairs a collider with itself.
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      // Two colliders without a body make no contact, even if one is a trigger. Those sharing a
      // body count as parts of one object and do not meet either.
      if (!a.body && !b.body) continue;
      if (a.body == b.body) continue;
      if (Ignored(w, a.layer, b.layer)) continue;
      if (!Intersects(a.bounds, b.bounds) || !Overlap(*a.collider, *b.collider)) continue;
      const uint64_t ia = a.collider->physicsId(), ib = b.collider->physicsId();
      // The smaller id goes first, so the key does not depend on which collider was enabled
      // earlier.
      const auto key = std::minmax(ia, ib);
      const bool trigger = a.collider->isTrigger || b.collider->isTrigger;
      // Recorded for as long as the pair overlaps, while the notice below is made only if the pair
      // was not touching after the previous step.
      now.emplace_back(key, PairRefs{a.collider, b.collider, a.body, b.body, trigger});
      if (Touching(w, key)) continue;
      const Vector3 ca = ContactCenter(*a.collider);
      const Vector3 point = b.collider->ClosestPoint(ca);
      Vector3 normal = Vec3::Normalized(ca - point);
      // With a's centre inside a box or sphere b, the closest point is that centre itself and
      // gives no direction, so the line between the two centres is used.
      if (Vec3::SqrMagnitude(normal) == 0.0f) normal = Vec3::Normalized(ca - ContactCenter(*b.collider));
      notices.push_back(
          {a.collider, b.collider, a.body, b.body, a.collider->isTrigger || b.collider->isTrigger, point, normal});
    }
  }
  // Ids are unique per collider, so every pair appears once: sorting gives the order of keys.
  std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  auto& left = buf.left;
  left.clear();
  // Only trigger pairs report an exit. A pair missing from the new list has moved apart or lost a
  // collider, and RaiseExit sorts out the latter.
  for (const auto& [key, pair] : w.touching) {
    if (!pair.trigger) continue;
    const auto it = std::lower_bound(now.begin(), now.end(), key, KeyLess);
    if (it == now.end() || it->first != key) left.push_back(pair);
  }
  // Stored before any listener runs, so a step started by a listener compares against these
  // contacts and does not announce them again. The swap also hands the old list's memory to the
  // buffer for reuse.
  w.touching.swap(now);
  now.clear();
  for (const auto& n : notices) Raise(n);
  for (const PairRefs& p : left) RaiseExit(p);
  notices.clear();
  left.clear();
}

}  // namespace

// --- Collider ----------------------------------------------------------------------------------

Collider::Collider() : id_(W().nextId++) {}
// Covers a collider destroyed while still listed; the next step or cast would otherwise read a
// dead pointer.
Collider::~Collider() { Remove(W().colliders, this); }

// Looked up on each call, so a collider placed under another body belongs to that one from the
// next step on.
Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() { AddUnique(W().colliders, static_cast<Collider*>(this)); }
void Collider::OnDisable() { Remove(W().colliders, static_cast<Collider*>(this)); }
void Collider::OnDestroy() { Remove(W().colliders, static_cast<Collider*>(this)); }

// --- BoxCollider -------------------------------------------------------------------------------

void BoxCollider::WorldBox(Vector3& c, Vector3 axes[3], Vector3& half) const {
  const Transform& t = transform();
  const Quaternion q = t.rotation();
  const Vector3 s = t.lossyScale();
  c = t.TransformPoint(center);
  axes[0] = q * Vec3::right;
  axes[1] = q * Vec3::up;
  axes[2] = q * Vec3::forward;
  // The absolute value keeps the half sizes from going negative under a mirrored scale, as the
  // clamps and ray test need: size 2 at scale -3 gives 3.
  half = glm::abs(size * s) * 0.5f;
}

Bounds BoxCollider::ComputeBounds() const {
  Vector3 c, axes[3], half;
  WorldBox(c, axes, half);
  Vector3 e(0.0f);
  // Adds up how far each axis reaches along x, y and z. With half sizes of 1 and a turn of 45
  // degrees about y, the box reaches about 1.414 in x and z and still 1 in y.
  for (int i = 0; i < 3; ++i) e += glm::abs(axes[i]) * half[i];
  return Bounds(c, e * 2.0f);
}

Vector3 BoxCollider::ClosestPoint(const Vector3& p) const {
  Vector3 c, axes[3], half;
  WorldBox(c, axes, half);
  Vector3 out = c;
  const Vector3 d = p - c;
  // Clamping along the box's own axes leaves an inside point where it is and brings an outside one
  // to the surface.
  for (int i = 0; i < 3; ++i) out += axes[i] * Mathf::Clamp(glm::dot(d, axes[i]), -half[i], half[i]);
  return out;
}

// Cuts the ray with the two faces on each axis and keeps the stretch that lies between all of
// them, from tmin to tmax. Seen along one axis, a half size of 1 and a start at -5 moving at 1
// give the stretch from 4 to 6.
bool BoxCollider::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) const {
  Vector3 c, axes[3], half;
  WorldBox(c, axes, half);
  const Vector3 d = origin - c;
  float tmin = 0.0f, tmax = maxDistance;
  int axisHit = -1;
  float sign = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float o = glm::dot(d, axes[i]), dir = glm::dot(direction, axes[i]);
    // The ray runs parallel to these faces, so it stays between them for its whole length or
    // misses the box.
    if (std::fabs(dir) < 1e-12f) {
      if (o < -half[i] || o > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - o) / dir, t2 = (half[i] - o) / dir;
    // A ray moving along the axis enters by the negative face, whose normal points the other way.
    // Swapped distances mean it moves against the axis and enters by the positive one.
    float s = -1.0f;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1.0f;
    }
    if (t1 > tmin) {
      tmin = t1;
      axisHit = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  hit.distance = tmin;
  hit.point = origin + direction * tmin;
  // No axis raises tmin when the ray starts inside the box, so the distance is 0 and the normal
  // points back along the ray.
  hit.normal = axisHit >= 0 ? axes[axisHit] * sign : -direction;
  hit.collider = const_cast<BoxCollider*>(this);
  return true;
}

// --- SphereCollider ----------------------------------------------------------------------------

Vector3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }
float SphereCollider::worldRadius() const {
  const Vector3 s = glm::abs(transform().lossyScale());
  // The largest scale keeps the shape a sphere: radius 0.5 at scale (1, 2, 3) gives 1.5.
  return radius * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::ComputeBounds() const {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  return Bounds(c, Vector3(2.0f * r));
}

Vector3 SphereCollider::ClosestPoint(const Vector3& p) const {
  const Vector3 c = worldCenter();
  const Vector3 d = p - c;
  const float r = worldRadius();
  const float m = Vec3::Magnitude(d);
  // An inside point is its own closest point, so the sphere counts as solid.
  return m <= r ? p : c + d / m * r;
}

bool SphereCollider::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                             RaycastHit& hit) const {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  const Vector3 m = origin - c;
  const float b = glm::dot(m, direction);
  const float cc = glm::dot(m, m) - r * r;
  // The start is outside and the ray leads away, so the sphere lies behind it.
  if (cc > 0.0f && b > 0.0f) return false;
  // The direction must have length 1, which lets the leading factor of the quadratic drop out.
  // From 5 away and straight at a radius of 1, b is -5, cc is 24, disc is 1 and t is 4.
  const float disc = b * b - cc;
  if (disc < 0.0f) return false;
  // From inside, the nearer root is behind the start, so the hit is placed at the start with
  // distance 0.
  const float t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxDistance) return false;
  hit.distance = t;
  hit.point = origin + direction * t;
  hit.normal = Vec3::Normalized(hit.point - c);
  hit.collider = const_cast<SphereCollider*>(this);
  return true;
}

// --- MeshCollider ------------------------------------------------------------------------------

// Triangles bucketed by a uniform grid over the x-z plane of their world bounds.
struct MeshCollider::Grid {
  std::vector<Vector3> world;
  std::vector<int> tris;
  Bounds bounds;
  Vector3 lo{0.0f}, hi{0.0f};
  float cell = 4.0f;
  int nx = 0, nz = 0;
  // Per cell, the triangles it holds as their corners, laid out one cell after the other:
  // those of cell c are packed[start[c]] up to packed[start[c + 1]].
  struct Corners {
    Vector3 a, b, c;
    int triangle;
  };
  std::vector<uint32_t> start;
  std::vector<Corners> packed;
  // Beside each entry of `packed`: the x-z box outside which a vertical ray cannot meet the
  // triangle, its bounds widened beyond what the rounding of the ray test can reach (the whole
  // plane for a triangle too steep for that to be small).
  struct Reach {
    float minX, maxX, minZ, maxZ;
  };
  std::vector<Reach> reach;
  // Per triangle, the number of the last cast that tested it. Const casts write here, so casts
  // spanning several cells of one mesh must not run at the same time.
  mutable std::vector<uint32_t> stamp;
  mutable uint32_t query = 0;

  // Clamping sends places beyond the mesh to its border cells, which keeps the index in range.
  int CellX(float x) const { return std::clamp(static_cast<int>(std::floor((x - lo.x) / cell)), 0, nx - 1); }
  int CellZ(float z) const { return std::clamp(static_cast<int>(std::floor((z - lo.z) / cell)), 0, nz - 1); }

  // How far outside its x-z bounds a vertical ray may still be taken for a hit of the triangle
  // by the rounding of the barycentric test, with a wide margin; infinite when that is not small.
  Reach ReachOf(const Vector3& a, const Vector3& b, const Vector3& c) const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Reach whole{-inf, inf, -inf, inf};
    const double e1x = double(b.x) - a.x, e1z = double(b.z) - a.z, e2x = double(c.x) - a.x, e2z = double(c.z) - a.z;
    const double det = std::fabs(e1x * e2z - e1z * e2x);
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
    const double edges = std::hypot(double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z) +
                         std::hypot(double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z);
    // The ray's point lies in a cell the triangle's bounds touch: this far from its corner a.
    const double s = (maxX - minX) + (maxZ - minZ) + 4.0 * cell;
    const double eps = std::ldexp(1.0, -24);
    // det is twice the triangle's area seen from above. At zero the triangle stands on edge or is
    // degenerate, and the negated test catches NaN as well; no margin can be worked out, so the
    // triangle is not skipped.
    if (!(det > 0.0) || !std::isfinite(det) || !std::isfinite(edges)) return whole;
    const double err = 64.0 * eps * (s * edges + edges * edges) / det + 64.0 * eps;  // on each barycentric
    const double margin = 2.0 * err * edges + 64.0 * eps * (edges + std::fabs(minX) + std::fabs(maxX) +
                                                            std::fabs(minZ) + std::fabs(maxZ)) + 1e-4;
    if (!(margin < 1.0)) return whole;
    return {static_cast<float>(minX - margin), static_cast<float>(maxX + margin), static_cast<float>(minZ - margin),
            static_cast<float>(maxZ + margin)};
  }

  void Build() {
    start.clear();
    packed.clear();
    reach.clear();
    const int count = static_cast<int>(tris.size() / 3);
    stamp.assign(static_cast<size_t>(count), 0);
    // `start` stays empty here, which Raycast takes to mean that there is nothing to hit.
    if (world.empty() || count == 0) {
      nx = nz = 0;
      bounds = {};
      lo = hi = Vector3(0.0f);
      return;
    }
    lo = hi = world[0];
    for (const auto& v : world) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
    const float ex = hi.x - lo.x, ez = hi.z - lo.z;
    // Cells grow with wide meshes to limit their number: 1000 units keep cells of 4 and make 251
    // columns, while 4096 units get cells of 8 and make 513.
    cell = std::max({4.0f, ex / 512.0f, ez / 512.0f});
    // The added cell takes points right on the upper edge: for a width of 8, x = 8 falls in cell
    // 2, and nx is 3.
    nx = std::max(1, static_cast<int>(std::ceil(ex / cell)) + 1);
    nz = std::max(1, static_cast<int>(std::ceil(ez / cell)) + 1);
    std::vector<std::vector<int>> cells(static_cast<size_t>(nx) * nz);  // triangle indices per cell
    for (int t = 0; t < count; ++t) {
      const Vector3& a = world[static_cast<size_t>(tris[3 * t])];
      const Vector3& b = world[static_cast<size_t>(tris[3 * t + 1])];
      const Vector3& c = world[static_cast<size_t>(tris[3 * t + 2])];
      // A triangle is filed under each cell its bounds touch, so a large one is stored several
      // times; the stamps let a cast test it once.
      const int x0 = CellX(std::min({a.x, b.x, c.x})), x1 = CellX(std::max({a.x, b.x, c.x}));
      const int z0 = CellZ(std::min({a.z, b.z, c.z})), z1 = CellZ(std::max({a.z, b.z, c.z}));
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) cells[static_cast<size_t>(z) * nx + x].push_back(t);
    }
    start.reserve(cells.size() + 1);
    // Corners are copied cell by cell, so a cast reads one run of memory and follows no vertex
    // indices.
    for (const auto& cell : cells) {
      start.push_back(static_cast<uint32_t>(packed.size()));
      for (int t : cell) {
        packed.push_back({world[static_cast<size_t>(tris[3 * t])], world[static_cast<size_t>(tris[3 * t + 1])],
                          world[static_cast<size_t>(tris[3 * t + 2])], t});
        reach.push_back(ReachOf(packed.back().a, packed.back().b, packed.back().c));
      }
    }
    // A closing entry, so that the last cell finds its end at start[c + 1] too.
    start.push_back(static_cast<uint32_t>(packed.size()));
  }
};

MeshCollider::MeshCollider() : grid_(std::make_unique<Grid>()) {}
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
  local_ = std::move(vertices);
  triangles_.clear();
  const int n = static_cast<int>(local_.size());
  // Stops at the last full group of three, so leftover indices are ignored.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a bad index drops its triangle
    triangles_.insert(triangles_.end(), {a, b, c});
  }
  Refresh();
}

// Bakes the vertices into world space, so a cast need not transform its ray. The result is a
// snapshot: until this runs again after a move, casts, closest points and bounds answer for the
// old place.
void MeshCollider::Refresh() {
  grid_->world.clear();
  grid_->world.reserve(local_.size());
  const Matrix4 m = transform().localToWorldMatrix();
  for (const auto& v : local_) grid_->world.push_back(Vector3(m * Vector4(v, 1.0f)));
  grid_->tris = triangles_;
  grid_->Build();
}

int MeshCollider::triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

Bounds MeshCollider::ComputeBounds() const { return grid_->bounds; }

bool MeshCollider::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) const {
  const Grid& g = *grid_;
  if (g.start.empty()) return false;
  const Vector3 end = origin + direction * maxDistance;
  const float minX = std::min(origin.x, end.x), maxX = std::max(origin.x, end.x);
  const float minZ = std::min(origin.z, end.z), maxZ = std::max(origin.z, end.z);
  if (maxX < g.lo.x || minX > g.hi.x || maxZ < g.lo.z || minZ > g.hi.z) return false;
  // Takes the whole rectangle of cells around the segment, also those a slanted ray does not
  // cross: from cell (0, 0) to (3, 2) that is 12 cells.
  const int x0 = g.CellX(minX), x1 = g.CellX(maxX), z0 = g.CellZ(minZ), z1 = g.CellZ(maxZ);
  // A cell holds a triangle once: only a cast over several cells can meet one twice.
  const bool oneCell = x0 == x1 && z0 == z1;
  // A vertical ray (in one cell) skips the triangles whose reach does not hold its x and z.
  const bool vertical = direction.x == 0.0f && direction.z == 0.0f;
  const float ox = origin.x, oz = origin.z;
  // When the counter wraps to 0, old stamps could match new numbers, so they are cleared and
  // counting starts at 1 again.
  if (!oneCell && ++g.query == 0) {
    std::fill(g.stamp.begin(), g.stamp.end(), 0u);
    g.query = 1;
  }
  float best = std::numeric_limits<float>::infinity();
  Vector3 bestNormal(0.0f);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(z) * g.nx + x;
      for (uint32_t i = g.start[cell]; i < g.start[cell + 1]; ++i) {
        if (vertical) {
          const Grid::Reach& r = g.reach[i];
          if (ox < r.minX || ox > r.maxX || oz < r.minZ || oz > r.maxZ) continue;
        }
        const Grid::Corners& tri = g.packed[i];
        if (!oneCell) {
          const auto t = static_cast<size_t>(tri.triangle);
          if (g.stamp[t] == g.query) continue;
          g.stamp[t] = g.query;
        }
        Vector3 n;
        const float d = RayTriangle(origin, direction, tri.a, tri.b, tri.c, n);
        // Cells are not visited in order of distance, so a first hit does not end the search.
        if (d >= 0.0f && d <= maxDistance && d < best) {
          best = d;
          bestNormal = n;
        }
      }
    }
  if (!std::isfinite(best)) return false;
  hit.distance = best;
  hit.point = origin + direction * best;
  hit.normal = bestNormal;
  hit.collider = const_cast<MeshCollider*>(this);
  return true;
}

// Goes through all triangles without the grid, so its cost grows with the mesh. The answer lies on
// the surface, even for a point the mesh encloses.
Vector3 MeshCollider::ClosestPoint(const Vector3& p) const {
  const Grid& g = *grid_;
  Vector3 best = p;
  float bestD = std::numeric_limits<float>::infinity();
  for (size_t t = 0; t + 2 < g.tris.size(); t += 3) {
    const Vector3 q =
        ClosestOnTriangle(p, g.world[static_cast<size_t>(g.tris[t])], g.world[static_cast<size_t>(g.tris[t + 1])],
                          g.world[static_cast<size_t>(g.tris[t + 2])]);
    const float d = Vec3::SqrMagnitude(q - p);
    if (d < bestD) {
      bestD = d;
      best = q;
    }
  }
  return best;
}

// --- Rigidbody ---------------------------------------------------------------------------------

Rigidbody::Rigidbody() { W(); }
Rigidbody::~Rigidbody() { Remove(W().bodies, this); }

void Rigidbody::OnEnable() { AddUnique(W().bodies, this); }
void Rigidbody::OnDisable() { Remove(W().bodies, this); }

// Only queues the move; a second call before the next step replaces the first.
void Rigidbody::MovePosition(const Vector3& p) {
  movePosition_ = p;
  hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  moveRotation_ = q;
  hasMoveRotation_ = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic) return;
  const float dt = Time::fixedDeltaTime();
  // A mass of zero or less counts as 1, which keeps the divisions below valid.
  const float m = mass > 0.0f ? mass : 1.0f;
  switch (mode) {
    // The first two modes act over one fixed step, the others at once: 10 on a mass of 2 with a
    // 0.02 s step adds 0.1 as a force and 5 as an impulse.
    case ForceMode::Force: pendingVelocity_ += force / m * dt; break;
    case ForceMode::Acceleration: pendingVelocity_ += force * dt; break;
    case ForceMode::Impulse: pendingVelocity_ += force / m; break;
    case ForceMode::VelocityChange: pendingVelocity_ += force; break;
  }
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (isKinematic) return;
  const Vector3 centre = transform().position();
  // Lowering the source by the modifier tilts the push upwards.
  const Vector3 from = position - Vec3::up * upwardsModifier;
  const Vector3 d = centre - from;
  const float dist = Vec3::Magnitude(d);
  if (radius > 0.0f && dist > radius) return;
  // Fades evenly to nothing at the radius: 4 away with a radius of 10 leaves 0.6 of the force. A
  // radius of zero or less means no limit and no fading.
  const float fade = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  // A body right at the source has no direction away from it and is pushed straight up.
  const Vector3 dir = dist > 1e-6f ? d / dist : Vec3::up;
  AddForce(dir * force * fade, mode);
}

// --- Physics -----------------------------------------------------------------------------------

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                      int layerMask, bool hitTriggers) {
  // The shapes' ray tests count on a unit direction, which also makes distances come out in world
  // units.
  const Vector3 dir = Vec3::Normalized(direction);
  // Written as a negation so that a NaN distance is refused as well.
  if (Vec3::SqrMagnitude(dir) == 0.0f || !(maxDistance >= 0.0f)) return false;
  RaycastHit best;
  bool any = false;
  for (Collider* c : W().colliders) {
    if ((c->isTrigger && !hitTriggers) || !InMask(*c, layerMask) || !c->isActiveAndEnabled()) continue;
    RaycastHit h;
    // Each hit shortens the reach for the colliders after it. At equal distance the one enabled
    // earlier stays.
    if (c->Raycast(origin, dir, any ? best.distance : maxDistance, h) && (!any || h.distance < best.distance)) {
      best = h;
      any = true;
    }
  }
  // `hit` may be null, and a miss leaves it untouched.
  if (any && hit) *hit = best;
  return any;
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, int layerMask, bool hitTriggers) {
  const Vector3 d = end - start;
  const float len = Vec3::Magnitude(d);
  // Equal end points give no direction to cast in, so this reports no hit even inside a collider.
  if (!(len > 0.0f)) return false;
  return Raycast(start, d / len, hit, len, layerMask, hitTriggers);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return;
  auto& m = W().ignore;
  const uint32_t b2 = 1u << layer2, b1 = 1u << layer1;
  // Both layers' rows are changed together, because a lookup reads only the row of its first layer
  // and must not depend on their order.
  if (ignore) {
    m[static_cast<size_t>(layer1)] |= b2;
    m[static_cast<size_t>(layer2)] |= b1;
  } else {
    m[static_cast<size_t>(layer1)] &= ~b2;
    m[static_cast<size_t>(layer2)] &= ~b1;
  }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return false;
  return (W().ignore[static_cast<size_t>(layer1)] & (1u << layer2)) != 0;
}

Vector3 Physics::gravity() { return W().gravity; }
void Physics::set_gravity(const Vector3& g) { W().gravity = g; }
// Counts the enabled colliders only, since disabled ones have left the list.
size_t Physics::colliderCount() { return W().colliders.size(); }

}  // namespace engine
