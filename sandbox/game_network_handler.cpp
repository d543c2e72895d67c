/*
 * Runs the client side of the network objects: it queues outgoing actions, replays incoming ones
 * on a clock that trails the server's, and keeps the tables of players, objects and network
 * methods. Outgoing actions collect in outputBuffer and leave as one batch near the end of Update.
 * Incoming frames are split in OnIncomeBytes: time, pong and parameter actions run at once, the
 * others wait until ReplayStep reaches their time. Creating an object registers its methods in the
 * lists that Update and remote calls use, and Unregister or Clear must take them out again.
 */
#include "sandbox/game_network_handler.h"

#include <algorithm>

#include "core/util.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/net_snapshot.h"
#include "sandbox/net_wire.h"
#include "sandbox/virtual_game_server_handler.h"

namespace Velmo::GameNetwork::General::Core {
namespace {

// The run's handler and the framework's clock, ping and counters.
struct HandlerStatics {
  // Set by Instance and cleared by OnDestroy; not an owning pointer.
  GameNetworkHandler* instance = nullptr;
  int64_t outputBytes = 0;
  int64_t inputBytes = 0;
  int32_t sendRateMs = 50;
  float ping = 0;
  // The replay clock: it moves in whole deltaTime steps, or jumps when a snapshot is loaded.
  double time = 0;
  // Moves by the frame time and is held at or below LastTime; the replay clock catches up with it.
  double timeView = 0;
  // Zero until Start sets it, and Update replays nothing while it is zero.
  float deltaTime = 0;
  double myEnterTime = 0;
  int32_t lagPing = 0;
  bool isSandBox = true;
  bool isMirrorMode = true;
  std::vector<uint8_t> rewindData;
};

HandlerStatics& S() { return engine::State<HandlerStatics>(); }

// Also drops entries whose object no longer exists, so the lists shed dead references on each
// removal.
template <class List>
void EraseObject(List& list, const NetworkObject* object) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [object](const engine::Ref<NetworkObject>& r) { return !r || r.get() == object; }),
             list.end());
}

}  // namespace

// These accessors return references into the shared state, so callers also assign through them, as
// Start does with DeltaTime.
int64_t& GameNetworkHandler::OutputBytes() { return S().outputBytes; }
int64_t& GameNetworkHandler::InputBytes() { return S().inputBytes; }
int32_t& GameNetworkHandler::SendRateMs() { return S().sendRateMs; }
float& GameNetworkHandler::Ping() { return S().ping; }
double& GameNetworkHandler::Time() { return S().time; }
double& GameNetworkHandler::TimeView() { return S().timeView; }
float& GameNetworkHandler::DeltaTime() { return S().deltaTime; }
double& GameNetworkHandler::MyEnterTime() { return S().myEnterTime; }
int32_t& GameNetworkHandler::LagPing() { return S().lagPing; }
bool& GameNetworkHandler::IsSandBox() { return S().isSandBox; }
bool& GameNetworkHandler::IsMirrorMode() { return S().isMirrorMode; }
std::vector<uint8_t>& GameNetworkHandler::rewind_data() { return S().rewindData; }

GameNetworkHandler* GameNetworkHandler::Instance() {
  HandlerStatics& s = S();
  if (!s.instance) {
    engine::Object* o = engine::Object::Create("__VELMO_GAME_NETWORK__");
    // The handler must outlive scene changes, because it carries the player and object tables.
    engine::Object::DontDestroyOnLoad(o);
    s.instance = o->AddComponent<GameNetworkHandler>();
  }
  return s.instance;
}

GameNetworkHandler* GameNetworkHandler::Existing() { return S().instance; }

void GameNetworkHandler::AutoStartup() {
  engine::Log::Info("Velmo Network is ready!");
  Instance();
  VirtualGameServerHandler::Wakeup();
}

void GameNetworkHandler::Start() {
  StartRoutine(LagSimulation(), "LagSimulation");
  DeltaTime() = 1.0f / 60.0f;
}

