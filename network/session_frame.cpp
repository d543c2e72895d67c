#include "network/session_frame.h"

#include <stdexcept>

#include "core/binary_stream.h"

using Velmo::Core::BinaryReader;
using Velmo::Core::BinaryWriter;

namespace {

size_t ReadLength(BinaryReader& r) {
  const int32_t length = r.ReadInt32();
  if (length < 0 || static_cast<size_t>(length) > SessionFrame::kMaxPayload)
    throw std::runtime_error("frame length out of range: " + std::to_string(length));
  if (static_cast<size_t>(length) > r.remaining()) throw std::runtime_error("truncated frame");
  return static_cast<size_t>(length);
}

}  // namespace

SessionFrame::Parsed SessionFrame::Read(std::span<const uint8_t> frame) {
  BinaryReader r(frame);
  switch (r.ReadByte()) {
    case TimeTick: {
      Tick t;
      t.flag = r.ReadByte();
      t.serverTime = r.ReadFloat();
      return t;
    }
    case RemoteCall: {
      Call c;
      c.serverTime = r.ReadFloat();
      c.playerId = r.ReadInt32();
      c.objectId = r.ReadInt32();
      c.senderSimulateTime = r.ReadFloat();
      const size_t n = ReadLength(r);
      const auto at = frame.size() - r.remaining();
      c.payload.assign(frame.begin() + static_cast<std::ptrdiff_t>(at),
                       frame.begin() + static_cast<std::ptrdiff_t>(at + n));
      return c;
    }
    case ControlMessage: {
      Control c;
      c.serverTime = r.ReadFloat();
      const size_t n = ReadLength(r);
      const auto at = frame.size() - r.remaining();
      c.json.assign(reinterpret_cast<const char*>(frame.data()) + at, n);
      return c;
    }
    case Loading: return LoadingTime{r.ReadFloat()};
    case Close: return Closed{r.ReadFloat()};
    default: return std::monostate{};
  }
}

std::vector<uint8_t> SessionFrame::WriteCall(int32_t objectId, float simulateTime, std::span<const uint8_t> payload) {
  BinaryWriter w;
  w.WriteByte(RemoteCall);
  w.WriteInt32(objectId);
  w.WriteFloat(simulateTime);
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  for (const uint8_t b : payload) w.WriteByte(b);
  return w.Take();
}

std::vector<uint8_t> SessionFrame::WriteControl(std::string_view json) {
  BinaryWriter w;
  w.WriteByte(ControlMessage);
  w.WriteInt32(static_cast<int32_t>(json.size()));
  for (const char c : json) w.WriteByte(static_cast<uint8_t>(c));
  return w.Take();
}
