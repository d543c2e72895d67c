/*
 * Encodes and decodes the messages between client and server. A record becomes a payload, the
 * payload is wrapped with its action type, and length prefixes let a reader step over an action
 * without knowing that type. Record readers let NetReadError reach the caller, while the batch and
 * frame readers catch it, log it and keep the actions already read. The views point into the input
 * bytes, so that buffer must outlive them.
 */
#include "sandbox/net_wire.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/log.h"
#include "sandbox/binary_writer_util.h"

namespace Velmo::GameNetwork::General {

void ParamChangeRecord::Write(BinaryWriter& w) const {
  // The count travels as uint16: 65536 entries would be written as 0. Checking first leaves the
  // writer untouched on failure.
  if (Entries.size() > std::numeric_limits<uint16_t>::max()) throw std::length_error("Too many parameters");
  w.WriteUInt32(ObjectId);
  w.WriteUInt16(static_cast<uint16_t>(Entries.size()));
  for (const ParamChange& e : Entries) {
    w.WriteInt32(e.Hash);
    BinaryWriterUtil::Write(w, e.Value);
  }
}

ParamChangeRecord ParamChangeRecord::Read(BinaryReader& r) {
  ParamChangeRecord record;
  record.ObjectId = r.ReadUInt32();
  const uint16_t count = r.ReadUInt16();
  // An entry takes at least 5 bytes, a 4-byte hash and a 1-byte tag, so a count of 60000 with 20
  // bytes left reserves only 4. The loop still follows the count and the reader throws when the
  // data runs out.
  record.Entries.reserve(std::min<size_t>(count, r.Remaining() / 5));
  for (uint16_t i = 0; i < count; ++i) {
    ParamChange e;
    e.Hash = r.ReadInt32();
    e.Value = BinaryWriterUtil::ReadObject(r);
    record.Entries.push_back(std::move(e));
  }
  return record;
}

// The field order here must match the loop in Read.
void ParamStateRecord::WriteEntry(BinaryWriter& w, const ParamState& entry) {
  w.WriteInt32(entry.Hash);
  w.WriteDouble(entry.UpdateTime);
  BinaryWriterUtil::Write(w, entry.Value);
}

void ParamStateRecord::Write(BinaryWriter& w, const std::vector<ParamState>& entries) {
  if (entries.size() > std::numeric_limits<uint16_t>::max()) throw std::length_error("Too many parameters");
  w.WriteUInt16(static_cast<uint16_t>(entries.size()));
  for (const ParamState& e : entries) WriteEntry(w, e);
}

std::vector<ParamState> ParamStateRecord::Read(BinaryReader& r) {
  const uint16_t count = r.ReadUInt16();
  std::vector<ParamState> out;
  // Same bound as for changes, with 8 more bytes for the update time: 4 + 8 + 1.
  out.reserve(std::min<size_t>(count, r.Remaining() / 13));
  for (uint16_t i = 0; i < count; ++i) {
    ParamState e;
    e.Hash = r.ReadInt32();
    e.UpdateTime = r.ReadDouble();
    e.Value = BinaryWriterUtil::ReadObject(r);
    out.push_back(std::move(e));
  }
  return out;
}

void RemoteCallRecord::Write(BinaryWriter& w) const {
  // The count is a single byte, so 256 arguments would wrap to 0.
  if (Arguments.size() > kMaxArguments) throw std::length_error("A remote call carries at most 255 arguments");
  w.WriteUInt32(ObjectId);
  w.WriteInt32(MethodHash);
  w.WriteByte(Mode);
  w.WriteByte(static_cast<uint8_t>(Arguments.size()));
  for (const NetValue& v : Arguments) BinaryWriterUtil::Write(w, v);
}

RemoteCallRecord RemoteCallRecord::Read(BinaryReader& r) {
  RemoteCallRecord record;
  record.ObjectId = r.ReadUInt32();
  record.MethodHash = r.ReadInt32();
  record.Mode = r.ReadByte();
  const uint8_t count = r.ReadByte();
  record.Arguments.reserve(count);
  for (uint8_t i = 0; i < count; ++i) record.Arguments.push_back(BinaryWriterUtil::ReadObject(r));
  return record;
}

std::vector<uint8_t> NetWire::MakeClientAction(uint8_t type, double sendTime, std::span<const uint8_t> payload) {
  BinaryWriter w;
  w.WriteByte(type);
  w.WriteDouble(sendTime);
  w.WriteBlock32(payload);
  return w.Take();
}

std::vector<uint8_t> NetWire::MakeClientBatch(const std::vector<std::vector<uint8_t>>& actions) {
  if (actions.size() > std::numeric_limits<uint16_t>::max()) throw std::length_error("Too many actions in a batch");
  BinaryWriter w;
  w.WriteUInt16(static_cast<uint16_t>(actions.size()));
  for (const auto& a : actions) w.WriteBlock32(a);
  return w.Take();
}

ClientActionView NetWire::ReadClientAction(std::span<const uint8_t> action) {
  BinaryReader r(action);
  ClientActionView view;
  view.Type = r.ReadByte();
  view.SendTime = r.ReadDouble();
  view.Payload = r.ReadBlock32();
  return view;
}

std::vector<std::span<const uint8_t>> NetWire::ReadClientBatch(std::span<const uint8_t> batch) {
  std::vector<std::span<const uint8_t>> actions;
  BinaryReader r(batch);
  // Declared outside the try so the log line can show it; it stays 0 when the count itself cannot
  // be read. If a batch announces 3 actions and the third runs past the end, 2 are returned and
  // logged as 2 of 3.
  uint16_t count = 0;
  try {
    count = r.ReadUInt16();
    for (uint16_t i = 0; i < count; ++i) actions.push_back(r.ReadBlock32());
  } catch (const NetReadError& e) {
    engine::Log::Warning("Dropped a client batch after " + std::to_string(actions.size()) + " of " +
                         std::to_string(count) + " actions: " + e.what());
  }
  return actions;
}

std::vector<uint8_t> NetWire::MakeServerFrame(double time, uint8_t type, std::span<const uint8_t> payload) {
  BinaryWriter w;
  w.WriteDouble(time);
  w.WriteUInt16(1);
  w.WriteByte(type);
  w.WriteBlock32(payload);
  return w.Take();
}

std::optional<ServerFrameView> NetWire::ReadServerFrame(std::span<const uint8_t> frame) {
  BinaryReader r(frame);
  ServerFrameView view;
  uint16_t count = 0;
  try {
    view.Time = r.ReadDouble();
    count = r.ReadUInt16();
    // Thrown inside the try so that a NaN or infinite time drops the frame in the same way as a
    // short header.
    if (!std::isfinite(view.Time)) throw BadDataError("Frame time is not a number");
  } catch (const NetReadError& e) {
    engine::Log::Warning(std::string("Dropped a server frame: ") + e.what());
    return std::nullopt;
  }
  // A separate try, because from here the header is good: a broken action ends the list, and the
  // time is still returned even if the list is empty.
  try {
    for (uint16_t i = 0; i < count; ++i) {
      ServerActionView action;
      action.Type = r.ReadByte();
      action.Payload = r.ReadBlock32();
      view.Actions.push_back(action);
    }
  } catch (const NetReadError& e) {
    engine::Log::Warning("Dropped a server frame after " + std::to_string(view.Actions.size()) + " of " +
                         std::to_string(count) + " actions: " + e.what());
  }
  return view;
}

}  // namespace Velmo::GameNetwork::General
