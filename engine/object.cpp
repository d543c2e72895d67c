/*
 * Runs the life of objects and components: creation, activation, messages, delayed calls,
 * destruction and the transform tree. The shared World owns the objects, and objects own their
 * components. Activation changes travel down the tree and lead to Awake, OnEnable and OnDisable.
 * Destruction has two steps: the destroy calls run first, and CollectDead, which the frame loop
 * calls after its passes, frees the memory. Changes to the lists or to activity raise
 * layoutVersion and activationEpoch, by which the loop notices that its kept call lists are stale.
 */
#include "engine/object.h"

#include <algorithm>
#include <exception>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/detail/guarded_call.h"
#include "engine/detail/world.h"
#include "engine/loop.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {
namespace {

using detail::Guarded;

// Applies a new hierarchy state to a subtree, parents before children. The top object skips the
// flag test: after SetActive(false) its own flag is already false, yet its components still need
// OnDisable.
void ApplyActivation(Object& o, bool now, bool top) {
  if (!top && !o.activeSelf()) return;  // its own flag keeps it inactive either way
  detail::Lifecycle::SetHierarchyActive(o, now);
  // Walks a copy because a call may attach components and reallocate the list. Those newcomers get
  // their calls from Attach.
  const auto snapshot = [&] {
    std::vector<Component*> v;
    for (const auto& c : o.components()) v.push_back(c.get());
    return v;
  }();
  for (Component* c : snapshot) {
    if (c->destroyed()) continue;
    detail::Lifecycle::ActivationCall(*c, now);
  }
  const auto children = o.transform().children();
  for (Transform* child : children) ApplyActivation(child->gameObject(), now, false);
}

// Waits, calls the method, then repeats or ends: a delay of 2 and a repeat of 0.5 call it at about
// 2, 2.5 and 3 seconds. The name is taken by value so that the coroutine keeps its own copy across
// the waits.
Routine InvokeRoutine(Component* c, std::string method, float delay, float repeat) {
  co_await WaitSeconds(delay);
  for (;;) {
    if (const auto* entry = c->methods().Find(method); entry && entry->call) {
      entry->call(*c, {});
    } else {
      Log::Error("Trying to Invoke method: " + c->name() + "." + method + " couldn't be called.");
      co_return;
    }
    if (repeat <= 0.0f) co_return;
    co_await WaitSeconds(repeat);
  }
}

}  // namespace

namespace detail {

void Lifecycle::ActivationCall(Component& c, bool nowActive) {
  if (nowActive) {
    if (!c.awoken_) {
      // Set before the call, so activation changes made inside Awake do not run it again.
      c.awoken_ = true;
      Guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (c.enabled_ && !c.destroyed_) Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  } else {
    if (c.enabled_ && c.awoken_) Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    // Deactivating the object stops the routines even of a disabled component, whereas
    // set_enabled(false) leaves them running.
    Routines::StopAll(&c);
  }
}

void Lifecycle::StartNow(Component& c) {
  // The flag and the bit are set before Start runs, so code inside Start already sees the
  // component as started. From then on frame passes skip it when its type lacks their bit.
  c.started_ = true;
  NoteComponent(c, kStartedBit, 0);
  Guarded(c, "Start", [&] { c.Start(); });
}

// Rebuilds the union of the passes an object needs, so that a frame pass can skip the whole object
// with one test. Components not yet started count for kAllPasses, as they still wait for Start;
// disabled ones add nothing.
void Lifecycle::NoteInterest(const Object& o) {
  uint8_t interest = 0;
  for (const uint8_t p : o.passes_) {
    if (p & kDisabledBit) continue;
    interest |= (p & kStartedBit) ? (p & kAllPasses) : kAllPasses;
  }
  // An object left over while its world is dropped is in no list any more.
  World& w = world();
  ++w.layoutVersion;
  if (o.index_ < w.objects.size() && w.objects[o.index_].get() == &o) w.interest[o.index_] = interest;
}

void Lifecycle::NoteComponent(const Component& c, uint8_t set, uint8_t clear) {
  Object& o = *c.object_;
  for (size_t k = 0; k < o.components_.size(); ++k)
    if (o.components_[k].get() == &c) {
      o.passes_[k] = static_cast<uint8_t>((o.passes_[k] | set) & ~clear);
      NoteInterest(o);
      return;
    }
}

// Sends the closing calls to one component without freeing it. OnDisable needs a component that is
// awake, enabled and on an active object; one that never woke gets neither call.
void Lifecycle::DestroyComponentCalls(Component& c, bool objectActive) {
  if (c.destroyed_) return;
  Routines::StopAll(&c);
  if (objectActive && c.enabled_ && c.awoken_) Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  // Again, because OnDisable or OnDestroy may have started new routines.
  Routines::StopAll(&c);
  c.destroyed_ = true;
  ++world().layoutVersion;
  c.token_.reset();
}

void Lifecycle::DestroySubtree(Object& o, bool active) {
  if (o.destroyed_) return;
  // Set first, so a destroy request for this object from inside a call returns at once.
  o.destroyed_ = true;
  ++world().layoutVersion;
  std::vector<Component*> comps;
  for (const auto& c : o.components_) comps.push_back(c.get());
  for (Component* c : comps) DestroyComponentCalls(*c, active);
  const auto children = o.transform_.children_;
  // Activity is passed down because destroyed_ already makes the parent compute as inactive; a
  // child was active if its parent was and its own flag is on.
  for (Transform* child : children) DestroySubtree(child->gameObject(), active && child->gameObject().activeSelf_);
  o.token_.reset();
}

void Lifecycle::RunDestroyCalls(Object& object) {
  if (object.destroyed_) return;
  ++world().activationEpoch;
  ++world().layoutVersion;
  // Read before the detaching below: an object under an inactive parent must not look active once
  // it has become a root.
  const bool active = object.activeInHierarchy();
  if (Transform* p = object.transform_.parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform_), siblings.end());
    object.transform_.parent_ = nullptr;
    object.transform_.MarkMoved();
  }
  DestroySubtree(object, active);
  world().anyDeadObject = true;
}