void GameNetworkHandler::OnDestroy() {
  // Only the current handler clears the pointer; after that the next Instance call builds a new
  // one.
  if (S().instance == this) S().instance = nullptr;
}

engine::Routine GameNetworkHandler::LagSimulation() {
  for (;;) {
    LagPing() = lagRandom_.Range(0, 0);
    // Waits 0.1 to 0.4 seconds of real time between updates of the lag floor that the Pong case
    // applies.
    co_await engine::WaitRealSeconds(lagRandom_.Range(100, 400) / 1000.0);
  }
}

// --- per frame --------------------------------------------------------------------------------

void GameNetworkHandler::Update() {
  const float dt = engine::Time::deltaTime();

  // Capped at 1 so that a frame longer than a sixth of a second cannot overshoot the target.
  const float t = std::min(1.0f, dt * 6.0f);
  // Three smoothing stages in a row damp single spikes. With a factor of 0.1 and all stages at 0,
  // a raw ping of 100 moves them to 10, 1 and 0.1 in the first frame.
  rawPing2 += (rawPing - rawPing2) * t;
  rawPing3 += (rawPing2 - rawPing3) * t;
  Ping() += (rawPing3 - Ping()) * t;

  TimeView() += dt;
  // Replay must not run ahead of the newest server time received; when frames stop coming, the
  // view clock stops here too.
  if (TimeView() > LastTime) TimeView() = LastTime;

  // A step of zero would never bring Time up to TimeView and the loop would not end.
  if (DeltaTime() > 0.0f) {
    // Both clocks are read afresh on each pass, since a replayed welcome can reset them. From 1.00
    // to a view time of 1.04 with steps of 1/60 it runs three times and ends at about 1.05, so
    // Time can pass TimeView by less than one step.
    while (Time() < TimeView()) {
      Time() += DeltaTime();
      ReplayStep();
    }
  }
  RunMethods(netUpdateMethods);

  // Comes after the replay and the update methods and before FlushOutput, so values they change
  // leave in this frame's batch.
  SendChangedParams();

  timer_PingSyncFPS += dt;
  if (timer_PingSyncFPS > 0.5f) {
    timer_PingSyncFPS = 0;
    BinaryWriter w;
    // The Pong case subtracts the returned value from LocalTime, so the round trip needs no clock
    // shared with the server.
    w.WriteSingle(LocalTime());
    SendPakcet(ClientAction::Ping, w.bytes());
  }

  FlushOutput();
  DebugKeys();
}

void GameNetworkHandler::DebugKeys() {
  // The three keys work on one stored snapshot: g takes it, h empties the client's tables, j loads
  // it into the virtual server.
  if (engine::Input::GetKeyDown("g")) rewind_data() = Snapshot();
  if (engine::Input::GetKeyDown("h")) Clear();
  if (engine::Input::GetKeyDown("j")) LoadServerSnapshot(rewind_data());
}

// Runs the queued actions whose time has come, then the fixed update methods, which therefore see
// the world as of this step. The partition is stable, so due actions keep their arrival order: at
// Time 1.05, entries stamped 1.04, 1.06 and 1.05 run as first and third, and the second stays
// queued.
void GameNetworkHandler::ReplayStep() {
  // Taken out before they run: a welcome among them loads a snapshot, which moves Time.
  const auto split = std::stable_partition(incomeBytesBuffer_inQuery.begin(), incomeBytesBuffer_inQuery.end(),
                                           [](const IncomeBytes& e) { return e.Time <= Time(); });
  std::vector<IncomeBytes> due(std::make_move_iterator(incomeBytesBuffer_inQuery.begin()),
                               std::make_move_iterator(split));
  incomeBytesBuffer_inQuery.erase(incomeBytesBuffer_inQuery.begin(), split);
  for (const IncomeBytes& entry : due) IncomeActionBytes(entry.Type, entry.Data, entry.Time);
  RunMethods(netFixedUpdateMethods);
}

