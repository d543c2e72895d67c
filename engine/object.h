#pragma once
// Objects, their components and transforms, and calls by method name.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {

class Object;
class Component;
namespace detail {
struct Lifecycle;
// The frame passes whose method a component's type overrides; a component skips the others
// once it has started, and all of them while disabled. Beside them, an object keeps for each
// component whether it has started and whether it is disabled.
enum : uint8_t { kFixedUpdatePass = 1, kUpdatePass = 2, kLateUpdatePass = 4, kAllPasses = 7 };
enum : uint8_t { kStartedBit = 8, kDisabledBit = 16 };
}

// ---------------------------------------------------------------------------------------------
// Calls by method name, with at most one argument. Each component type lists its callable
// methods in a table; C++ has no reflection.

namespace detail {

template <class A>
bool AnyTo(const std::any& in, A& out) {
  using T = std::decay_t<A>;
  if (!in.has_value()) {
    out = T{};
    return true;
  }
  if (const T* v = std::any_cast<T>(&in)) {
    out = *v;
    return true;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (const char* const* s = std::any_cast<const char*>(&in)) {
      out = *s;
      return true;
    }
    if (const std::string_view* s = std::any_cast<std::string_view>(&in)) {
      out = std::string(*s);
      return true;
    }
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (const int* v = std::any_cast<int>(&in)) return out = static_cast<T>(*v), true;
    if (const float* v = std::any_cast<float>(&in)) return out = static_cast<T>(*v), true;
    if (const double* v = std::any_cast<double>(&in)) return out = static_cast<T>(*v), true;
    if (const bool* v = std::any_cast<bool>(&in)) return out = static_cast<T>(*v), true;
    if (const int64_t* v = std::any_cast<int64_t>(&in)) return out = static_cast<T>(*v), true;
  }
  return false;
}

}  // namespace detail

class MethodTable {
 public:
  using Call = std::function<void(Component&, const std::any&)>;
  using StartRoutineCall = std::function<Routine(Component&, const std::any&)>;
  struct Entry {
    Call call;                 // plain method
    StartRoutineCall routine;  // method returning a routine
  };

  MethodTable() = default;
  // A table that falls back to `base` (the table of the base class).
  explicit MethodTable(const MethodTable* base) : base_(base) {}

  template <class T>
  MethodTable& Add(std::string name, void (T::*fn)()) {
    entries_[name].call = [fn](Component& c, const std::any&) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }
  template <class T, class A>
  MethodTable& Add(std::string name, void (T::*fn)(A)) {
    entries_[name].call = [fn, name](Component& c, const std::any& arg) {
      std::decay_t<A> value{};
      if (!detail::AnyTo(arg, value)) {
        Log::Error("Method " + name + " called with an argument of the wrong type");
        return;
      }
      (static_cast<T&>(c).*fn)(value);
    };
    return *this;
  }
  template <class T>
  MethodTable& Add(std::string name, Routine (T::*fn)()) {
    entries_[name].routine = [fn](Component& c, const std::any&) { return (static_cast<T&>(c).*fn)(); };
    return *this;
  }
  template <class T, class A>
  MethodTable& Add(std::string name, Routine (T::*fn)(A)) {
    entries_[name].routine = [fn, name](Component& c, const std::any& arg) -> Routine {
      std::decay_t<A> value{};
      if (!detail::AnyTo(arg, value)) {
        Log::Error("Method " + name + " called with an argument of the wrong type");
        return Routine();
      }
      return (static_cast<T&>(c).*fn)(value);
    };
    return *this;
  }

  const Entry* Find(std::string_view name) const;

 private:
  const MethodTable* base_ = nullptr;
  std::unordered_map<std::string, Entry> entries_;
};

// ---------------------------------------------------------------------------------------------
// Weak references: a Ref reads as null once its target is destroyed.

struct LifeToken {};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined below, needs the token of the target
  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

// ---------------------------------------------------------------------------------------------

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& gameObject() const { return *owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void set_localPosition(const Vector3& p) {
    localPosition_ = p;
    MarkMoved();
  }
  Quaternion localRotation() const { return localRotation_; }
  void set_localRotation(const Quaternion& q) {
    localRotation_ = q;
    MarkMoved();
  }
  Vector3 localScale() const { return localScale_; }
  void set_localScale(const Vector3& s) {
    localScale_ = s;
    MarkMoved();
  }
  Vector3 localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
  void set_localEulerAngles(const Vector3& e) { set_localRotation(Quat::Euler(e)); }

  Vector3 position() const;
  void set_position(const Vector3& p);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);
  Vector3 eulerAngles() const { return Quat::EulerAngles(rotation()); }
  void set_eulerAngles(const Vector3& e) { set_rotation(Quat::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    set_position(p);
    set_rotation(q);
  }

  Vector3 forward() const { return rotation() * Vec3::forward; }
  Vector3 right() const { return rotation() * Vec3::right; }
  Vector3 up() const { return rotation() * Vec3::up; }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const { return Quat::Inverse(rotation()) * world; }
  Vector3 TransformVector(const Vector3& local) const;
  const Matrix4& localToWorldMatrix() const;

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vector3& worldPoint, const Vector3& up = Vec3::up);

  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // Child by name or by a path of names separated by '/' (inactive children included).
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

 private:
  friend class Object;
  friend struct detail::Lifecycle;
  // The world matrix and its inverse are kept until this transform or an ancestor moves; a
  // moved transform's descendants are all marked too, so a clean one has clean ancestors.
  void MarkMoved() {
    if (moved_) return;
    moved_ = true;
    inverseKept_ = false;
    for (Transform* child : children_) child->MarkMoved();
  }
  const Matrix4& worldToLocalMatrix() const;
  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0.0f};
  Quaternion localRotation_ = Quat::identity;
  Vector3 localScale_{1.0f};
  mutable Matrix4 world_{1.0f};
  mutable Matrix4 inverse_{1.0f};
  mutable bool moved_ = true;
  mutable bool inverseKept_ = false;
};

