/*
 * Converts between frame bytes and typed records, with the first byte choosing the kind and the
 * fields following in a fixed order.
 */
#include "network/session_frame.h"

#include <stdexcept>

#include "core/byte_codec.h"

using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;

namespace {

size_t ReadLength(ByteReader& r) {
  const int32_t length = r.ReadInt32();
  // The sign is tested before the cast, since -1 would become a huge size. Checking against the
  // remaining bytes then rejects a cut-off frame before its payload is read.
  if (length < 0 || static_cast<size_t>(length) > SessionFrame::kMaxPayload)
    throw std::runtime_error("frame length out of range: " + std::to_string(length));
  if (static_cast<size_t>(length) > r.Remaining()) throw std::runtime_error("truncated frame");
  return static_cast<size_t>(length);
}

}  // namespace

SessionFrame::Parsed SessionFrame::Read(std::span<const uint8_t> frame) {
  ByteReader r(frame);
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
      const auto payload = r.ReadBytes(ReadLength(r));
      // Copied out, so the record does not depend on the caller's buffer.
      c.payload.assign(payload.begin(), payload.end());
      return c;
    }
    case ControlMessage: {
      Control c;
      c.serverTime = r.ReadFloat();
      const auto json = r.ReadBytes(ReadLength(r));
      c.json.assign(json.begin(), json.end());
      return c;
    }
    case Loading: return LoadingTime{r.ReadFloat()};
    case Close: return Closed{r.ReadFloat()};
    // An unknown kind is not an error; the caller gets an empty result.
    default: return std::monostate{};
  }
}

// Leaves out the server time and player id that Read expects in a call, so its output cannot be
// passed back to Read.
std::vector<uint8_t> SessionFrame::WriteCall(int32_t objectId, float simulateTime, std::span<const uint8_t> payload) {
  ByteWriter w;
  w.WriteByte(RemoteCall);
  w.WriteInt32(objectId);
  w.WriteFloat(simulateTime);
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  w.WriteBytes(payload);
  return w.Take();
}

// Also one-way: the length directly follows the kind byte, where Read expects a server time first.
std::vector<uint8_t> SessionFrame::WriteControl(std::string_view json) {
  ByteWriter w;
  w.WriteByte(ControlMessage);
  w.WriteInt32(static_cast<int32_t>(json.size()));
  w.WriteBytes(json);
  return w.Take();
}