void GameNetworkHandler::RunMethods(const std::vector<NetObject_MethodClass>& methods) {
  // Iterates over a copy, because a method may create or destroy network objects and so change the
  // list being walked.
  for (const NetObject_MethodClass& m : std::vector<NetObject_MethodClass>(methods)) {
    engine::Component* c = m.component.get();
    if (!c) continue;
    try {
      // Update methods have no caller and no arguments, hence the blank player.
      m.fieldInfo->Invoke(*c, Player{}, {});
    } catch (const std::exception& e) {
      // A failing method is logged and the remaining ones still run.
      engine::Log::Error("Network update " + m.fieldInfo->Name + " failed: " + e.what());
    }
  }
}

void GameNetworkHandler::SendChangedParams() {
  if (changedNetworksParam.empty()) return;
  std::vector<std::vector<uint8_t>> records;
  for (const auto& ref : changedNetworksParam) {
    const NetworkObject* o = ref.get();
    // A mirror is a second copy of an object under the same id, so just the original reports its
    // values.
    if (!o || o->IsMirror) continue;
    if (auto record = o->GetChangeNetParamsData()) records.push_back(std::move(*record));
  }
  // Emptied so that AddChangedParam can list the same object again for the next packet.
  changedNetworksParam.clear();
  BinaryWriter w;
  w.WriteUInt16(static_cast<uint16_t>(std::min<size_t>(records.size(), UINT16_MAX)));
  // Each record is written as its own length-prefixed block after the 16-bit count.
  for (size_t i = 0; i < records.size() && i < UINT16_MAX; ++i) w.WriteBlock32(records[i]);
  SendPakcet(ClientAction::ParamChanges, w.bytes());
}

void GameNetworkHandler::FlushOutput() {
  if (outputBuffer.empty()) return;
  std::vector<std::vector<uint8_t>> actions;
  // The swap empties the queue before the batch is handed over, so a packet queued during that
  // call goes into the next one.
  actions.swap(outputBuffer);
  // A batch holds at most 65535 actions; the rest go in the next one.
  if (actions.size() > UINT16_MAX) {
    // With 70000 queued actions, 65535 leave now and 4465 stay at the front of the queue, still in
    // order.
    outputBuffer.assign(std::make_move_iterator(actions.begin() + UINT16_MAX), std::make_move_iterator(actions.end()));
    actions.resize(UINT16_MAX);
  }
  const std::vector<uint8_t> batch = NetWire::MakeClientBatch(actions);
  OutputBytes() += static_cast<int64_t>(batch.size());
  if (IsSandBox()) VirtualGameServerHandler::InjectIncomeByte(MyPlayerId, batch);
}

// --- outgoing ---------------------------------------------------------------------------------

void GameNetworkHandler::SendPakcet(uint8_t type, std::span<const uint8_t> payload) {
  // Stamped with the server time at queuing, not at sending.
  outputBuffer.push_back(NetWire::MakeClientAction(type, ServerTime(), payload));
}

// Creates nothing locally; the object is built when the server's ObjectCreated action is replayed.
// Rotation travels as Euler angles, which MakeCopy turns back into a quaternion.
void GameNetworkHandler::NetInstantiate(int32_t resourceHash, const engine::Vector3& position,
                                        const engine::Quaternion& rotation, int32_t uniqueId, bool autoOwner,
                                        float timeOut) {
  BinaryWriter w;
  w.WriteInt32(resourceHash);
  BinaryWriterUtil::Write(w, position);
  BinaryWriterUtil::Write(w, engine::Quat::EulerAngles(rotation));
  w.WriteInt32(uniqueId);
  w.WriteBoolean(autoOwner);
  w.WriteSingle(timeOut);
  SendPakcet(ClientAction::Instantiate, w.bytes());
}

void GameNetworkHandler::NetDestroy(const NetworkObject& object) {
  BinaryWriter w;
  // Only the id is sent. The local copy and its mirror stay until ObjectDestroyed comes back and
  // DestroyNetObject removes them.
  w.WriteUInt32(object.Id);
  SendPakcet(ClientAction::Destroy, w.bytes());
}

