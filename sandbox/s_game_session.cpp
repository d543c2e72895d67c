/*
 * Runs the server side of a game session: it owns the players and networked objects, applies the
 * action batches clients send and casts the results back as frames. OnData splits a batch and
 * HandleAction carries out each action. Objects with changed parameters wait in a list that
 * ParamStep empties, while TimeStep casts the session time. The two id maps own players and
 * objects; the other containers and the world tags hold raw pointers to them, so removing an entry
 * also means dropping those pointers.
 */
#include "sandbox/s_game_session.h"

#include <algorithm>
#include <cmath>

#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/net_wire.h"

namespace Velmo::GameNetwork::General::Core::ServerSide {
namespace {

using Velmo::Moudule::Cluster::World;

constexpr uint8_t kAllLayers = 255;

// Components are tested for being finite first because std::max compares with <, which is false
// for NaN: for (1, NaN, 2) it would return 2 and let the NaN pass. The limit itself is allowed.
bool InRange(const engine::Vector3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
         std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) <= SGameSession::kMaxCoordinate;
}

std::vector<uint8_t> Framed(double time, uint8_t type, std::span<const uint8_t> payload) {
  return NetWire::MakeServerFrame(time, type, payload);
}

// The loop periods of sessions initialised from now on in this run.
struct LoopPeriods {
  std::chrono::milliseconds time{100};
  std::chrono::milliseconds param{20};
};

}  // namespace

std::chrono::milliseconds& SGameSession::TimeLoopPeriod() { return engine::State<LoopPeriods>().time; }
std::chrono::milliseconds& SGameSession::ParamLoopPeriod() { return engine::State<LoopPeriods>().param; }

SGameSession::SGameSession() = default;

// The loop callbacks capture this, so the loops are stopped before the members they use are
// destroyed.
SGameSession::~SGameSession() { StopLoops(); }

void SGameSession::Init() {
  World = std::make_unique<Velmo::Moudule::Cluster::World>();
  ::Velmo::Core::Util::Init();
  timeLoop_ = std::make_unique<TimedLoop>(TimeLoopPeriod(), [this] { TimeStep(); });
  paramLoop_ = std::make_unique<TimedLoop>(ParamLoopPeriod(), [this] { ParamStep(); });
}

void SGameSession::StopLoops() {
  if (timeLoop_) timeLoop_->Stop();
  if (paramLoop_) paramLoop_->Stop();
}

bool SGameSession::LoopsRunning() const {
  return timeLoop_ && paramLoop_ && timeLoop_->running() && paramLoop_->running();
}

void SGameSession::TimeStep() {
  BinaryWriter w;
  w.WriteDouble(Time);
  CastData(ServerAction::Time, w.bytes());
}

void SGameSession::ParamStep() {
  if (changednetworkObjectsParams_.empty()) return;
  std::vector<SNetworkObject*> changed;
  // Swapping empties the member before anything is sent, so an object marked during this pass is
  // queued for the next one instead of changing the vector being walked.
  changed.swap(changednetworkObjectsParams_);
  for (SNetworkObject* object : changed) {
    const auto record = object->ChangesNetParams_Data();
    if (!record) continue;
    BinaryWriter w;
    w.WriteUInt32(object->Id);
    w.WriteBlock32(*record);
    object->SendToAll(ServerAction::Parameters, w.bytes());
  }
}

// --- players ----------------------------------------------------------------------------------

uint32_t SGameSession::GeneratePlayerId() {
  std::lock_guard lock(lockObj_);
  return ++playerIdGenerator_;
}

uint32_t SGameSession::GenerateNetworkId() {
  std::lock_guard lock(lockObj_);
  // Counts up from the last id used: after Clear the next id is 1, and after LoadSnapshot it is
  // one more than the snapshot's LastObjectId.
  return ++nextNetworkObjectId_;
}

uint32_t SGameSession::NextNetworkObjectId() const {
  std::lock_guard lock(lockObj_);
  // This is the last id given out, not the one to come: after ids 1 to 7 it returns 7, which
  // Snapshot stores as LastObjectId.
  return nextNetworkObjectId_;
}

SPlayer* SGameSession::EnterPlayer(std::unique_ptr<SPlayer> player) {
  // An account can be in the session only once; a second entry is refused and its SPlayer is freed
  // with the argument.
  if (!player || accountId_players_.count(player->AccountId)) return nullptr;
  SPlayer* p = player.get();
  p->GameSession = this;
  p->EnterTime = Time;
  playersList_.push_back(p);
  accountId_players_[p->AccountId] = p;
  id_players_[p->Id] = std::move(player);
  CreateViewSphere(*p);
  SendSnapshot(*p);
  return p;
}

