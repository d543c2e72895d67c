#include "core/message_codec.h"

#include "core/byte_codec.h"
#include "core/packet.h"
#include "core/util.h"

namespace Velmo::Core {

using Velmo::Connection::Packet;

std::vector<uint8_t> MessageCodec::Encode(uint8_t kind, bool compress, int32_t number, std::span<const uint8_t> bytes) {
  std::vector<uint8_t> payload = compress ? Util::Compress(bytes) : std::vector<uint8_t>(bytes.begin(), bytes.end());
  return Packet::Make(kind, compress ? kCompress : kRow, number, std::move(payload)).ToBytes();
}

void MessageCodec::AppendEntry(std::vector<uint8_t>& batch, std::span<const uint8_t> packet) {
  const size_t at = batch.size();
  batch.resize(at + 4);
  ByteWriter::PutLE(batch.data() + at, static_cast<uint32_t>(packet.size()), 4);
  batch.insert(batch.end(), packet.begin(), packet.end());
}

std::vector<uint8_t> MessageCodec::EncodeGroup(int32_t number, int32_t count, std::span<const uint8_t> entries) {
  std::vector<uint8_t> payload(4 + entries.size());
  ByteWriter::PutLE(payload.data(), static_cast<uint32_t>(count), 4);
  std::copy(entries.begin(), entries.end(), payload.begin() + 4);
  return Packet::Make(kGroup, kRow, number, std::move(payload)).ToBytes();
}

std::vector<MessageCodec::Message> MessageCodec::Decode(std::span<const uint8_t> packet) {
  std::vector<Message> out;
  DecodeInto(packet, 0, out);
  return out;
}

void MessageCodec::DecodeInto(std::span<const uint8_t> bytes, int depth, std::vector<Message>& out) {
  Packet packet(bytes);
  if (packet.type == kGroup) {
    if (depth >= kMaxGroupDepth) throw MessageError("groups nested too deep");
    ByteReader r(packet.payload);
    const int32_t count = r.ReadInt32();
    if (count < 0) throw MessageError("negative group count");
    for (int32_t i = 0; i < count; ++i) {
      const int32_t length = r.ReadInt32();
      DecodeInto(r.ReadBytes(length), depth + 1, out);
    }
    return;
  }
  Message m;
  m.kind = packet.type;
  if (packet.meta1 == kCompress) {
    try {
      m.data = Util::Decompress(packet.payload, kMaxInflatedSize);
    } catch (const std::exception& e) {
      throw MessageError(std::string("bad gzip payload: ") + e.what());
    }
  } else {
    m.data = std::move(packet.payload);
  }
  out.push_back(std::move(m));
}

}  // namespace Velmo::Core
