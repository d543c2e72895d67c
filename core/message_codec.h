#pragma once
// Message packets of the message connection, shared by the client and the local backend: one
// text or binary message per packet with an optional gzip payload, or a group packet whose
// payload is int32 count followed by (int32 length, whole message packet) entries.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Velmo::Core {

class MessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MessageCodec {
 public:
  // Kinds (the packet's type) and the compression flag (its meta1).
  static constexpr uint8_t kBytes = 0;
  static constexpr uint8_t kString = 1;
  static constexpr uint8_t kGroup = 2;
  static constexpr uint8_t kRow = 0;
  static constexpr uint8_t kCompress = 1;
  // Groups nested deeper than this, or payloads inflating beyond this, are bad input.
  static constexpr int kMaxGroupDepth = 16;
  static constexpr size_t kMaxInflatedSize = 64 * 1024 * 1024;

  struct Message {
    uint8_t kind = kBytes;      // kBytes, or any other kind (text)
    std::vector<uint8_t> data;  // after gunzip
  };

  // A message packet: kind, flag, 0, number, payload (gzip of `bytes` when compress is set).
  static std::vector<uint8_t> Encode(uint8_t kind, bool compress, int32_t number, std::span<const uint8_t> bytes);
  // Appends one entry (int32 length, packet) to a batch of group entries.
  static void AppendEntry(std::vector<uint8_t>& batch, std::span<const uint8_t> packet);
  // The group packet for `count` entries already laid out in `entries`.
  static std::vector<uint8_t> EncodeGroup(int32_t number, int32_t count, std::span<const uint8_t> entries);

  // Every message in a received packet, in order, groups opened (nested ones too). Throws
  // MessageError (or ByteCodecError) on a malformed packet or bad gzip; nothing is returned
  // from a packet that fails anywhere.
  static std::vector<Message> Decode(std::span<const uint8_t> packet);

 private:
  static void DecodeInto(std::span<const uint8_t> packet, int depth, std::vector<Message>& out);
};

}  // namespace Velmo::Core