void GameNetworkHandler::AddChangedParam(NetworkObject& object) {
  // An object is listed once however many of its values change before the next send, so it yields
  // at most one record.
  for (const auto& r : changedNetworksParam)
    if (r.get() == &object) return;
  changedNetworksParam.emplace_back(&object);
}

// --- incoming ---------------------------------------------------------------------------------

void GameNetworkHandler::OnIncomeBytes_fromNetwork(std::span<const uint8_t> frame) {
  // Frames that arrive during a rewind are discarded, not kept for later. OnIncomeBytes itself
  // does not test the flag.
  if (rewinding) return;
  OnIncomeBytes(frame);
}

void GameNetworkHandler::OnIncomeBytes(std::span<const uint8_t> frame) {
  const auto view = NetWire::ReadServerFrame(frame);
  if (!view) return;
  // Keeps a copy of the latest frames, up to kRewindRecordLimit, dropping the oldest first.
  rewind_incomeBytes.push_back({view->Time, std::vector<uint8_t>(frame.begin(), frame.end())});
  while (rewind_incomeBytes.size() > kRewindRecordLimit) rewind_incomeBytes.pop_front();
  // Only ever raised here, so a frame that arrives late does not pull the replay limit back.
  if (view->Time > LastTime) LastTime = view->Time;
  for (const ServerActionView& action : view->Actions) {
    // Time has to run at once because it raises the limit replay waits for, and a queued Pong
    // would add the replay delay to the ping. Parameters go through at once with the frame's time
    // attached. The rest change the world and must wait for their moment on the replay clock.
    switch (action.Type) {
      case ServerAction::Time:
      case ServerAction::Pong:
      case ServerAction::Parameters: IncomeActionBytes(action.Type, action.Payload, view->Time); break;
      default:
        // The payload is copied because the entry outlives the caller's frame buffer.
        incomeBytesBuffer_inQuery.push_back(
            {action.Type, view->Time, std::vector<uint8_t>(action.Payload.begin(), action.Payload.end())});
        break;
    }
  }
}

void GameNetworkHandler::IncomeActionBytes(uint8_t type, std::span<const uint8_t> payload, double time) {
  // Counted when an action runs, not when it arrives, and even if it then fails to parse. A
  // 24-byte payload adds 34.
  InputBytes() += static_cast<int64_t>(payload.size()) + 10;
  try {
    BinaryReader r(payload);
    switch (type) {
      case ServerAction::Welcome: {
        // Must be set before the snapshot loads, since loading compares ids with it to mark the
        // local player and to decide which objects get a mirror.
        MyPlayerId = r.ReadUInt32();
        LoadSnapshot(r.ReadBlock32());
        break;
      }
      case ServerAction::Player: OnPlayerAction(r); break;
      case ServerAction::PlayerLeft: OnPlayerLeftAction(r); break;
      case ServerAction::Time: {
        const double serverTime = r.ReadDouble();
        if (serverTime > LastTime) LastTime = serverTime;
        break;
      }
      case ServerAction::ObjectCreated: OnObjectCreatedAction(r); break;
      case ServerAction::Pong: {
        const float sent = r.ReadSingle();
        // In milliseconds: sent at 12.50 and back at 12.58 gives 80. LagPing is the lower bound.
        rawPing = (LocalTime() - sent) * 1000.0f;
        if (rawPing < static_cast<float>(LagPing())) rawPing = static_cast<float>(LagPing());
        break;
      }
      case ServerAction::ObjectDestroyed: DestroyNetObject(r.ReadUInt32()); break;
      case ServerAction::RemoteCall: {
        // These fields are read only to move the reader on; GetRPCData takes the object id and
        // method hash from the record inside the block.
        r.ReadUInt32();  // object id
        r.ReadInt32();   // method hash
        const uint32_t callerId = r.ReadUInt32();
        r.ReadByte();  // mode
        GetRPCData(callerId, r.ReadBlock32());
        break;
      }
      case ServerAction::Parameters: OnParametersAction(r, time); break;
      default: engine::Log::Warning("Dropped a server action of unknown type " + std::to_string(type)); break;
    }
  } catch (const NetReadError& e) {
    // A payload that ends too early costs just this action; the other due actions still run.
    engine::Log::Warning("Dropped server action " + std::to_string(type) + ": " + e.what());
  }
}

