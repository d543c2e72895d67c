/*
 * Turns messages into packets and back, and limits how far gzip payloads may grow. Encode makes
 * one packet per message, AppendEntry lays such packets end to end, and EncodeGroup puts their
 * count in front. Decode hands over to DecodeInto, which calls itself for group entries while one
 * output list and one remaining budget are shared by all levels. InflationBudget keeps the
 * allowance across packets.
 */
#include "core/message_codec.h"

#include <algorithm>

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
  // Kept as an offset because the resize may move the batch's storage.
  const size_t at = batch.size();
  batch.resize(at + 4);
  ByteWriter::PutLE(batch.data() + at, static_cast<uint32_t>(packet.size()), 4);
  batch.insert(batch.end(), packet.begin(), packet.end());
}

// `count` must match the entries: DecodeInto reads exactly that many and ignores bytes after them.
std::vector<uint8_t> MessageCodec::EncodeGroup(int32_t number, int32_t count, std::span<const uint8_t> entries) {
  std::vector<uint8_t> payload(4 + entries.size());
  ByteWriter::PutLE(payload.data(), static_cast<uint32_t>(count), 4);
  std::copy(entries.begin(), entries.end(), payload.begin() + 4);
  return Packet::Make(kGroup, kRow, number, std::move(payload)).ToBytes();
}

std::vector<MessageCodec::Message> MessageCodec::Decode(std::span<const uint8_t> packet, size_t inflateBudget,
                                                       size_t* inflated) {
  std::vector<Message> out;
  size_t budget = inflateBudget;
  DecodeInto(packet, 0, out, budget);
  if (inflated) *inflated = inflateBudget - budget;
  return out;
}

void MessageCodec::DecodeInto(std::span<const uint8_t> bytes, int depth, std::vector<Message>& out, size_t& budget) {
  Packet packet(bytes);
  if (packet.type == kGroup) {
    // The outermost packet has depth 0, so groups open at depths 0 to 15 and one at 16 throws.
    if (depth >= kMaxGroupDepth) throw MessageError("groups nested too deep");
    ByteReader r(packet.payload);
    const int32_t count = r.ReadInt32();
    if (count < 0) throw MessageError("negative group count");
    for (int32_t i = 0; i < count; ++i) {
      const int32_t length = r.ReadInt32();
      DecodeInto(r.ReadBytes(length), depth + 1, out, budget);
    }
    return;
  }
  Message m;
  m.kind = packet.type;
  if (packet.meta1 == kCompress) {
    if (budget == 0) throw MessageError("packet inflates beyond its budget");
    try {
      m.data = Util::Decompress(packet.payload, std::min(budget, kMaxInflatedSize));
    } catch (const std::exception& e) {
      throw MessageError(std::string("bad gzip payload: ") + e.what());
    }
    // With a budget of 100, an entry inflating to 60 leaves 40 for those after it; uncompressed
    // entries cost nothing.
    budget -= m.data.size();
  } else {
    m.data = std::move(packet.payload);
  }
  out.push_back(std::move(m));
}

InflationBudget::InflationBudget(size_t capacity, double perSecond)
    : capacity_(capacity), perSecond_(perSecond), available_(static_cast<double>(capacity)), last_(Clock::now()) {}

// With the defaults an emptied allowance is full again after 4 seconds (256 MiB at 64 MiB per
// second). Nothing is reserved here, so Spend must follow before the next call.
size_t InflationBudget::ForPacket(Clock::time_point now) {
  if (now > last_) {
    available_ = std::min(static_cast<double>(capacity_),
                          available_ + perSecond_ * std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }
  return std::min(MessageCodec::kMaxPacketInflatedSize, static_cast<size_t>(available_));
}

// Stops at zero, so overspending leaves no debt to refill first.
void InflationBudget::Spend(size_t bytes) { available_ = std::max(0.0, available_ - static_cast<double>(bytes)); }

}  // namespace Velmo::Core
