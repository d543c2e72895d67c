#pragma once
// The base of every component that takes part in the deterministic race session: an object id
// and a seeded random state given at creation; started, updated and destroyed only inside the
// session's fixed steps; the target of remote calls that every client runs in the same step;
// session-time routines. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/object_template.h"
#include "network/session_member.h"
#include "network/session_remote_call.h"
#include "network/session_routine.h"

class GameSessionBase;
class NetworkGameSessionObject;

// One registered session object.
struct GS_OBJECT_INFO {
  int32_t ObjectId = 0;
  bool IsDestroy = false;
  NetworkGameSessionObject* TargetObject = nullptr;
};

// The operations of a class that remote calls may name: positional, exactly typed arguments.
class SessionMethods {
 public:
  using Invoker = std::function<void(NetworkGameSessionObject&, const std::vector<SessionValue>&)>;

  explicit SessionMethods(const SessionMethods* base = nullptr) : base_(base) {}

  template <class T, class... A>
  SessionMethods& Add(std::string name, void (T::*fn)(A...));

  // The invoker of the name (this class first, then its bases); none when there is none.
  const Invoker* Find(std::string_view name) const;
  // Every name, bases included.
  std::vector<std::string> Names() const;

 private:
  template <class V>
  static const V& Arg(const std::vector<SessionValue>& args, size_t i, const std::string& name);

  const SessionMethods* base_ = nullptr;
  std::map<std::string, Invoker, std::less<>> entries_;
};

class NetworkGameSessionObject : public engine::Component {
 public:
  struct InternalMethodCall {
    SessionMember::Ptr caller;
    std::vector<uint8_t> payload;
  };

  // Registers with the scene's session (or, for the session itself, with itself), then NetAwake.
  void Awake() override;

  virtual void NetAwake() {}
  virtual void NetStart();
  virtual void NetUpdate();
  virtual void OnNetDestroy() {}

  // The callable operations; a subclass returns its own table chained to its base's.
  virtual const SessionMethods& sessionMethods() const { return Methods(); }
  // This class's own table (empty: none of its operations is callable from the network).
  static const SessionMethods& Methods();

  // A remote call: sent to the server; runs on every client (this one too) when it comes back
  // stamped, or in the next update of a local session.
  void NetCall(const std::string& name, std::vector<SessionValue> arguments = {});
  // Decodes and runs one call (only when fromNet, or in a local session).
  void OnRecievedPacket(const SessionMember::Ptr& caller, std::span<const uint8_t> payload, bool fromNet);
  // Asks the session to destroy this object in its next step.
  void NetDestroy();
  // A new object made from the template at the position and rotation; its session-object
  // component (which registered itself as it woke), or none when it has none. Throws
  // std::invalid_argument "Source is null" for an empty template.
  static NetworkGameSessionObject* NetInstance(const engine::ObjectTemplate& source, const engine::Vector3& position,
                                               const engine::Quaternion& rotation);

  // Session routines.
  void IECall(SessionRoutine routine);
  SessionRoutine IEWait(float seconds);
  SessionRoutine IEWaitUnScaled(float seconds);

  // Seeded draws: each adds 1 to the state, seeds the engine's generator with it, draws once.
  void SetRandomState(int32_t state) { randomState = state; }
  int32_t RandomState() const { return randomState; }
  bool RandomBoolean();
  float RandomRange(float min, float max);
  int32_t RandomRange(int32_t min, int32_t max);
  engine::Vector3 RandomSphere();
  engine::Vector3 RandomSphere(float radius);
  engine::Vector3 RandomSphere(float minRadius, float maxRadius);
  engine::Vector2 RandomCircle();
  engine::Vector2 RandomCircle(float radius);
  engine::Vector2 RandomCircle(float minRadius, float maxRadius);

  const std::shared_ptr<GS_OBJECT_INFO>& ObjectInfo() const { return ObjectInfo_; }
  // The session this object registered with.
  GameSessionBase* Session() const;

  // The shared method tables (id -> name, name -> id).
  static const std::unordered_map<int32_t, std::string>& MethodsMap();
  static const std::unordered_map<std::string, int32_t>& MethodsMapRev();

 protected:
  // Enters this object's class into the method tables and registers it with the session.
  void RegisterInSession(GameSessionBase& session);

  std::shared_ptr<GS_OBJECT_INFO> ObjectInfo_ = std::make_shared<GS_OBJECT_INFO>();

 private:
  struct _IE_Manager {
    bool end = false;
    bool self = true;
    std::unique_ptr<_IE_Manager> child;
    SessionRoutine currentIe;
  };
  void RunRoutines();
  void Advance(_IE_Manager& m);
  void ResumeOwn(_IE_Manager& m);

  bool existInternalCalls = false;
  std::vector<InternalMethodCall> internalCalls;
  std::map<std::string, const SessionMethods::Invoker*, std::less<>> name2Methods;
  int32_t randomState = 0;
  std::vector<std::unique_ptr<_IE_Manager>> _IEnumeratorInProcess;
  std::vector<std::unique_ptr<_IE_Manager>> _new_IEnumeratorInProcess;
  bool isExistNewIenumerator = false;
  engine::Ref<GameSessionBase> session_;
};

// ---------------------------------------------------------------------------------------------

template <class V>
const V& SessionMethods::Arg(const std::vector<SessionValue>& args, size_t i, const std::string& name) {
  const V* v = std::get_if<V>(&args[i]);
  if (v == nullptr)
    throw std::invalid_argument(name + ": argument " + std::to_string(i + 1) + " is " + SessionValueTypeName(args[i]) +
                                ", not " + SessionValueTypeName(SessionValue(std::in_place_type<V>)));
  return *v;
}

template <class T, class... A>
SessionMethods& SessionMethods::Add(std::string name, void (T::*fn)(A...)) {
  static_assert(std::is_base_of_v<NetworkGameSessionObject, T>);
  entries_[name] = [fn, name](NetworkGameSessionObject& target, const std::vector<SessionValue>& args) {
    if (args.size() != sizeof...(A))
      throw std::invalid_argument(name + ": " + std::to_string(args.size()) + " arguments, expected " +
                                  std::to_string(sizeof...(A)));
    [&]<size_t... I>(std::index_sequence<I...>) {
      (static_cast<T&>(target).*fn)(Arg<std::decay_t<A>>(args, I, name)...);
    }
    (std::index_sequence_for<A...>{});
  };
  return *this;
}
