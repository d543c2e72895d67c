/*
 * Holds one object's parameters and turns them into records and frames. Values from the owner
 * enter through UpdateParam, which stores them, queues their hashes and reports the object to its
 * session; ChangesNetParams_Data later drains that queue, while NetParams_Data writes the full
 * state. A position update also moves the object's sphere, whose contacts decide who the viewers
 * are. Outgoing frames go to the owner and those viewers.
 */
#include "sandbox/s_network_object.h"

#include <algorithm>

#include "engine/log.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/net_wire.h"
#include "sandbox/s_game_session.h"
#include "sandbox/s_player.h"

namespace Velmo::GameNetwork::General::Core::ServerSide {
namespace {

// The finite checks must come first: comparisons with NaN are false, so std::max could pass over
// one and accept the point. The limit itself is still accepted.
bool InRange(const engine::Vector3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
         std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) <= SGameSession::kMaxCoordinate;
}

}  // namespace

// Finds or creates the entry for a hash. The time is used only for a new entry. The returned
// reference lasts until the next new parameter, since push_back may move the vector's storage; the
// index keeps positions for the same reason.
SNetParam& SNetworkObject::ParamFor(int32_t hash, double updateTime) {
  if (const auto it = paramIndex_.find(hash); it != paramIndex_.end()) return netParams_[it->second];
  // Must run before push_back: with three entries stored, size() is 3, which is the slot the new
  // one takes.
  paramIndex_.emplace(hash, netParams_.size());
  netParams_.push_back({std::monostate{}, updateTime, hash});
  return netParams_.back();
}

const SNetParam* SNetworkObject::FindParam(int32_t hash) const {
  const auto it = paramIndex_.find(hash);
  return it == paramIndex_.end() ? nullptr : &netParams_[it->second];
}

bool SNetworkObject::UpdateParam(int32_t hash, NetValue value, double time) {
  std::optional<engine::Vector3> moveTo;
  if (hash == RotaionHash) {
    const auto* q = std::get_if<engine::Quaternion>(&value);
    if (!q) {
      engine::Log::Warning("Dropped \"rotation\" of object " + std::to_string(Id) + ": a " + NetValueTypeName(value) +
                           ", not a rotation");
      return false;
    }
    // The object keeps Euler angles, while the stored parameter keeps the quaternion that is sent
    // on.
    Rotation = engine::Quat::EulerAngles(*q);
  } else if (hash == PositionHash) {
    const auto* p = std::get_if<engine::Vector3>(&value);
    if (!p || !InRange(*p)) {
      engine::Log::Warning("Dropped \"position\" of object " + std::to_string(Id) + ": " +
                           (p ? std::string("out of range") : std::string("a ") + NetValueTypeName(value)));
      return false;
    }
    moveTo = *p;
  }
  SNetParam& param = ParamFor(hash, time);
  param.Value = std::move(value);
  param.UpdateTime = time;
  param.HashAddress = hash;
  // A hash is queued once, however often it changes. Five updates between two drains send one pair
  // with the last value, because the value is read when the record is written.
  if (std::find(updatedParams_.begin(), updatedParams_.end(), hash) == updatedParams_.end())
    updatedParams_.push_back(hash);
  if (GameSession) GameSession->AddToChangeParam(*this);
  if (moveTo) {
    // The sphere follows, so the object's viewers change with it.
    const std::vector<SPlayer*> viewersBefore = Viewers();
    Position = *moveTo;
    // Contacts are already updated when this returns, so the old viewers had to be collected
    // before it.
    if (WorldObject) WorldObject->set_Position(Position);
    if (GameSession) GameSession->ObjectMoved(*this, viewersBefore);
  }
  return true;
}

void SNetworkObject::WriteKeyPair(BinaryWriter& w, const SNetParam& p) const {
  w.WriteInt32(p.HashAddress);
  w.WriteDouble(p.UpdateTime);
  BinaryWriterUtil::Write(w, p.Value);
}

std::optional<std::vector<uint8_t>> SNetworkObject::ChangesNetParams_Data() {
  if (updatedParams_.empty()) return std::nullopt;
  BinaryWriter w;
  w.WriteUInt16(static_cast<uint16_t>(updatedParams_.size()));
  // FindParam cannot return null here: a hash is queued only after its entry exists, and entries
  // are not removed.
  for (const int32_t hash : updatedParams_) WriteKeyPair(w, *FindParam(hash));
  updatedParams_.clear();
  return w.Take();
}

// Leaves the queue of changes alone, so taking the full state does not hold back a pending change.
std::optional<std::vector<uint8_t>> SNetworkObject::NetParams_Data() const {
  if (netParams_.empty()) return std::nullopt;
  BinaryWriter w;
  w.WriteUInt16(static_cast<uint16_t>(netParams_.size()));
  for (const SNetParam& p : netParams_) WriteKeyPair(w, p);
  return w.Take();
}

void SNetworkObject::SetNetParamData(std::span<const uint8_t> record) {
  BinaryReader r(record);
  for (ParamState& e : ParamStateRecord::Read(r)) {
    SNetParam& p = ParamFor(e.Hash, e.UpdateTime);
    p.Value = std::move(e.Value);
  }
}

// Modes other than ToAll and ToOwner send nothing. The caller is not filtered out, so under ToAll
// it gets its own call back when it is the owner or a viewer.
void SNetworkObject::Action_RPC(const SPlayer& caller, uint8_t mode, int32_t methodHash,
                                std::span<const uint8_t> callRecord) {
  BinaryWriter w;
  w.WriteUInt32(Id);
  w.WriteInt32(methodHash);
  w.WriteUInt32(caller.Id);
  w.WriteByte(mode);
  w.WriteBlock32(callRecord);
  if (mode == static_cast<uint8_t>(NetRPCMode::ToAll))
    SendToAll(ServerAction::RemoteCall, w.bytes());
  else if (mode == static_cast<uint8_t>(NetRPCMode::ToOwner))
    SendToOwner(ServerAction::RemoteCall, w.bytes());
}

std::vector<SPlayer*> SNetworkObject::Viewers() const {
  std::vector<SPlayer*> out;
  if (!WorldObject) return out;
  for (const auto* body : WorldObject->Contacts()) {
    // Only a tag that holds an SPlayer pointer marks a view sphere; for another type any_cast
    // gives null and the body is skipped.
    SPlayer* const* p = std::any_cast<SPlayer*>(&body->Tag);
    if (p && *p != Owner && std::find(out.begin(), out.end(), *p) == out.end()) out.push_back(*p);
  }
  return out;
}

void SNetworkObject::SendToAll(uint8_t type, std::span<const uint8_t> payload) {
  // The frame is built once and shared by all receivers. The owner is sent to separately because
  // Viewers() leaves it out.
  const std::vector<uint8_t> frame = NetWire::MakeServerFrame(GameSession ? GameSession->Time : 0, type, payload);
  if (Owner) Owner->SendData(frame);
  for (SPlayer* p : Viewers()) p->SendData(frame);
}

void SNetworkObject::SendToOwner(uint8_t type, std::span<const uint8_t> payload) {
  if (!Owner) return;
  Owner->SendData(NetWire::MakeServerFrame(GameSession ? GameSession->Time : 0, type, payload));
}

}  // namespace Velmo::GameNetwork::General::Core::ServerSide
