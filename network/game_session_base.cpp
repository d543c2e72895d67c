/*
 * Runs an online race in fixed steps on a clock driven by server times. Ticks, loading times and
 * closing frames act on arrival, while object calls and control messages wait in a queue until
 * simulated time reaches their stamps. Update cuts frame time into slices, and each slice runs the
 * steps that are due: start new objects, remove destroyed ones, run due entries, then update every
 * live object. A sandbox start builds teams and members locally and uses the same steps. Outgoing
 * calls and messages leave through the channel.
 */
#include "network/game_session_base.h"

#include <chrono>
#include <cmath>
#include <exception>

#include "core/guid.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "network/session_frame.h"
#include "engine/json_reader.h"

using backend::VelmoServer;
using Velmo::Data::FlexData;

namespace {

// Server times outside this range are refused: a race lasts minutes, and beyond it a float
// step of 0.02 s would no longer move the clock.
constexpr float kMaxServerTime = 100000.0f;
// Catch-up steps one step call may run; the rest follow in the next step calls.
constexpr int kMaxStepsPerCall = 3000;
constexpr size_t kMaxQueuedEntries = 100000;

// The run's session object: the first one made, or the one found in the scene.
struct SessionState {
  engine::Ref<GameSessionBase> instance;
};

engine::Ref<GameSessionBase>& CurrentInstance() { return engine::State<SessionState>().instance; }

// Both ends are included: -1 and 100000 pass, -1.5 does not. NaN and infinities are refused, as
// they would spoil each later comparison with the clock.
bool SaneTime(float t) { return std::isfinite(t) && t >= -1.0f && t <= kMaxServerTime; }

// Returns a reference into obj, so obj must outlive it. A missing key throws, and RunEntry catches
// that and drops the whole message.
const nlohmann::json& Member(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end()) throw std::invalid_argument(std::string("no \"") + key + "\"");
  return *it;
}

int32_t IntMember(const nlohmann::json& obj, const char* key) {
  const auto& v = Member(obj, key);
  if (!v.is_number_integer()) throw std::invalid_argument(std::string("\"") + key + "\" is no integer");
  return v.get<int32_t>();
}

// Missing and null both read as empty text; only a value of another type is an error.
std::string TextMember(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is no text");
  return it->get<std::string>();
}

FlexData::Ptr Document(const nlohmann::json& v) {
  if (!v.is_object()) throw std::invalid_argument("a shared document is no object");
  return FlexData::Parse(v);
}

}  // namespace

GameSessionBase::GameSessionBase() : channel_(&Velmo::BinaryFrameChannel::Current()) {
  // Gives readers a document before any SessionData message has arrived.
  ClientFlexData = FlexData::New();
}

GameSessionBase::~GameSessionBase() = default;

GameSessionBase* GameSessionBase::Instance() {
  auto& instance = CurrentInstance();
  // Searches the scene while no instance is held, so this also works before the session's Awake.
  // It stays null when the scene has none.
  if (!instance) instance = engine::Object::FindObjectOfType<GameSessionBase>(true);
  return instance.get();
}

void GameSessionBase::RegisterSessionObject(const std::shared_ptr<GS_OBJECT_INFO>& info) {
  if (GameSessionBase* s = Instance()) s->RegisterSessionObjectHere(info);
}

void GameSessionBase::DestroySessionObject(const std::shared_ptr<GS_OBJECT_INFO>& info) {
  if (GameSessionBase* s = Instance()) s->DestroySessionObjectHere(info);
}

// Ids are handed out in order of registration, and RunEntry finds the target of a remote call by
// this id. Changing the order in which objects register therefore changes which object a call
// reaches. The object joins sessionObjects only at the next step.
void GameSessionBase::RegisterSessionObjectHere(const std::shared_ptr<GS_OBJECT_INFO>& info) {
  if (info->TargetObject != nullptr) info->TargetObject->SetRandomState(RandomRange(0, 1000));
  info->ObjectId = ++IdGenerator;
  newRegisterObjects.push_back(info);
  newRegisterSessionObjectFalg = true;
}

// Only queues the request. The next step removes the object, so a hook may ask for a destroy while
// sessionObjects is being walked.
void GameSessionBase::DestroySessionObjectHere(const std::shared_ptr<GS_OBJECT_INFO>& info) {
  newDestroyObjects.push_back(info);
  newDestroySessionObjectFalg = true;
}

