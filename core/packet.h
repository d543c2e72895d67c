#pragma once
// The packet with an 11-byte header (type, meta1, meta2, int32 number, int32 payload length,
// little-endian) used both as link packet and as message packet.
#include <cstdint>
#include <span>
#include <vector>

namespace Velmo::Connection {

struct Packet {
  static constexpr size_t kHeaderSize = 11;

  uint8_t type = 0;
  uint8_t meta1 = 0;
  uint8_t meta2 = 0;
  int32_t packetNumber = 0;
  // Kept as its own field: serialisation writes it and then the whole payload.
  int32_t payloadLength = 0;
  std::vector<uint8_t> payload;

  Packet() = default;
  Packet(uint8_t type, uint8_t meta1, uint8_t meta2, int32_t packetNumber, int32_t payloadLength,
         std::vector<uint8_t> payload);
  // Reads one packet from the start of `bytes`. A header cut short throws
  // Velmo::Core::ByteCodecError; a short payload keeps the bytes there are and the header's
  // length; bytes after the payload are ignored.
  explicit Packet(std::span<const uint8_t> bytes);

  // A packet whose payloadLength is the payload's size.
  static Packet Make(uint8_t type, uint8_t meta1, int32_t packetNumber, std::vector<uint8_t> payload);

  std::vector<uint8_t> ToBytes() const;
  // Appends the serialised packet to `out`.
  void AppendTo(std::vector<uint8_t>& out) const;
};

}  // namespace Velmo::Connection
