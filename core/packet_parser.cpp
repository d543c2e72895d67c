#include "core/packet_parser.h"

#include <algorithm>

#include "core/packet_reader.h"

namespace Velmo::Connection {

PacketParser::PacketParser() { bufferBytes.reserve(100000); }

Packet PacketParser::MakePacket() const {
  return Packet(type, meta1, meta2, packetNumber, payloadLength, std::vector<uint8_t>(bufferBytes));
}

Packet PacketParser::MakePacket(std::vector<uint8_t> payload) const {
  return Packet(type, meta1, meta2, packetNumber, payloadLength, std::move(payload));
}

void PacketParser::HeaderByte(uint8_t b, int32_t& into, uint8_t nextState) {
  bufferBytes.push_back(b);
  if (++bufferBytes_Count < 4) return;
  into = static_cast<int32_t>(Velmo::Core::PacketReader::GetLE(bufferBytes.data(), 4));
  bufferBytes.clear();
  bufferBytes_Count = 0;
  readState = nextState;
}

void PacketParser::Deliver(Packet packet) {
  struct Reset {
    PacketParser* p;
    ~Reset() {
      p->bufferBytes.clear();
      p->bufferBytes_Count = 0;
    }
  } reset{this};
  readState = 0;
  onReadyPacket.Raise(packet);
}

bool PacketParser::NextParse(const uint8_t* buffer, size_t count) {
  size_t i = 0;
  while (i < count && !broken_) {
    // Fast path, same result as the byte-wise rule: a whole packet in this read is taken at
    // once, its payload copied straight into the packet.
    if (readState == 0 && count - i >= Packet::kHeaderSize) {
      const uint8_t* h = buffer + i;
      const auto length = static_cast<int32_t>(Velmo::Core::PacketReader::GetLE(h + 7, 4));
      if (length >= 0 && length <= maxPayloadLength_ && count - i - Packet::kHeaderSize >= static_cast<size_t>(length)) {
        type = h[0];
        meta1 = h[1];
        meta2 = h[2];
        packetNumber = static_cast<int32_t>(Velmo::Core::PacketReader::GetLE(h + 3, 4));
        payloadLength = length;
        const uint8_t* p = h + Packet::kHeaderSize;
        i += Packet::kHeaderSize + static_cast<size_t>(length);
        Deliver(MakePacket(std::vector<uint8_t>(p, p + length)));
        continue;
      }
    }
    switch (readState) {
      case 0:
        type = buffer[i++];
        readState = 1;
        break;
      case 1:
        meta1 = buffer[i++];
        readState = 2;
        break;
      case 2:
        meta2 = buffer[i++];
        readState = 3;
        break;
      case 3:
        HeaderByte(buffer[i++], packetNumber, 4);
        break;
      case 4:
        HeaderByte(buffer[i++], payloadLength, 4);
        if (bufferBytes_Count == 0) {  // all four bytes are in
          if (payloadLength < 0 || payloadLength > maxPayloadLength_) {
            broken_ = true;
            break;
          }
          if (payloadLength == 0) {
            Deliver(MakePacket(std::vector<uint8_t>()));
          } else {
            readState = 5;
          }
        }
        break;
      case 5: {
        // The byte-wise rule taken in runs: copy what this packet still lacks.
        const size_t need = static_cast<size_t>(payloadLength - bufferBytes_Count);
        const size_t take = std::min(need, count - i);
        bufferBytes.insert(bufferBytes.end(), buffer + i, buffer + i + take);
        bufferBytes_Count += static_cast<int32_t>(take);
        i += take;
        if (bufferBytes_Count == payloadLength) Deliver(MakePacket());
        break;
      }
      default:
        broken_ = true;
        break;
    }
  }
  return !broken_;
}

}  // namespace Velmo::Connection