void SGameSession::CreateViewSphere(SPlayer& player) {
  if (!World) return;
  player.ViewSphere = World->CreateSphere(player.ViewPoint, player.ViewRadius, 0);
  // The tag must be an SPlayer*: Snapshot's any_cast to SNetworkObject* then gives null for view
  // spheres, which keeps them out of its object list.
  player.ViewSphere->Tag = &player;
}

void SGameSession::ExitPlayer(SPlayer& player) {
  // Leaving the account map lets the same account enter again, and leaving playersList_ makes
  // OnData ignore further batches under this id.
  accountId_players_.erase(player.AccountId);
  std::erase(playersList_, &player);
  // The player stays known by id (it may still own objects) but sees nothing any more.
  if (player.ViewSphere && World) World->Destroy(*player.ViewSphere);
  player.ViewSphere = nullptr;
  BinaryWriter w;
  w.WriteUInt32(player.Id);
  w.WriteString(player.AccountId);
  CastData(ServerAction::PlayerLeft, w.bytes());
}

SPlayer* SGameSession::GetPlayer(const std::string& accountId) const {
  const auto it = accountId_players_.find(accountId);
  return it == accountId_players_.end() ? nullptr : it->second;
}

SPlayer* SGameSession::GetPlayerById(uint32_t id) const {
  const auto it = id_players_.find(id);
  return it == id_players_.end() ? nullptr : it->second.get();
}

SNetworkObject* SGameSession::GetNetworkObject(uint32_t id) const {
  const auto it = networkObjects_.find(id);
  return it == networkObjects_.end() ? nullptr : it->second.get();
}

void SGameSession::SetViewPoint(SPlayer& player, const engine::Vector3& point) {
  if (!InRange(point)) {
    engine::Log::Warning("Refused a view point out of range for player " + std::to_string(player.Id));
    return;
  }
  player.ViewPoint = point;
  if (player.ViewSphere) player.ViewSphere->set_Position(point);
  // Snapshot works from ViewPoint, so the new point has to be stored first. The whole view is sent
  // again, not just the difference.
  SendSnapshot(player);
}

// Introduces an object to the players who see it now but did not before it moved, so the caller
// has to collect viewersBefore ahead of the move. Players in that list get nothing here.
void SGameSession::ObjectMoved(SNetworkObject& object, const std::vector<SPlayer*>& viewersBefore) {
  std::vector<uint8_t> created;
  std::optional<std::vector<uint8_t>> params;
  for (SPlayer* viewer : object.Viewers()) {
    if (std::find(viewersBefore.begin(), viewersBefore.end(), viewer) != viewersBefore.end()) continue;
    // The payloads are built for the first new viewer and reused for the rest. CreatedPayload
    // always writes an id, so an empty vector can only mean that nothing has been built yet.
    if (created.empty()) {
      created = CreatedPayload(object);
      if (const auto record = object.NetParams_Data()) {
        BinaryWriter w;
        w.WriteUInt32(object.Id);
        w.WriteBlock32(*record);
        params = w.Take();
      }
    }
    // Creation goes out ahead of the parameters, which refer to the object by its id.
    CastData(*viewer, ServerAction::ObjectCreated, created);
    if (params) CastData(*viewer, ServerAction::Parameters, *params);
  }
}

// --- batches ----------------------------------------------------------------------------------

void SGameSession::OnData(uint32_t playerId, std::span<const uint8_t> batch) {
  SPlayer* sender = GetPlayerById(playerId);
  if (!sender || std::find(playersList_.begin(), playersList_.end(), sender) == playersList_.end()) {
    engine::Log::Warning("Ignored a batch from unknown player " + std::to_string(playerId));
    return;
  }
  for (const std::span<const uint8_t> action : NetWire::ReadClientBatch(batch)) {
    // Each action has its own try, so one that can't be read is dropped and the rest of the batch
    // still runs.
    try {
      HandleAction(*sender, action);
    } catch (const NetReadError& e) {
      engine::Log::Warning("Dropped an action from player " + std::to_string(playerId) + ": " + e.what());
    }
  }
}