// ---------------------------------------------------------------------------------------------

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& gameObject() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool value);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  // Life-cycle calls, made by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // The methods reachable by name; override and chain the base class's table.
  virtual const MethodTable& methods() const;

  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  // Starts the routine method listed under this name in the method table.
  RoutineHandle StartRoutine(std::string_view methodName, const std::any& arg = {});
  void StopRoutine(const std::string& name);
  void StopRoutine(RoutineHandle handle) { Routines::Stop(handle); }
  void StopAllRoutines() { Routines::StopAll(this); }
  // Calls the named method after `seconds` of game time (once), or every `repeat` seconds.
  void Invoke(std::string methodName, float seconds);
  void InvokeRepeating(std::string methodName, float seconds, float repeat);
  void CancelInvoke(const std::string& methodName = {});
  bool IsInvoking(const std::string& methodName = {}) const;

  template <class T>
  T* GetComponent() const;

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

 private:
  friend class Object;
  friend struct detail::Lifecycle;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
  std::vector<std::pair<std::string, RoutineHandle>> invokes_;
};

namespace detail {

// A method counts as overridden unless the type plainly shows the base class's one.
template <class T>
constexpr uint8_t PassesOf() {
  using Plain = void (Component::*)();
  uint8_t passes = 0;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Plain>; }) passes |= kFixedUpdatePass;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Plain>; }) passes |= kUpdatePass;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Plain>; }) passes |= kLateUpdatePass;
  return passes;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

class Object {
 public:
  // Creates an object in the scene being built, or else in the active scene.
  static Object* Create(std::string name = "GameObject");
  // Destruction happens at the end of the frame (or after `delay` seconds of game time).
  static void Destroy(Object* object, float delay = 0.0f);
  static void Destroy(Component* component);
  // Runs the destroy calls now; the memory goes at the end of the frame.
  static void DestroyImmediate(Object* object);
  // Keeps the object's root across single scene loads.
  static void DontDestroyOnLoad(Object* object);

  static Object* Find(std::string_view nameOrPath);
  static Object* FindWithTag(std::string_view tag);
  static std::vector<Object*> FindGameObjectsWithTag(std::string_view tag);
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  // Every live object, in creation order.
  static std::vector<Object*> All();

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t);
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int l) { layer_ = l; }
  bool activeSelf() const { return activeSelf_; }
  // Kept up to date by every activation change and re-parenting, so the frame loop asks cheaply.
  bool activeInHierarchy() const { return !destroyed_ && hierarchyActive_; }
  void SetActive(bool value);
  bool destroyed() const { return destroyed_; }
  int sceneHandle() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the method on every component of the object that lists it; a missing receiver is
  // no error. Returns whether any component received it.
  bool SendMessage(std::string_view method, const std::any& arg = {});
  // The same on this object and all its descendants.
  bool BroadcastMessage(std::string_view method, const std::any& arg = {});
  // The same on this object and all its ancestors.
  bool SendMessageUpwards(std::string_view method, const std::any& arg = {});

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

 private:
  friend struct detail::Lifecycle;
  friend class Transform;
  explicit Object(std::string name);
  Component* Attach(std::unique_ptr<Component> component, uint8_t passes);
  void ActivationChanged(bool wasActive);
  bool ComputeActiveInHierarchy() const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool hierarchyActive_ = true;
  bool destroyed_ = false;
  int scene_ = 0;
  uint64_t serial_ = 0;  // creation order
  size_t index_ = 0;     // place in the world's list, kept as the list closes up
  // Beside the flags above: what a frame pass reads of every object it visits.
  std::vector<uint8_t> passes_;  // of each component, in the same order, with its two bits
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

// ---------------------------------------------------------------------------------------------

template <class T>
Ref<T>::Ref(T* target) : ptr_(target) {
  if (target) token_ = target->lifeToken();
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...), detail::PassesOf<T>()));
}

template <class T>
T* Object::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_.children())
    for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
  for (Object* o : All())
    if (includeInactive || o->activeInHierarchy())
      if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Object* o : All())
    if (includeInactive || o->activeInHierarchy())
      for (T* t : o->GetComponents<T>()) out.push_back(t);
  return out;
}

}  // namespace engine