// --- life cycle ------------------------------------------------------------------------------

void GameSessionBase::Awake() {
  Time_ = 0;
  DeltaTime_ = UnScaledDeltaTime_ = clock_.updateInterval;
  TimeScale = 1.0f;
  // The first session keeps the slot; a later one doesn't replace it.
  if (!CurrentInstance()) CurrentInstance() = this;
  RegisterInSession(*this);
  NetAwake();
}

void GameSessionBase::Start() {
  // Slices count from here, so time that passed before Start isn't caught up.
  lastUpdated = engine::Time::timeAsDouble();
  // Without a successful bind isInit stays as it was, and StepCall runs no steps until a sandbox
  // start sets it.
  if (channel_->BindSession(*this)) isInit = true;
  isOnline = channel_->Online();
}

void GameSessionBase::Update() {
  if (isOnline) clock_.SmoothLatency(engine::Time::deltaTime());
  // Slices of 0.02 s; the tolerance keeps a rounding remainder (5 x 0.02f against 0.1f) from
  // making a slice of its own.
  const double now = engine::Time::timeAsDouble() - 1e-6;
  // With lastUpdated at 10.00 and now at 10.05, slices end at 10.02, 10.04 and 10.06. The clock
  // may thus run up to one slice ahead, and the next frame makes up for it by running fewer.
  while (lastUpdated < now) {
    lastUpdated += clock_.updateInterval;
    StepCall();
  }
}

void GameSessionBase::OnDestroy() {
  if (isInit && !IsSandboxMode_) channel_->UnBuindSession();
  // Another session may hold the slot by now, and its entry must stay.
  if (CurrentInstance() == this) CurrentInstance() = nullptr;
}

// Keeps one failing hook from ending the step for the other objects. Only exceptions derived from
// std::exception are caught.
void GameSessionBase::SafeHook(const char* what, const std::function<void()>& hook) {
  try {
    hook();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(what) + " failed: " + e.what());
  }
}

// --- steps -----------------------------------------------------------------------------------

void GameSessionBase::StepCall() {
  if (isInit) {
    // The interpolated time moves once per slice; StepDue then decides how many steps follow,
    // which may be none or several.
    clock_.MoveInterpolated(IsSandboxMode_, isOnline);
    for (int n = 0; n < kMaxStepsPerCall && clock_.StepDue(); ++n) SessionStep();
  }
  // Runs after the steps because the setup clears sessionObjects, which a running step still
  // walks.
  if (initSandBoxFlag) _InitSandBox();
}

void GameSessionBase::SessionStep() {
  // Game time follows TimeScale while the step itself doesn't: at 0.5 a step of 0.02 s adds 0.01
  // to Time_ and 0.02 to UnScaledTime_.
  DeltaTime_ = clock_.updateInterval * TimeScale;
  UnScaledDeltaTime_ = clock_.updateInterval;
  clock_.AdvanceStep();
  Time_ += DeltaTime_;
  UnScaledTime_ += clock_.updateInterval;

  if (newRegisterSessionObjectFalg) {
    sessionObjects.insert(sessionObjects.end(), newRegisterObjects.begin(), newRegisterObjects.end());
    // The list is taken and the flag cleared before any hook runs. An object registered inside
    // NetStart thus lands in the emptied list and starts in the next step, instead of changing the
    // list being walked.
    const auto started = std::move(newRegisterObjects);
    newRegisterObjects.clear();
    newRegisterSessionObjectFalg = false;
    for (const auto& info : started) {
      if (info->IsDestroy || info->TargetObject == nullptr) continue;
      SafeHook("NetStart", [&] { info->TargetObject->NetStart(); });
    }
  }

  if (newDestroySessionObjectFalg) {
    const auto destroyed = std::move(newDestroyObjects);
    newDestroyObjects.clear();
    newDestroySessionObjectFalg = false;
    // All destroyed objects leave the list before the first hook, so no OnNetDestroy finds another
    // one of them still in it.
    for (const auto& info : destroyed) std::erase(sessionObjects, info);
    for (const auto& info : destroyed) {
      // An object queued twice is handled once: the first pass sets IsDestroy and the second skips
      // it.
      if (info->IsDestroy) continue;
      info->IsDestroy = true;
      NetworkGameSessionObject* target = info->TargetObject;
      if (target == nullptr) continue;
      SafeHook("OnNetDestroy", [&] { target->OnNetDestroy(); });
      // The session's own object goes through Destroy and not DestroyImmediate, since this step
      // still uses its members below.
      if (target == this)
        engine::Object::Destroy(&gameObject());
      else
        engine::Object::DestroyImmediate(&target->gameObject());
    }
  }

  // Entries run before NetUpdate, so the objects see the effects of a call in the same step it
  // falls due.
  if (packetBuffer_base_flag) RunQueue();

  for (size_t i = 0; i < sessionObjects.size(); ++i) {
    // The index and the copied pointer let the loop go on even if an update changes
    // sessionObjects.
    const auto info = sessionObjects[i];
    if (info->IsDestroy || info->TargetObject == nullptr) continue;
    SafeHook("NetUpdate", [&] { info->TargetObject->NetUpdate(); });
  }
  // No 2D physics world exists here, so Auto2DPhysicsSimulations has nothing to step.
}