// A failed read throws NetReadError out to OnData. The cases therefore read their fields before
// acting on them, except ParamChanges, which applies records as it goes and keeps those already
// applied.
void SGameSession::HandleAction(SPlayer& sender, std::span<const uint8_t> bytes) {
  const ClientActionView action = NetWire::ReadClientAction(bytes);
  BinaryReader r(action.Payload);
  switch (action.Type) {
    case ClientAction::ParamChanges: {
      const uint16_t count = r.ReadUInt16();
      for (uint16_t i = 0; i < count; ++i) {
        // This read stays outside the inner try. A bad record can be skipped alone because its
        // block is already consumed, but if the block itself can't be read there is no known start
        // for the next one, and the action ends.
        const auto record = r.ReadBlock32();
        try {
          sender.SyncParam(record, action.SendTime);
        } catch (const NetReadError& e) {
          engine::Log::Warning("Dropped a parameter record from player " + std::to_string(sender.Id) + ": " + e.what());
        }
      }
      break;
    }
    case ClientAction::Instantiate: {
      const int32_t resourceHash = r.ReadInt32();
      const engine::Vector3 position = BinaryWriterUtil::ReadVector3(r);
      const engine::Vector3 euler = BinaryWriterUtil::ReadVector3(r);
      const int32_t uniqueId = r.ReadInt32();
      const bool autoOwner = r.ReadBoolean();
      const float timeOut = r.ReadSingle();
      if (!InRange(position) || !std::isfinite(euler.x) || !std::isfinite(euler.y) || !std::isfinite(euler.z)) {
        engine::Log::Warning("Refused an instantiate out of range from player " + std::to_string(sender.Id));
        break;
      }
      NetInstantiate(&sender, resourceHash, position, euler, uniqueId, autoOwner, timeOut);
      break;
    }
    case ClientAction::Ping: {
      const float localTime = r.ReadSingle();
      BinaryWriter w;
      w.WriteSingle(localTime);
      CastData(sender, ServerAction::Pong, w.bytes());
      break;
    }
    case ClientAction::Destroy: {
      const uint32_t id = r.ReadUInt32();
      SNetworkObject* object = GetNetworkObject(id);
      // A missing object, one owned by another player and one without an owner are all refused
      // alike.
      if (!object || object->Owner != &sender) {
        engine::Log::Warning("Refused to destroy object " + std::to_string(id) + " for player " +
                             std::to_string(sender.Id) + ", which does not own it");
        break;
      }
      DestroyNetObject(*object);
      break;
    }
    case ClientAction::RemoteCall: {
      const uint32_t id = r.ReadUInt32();
      const int32_t methodHash = r.ReadInt32();
      const uint8_t mode = r.ReadByte();
      // A call on an id that doesn't exist is ignored. The whole payload is handed on, with the
      // id, method hash and mode still at its front.
      if (SNetworkObject* object = GetNetworkObject(id)) object->Action_RPC(sender, mode, methodHash, action.Payload);
      break;
    }
    default: engine::Log::Warning("Dropped a client action of unknown type " + std::to_string(action.Type)); break;
  }
}

// --- objects ----------------------------------------------------------------------------------

SNetworkObject* SGameSession::NetInstantiate(SPlayer* owner, int32_t resourceHash, const engine::Vector3& position,
                                             const engine::Vector3& eulerAngles, int32_t uniqueId, bool autoOwner,
                                             float timeOut) {
  SNetworkObject* object = CreateNetObject(GenerateNetworkId(), owner, resourceHash, Time, position, eulerAngles,
                                           uniqueId, autoOwner, timeOut);
  // The announcement is made here and not in CreateNetObject, so LoadSnapshot can restore objects
  // without announcing each one.
  object->SendToAll(ServerAction::ObjectCreated, CreatedPayload(*object));
  return object;
}

// A null owner makes an object nobody owns. networkObjects_ keeps the object, and the returned
// pointer is good until DestroyNetObject or Clear.
SNetworkObject* SGameSession::CreateNetObject(uint32_t id, SPlayer* owner, int32_t resourceHash, double createTime,
                                              const engine::Vector3& position, const engine::Vector3& eulerAngles,
                                              int32_t uniqueId, bool autoOwner, float timeOut) {
  // A loaded snapshot may repeat an id. The older object is destroyed first, so that its owner,
  // its world body and the changed list keep no pointer to it.
  if (SNetworkObject* old = GetNetworkObject(id)) {
    engine::Log::Warning("Replaced object " + std::to_string(id) + ", created a second time");
    DestroyNetObject(*old);
  }
  auto object = std::make_unique<SNetworkObject>();
  SNetworkObject* o = object.get();
  o->GameSession = this;
  o->Id = id;
  o->Owner = owner;
  o->ResourceHashAddress = resourceHash;
  o->CreateTime = createTime;
  o->Position = position;
  o->Rotation = eulerAngles;
  o->UniqueId = uniqueId;
  o->AutoOwner = autoOwner;
  o->TimeOut = timeOut;
  o->Radius = 1;
  if (World) {
    o->WorldObject = World->CreateSphere(position, o->Radius, 0);
    o->WorldObject->Tag = o;
  }
  if (owner) owner->ownedNetworkObjects[id] = o;
  networkObjects_[id] = std::move(object);
  return o;
}