// Destroys what is due and frees what is dead. Memory of destroyed objects and components stays
// until this runs, so it must not be called while a pass is walking the lists.
void Lifecycle::CollectDead() {
  World& w = world();
  // Timed object destruction.
  if (!w.objectsToDestroy.empty()) {
    const double now = Time::timeAsDouble();
    // Moves entries not yet due to the front, keeping the order within both groups. The due ones
    // leave the queue before their calls run, as those calls may queue more.
    auto due = std::stable_partition(w.objectsToDestroy.begin(), w.objectsToDestroy.end(),
                                     [now](const auto& p) { return p.first > now + 1e-9; });
    std::vector<Ref<Object>> toDestroy;
    for (auto it = due; it != w.objectsToDestroy.end(); ++it) toDestroy.push_back(it->second);
    w.objectsToDestroy.erase(due, w.objectsToDestroy.end());
    for (auto& ref : toDestroy)
      if (Object* o = ref.get()) RunDestroyCalls(*o);
  }
  // Components. Only components destroyed on their own leave living objects, so the sweep below
  // is needed only after some were.
  const bool anyComponent = !w.componentsToDestroy.empty();
  if (anyComponent) {
    // Taken out first: components queued by the calls below wait for the next CollectDead.
    auto list = std::move(w.componentsToDestroy);
    w.componentsToDestroy.clear();
    for (Component* c : list) {
      Object& o = c->gameObject();
      if (o.destroyed_) continue;
      DestroyComponentCalls(*c, o.activeInHierarchy());
    }
  }
  for (auto& o : w.objects) {
    if (!anyComponent) break;
    if (o->destroyed_) continue;
    auto& comps = o->components_;
    size_t kept = 0;
    for (size_t k = 0; k < comps.size(); ++k) {
      if (comps[k]->destroyed_) {
        // Set aside until the lists are compact again, so destructors do not run in the middle of
        // the sweep.
        w.deadComponents.push_back(std::move(comps[k]));
      } else {
        // Closes the gaps in order, with passes_ moved in step. When kept equals k this is a
        // self-move, which leaves a unique_ptr unchanged.
        comps[kept] = std::move(comps[k]);
        o->passes_[kept] = o->passes_[k];
        ++kept;
      }
    }
    comps.resize(kept);
    o->passes_.resize(kept);
    NoteInterest(*o);
  }
  w.deadComponents.clear();
  if (w.anyDeadObject) {
    w.anyDeadObject = false;
    std::vector<std::unique_ptr<Object>> dead;
    auto& objs = w.objects;
    // tagged holds raw pointers and must lose them before the objects are freed.
    std::erase_if(w.tagged, [](const Object* o) { return o->destroyed_; });
    size_t kept = 0;
    for (size_t i = 0; i < objs.size(); ++i) {
      if (objs[i]->destroyed_) {
        dead.push_back(std::move(objs[i]));
        continue;
      }
      objs[kept] = std::move(objs[i]);
      w.interest[kept] = w.interest[i];
      // index_ has to follow the slot, since NoteInterest finds the object by it. With the middle
      // one of three dead, the third moves to slot 1.
      objs[kept]->index_ = kept;
      ++kept;
    }
    objs.resize(kept);
    w.interest.resize(kept);
    ++w.layoutVersion;
    dead.clear();
  }
}

}  // namespace detail