void GameNetworkHandler::OnPlayerAction(BinaryReader& r) {
  const uint32_t id = r.ReadUInt32();
  std::string accountId = r.ReadString();
  auto it = players_playerId.find(id);
  if (it == players_playerId.end()) {
    auto p = std::make_shared<Player>();
    p->Id = id;
    p->AccountId = std::move(accountId);
    p->IsMe = id == MyPlayerId;
    players_accId[p->AccountId] = p;
    players_playerId[id] = p;
  } else if (it->second->AccountId.empty() && !accountId.empty()) {
    it->second->AccountId = std::move(accountId);
    players_accId[it->second->AccountId] = it->second;
  }
}

void GameNetworkHandler::OnPlayerLeftAction(BinaryReader& r) {
  const uint32_t id = r.ReadUInt32();
  const std::string accountId = r.ReadString();
  players_playerId.erase(id);
  // The account may have come back under a new id. If it now maps to player 7, a late leave of
  // player 4 must not remove that entry.
  if (const auto it = players_accId.find(accountId); it != players_accId.end() && it->second->Id == id)
    players_accId.erase(it);
}

void GameNetworkHandler::OnObjectCreatedAction(BinaryReader& r) {
  const uint32_t id = r.ReadUInt32();
  const int32_t resourceHash = r.ReadInt32();
  const double createTime = r.ReadDouble();
  // The fields must be read in the order the server writes them, including the two that are not
  // used.
  const engine::Vector3 position = BinaryWriterUtil::ReadVector3(r);
  const engine::Vector3 euler = BinaryWriterUtil::ReadVector3(r);
  const int32_t uniqueId = r.ReadInt32();
  r.ReadBoolean();  // auto owner
  r.ReadSingle();   // time-out
  const uint32_t ownerId = r.ReadUInt32();
  CreateNetObject(id, resourceHash, createTime, position, euler, uniqueId, ownerId);
}

void GameNetworkHandler::OnParametersAction(BinaryReader& r, double time) {
  const uint32_t id = r.ReadUInt32();
  const auto record = r.ReadBlock32();
  // A record for an id that is not registered is ignored. The mirror gets the same record and time
  // as the original.
  if (NetworkObject* o = GetNetObject(id)) {
    o->SetNetParamData(record, time);
    if (NetworkObject* mirror = o->TargetMirror.get()) mirror->SetNetParamData(record, time);
  }
}

void GameNetworkHandler::LoadSnapshot(std::span<const uint8_t> bytes) {
  const NetSnapshot snapshot = NetSnapshot::Read(bytes);  // whole, before anything is replaced
  Clear();
  // All three clocks restart together at the snapshot's time, even if that is earlier than before;
  // otherwise replay would run through the gap step by step.
  Time() = TimeView() = LastTime = snapshot.Time;
  for (const NetSnapshot::PlayerEntry& entry : snapshot.Players) {
    // When an id occurs twice, the first entry is kept.
    if (players_playerId.count(entry.Id)) continue;
    auto p = std::make_shared<Player>();
    p->Id = entry.Id;
    p->AccountId = entry.AccountId;
    p->EnterTime = entry.EnterTime;
    p->IsMe = entry.Id == MyPlayerId;
    players_accId[p->AccountId] = p;
    players_playerId[p->Id] = p;
  }
  // Makes sure the local player exists even if the snapshot does not list it; with id 0 nothing is
  // added.
  PlayerForId(MyPlayerId);
  for (const NetSnapshot::ObjectEntry& entry : snapshot.Objects) {
    // Objects come after the players so that owner ids resolve to the full entries and not to bare
    // ones made by PlayerForId.
    NetworkObject* o = CreateNetObject(entry.Id, entry.ResourceHash, entry.CreateTime, entry.Position,
                                       entry.EulerAngles, entry.UniqueId, entry.OwnerId);
    // Creation fails for an unknown resource or a repeated id; the entry is then skipped and
    // loading goes on.
    if (!o || entry.Params.empty()) continue;
    o->SetNetParamData(entry.Params, o->CreateTime);
    if (NetworkObject* mirror = o->TargetMirror.get()) mirror->SetNetParamData(entry.Params, o->CreateTime);
  }
  engine::Log::Info("Load Client snapshot");
}