void GameSessionBase::RunQueue() {
  // Entries are due in arrival order (their times never decrease, see Enqueue): run the due
  // prefix, then drop exactly what ran.
  size_t ran = 0;
  // At a simulateTime of 1.00, entries stamped 0.98 and 1.00 run and one stamped 1.02 waits, along
  // with everything behind it.
  while (ran < packetBuffer_base.size() && packetBuffer_base[ran].serverTime <= clock_.simulateTime) {
    // Moved out before it runs: an entry queued meanwhile may reallocate the vector and would
    // leave a reference dangling.
    const Packet_BufferBase entry = std::move(packetBuffer_base[ran]);
    ++ran;
    RunEntry(entry);
  }
  packetBuffer_base.erase(packetBuffer_base.begin(), packetBuffer_base.begin() + static_cast<std::ptrdiff_t>(ran));
  if (packetBuffer_base.empty()) packetBuffer_base_flag = false;
}

void GameSessionBase::RunEntry(const Packet_BufferBase& entry) {
  if (entry.isCall) {
    // A call from a player who is not in Members is dropped without a log entry. Members who left
    // are still listed, so theirs go through.
    const auto member = MemberById(entry.playerId);
    if (!member) return;
    for (const auto& info : sessionObjects) {
      if (info->ObjectId != entry.objectId) continue;
      if (!info->IsDestroy && info->TargetObject != nullptr)
        info->TargetObject->OnRecievedPacket(member, entry.bytes, true);
      // Ends the walk right after the call, so a handler that changed sessionObjects can't upset
      // the iterator. A destroyed target also ends it here, and its call is dropped.
      return;
    }
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size());
  const auto message = engine::ReadJson(text);
  if (!message.is_object()) {
    engine::Log::Error("Dropped a control message that is no JSON object");
    return;
  }
  try {
    OnRecievedDeteminesticMessage(message);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Dropped a bad control message: ") + e.what());
  }
}

// --- receiving -------------------------------------------------------------------------------

void GameSessionBase::OnRecievedRowPacket(std::span<const uint8_t> innerFrame) {
  SessionFrame::Parsed frame;
  try {
    frame = SessionFrame::Read(innerFrame);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Dropped a bad session frame: ") + e.what());
    return;
  }
  // Returns true when the frame must be dropped. Each branch asks it before using the time, so a
  // bad stamp reaches neither the clock nor the queue.
  const auto refuse = [](float t) {
    if (SaneTime(t)) return false;
    engine::Log::Error("Dropped a session frame with the server time " + std::to_string(t));
    return true;
  };
  if (const auto* tick = std::get_if<SessionFrame::Tick>(&frame)) {
    if (refuse(tick->serverTime)) return;
    // Ticks skip the queue: they steer the clock that decides when queued entries are due.
    clock_.OnTick(tick->flag, tick->serverTime, engine::Time::unscaledTime());
  } else if (auto* call = std::get_if<SessionFrame::Call>(&frame)) {
    if (refuse(call->serverTime)) return;
    Packet_BufferBase e;
    e.serverTime = call->serverTime;
    e.isCall = true;
    e.senderSimulateTime = call->senderSimulateTime;
    e.playerId = call->playerId;
    e.objectId = call->objectId;
    e.bytes = std::move(call->payload);
    Enqueue(std::move(e));
    // Only the payload was moved out, so the stamp can still be read. The clock gets the stamp as
    // received, even if Enqueue raised or dropped the entry.
    clock_.OnServerTime(call->serverTime);
  } else if (auto* control = std::get_if<SessionFrame::Control>(&frame)) {
    if (refuse(control->serverTime)) return;
    Packet_BufferBase e;
    e.serverTime = control->serverTime;
    e.bytes.assign(control->json.begin(), control->json.end());
    Enqueue(std::move(e));
    clock_.OnServerTime(control->serverTime);
  } else if (const auto* loading = std::get_if<SessionFrame::LoadingTime>(&frame)) {
    if (refuse(loading->time)) return;
    LoadingTime = loading->time;
  } else if (const auto* closed = std::get_if<SessionFrame::Closed>(&frame)) {
    if (refuse(closed->serverTime)) return;
    clock_.OnClose(closed->serverTime);
    engine::Log::Info("Closing..........................");
  }
}

