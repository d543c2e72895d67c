#pragma once
// Message packets of the message connection, shared by the client and the local backend: one
// text or binary message per packet with an optional gzip payload, or a group packet whose
// payload is int32 count followed by (int32 length, whole message packet) entries.
#include <chrono>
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
  // All the entries of one packet together inflate to no more than this.
  static constexpr size_t kMaxPacketInflatedSize = 64 * 1024 * 1024;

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
  // MessageError (or ByteCodecError) on a malformed packet, bad gzip, or entries inflating beyond
  // `inflateBudget` bytes together (counted as they inflate, so the excess is never allocated);
  // nothing is returned from a packet that fails anywhere. `inflated` gets the bytes inflated.
  static std::vector<Message> Decode(std::span<const uint8_t> packet, size_t inflateBudget = kMaxPacketInflatedSize,
                                     size_t* inflated = nullptr);

 private:
  static void DecodeInto(std::span<const uint8_t> packet, int depth, std::vector<Message>& out, size_t& budget);
};

// Bytes one connection may inflate over time: a burst of `capacity`, refilled at `perSecond`.
// A packet gets at most what is left (and at most a packet's own budget). Not thread-safe.
class InflationBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kCapacity = size_t{256} << 20;
  static constexpr double kPerSecond = 64.0 * 1024 * 1024;

  explicit InflationBudget(size_t capacity = kCapacity, double perSecond = kPerSecond);
  // What the next packet may inflate now.
  size_t ForPacket(Clock::time_point now = Clock::now());
  void Spend(size_t bytes);

 private:
  size_t capacity_;
  double perSecond_;
  double available_;
  Clock::time_point last_;
};

}  // namespace Velmo::Core