std::shared_ptr<Player> GameNetworkHandler::PlayerForId(uint32_t id) {
  // Id 0 stands for no player, so such an object has no owner.
  if (id == 0) return nullptr;
  if (auto it = players_playerId.find(id); it != players_playerId.end()) return it->second;
  auto p = std::make_shared<Player>();
  p->Id = id;
  p->IsMe = id == MyPlayerId;
  // Filed by id only, since the account is not known yet; OnPlayerAction adds it to the account
  // map.
  players_playerId[id] = p;
  return p;
}

// --- objects ----------------------------------------------------------------------------------

NetworkObject* GameNetworkHandler::CreateNetObject(uint32_t id, int32_t resourceHash, double createTime,
                                                   const engine::Vector3& position, const engine::Vector3& eulerAngles,
                                                   int32_t uniqueId, uint32_t ownerId) {
  auto address = hashToResourceAddress.find(resourceHash);
  if (address == hashToResourceAddress.end()) {
    // Only successful lookups are cached, so a resource that becomes known later can still be
    // found.
    if (auto known = NetworkResources::AddressOf(resourceHash))
      address = hashToResourceAddress.emplace(resourceHash, std::move(*known)).first;
  }
  if (address == hashToResourceAddress.end()) {
    engine::Log::Error("Not found resource hash (" + std::to_string(resourceHash) + ")");
    return nullptr;
  }
  auto cached = resourceAddressToSourceObject.find(address->second);
  if (cached == resourceAddressToSourceObject.end()) {
    // The result is cached even when loading failed, so a missing resource is reported on each
    // creation but not loaded again.
    cached = resourceAddressToSourceObject.emplace(address->second, engine::Templates::Load(address->second)).first;
  }
  if (!cached->second) {
    engine::Log::Error("Not found resource (" + address->second + ")");
    return nullptr;
  }
  // Checked before anything is instantiated, because registering a second object under the id
  // would replace the first in the lookup table.
  if (GetNetObject(id)) {
    engine::Log::Warning("Dropped a second creation of object " + std::to_string(id));
    return nullptr;
  }
  const std::shared_ptr<Player> owner = PlayerForId(ownerId);
  NetworkObject* object =
      MakeCopy(cached->second, address->second, id, createTime, position, eulerAngles, uniqueId, owner, false);
  if (!object) return nullptr;
  // Only the local player's own objects get a mirror. It is built from the same values as the
  // original, with the mirror flag set.
  if (IsMirrorMode() && owner && owner->Id == MyPlayerId)
    object->TargetMirror =
        MakeCopy(cached->second, address->second, id, createTime, position, eulerAngles, uniqueId, owner, true);
  return object;
}

NetworkObject* GameNetworkHandler::MakeCopy(const engine::ObjectTemplate& source, const std::string& address,
                                            uint32_t id, double createTime, const engine::Vector3& position,
                                            const engine::Vector3& eulerAngles, int32_t uniqueId,
                                            const std::shared_ptr<Player>& owner, bool mirror) {
  engine::Object* o = source.Instantiate(position, engine::Quat::Euler(eulerAngles));
  NetworkObject* object = o ? o->GetComponent<NetworkObject>() : nullptr;
  if (!object) {
    // An instance without a NetworkObject could never be registered or removed later, so it is
    // destroyed straight away.
    if (o) engine::Object::Destroy(o);
    engine::Log::Error("Not found resource (" + address + ")");
    return nullptr;
  }
  // For example, a template named Crate with id 12 gives "Crate 12" and "Crate 12_mirror".
  o->set_name(o->name() + " " + std::to_string(id) + (mirror ? "_mirror" : ""));
  object->ResourceAddress = address;
  object->ResourceHashAddress = NetworkObject::NameToHash(address);
  object->Owner = owner;
  object->UniqueId = uniqueId;
  object->Id = id;
  object->CreateTime = createTime;
  object->IsMirror = mirror;
  // Has to follow the assignments above, since registration reads Id and IsMirror.
  RegisterNetObject(*object);
  return object;
}

