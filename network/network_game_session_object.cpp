/*
 * Gives session objects their registration, remote calls, routines and seeded random draws. On
 * waking, an object enters its class's method names into tables shared by the whole run and
 * registers with the session. NetCall turns a name into an id and a payload; OnRecievedPacket goes
 * back from id to name and runs the method found in the object's own class chain. NetStart and
 * NetUpdate drive the routines, so a subclass that overrides them must call these versions to keep
 * its routines moving.
 */
#include "network/network_game_session_object.h"

#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "network/game_session_base.h"

namespace {

// The run's method tables: the classes entered so far and their methods by id and by name.
struct MethodTables {
  std::set<std::string> classes;
  std::unordered_map<int32_t, std::string> byId;
  std::unordered_map<std::string, int32_t> byName;
};

MethodTables& Tables() { return engine::State<MethodTables>(); }

}  // namespace

const std::unordered_map<int32_t, std::string>& NetworkGameSessionObject::MethodsMap() { return Tables().byId; }
const std::unordered_map<std::string, int32_t>& NetworkGameSessionObject::MethodsMapRev() { return Tables().byName; }

// --- method tables ---------------------------------------------------------------------------

const SessionMethods::Invoker* SessionMethods::Find(std::string_view name) const {
  // Walks from the most derived table to the base, so an entry in a subclass hides a base entry of
  // the same name.
  for (const SessionMethods* t = this; t != nullptr; t = t->base_)
    if (const auto it = t->entries_.find(name); it != t->entries_.end()) return &it->second;
  return nullptr;
}

std::vector<std::string> SessionMethods::Names() const {
  // A name present in both a class and its base appears twice; registration tolerates that because
  // the second insert of its id fails.
  std::vector<std::string> out;
  for (const SessionMethods* t = this; t != nullptr; t = t->base_)
    for (const auto& [name, invoker] : t->entries_) out.push_back(name);
  return out;
}

const SessionMethods& NetworkGameSessionObject::Methods() {
  static const SessionMethods table;
  return table;
}

// --- life cycle ------------------------------------------------------------------------------

void NetworkGameSessionObject::Awake() {
  if (GameSessionBase* session = GameSessionBase::Instance()) {
    RegisterInSession(*session);
  } else {
    // The object still wakes, but without a session its NetCall only logs an error and its
    // NetDestroy does nothing.
    engine::Log::Error("Session object " + name() + " made without a game session");
  }
  NetAwake();
}

void NetworkGameSessionObject::RegisterInSession(GameSessionBase& session) {
  // Filled in before the session is given the info, so the session can already reach the object
  // through it.
  ObjectInfo_->TargetObject = this;
  session_ = &session;
  auto& tables = Tables();
  // typeid of *this yields the actual subclass, and the insert succeeds once per class, so later
  // objects of that class skip the scan of names.
  if (tables.classes.insert(typeid(*this).name()).second) {
    for (const auto& name : sessionMethods().Names()) {
      const int32_t id = SessionRemoteCall::MethodId(name);
      // The first name to take an id keeps it. The reverse entry is made only with the forward
      // one, so the two maps stay matched, and a different name with the same id would stay out of
      // both.
      if (tables.byId.emplace(id, name).second) tables.byName.emplace(name, id);
    }
  }
  session.RegisterSessionObjectHere(ObjectInfo_);
}

GameSessionBase* NetworkGameSessionObject::Session() const { return session_.get(); }

void NetworkGameSessionObject::NetStart() { RunRoutines(); }

void NetworkGameSessionObject::NetUpdate() {
  if (existInternalCalls) {
    // Flag and list are reset before the calls run, because a called method may use NetCall
    // itself; what it queues then waits for the next update instead of changing the list being
    // walked.
    existInternalCalls = false;
    auto calls = std::move(internalCalls);
    internalCalls.clear();
    for (const auto& call : calls) OnRecievedPacket(call.caller, call.payload, false);
  }
  RunRoutines();
}

void NetworkGameSessionObject::NetDestroy() {
  if (ObjectInfo_->IsDestroy) return;
  if (GameSessionBase* session = Session()) session->DestroySessionObjectHere(ObjectInfo_);
}