// --- MethodTable -------------------------------------------------------------------------------

const MethodTable::Entry* MethodTable::Find(std::string_view name) const {
  // Goes from the type's own table towards its bases, so a derived entry hides a base one of the
  // same name.
  for (const MethodTable* t = this; t; t = t->base_) {
    auto it = t->entries_.find(std::string(name));
    if (it != t->entries_.end()) return &it->second;
  }
  return nullptr;
}

// --- Component ---------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }

void Component::set_enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before Attach there is no object: the flag is just stored, and Attach turns it into
  // kDisabledBit.
  if (object_) {
    const uint8_t bit = detail::kDisabledBit;
    detail::Lifecycle::NoteComponent(*this, value ? 0 : bit, value ? bit : 0);
  }
  // awoken_ is tested before object_ is used, which keeps an unattached component away from the
  // null pointer. On an inactive object OnEnable is left to the next activation.
  if (destroyed_ || !awoken_ || !object_->activeInHierarchy()) return;
  if (value)
    Guarded(*this, "OnEnable", [&] { OnEnable(); });
  else
    Guarded(*this, "OnDisable", [&] { OnDisable(); });
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->activeInHierarchy(); }

const MethodTable& Component::methods() const {
  static const MethodTable empty;
  return empty;
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  // A disabled component may still start routines as long as its object is active.
  if (destroyed_ || !object_->activeInHierarchy()) {
    Log::Warning("Routine couldn't be started because the game object '" + object_->name() + "' is inactive!");
    return {};
  }
  return Routines::Start(std::move(routine), this, std::move(name));
}

RoutineHandle Component::StartRoutine(std::string_view methodName, const std::any& arg) {
  const auto* entry = methods().Find(methodName);
  if (!entry || !entry->routine) {
    Log::Error("Routine '" + std::string(methodName) + "' couldn't be started!");
    return {};
  }
  return StartRoutine(entry->routine(*this, arg), std::string(methodName));
}

void Component::StopRoutine(const std::string& name) {
  // The routines behind Invoke are started with an empty name, so an empty one is ignored here.
  if (!name.empty()) Routines::Stop(this, name);
}

void Component::Invoke(std::string methodName, float seconds) { InvokeRepeating(std::move(methodName), seconds, 0.0f); }

void Component::InvokeRepeating(std::string methodName, float seconds, float repeat) {
  if (destroyed_ || !object_->activeInHierarchy()) return;
  // Drops the handles of finished calls, which would otherwise pile up.
  std::erase_if(invokes_, [](const auto& p) { return !Routines::IsRunning(p.second); });
  const RoutineHandle h = Routines::Start(InvokeRoutine(this, methodName, seconds, repeat), this, {});
  if (h) invokes_.emplace_back(std::move(methodName), h);
}

void Component::CancelInvoke(const std::string& methodName) {
  for (auto& [name, handle] : invokes_)
    if (methodName.empty() || name == methodName) Routines::Stop(handle);
  std::erase_if(invokes_, [](const auto& p) { return !Routines::IsRunning(p.second); });
}

bool Component::IsInvoking(const std::string& methodName) const {
  for (const auto& [name, handle] : invokes_)
    if ((methodName.empty() || name == methodName) && Routines::IsRunning(handle)) return true;
  return false;
}

// --- Object ------------------------------------------------------------------------------------

Object::Object(std::string name) : name_(std::move(name)) {}
Object::~Object() {
  // The components go first, while the transform they may read still stands.
  token_.reset();
  components_.clear();
}

// The World owns the object; the returned pointer does not. serial_ is given once and grows with
// creation, while index_ is the current slot and changes when CollectDead closes gaps.
Object* Object::Create(std::string name) {
  auto& w = detail::world();
  std::unique_ptr<Object> o(new Object(std::move(name)));
  o->scene_ = w.buildingScene ? w.buildingScene : w.activeScene;
  o->serial_ = w.nextObjectSerial++;
  o->index_ = w.objects.size();
  Object* raw = o.get();
  w.objects.push_back(std::move(o));
  w.interest.push_back(0);
  ++w.layoutVersion;
  return raw;
}