void GameNetworkHandler::RegisterNetObject(NetworkObject& object) {
  // A mirror has the same id as its original, so it stays out of this table and lookups by id find
  // the original.
  if (!object.IsMirror) idToNetObjects[object.Id] = &object;
  netObjects.emplace_back(&object);
  myNetObjects.emplace_back(&object);
  // Higher Order runs first. The sorts are stable, so equal values keep registration order: 0, 5,
  // 0 becomes 5, 0, 0.
  const auto byOrder = [](const NetObject_MethodClass& a, const NetObject_MethodClass& b) { return a.Order > b.Order; };
  for (engine::Component* c : object.gameObject().GetComponentsInChildren<engine::Component>()) {
    // Looked up by the component's dynamic type, so the list belongs to the actual class and not
    // to Component.
    const NetMethodRegistry::MethodList* methods = NetMethodRegistry::Find(typeid(*c));
    if (!methods) continue;
    for (const auto& m : *methods) {
      switch (m->Kind) {
        case NetMethodKind::FixedUpdate:
          netFixedUpdateMethods.push_back({c, m, m->Order});
          std::stable_sort(netFixedUpdateMethods.begin(), netFixedUpdateMethods.end(), byOrder);
          break;
        case NetMethodKind::ViewUpdate:
          netUpdateMethods.push_back({c, m, m->Order});
          std::stable_sort(netUpdateMethods.begin(), netUpdateMethods.end(), byOrder);
          break;
        case NetMethodKind::RPC: {
          // Grouped by method hash and then by component, so one remote call reaches every method
          // with that hash on the object and its children.
          auto& targets = object.hash_netObjectMethods[m->Hash];
          auto target = std::find_if(targets.begin(), targets.end(),
                                     [c](const NetObject_MethodClass2& t) { return t.component.get() == c; });
          if (target == targets.end()) target = targets.insert(targets.end(), {c, {}});
          target->fieldInfos.push_back(m);
          break;
        }
      }
    }
  }
}

void GameNetworkHandler::GetRPCData(uint32_t callerId, std::span<const uint8_t> bytes) {
  BinaryReader r(bytes);
  const RemoteCallRecord record = RemoteCallRecord::Read(r);
  // Finds the original, never the mirror. A call for an unknown object or method is silently
  // ignored.
  NetworkObject* object = GetNetObject(record.ObjectId);
  if (!object) return;
  const auto targets = object->hash_netObjectMethods.find(record.MethodHash);
  if (targets == object->hash_netObjectMethods.end()) return;
  std::shared_ptr<Player> caller = PlayerForId(callerId);
  // Methods take the caller by reference, so an id of 0 is given a blank player.
  if (!caller) caller = std::make_shared<Player>();
  // Copied: a method may destroy the object or register others.
  const std::vector<NetObject_MethodClass2> calls = targets->second;
  for (const NetObject_MethodClass2& target : calls) {
    for (const auto& method : target.fieldInfos) {
      engine::Component* c = target.component.get();
      // Tested before each call, because an earlier one may have destroyed the component.
      if (!c) break;
      try {
        method->Invoke(*c, *caller, record.Arguments);
      } catch (const NetCallError& e) {
        engine::Log::Warning(std::string("Dropped a remote call: ") + e.what());
      } catch (const std::exception& e) {
        engine::Log::Error("Remote call " + method->Name + " failed: " + e.what());
      }
    }
  }
}

