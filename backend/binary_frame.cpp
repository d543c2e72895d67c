#include "backend/binary_frame.h"

#include <stdexcept>

#include "core/binary_stream.h"

namespace Velmo {

std::vector<uint8_t> BinaryFrame::WriteSessionFrame(int32_t idHash, std::span<const uint8_t> payload) {
  if (payload.size() > kMaxSessionPayload) throw std::length_error("session frame too large");
  Core::BinaryWriter w;
  w.WriteByte(kSessionFrame);
  w.WriteInt32(idHash);
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  for (const uint8_t b : payload) w.WriteByte(b);
  return w.Take();
}

BinaryFrame::Session BinaryFrame::ReadSessionFrame(std::span<const uint8_t> message) {
  Core::BinaryReader r(message);
  if (r.ReadByte() != kSessionFrame) throw std::runtime_error("not a session frame");
  Session s;
  s.idHash = r.ReadInt32();
  const int32_t length = r.ReadInt32();
  if (length < 0 || static_cast<size_t>(length) > kMaxSessionPayload)
    throw std::runtime_error("session frame length out of range: " + std::to_string(length));
  if (static_cast<size_t>(length) > r.remaining()) throw std::runtime_error("truncated session frame");
  const auto start = message.size() - r.remaining();
  s.payload.assign(message.begin() + static_cast<std::ptrdiff_t>(start),
                   message.begin() + static_cast<std::ptrdiff_t>(start) + length);
  return s;
}

}  // namespace Velmo