void Object::Destroy(Object* object, float delay) {
  if (!object || object->destroyed_) return;
  // Even a delay of 0 waits for CollectDead. Called at time 10 with a delay of 2, the object goes
  // at the first collection at 12 or later; a negative delay counts as 0.
  detail::world().objectsToDestroy.emplace_back(Time::timeAsDouble() + std::max(0.0f, delay), Ref<Object>(object));
}

void Object::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  // A component queued twice gets its calls once: the second turn ends at the destroyed_ test in
  // DestroyComponentCalls.
  detail::world().componentsToDestroy.push_back(component);
}

void Object::DestroyImmediate(Object* object) {
  // The destroy calls run now, but the memory stays until CollectDead.
  if (object) detail::Lifecycle::RunDestroyCalls(*object);
}

void Object::DontDestroyOnLoad(Object* object) {
  if (!object || object->destroyed_) return;
  object->transform_.root().gameObject().scene_ = SceneManager::kPersistentScene;
}

Object* Object::Find(std::string_view nameOrPath) {
  const auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const auto head = nameOrPath.substr(0, slash);
    const auto rest = nameOrPath.substr(slash + 1);
    // For "a/b/c", tries roots named a and looks for b/c below. Roots may share a name, so the
    // search goes on when one of them has no active match.
    for (auto& o : detail::world().objects) {
      if (o->destroyed_ || o->transform_.parent_ || o->name_ != head) continue;
      if (Transform* t = o->transform_.Find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : detail::world().objects)
    if (!o->destroyed_ && o->name_ == nameOrPath && o->activeInHierarchy()) return o.get();
  return nullptr;
}

namespace {

constexpr std::string_view kNoTag = "Untagged";

// Calls `f` on every live, active object with the tag, in creation order, until it returns true.
template <class F>
void ForEachTagged(std::string_view tag, F&& f) {
  auto& w = detail::world();
  const auto visit = [&](Object& o) { return !o.destroyed() && o.CompareTag(tag) && o.activeInHierarchy() && f(o); };
  // set_tag keeps untagged objects out of w.tagged, so they need a walk over the full list. Both
  // lists are walked in place: f must not create objects or change tags.
  if (tag == kNoTag) {
    for (auto& o : w.objects)
      if (visit(*o)) return;
    return;
  }
  for (Object* o : w.tagged)
    if (visit(*o)) return;
}

}  // namespace

void Object::set_tag(std::string t) {
  const bool had = tag_ != kNoTag, has = t != kNoTag;
  tag_ = std::move(t);
  if (had == has) return;
  auto& tagged = detail::world().tagged;
  // The list is sorted by serial_, which gives creation order: with 2, 5 and 9 held, serial 7 goes
  // in before 9. A change from one tag to another does not get here.
  const auto at = std::lower_bound(tagged.begin(), tagged.end(), serial_,
                                   [](const Object* o, uint64_t serial) { return o->serial_ < serial; });
  if (has)
    tagged.insert(at, this);
  else if (at != tagged.end() && *at == this)
    tagged.erase(at);
}

Object* Object::FindWithTag(std::string_view tag) {
  Object* found = nullptr;
  ForEachTagged(tag, [&](Object& o) { return (found = &o) != nullptr; });
  return found;
}

std::vector<Object*> Object::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Object*> out;
  ForEachTagged(tag, [&](Object& o) {
    out.push_back(&o);
    return false;
  });
  return out;
}

// Includes inactive objects. The result is a copy, so the caller may destroy objects while walking
// it.
std::vector<Object*> Object::All() {
  std::vector<Object*> out;
  for (auto& o : detail::world().objects)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

bool Object::ComputeActiveInHierarchy() const {
  if (destroyed_) return false;
  for (const Transform* t = &transform_; t; t = t->parent_)
    if (!t->owner_->activeSelf_) return false;
  return true;
}

void Object::SetActive(bool value) {
  if (destroyed_ || activeSelf_ == value) return;
  const bool was = activeInHierarchy();
  activeSelf_ = value;
  ActivationChanged(was);
}

void Object::ActivationChanged(bool wasActive) {
  ++detail::world().activationEpoch;
  ++detail::world().layoutVersion;
  const bool now = ComputeActiveInHierarchy();
  // Under an inactive parent the effective state stays the same, so no calls are sent.
  if (now != wasActive) ApplyActivation(*this, now, true);
}

int Object::sceneHandle() const {
  const Transform* t = &transform_;
  while (t->parent_) t = t->parent_;
  return t->owner_->scene_;
}

Component* Object::Attach(std::unique_ptr<Component> component, uint8_t passes) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  passes_.push_back(static_cast<uint8_t>(passes | (c->enabled_ ? 0 : detail::kDisabledBit)));
  detail::Lifecycle::NoteInterest(*this);
  // Last, because Awake may attach more components. On an inactive object Awake waits for the
  // first activation; Start is left to the frame passes.
  if (activeInHierarchy()) detail::Lifecycle::ActivationCall(*c, true);
  return c;
}