NetworkGameSessionObject* NetworkGameSessionObject::NetInstance(const engine::ObjectTemplate& source,
                                                                const engine::Vector3& position,
                                                                const engine::Quaternion& rotation) {
  if (!source) throw std::invalid_argument("Source is null");
  engine::Object* copy = source.Instantiate(position, rotation);
  return copy != nullptr ? copy->GetComponent<NetworkGameSessionObject>() : nullptr;
}

// --- remote calls ----------------------------------------------------------------------------

void NetworkGameSessionObject::NetCall(const std::string& name, std::vector<SessionValue> arguments) {
  GameSessionBase* session = Session();
  if (session == nullptr) {
    engine::Log::Error("NetCall : no game session for '" + name + "'");
    return;
  }
  // Calls made while the session loads are dropped, not queued.
  if (session->IsLoading()) return;
  // Finds a name only after some object of a class that offers it has registered.
  const auto id = Tables().byName.find(name);
  if (id == Tables().byName.end()) {
    engine::Log::Error("NetCall : Not found '" + name + "'");
    return;
  }
  auto payload = SessionRemoteCall::Write(id->second, arguments);
  if (session->IsSandboxMode()) {
    // The queue takes its own copy of the payload, since the same bytes are also passed to the
    // session below.
    internalCalls.push_back({session->OwnerPlayer(), payload});
    existInternalCalls = true;
  }
  session->SendSessionObjectPayload(ObjectInfo_->ObjectId, payload);
}

void NetworkGameSessionObject::OnRecievedPacket(const SessionMember::Ptr& /*caller*/, std::span<const uint8_t> payload,
                                                bool fromNet) {
  std::optional<SessionRemoteCall> call;
  try {
    // The bytes may be malformed, so a decoding exception ends this one call and not the session
    // step.
    call = SessionRemoteCall::Read(payload);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Dropped a malformed remote call: ") + e.what());
    return;
  }
  if (!call) return;
  const auto& byId = Tables().byId;
  const auto name = byId.find(call->methodId);
  if (name == byId.end()) {
    engine::Log::Warning("Dropped a remote call with the unknown method id " + std::to_string(call->methodId));
    return;
  }
  GameSessionBase* session = Session();
  // Outside a local session only calls from the network may run, which keeps a client from acting
  // before the others do.
  if (!fromNet && !(session != nullptr && session->IsSandboxMode())) return;
  // Each object remembers the lookup per name, including a null for a name its class lacks. The
  // stored pointers lead into the method tables, so a table returned by sessionMethods() must
  // outlive the object, as a function-local static does.
  auto resolved = name2Methods.find(name->second);
  if (resolved == name2Methods.end())
    resolved = name2Methods.emplace(name->second, sessionMethods().Find(name->second)).first;
  // The id tables cover all registered classes, so a known name may still belong to a class other
  // than this one.
  if (resolved->second == nullptr) return;
  // Invokers throw when the number or type of arguments does not fit the method; such a call is
  // logged and dropped.
  try {
    (*resolved->second)(*this, call->arguments);
  } catch (const std::exception& e) {
    engine::Log::Error("Remote call " + name->second + " failed: " + e.what());
  }
}

// --- routines --------------------------------------------------------------------------------

void NetworkGameSessionObject::IECall(SessionRoutine routine) {
  auto m = std::make_unique<_IE_Manager>();
  m->currentIe = std::move(routine);
  // The reference stays valid if the routine calls IECall in its first step: the list may then
  // reallocate, but the manager itself does not move.
  _IE_Manager& ref = *m;
  _new_IEnumeratorInProcess.push_back(std::move(m));
  isExistNewIenumerator = true;
  // The first stretch of the routine runs now, inside IECall, and not at the next update.
  Advance(ref);
}

void NetworkGameSessionObject::RunRoutines() {
  // New routines are merged before the loop, never during it, so the list being walked does not
  // grow.
  if (isExistNewIenumerator) {
    for (auto& m : _new_IEnumeratorInProcess) _IEnumeratorInProcess.push_back(std::move(m));
    _new_IEnumeratorInProcess.clear();
    isExistNewIenumerator = false;
  }
  // A routine that ends during the loop below stays listed, marked as ended, until the next pass
  // removes it here.
  std::erase_if(_IEnumeratorInProcess, [](const auto& m) { return m->end; });
  // A routine may start another (IECall) while it runs: it goes to the new list.
  for (size_t i = 0; i < _IEnumeratorInProcess.size(); ++i) Advance(*_IEnumeratorInProcess[i]);
}