void GameSessionBase::Enqueue(Packet_BufferBase entry) {
  if (packetBuffer_base.size() >= kMaxQueuedEntries) {
    engine::Log::Error("Session queue is full; dropped an entry");
    return;
  }
  // The server stamps in non-decreasing order; an entry stamped before the one ahead of it
  // still runs after it, so nothing runs out of arrival order and nothing is dropped unrun.
  if (entry.serverTime < lastQueuedTime_) {
    engine::Log::Warning("Session entry stamped " + std::to_string(entry.serverTime) + " after one stamped " +
                         std::to_string(lastQueuedTime_) + "; it runs in arrival order");
    // After an entry stamped 5.00, one stamped 4.98 is stored as 5.00. RunQueue stops at the first
    // entry not yet due, so it relies on stamps that never fall.
    entry.serverTime = lastQueuedTime_;
  }
  lastQueuedTime_ = entry.serverTime;
  packetBuffer_base.push_back(std::move(entry));
  packetBuffer_base_flag = true;
}

void GameSessionBase::OnBindSession(const std::string& id, int32_t idHash,
                                    const std::shared_ptr<VelmoServer::MatchConfig>& config) {
  Id = id;
  IdHash = idHash;
  // MatchConfig is never left null by a bind without a config.
  MatchConfig = config ? config : std::make_shared<VelmoServer::MatchConfig>();
}

// --- control messages ------------------------------------------------------------------------