static bool Deliver(Object& o, std::string_view method, const std::any& arg) {
  if (!o.activeInHierarchy()) return false;
  // Refs, because one handler may destroy a component further down the list, whose Ref then gives
  // null. Disabled components receive messages too.
  std::vector<Ref<Component>> targets;
  for (const auto& c : o.components())
    if (!c->destroyed()) targets.emplace_back(c.get());
  bool any = false;
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c) continue;
    const auto* entry = c->methods().Find(method);
    if (!entry) continue;
    any = true;
    if (entry->call) {
      Guarded(*c, std::string(method).c_str(), [&] { entry->call(*c, arg); });
    } else if (entry->routine) {
      c->StartRoutine(entry->routine(*c, arg), std::string(method));
    }
  }
  return any;
}

bool Object::SendMessage(std::string_view method, const std::any& arg) { return Deliver(*this, method, arg); }

bool Object::BroadcastMessage(std::string_view method, const std::any& arg) {
  bool any = Deliver(*this, method, arg);
  const auto children = transform_.children();
  // The recursive call stands left of ||, so it runs even after a match.
  for (Transform* child : children) any = child->gameObject().BroadcastMessage(method, arg) || any;
  return any;
}

bool Object::SendMessageUpwards(std::string_view method, const std::any& arg) {
  bool any = false;
  for (Transform* t = &transform_; t; t = t->parent()) any = Deliver(t->gameObject(), method, arg) || any;
  return any;
}

// --- Transform ---------------------------------------------------------------------------------

const Matrix4& Transform::localToWorldMatrix() const {
  // Scale applies first, then rotation, then translation. Just this transform's own flag is
  // tested, so moving an ancestor has to set moved_ here too.
  if (moved_) {
    const Matrix4 trs = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * trs : trs;
    moved_ = false;
  }
  return world_;
}

const Matrix4& Transform::worldToLocalMatrix() const {
  // The inverse needs its own flag: localToWorldMatrix clears moved_ without renewing it.
  if (moved_ || !inverseKept_) {
    inverse_ = glm::inverse(localToWorldMatrix());
    inverseKept_ = true;
  }
  return inverse_;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::set_position(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkMoved();
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::set_rotation(const Quaternion& q) {
  // World rotation is parent times local, so local is the parent's inverse times q. Normalising
  // keeps rounding errors from building up.
  localRotation_ = parent_ ? glm::normalize(Quat::Inverse(parent_->rotation()) * q) : q;
  MarkMoved();
}

// A product per axis that ignores rotation, so it is inexact under rotated parents with uneven
// scale.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& local) const {
  // w = 0 leaves out the translation but keeps the scale: at (5, 0, 0) with scale 2, (1, 0, 0)
  // gives (2, 0, 0) where TransformPoint gives (7, 0, 0).
  return Vector3(localToWorldMatrix() * Vector4(local, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  set_position(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  const Quaternion q = Quat::Euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace)
    set_rotation(glm::normalize(q * rotation()));
  else
    set_localRotation(glm::normalize(localRotation_ * q));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
  const Vector3 d = worldPoint - position();
  if (Vec3::SqrMagnitude(d) > 0.0f) set_rotation(Quat::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make the loops that climb to the root run forever.
  if (parent && (parent == this || parent->IsChildOf(*this))) {
    Log::Error("SetParent would make a cycle: " + owner_->name());
    return;
  }
  const bool wasActive = owner_->activeInHierarchy();
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  MarkMoved();
  if (worldPositionStays) {
    set_position(worldPos);
    set_rotation(worldRot);
    // Divides out the new parent's scale: world scale 2 under a parent of 4 becomes local 0.5. A
    // zero axis cannot be divided out and takes the world value.
    const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
    set_localScale(
        Vector3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
  }
  // Left to the end, so calls set off by a change of activity see the final parent and pose.
  owner_->ActivationChanged(wasActive);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  // Follows the first live child with a matching name at each level and does not go back to try a
  // later namesake. An empty path gives this transform.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->children_)
      if (!c->owner_->destroyed() && c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the range covers the other children: moving A to 2 in A, B, C
  // gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

}  // namespace engine