void GameNetworkHandler::DestroyNetObject(uint32_t id) {
  NetworkObject* object = GetNetObject(id);
  if (!object) return;
  // Fetched first, because it is read from the object that is about to be destroyed.
  NetworkObject* mirror = object->TargetMirror.get();
  // Unregister walks the object's transforms, so it has to come before Destroy.
  Unregister(*object);
  engine::Object::Destroy(&object->gameObject());
  if (mirror) {
    Unregister(*mirror);
    engine::Object::Destroy(&mirror->gameObject());
  }
}

void GameNetworkHandler::Unregister(NetworkObject& object) {
  // The pointer is compared as well as the id, so unregistering a mirror does not remove the
  // original's entry.
  if (const auto it = idToNetObjects.find(object.Id); it != idToNetObjects.end() && it->second.get() == &object)
    idToNetObjects.erase(it);
  EraseObject(netObjects, &object);
  EraseObject(myNetObjects, &object);
  EraseObject(changedNetworksParam, &object);
  const engine::Transform* top = &object.transform();
  // Matches dead components and those whose chain of parents reaches this object. That covers
  // methods registered from child objects too.
  const auto onObject = [top](const NetObject_MethodClass& m) {
    const engine::Component* c = m.component.get();
    if (!c) return true;
    for (const engine::Transform* t = &c->transform(); t; t = t->parent())
      if (t == top) return true;
    return false;
  };
  std::erase_if(netFixedUpdateMethods, onObject);
  std::erase_if(netUpdateMethods, onObject);
}

NetworkObject* GameNetworkHandler::GetNetObject(uint32_t id) const {
  const auto it = idToNetObjects.find(id);
  // Also null when the entry is still there but its object has been destroyed.
  return it == idToNetObjects.end() ? nullptr : it->second.get();
}

std::shared_ptr<Player> GameNetworkHandler::GetPlayer(const std::string& accountId) const {
  const auto it = players_accId.find(accountId);
  return it == players_accId.end() ? nullptr : it->second;
}

std::shared_ptr<Player> GameNetworkHandler::GetPlayer(uint32_t playerId) const {
  const auto it = players_playerId.find(playerId);
  return it == players_playerId.end() ? nullptr : it->second;
}

// --- snapshots and rewind ---------------------------------------------------------------------

std::vector<uint8_t> GameNetworkHandler::Snapshot() {
  // Taken from the virtual server's world, not from the client's tables.
  std::vector<uint8_t> bytes = VirtualGameServerHandler::WorldSnapshot();
  engine::Log::Info("Snapshot size " + ::Velmo::Core::Util::FormatBytes(static_cast<int64_t>(bytes.size())));
  return bytes;
}

void GameNetworkHandler::Clear() {
  // Walks a copy so that the loop stays valid if destroying an object changes netObjects.
  for (const auto& ref : std::vector<engine::Ref<NetworkObject>>(netObjects)) {
    NetworkObject* o = ref.get();
    if (!o) continue;
    if (NetworkObject* mirror = o->TargetMirror.get()) engine::Object::Destroy(&mirror->gameObject());
    engine::Object::Destroy(&o->gameObject());
  }
  // The clocks, MyPlayerId, the packet queues and the resource caches are left as they are;
  // LoadSnapshot relies on MyPlayerId surviving.
  netObjects.clear();
  myNetObjects.clear();
  netFixedUpdateMethods.clear();
  netUpdateMethods.clear();
  players_accId.clear();
  players_playerId.clear();
  idToNetObjects.clear();
  changedNetworksParam.clear();
}

void GameNetworkHandler::LoadServerSnapshot(std::span<const uint8_t> snapshot) {
  // Replaces the server's world; nothing in the client's tables is changed directly here.
  VirtualGameServerHandler::LoadSnapshot(snapshot);
}

// While the flag is set, OnIncomeBytes_fromNetwork drops what it receives, until RewindEnd clears
// it.
void GameNetworkHandler::RewindBegin(float /*duration*/) { rewinding = true; }
void GameNetworkHandler::RewindReplay() { rewinding = true; }
void GameNetworkHandler::RewindEnd() { rewinding = false; }

}  // namespace Velmo::GameNetwork::General::Core
