/*
 * Turns a world snapshot into one flat byte record and back. Write and Read walk the same fields
 * in the same order with no tags between them, so a change on one side needs the same change on
 * the other.
 */
#include "sandbox/net_snapshot.h"

#include "sandbox/binary_writer_util.h"

namespace Velmo::GameNetwork::General {

std::vector<uint8_t> NetSnapshot::Write() const {
  BinaryWriter w;
  w.WriteByte(0);
  w.WriteDouble(Time);
  w.WriteInt32(SendRateMs);
  w.WriteUInt32(LastObjectId);
  w.WriteInt32(static_cast<int32_t>(Players.size()));
  for (const PlayerEntry& p : Players) {
    w.WriteUInt32(p.Id);
    w.WriteString(p.AccountId);
    w.WriteDouble(p.EnterTime);
  }
  w.WriteInt32(static_cast<int32_t>(Objects.size()));
  for (const ObjectEntry& o : Objects) {
    w.WriteUInt32(o.Id);
    w.WriteInt32(o.ResourceHash);
    w.WriteDouble(o.CreateTime);
    BinaryWriterUtil::Write(w, o.Position);
    BinaryWriterUtil::Write(w, o.EulerAngles);
    w.WriteInt32(o.UniqueId);
    w.WriteBoolean(o.AutoOwner);
    w.WriteSingle(o.TimeOut);
    w.WriteUInt32(o.OwnerId);
    w.WriteBlock32(o.Params);
  }
  return w.Take();
}

namespace {

// Checks a count before anything is reserved for it. Dividing avoids an overflow: with 100 bytes
// left and 13 per entry, 7 passes and 8 throws.
uint32_t ReadCount(BinaryReader& r, size_t minEntrySize) {
  const int32_t count = r.ReadInt32();
  if (count < 0) throw BadDataError("Negative count in a snapshot");
  if (static_cast<size_t>(count) > r.Remaining() / minEntrySize)
    throw EndOfStreamError("Snapshot count past the end of the data");
  return static_cast<uint32_t>(count);
}

}  // namespace

NetSnapshot NetSnapshot::Read(std::span<const uint8_t> bytes) {
  BinaryReader r(bytes);
  NetSnapshot s;
  // Write puts a 0 here; the value is skipped without a check.
  r.ReadByte();
  s.Time = r.ReadDouble();
  s.SendRateMs = r.ReadInt32();
  s.LastObjectId = r.ReadUInt32();
  // Smallest player entry: 4 for the id, 1 for an empty string's length, 8 for the time.
  const uint32_t players = ReadCount(r, 13);
  s.Players.reserve(players);
  for (uint32_t i = 0; i < players; ++i) {
    PlayerEntry p;
    p.Id = r.ReadUInt32();
    p.AccountId = r.ReadString();
    p.EnterTime = r.ReadDouble();
    s.Players.push_back(std::move(p));
  }
  // Smallest object entry: 16 bytes up to CreateTime, 24 for the two vectors, 13 up to OwnerId,
  // and 4 for the length of an empty Params block.
  const uint32_t objects = ReadCount(r, 57);
  s.Objects.reserve(objects);
  for (uint32_t i = 0; i < objects; ++i) {
    ObjectEntry o;
    o.Id = r.ReadUInt32();
    o.ResourceHash = r.ReadInt32();
    o.CreateTime = r.ReadDouble();
    o.Position = BinaryWriterUtil::ReadVector3(r);
    o.EulerAngles = BinaryWriterUtil::ReadVector3(r);
    o.UniqueId = r.ReadInt32();
    o.AutoOwner = r.ReadBoolean();
    o.TimeOut = r.ReadSingle();
    o.OwnerId = r.ReadUInt32();
    const auto params = r.ReadBlock32();
    o.Params.assign(params.begin(), params.end());
    s.Objects.push_back(std::move(o));
  }
  return s;
}

}  // namespace Velmo::GameNetwork::General