void GameSessionBase::OnRecievedDeteminesticMessage(const nlohmann::json& message) {
  // A message with a missing or unknown type matches no branch and is ignored without a log entry.
  const std::string type = Velmo::Core::Util::AsStringDef(message, "Type", "");
  if (type == "SessionData") {
    // Seed, keys, entities and document are all read before the first member changes, so an error
    // in one of them leaves the session as it was.
    const int32_t seed = IntMember(message, "Seed");
    const auto& session = Member(message, "GameSession");
    if (!session.is_object()) throw std::invalid_argument("\"GameSession\" is no object");
    const auto config = session.find("Config");
    auto keys = FinishResult::ReadKeys(TextMember(session, "KeyEntities"));
    auto entities = FinishResult::ReadEntities(TextMember(session, "DataEntities"));
    const auto flex = message.find("ClientFlexData");
    auto document = flex == message.end() || flex->is_null() ? FlexData::New() : Document(*flex);
    SetRandomState(seed);
    MatchConfig = VelmoServer::MatchConfig::Parse(
        config != session.end() && config->is_object() ? *config : nlohmann::json::object());
    keyEntityDatas = std::move(keys);
    valueEntity = std::move(entities);
    ClientFlexData = std::move(document);
  } else if (type == "EnterMember") {
    _EnterMember(SessionMember::Parse(Member(message, "Member")), false);
  } else if (type == "ExitMember" || type == "GiveupMember") {
    // Members who leave or give up are only flagged, never removed, so their ids still resolve and
    // _EnterMember can revive the record.
    const auto member = MemberById(IntMember(message, "PlayerId"));
    if (!member) return;
    if (type == "ExitMember") {
      member->Left = true;
      SafeHook("OnExitMember", [&] { OnExitMember(member); });
    } else {
      member->Giveup = true;
      SafeHook("OnGiveUpMember", [&] { OnGiveUpMember(member); });
    }
  } else if (type == "OnSessionStart") {
    SafeHook("OnSessionStart", [&] { OnSessionStart(); });
  } else if (type == "SyncClientFlexData") {
    const auto& changes = Member(message, "Changes");
    if (!changes.is_object()) throw std::invalid_argument("\"Changes\" is no object");
    // Read everything first, so a bad element changes nothing.
    FlexData::Ptr sessionDoc;
    if (const auto gs = changes.find("GameSession"); gs != changes.end() && !gs->is_null()) sessionDoc = Document(*gs);
    // Reads a list into pairs of id and document. A missing or null list counts as empty, while
    // one bad element throws and rejects the whole message.
    const auto read = [&](const char* key, const char* idKey) {
      std::vector<std::pair<int32_t, FlexData::Ptr>> out;
      const auto it = changes.find(key);
      if (it == changes.end() || it->is_null()) return out;
      if (!it->is_array()) throw std::invalid_argument(std::string("\"") + key + "\" is no array");
      for (const auto& e : *it) {
        if (!e.is_object()) throw std::invalid_argument(std::string("an element of \"") + key + "\" is no object");
        out.emplace_back(IntMember(e, idKey), Document(Member(e, "ClientFlexData")));
      }
      return out;
    };
    const auto members = read("Memebers", "PlayerId");
    const auto teams = read("Teams", "TeamId");
    if (sessionDoc) ClientFlexData = sessionDoc;
    for (const auto& [id, doc] : members) {
      // Kept by id even when the member isn't here yet; _EnterMember hands the document over on
      // arrival. The teams below work the same way.
      _temp_member_clientFlexData[id] = doc;
      if (const auto m = MemberById(id)) m->ClientFlexData = doc;
    }
    for (const auto& [id, doc] : teams) {
      _temp_team_ClientFlexData[id] = doc;
      for (const auto& t : Teams)
        if (t->TeamId == id) t->ClientFlexData = doc;
    }
  } else if (type == "FinishedGame") {
    IsFinishedGame_ = true;
    std::shared_ptr<FinishResult> result;
    const auto r = message.find("FinishResult");
    try {
      // If parsing fails, result stays null and the hook still runs, so OnFinishedGame must cope
      // with null.
      result = FinishResult::Parse(r == message.end() ? nullptr : &*r, channel_->Account());
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Unreadable finish result: ") + e.what());
    }
    channel_->SetHasGameSession(false);
    SafeHook("OnFinishedGame", [&] { OnFinishedGame(result); });
  }
}

SessionMember::Ptr GameSessionBase::MemberById(int32_t playerId) const {
  for (const auto& m : Members)
    if (m->PlayerId == playerId) return m;
  return nullptr;
}

void GameSessionBase::_EnterMember(const SessionMember::Ptr& member, bool forceOwner) {
  // A returning player keeps the old record: if id 7 enters again, the first object stays in
  // Members with Left cleared, and pointers to it held elsewhere remain good. The new object
  // serves only for its ids.
  SessionMember::Ptr kept = MemberById(member->PlayerId);
  if (kept) {
    kept->Left = false;
  } else {
    member->ClientFlexData = FlexData::New();
    Members.push_back(member);
    kept = member;
  }
  // Documents that came in before the member replace the empty one.
  if (const auto doc = _temp_member_clientFlexData.find(member->PlayerId); doc != _temp_member_clientFlexData.end())
    kept->ClientFlexData = doc->second;
  std::shared_ptr<SessionTeam> team;
  for (const auto& t : Teams)
    if (t->TeamId == member->TeamId) team = t;
  if (!team) {
    team = std::make_shared<SessionTeam>();
    team->TeamId = member->TeamId;
    team->GameSessionBase = this;
    team->ClientFlexData = FlexData::New();
    Teams.push_back(team);
  }
  if (const auto doc = _temp_team_ClientFlexData.find(member->TeamId); doc != _temp_team_ClientFlexData.end())
    team->ClientFlexData = doc->second;
  SafeHook("OnEnterMember", [&] {
    const std::string account = channel_->Account();
    // The test for an empty account stops a client without one from owning a member whose
    // AccountId is empty too. Ownership is set before OnEnterMember so that the hook can rely on
    // it.
    if (forceOwner || (!account.empty() && member->AccountId == account)) {
      OwnerPlayer_ = kept;
      kept->Owner = true;
    }
    OnEnterMember(kept);
  });
}

// --- local start -----------------------------------------------------------------------------

