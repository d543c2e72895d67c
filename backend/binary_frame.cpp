/*
 * Packs and unpacks the message around one inner session frame. Both directions apply the same
 * size limit, and reading checks the length field before it touches the payload.
 */
#include "backend/binary_frame.h"

#include <stdexcept>

#include "core/byte_codec.h"

namespace Velmo {

std::vector<uint8_t> BinaryFrame::WriteSessionFrame(int32_t idHash, std::span<const uint8_t> payload) {
  if (payload.size() > kMaxSessionPayload) throw std::length_error("session frame too large");
  Core::ByteWriter w;
  w.WriteByte(kSessionFrame);
  w.WriteInt32(idHash);
  // The limit of 1,048,576 bytes keeps this cast in range. The header is 1 + 4 + 4 = 9 bytes, so a
  // 5-byte payload gives 14.
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  w.WriteBytes(payload);
  return w.Take();
}

BinaryFrame::Session BinaryFrame::ReadSessionFrame(std::span<const uint8_t> message) {
  Core::ByteReader r(message);
  if (r.ReadByte() != kSessionFrame) throw std::runtime_error("not a session frame");
  Session s;
  s.idHash = r.ReadInt32();
  const int32_t length = r.ReadInt32();
  if (length < 0 || static_cast<size_t>(length) > kMaxSessionPayload)
    throw std::runtime_error("session frame length out of range: " + std::to_string(length));
  if (static_cast<size_t>(length) > r.Remaining()) throw std::runtime_error("truncated session frame");
  const auto payload = r.ReadBytes(length);
  // Copied, so the result stays valid after the message's memory is gone.
  s.payload.assign(payload.begin(), payload.end());
  return s;
}

}  // namespace Velmo