// The order matters: the destruction is cast while the object is still in the world, then the
// changed list, the owner and the world let go of it, and the erase from networkObjects_ comes
// last because it frees the object. The caller's reference is dead afterwards.
void SGameSession::DestroyNetObject(SNetworkObject& object) {
  BinaryWriter w;
  w.WriteUInt32(object.Id);
  object.SendToAll(ServerAction::ObjectDestroyed, w.bytes());
  std::erase(changednetworkObjectsParams_, &object);
  if (object.Owner) object.Owner->ownedNetworkObjects.erase(object.Id);
  if (object.WorldObject && World) World->Destroy(*object.WorldObject);
  networkObjects_.erase(object.Id);
}

// The order of these writes is the wire format, so whatever reads the payload has to change with
// it. An owner id of 0 means no owner.
std::vector<uint8_t> SGameSession::CreatedPayload(const SNetworkObject& o) const {
  BinaryWriter w;
  w.WriteUInt32(o.Id);
  w.WriteInt32(o.ResourceHashAddress);
  w.WriteDouble(o.CreateTime);
  BinaryWriterUtil::Write(w, o.Position);
  BinaryWriterUtil::Write(w, o.Rotation);
  w.WriteInt32(o.UniqueId);
  w.WriteBoolean(o.AutoOwner);
  w.WriteSingle(o.TimeOut);
  w.WriteUInt32(o.Owner ? o.Owner->Id : 0);
  return w.Take();
}

void SGameSession::AddToChangeParam(SNetworkObject& object) {
  // An object is listed once however many of its parameters change before the next ParamStep,
  // which then sends them in one record.
  if (std::find(changednetworkObjectsParams_.begin(), changednetworkObjectsParams_.end(), &object) ==
      changednetworkObjectsParams_.end())
    changednetworkObjectsParams_.push_back(&object);
}

// --- snapshots --------------------------------------------------------------------------------

std::vector<uint8_t> SGameSession::Snapshot(const engine::Vector3& point, float radius) const {
  NetSnapshot s;
  s.Time = Time;
  s.SendRateMs = SendRateMs;
  s.LastObjectId = NextNetworkObjectId();
  std::vector<const SNetworkObject*> objects;
  if (World) {
    for (const auto* body : World->SphereCastAll(point, radius, kAllLayers))
      if (SNetworkObject* const* o = std::any_cast<SNetworkObject*>(&body->Tag)) objects.push_back(*o);
  }
  for (const SNetworkObject* o : objects) {
    // Only owners of the objects found are listed, each once: three objects owned by players 4, 4
    // and 9 give two entries. A player who owns nothing in range is left out.
    if (!o->Owner) continue;
    const bool listed = std::any_of(s.Players.begin(), s.Players.end(),
                                    [o](const NetSnapshot::PlayerEntry& p) { return p.Id == o->Owner->Id; });
    if (!listed) s.Players.push_back({o->Owner->Id, o->Owner->AccountId, o->Owner->EnterTime});
  }
  for (const SNetworkObject* o : objects) {
    NetSnapshot::ObjectEntry e;
    e.Id = o->Id;
    e.ResourceHash = o->ResourceHashAddress;
    e.CreateTime = o->CreateTime;
    e.Position = o->Position;
    e.EulerAngles = o->Rotation;
    e.UniqueId = o->UniqueId;
    e.AutoOwner = o->AutoOwner;
    e.TimeOut = o->TimeOut;
    e.OwnerId = o->Owner ? o->Owner->Id : 0;
    if (auto record = o->NetParams_Data()) e.Params = std::move(*record);
    s.Objects.push_back(std::move(e));
  }
  return s.Write();
}