void NetworkGameSessionObject::Advance(_IE_Manager& m) {
  if (m.end) return;
  // While a child runs, the parent stands still and the step goes down to the innermost child.
  // When that child ends, the parent resumes in the same step.
  if (!m.self) {
    Advance(*m.child);
    if (m.child->end) {
      m.child.reset();
      m.self = true;
      ResumeOwn(m);
    }
    return;
  }
  ResumeOwn(m);
}

void NetworkGameSessionObject::ResumeOwn(_IE_Manager& m) {
  // Loops so that a child that ends at once, such as IEWait(0), costs no step: the parent resumes
  // straight away. The loop is left when the routine finishes, fails or pauses, or when a child is
  // still running.
  for (;;) {
    SessionRoutine::Step step;
    try {
      step = m.currentIe.Resume();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Session routine failed: ") + e.what());
      // A failed routine counts as ended, so a parent waiting for it goes on as after a normal
      // finish.
      m.end = true;
      return;
    }
    if (step == SessionRoutine::Step::Finished) {
      m.end = true;
      return;
    }
    if (step == SessionRoutine::Step::Paused) return;
    m.child = std::make_unique<_IE_Manager>();
    m.child->currentIe = std::move(*m.currentIe.TakeChild());
    m.self = false;
    Advance(*m.child);
    if (!m.child->end) return;
    m.child.reset();
    m.self = true;
  }
}

SessionRoutine NetworkGameSessionObject::IEWait(float seconds) {
  float remaining = seconds;
  while (remaining > 0.0f) {
    co_yield true;
    // Time is taken off after each pause: 0.5 s at 0.2 s per step leaves 0.3, 0.1 and then -0.1,
    // so the wait pauses three times. Without a session nothing is taken off and the wait goes on.
    remaining -= Session() != nullptr ? Session()->DeltaTime() : 0.0f;
  }
}

SessionRoutine NetworkGameSessionObject::IEWaitUnScaled(float seconds) {
  float remaining = seconds;
  while (remaining > 0.0f) {
    co_yield true;
    remaining -= Session() != nullptr ? Session()->UnScaledDeltaTime() : 0.0f;
  }
}

// --- seeded draws ----------------------------------------------------------------------------

namespace {
engine::RandomGenerator& Seeded(int32_t& state) {
  // The state moves first, so a state of 7 draws with seed 8. Reseeding for each draw makes the
  // result depend on this object's state alone, not on what else used the shared generator; the
  // draw must follow before anything reseeds it.
  ++state;
  engine::Random::InitState(state);
  return engine::Random::shared();
}
}  // namespace

bool NetworkGameSessionObject::RandomBoolean() { return Seeded(randomState).value() > 0.5f; }
float NetworkGameSessionObject::RandomRange(float min, float max) { return Seeded(randomState).Range(min, max); }
int32_t NetworkGameSessionObject::RandomRange(int32_t min, int32_t max) { return Seeded(randomState).Range(min, max); }
engine::Vector3 NetworkGameSessionObject::RandomSphere() { return Seeded(randomState).insideUnitSphere(); }
engine::Vector3 NetworkGameSessionObject::RandomSphere(float radius) { return RandomSphere() * radius; }
engine::Vector3 NetworkGameSessionObject::RandomSphere(float minRadius, float maxRadius) {
  // Takes two draws, the point first and the factor second. Separate statements fix that order; in
  // a single expression the compiler could choose it, and clients might disagree.
  const engine::Vector3 p = RandomSphere();
  return p * RandomRange(minRadius, maxRadius);
}
engine::Vector2 NetworkGameSessionObject::RandomCircle() { return Seeded(randomState).insideUnitCircle(); }
engine::Vector2 NetworkGameSessionObject::RandomCircle(float radius) { return RandomCircle() * radius; }
engine::Vector2 NetworkGameSessionObject::RandomCircle(float minRadius, float maxRadius) {
  // Drawn in its own statement for the same fixed order as in RandomSphere.
  const engine::Vector2 p = RandomCircle();
  return p * RandomRange(minRadius, maxRadius);
}