void GameSessionBase::InitSandBox(CustomInitSetup setup) {
  // Only stores the request; StepCall carries it out after its steps, so this may be called from a
  // hook.
  _initSetup = std::move(setup);
  initSandBoxFlag = true;
}

void GameSessionBase::_InitSandBox() {
  initSandBoxFlag = false;
  IdGenerator = 0;
  int32_t seed = _initSetup.seed;
  // A seed of -1 asks for one from the clock, the milliseconds modulo 1000: 1700000123456 gives
  // 456. Any other seed is used as it stands and makes the start repeatable.
  if (seed == -1) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
  }
  SetRandomState(seed);
  engine::Random::InitState(seed);
  clock_.Restart();
  lastQueuedTime_ = 0;  // stamps start again from 0
  Time_ = 0;
  Teams.clear();
  Members.clear();
  // Objects still waiting for their first step are in the second list and must go too. The session
  // itself is spared because it lives on.
  for (const auto* list : {&sessionObjects, &newRegisterObjects})
    for (const auto& info : *list)
      if (info->TargetObject != nullptr && info->TargetObject != this) info->TargetObject->NetDestroy();
  sessionObjects.clear();
  newRegisterObjects.clear();
  // Must follow the clearing above, or the entry would be lost. With IdGenerator back at 0 the
  // session gets id 1.
  RegisterSessionObjectHere(ObjectInfo_);
  engine::Time::set_timeScale(_initSetup.Speed);

  MatchConfig = std::make_shared<VelmoServer::MatchConfig>();
  MatchConfig->Name = "Custom init";
  MatchConfig->NetworkMode = _initSetup.Mode;
  if (!_initSetup.Teams.empty()) {
    MatchConfig->Teams = static_cast<int32_t>(_initSetup.Teams.size());
    // The size of the first team stands for all: teams of 3 and 2 give TeamMembers 3.
    if (!_initSetup.Teams.front().Members.empty())
      MatchConfig->TeamMembers = static_cast<int32_t>(_initSetup.Teams.front().Members.size());
  }
  int32_t playerId = 0;
  int32_t teamId = 0;
  for (const auto& t : _initSetup.Teams) {
    ++teamId;
    for (const auto& m : t.Members) {
      auto member = std::make_shared<SessionMember>();
      member->Nickname = m.Nickname;
      // Player ids run on across teams: two teams of two give players 1 to 4 in teams 1 and 2.
      member->PlayerId = ++playerId;
      member->TeamId = teamId;
      member->Owner = m.isOwner;
      member->Type = m.Type;
      member->AccountId = Velmo::Core::Guid::NewGuid().ToString().substr(0, 5);
      member->Avatar = FlexData::New();
      member->InputFlexData =
          m.InputFlexData.empty() ? FlexData::New() : FlexData::Parse(std::string_view(m.InputFlexData));
      // The account id is made up just above and won't match the channel's account, so the owner
      // has to be forced.
      _EnterMember(member, m.isOwner);
    }
  }
  isInit = true;
  IsSandboxMode_ = true;
  SafeHook("OnSessionStart", [&] { OnSessionStart(); });
}

// --- sending ---------------------------------------------------------------------------------

void GameSessionBase::SendSessionObjectPayload(int32_t objectId, std::span<const uint8_t> payload) {
  // Stamped with the sender's simulated time; the receiver keeps it as senderSimulateTime, while
  // the server's stamp decides when the call runs.
  SendPacket(SessionFrame::WriteCall(objectId, clock_.simulateTime, payload), false);
}

void GameSessionBase::SendDeteminesticMessage(const nlohmann::ordered_json& message) {
  SendPacket(SessionFrame::WriteControl(message.dump()), false);
}

void GameSessionBase::SendPacket(std::span<const uint8_t> innerFrame, bool compress) {
  channel_->SendSessionFrame(IdHash, innerFrame, compress);
}

void GameSessionBase::FinishGame(const FinishInfo* info) {
  nlohmann::ordered_json message;
  message["Type"] = "Finish";
  // Without info the key is still sent, with the value null.
  message["Info"] = info != nullptr ? info->ToJObject() : nlohmann::ordered_json();
  SendDeteminesticMessage(message);
}

void GameSessionBase::Giveup() { SendDeteminesticMessage(nlohmann::ordered_json{{"Type", "Giveup"}}); }