// Goes through the same world query with a very large radius, so players who own no object are
// left out here too.
std::vector<uint8_t> SGameSession::Snapshot() const { return Snapshot(engine::Vector3(0.0f), 1e9f); }

void SGameSession::SendSnapshot(SPlayer& player) const {
  const std::vector<uint8_t> snapshot = Snapshot(player.ViewPoint, player.ViewRadius);
  BinaryWriter w;
  // The receiver's own id goes in front because the snapshot names only owners of objects in view,
  // and the receiver may not be among them.
  w.WriteUInt32(player.Id);
  w.WriteBlock32(snapshot);
  CastData(player, ServerAction::Welcome, w.bytes());
}

void SGameSession::LoadSnapshot(std::span<const uint8_t> bytes) {
  // Parsing comes before Clear, so if Read throws, the running session is left as it was.
  const NetSnapshot s = NetSnapshot::Read(bytes);
  Clear();
  Time = s.Time;
  {
    std::lock_guard lock(lockObj_);
    nextNetworkObjectId_ = s.LastObjectId;
  }
  for (const NetSnapshot::PlayerEntry& entry : s.Players) {
    if (id_players_.count(entry.Id)) continue;
    auto p = std::make_unique<SPlayer>();
    p->Id = entry.Id;
    p->AccountId = entry.AccountId;
    p->EnterTime = entry.EnterTime;
    p->GameSession = this;
    // Restored players see as far as a new player does, from the origin.
    p->ViewRadius = kDefaultViewRadius;
    // The sphere's tag and the containers below take the player's address, which stays the same
    // when the unique_ptr is moved into id_players_.
    CreateViewSphere(*p);
    playersList_.push_back(p.get());
    accountId_players_[p->AccountId] = p.get();
    id_players_[p->Id] = std::move(p);
  }
  // Players are restored before this loop so that GetPlayerById can find the owners; an owner id
  // that isn't among them gives an object without an owner.
  for (const NetSnapshot::ObjectEntry& entry : s.Objects) {
    if (!InRange(entry.Position)) {
      engine::Log::Warning("Skipped object " + std::to_string(entry.Id) + " of a snapshot: position out of range");
      continue;
    }
    SNetworkObject* o =
        CreateNetObject(entry.Id, GetPlayerById(entry.OwnerId), entry.ResourceHash, entry.CreateTime, entry.Position,
                        entry.EulerAngles, entry.UniqueId, entry.AutoOwner, entry.TimeOut);
    if (entry.Params.empty()) continue;
    // Unreadable parameters cost the object only those values; the object itself stays.
    try {
      o->SetNetParamData(entry.Params);
    } catch (const NetReadError& e) {
      engine::Log::Warning("Skipped the parameters of object " + std::to_string(entry.Id) +
                           " of a snapshot: " + e.what());
    }
  }
}

// Sends nothing to clients. The containers of raw pointers are emptied before the two maps that
// own what they point to.
void SGameSession::Clear() {
  {
    std::lock_guard lock(lockObj_);
    nextNetworkObjectId_ = 0;
  }
  accountId_players_.clear();
  playersList_.clear();
  changednetworkObjectsParams_.clear();
  networkObjects_.clear();
  id_players_.clear();
  if (World) World->Clear();
}

// --- casts ------------------------------------------------------------------------------------

void SGameSession::CastData(const SPlayer& player, uint8_t type, std::span<const uint8_t> payload) const {
  player.SendData(Framed(Time, type, payload));
}

void SGameSession::CastData(uint8_t type, std::span<const uint8_t> payload) const {
  const std::vector<uint8_t> frame = Framed(Time, type, payload);
  std::lock_guard lock(lockObj_);
  // The loop walks a copy, so a change to playersList_ while sending can't invalidate it.
  for (const SPlayer* p : std::vector<SPlayer*>(playersList_)) p->SendData(frame);
}

// Chooses receivers by ViewPoint and ViewRadius, not through the world. The edge is excluded: with
// a radius of 50, a player exactly 50 away gets nothing.
void SGameSession::CastData(const engine::Vector3& point, uint8_t type, std::span<const uint8_t> payload) const {
  const std::vector<uint8_t> frame = Framed(Time, type, payload);
  std::lock_guard lock(lockObj_);
  for (const SPlayer* p : std::vector<SPlayer*>(playersList_))
    if (engine::Vec3::Distance(p->ViewPoint, point) < p->ViewRadius) p->SendData(frame);
}

}  // namespace Velmo::GameNetwork::General::Core::ServerSide
