/*
 * Reads and writes packets as an 11-byte header followed by the payload. The parsing constructor
 * and AppendTo each spell out the field order, so a layout change must be made in both.
 */
#include "core/packet.h"

#include <algorithm>

#include "core/byte_codec.h"

namespace Velmo::Connection {

using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;

Packet::Packet(uint8_t type, uint8_t meta1, uint8_t meta2, int32_t packetNumber, int32_t payloadLength,
               std::vector<uint8_t> payload)
    : type(type),
      meta1(meta1),
      meta2(meta2),
      packetNumber(packetNumber),
      payloadLength(payloadLength),
      payload(std::move(payload)) {}

Packet::Packet(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  type = r.ReadByte();
  meta1 = r.ReadByte();
  meta2 = r.ReadByte();
  packetNumber = r.ReadInt32();
  payloadLength = r.ReadInt32();
  // The sign is tested before the cast, which would turn -1 into a huge size and take all the
  // remaining bytes.
  const size_t take = payloadLength > 0 ? std::min<size_t>(static_cast<size_t>(payloadLength), r.Remaining()) : 0;
  const auto view = r.ReadBytes(static_cast<int64_t>(take));
  payload.assign(view.begin(), view.end());
}

Packet Packet::Make(uint8_t type, uint8_t meta1, int32_t packetNumber, std::vector<uint8_t> payload) {
  // Read before the call, since the move could otherwise empty the payload first.
  const auto n = static_cast<int32_t>(payload.size());
  return Packet(type, meta1, 0, packetNumber, n, std::move(payload));
}

void Packet::AppendTo(std::vector<uint8_t>& out) const {
  const size_t at = out.size();
  out.resize(at + kHeaderSize + payload.size());
  // Taken after the resize, which may reallocate.
  uint8_t* p = out.data() + at;
  p[0] = type;
  p[1] = meta1;
  p[2] = meta2;
  ByteWriter::PutLE(p + 3, static_cast<uint32_t>(packetNumber), 4);
  // Not recomputed: a packet read with length 10 but only 4 payload bytes is written as 15 bytes
  // still saying 10.
  ByteWriter::PutLE(p + 7, static_cast<uint32_t>(payloadLength), 4);
  std::copy(payload.begin(), payload.end(), p + kHeaderSize);
}

std::vector<uint8_t> Packet::ToBytes() const {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + payload.size());
  AppendTo(out);
  return out;
}

}  // namespace Velmo::Connection
