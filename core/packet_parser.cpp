#include "core/packet_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/byte_codec.h"

namespace Velmo::Connection {

PacketParser::PacketParser() = default;

Packet PacketParser::MakePacket() const {
  return Packet(type, meta1, meta2, packetNumber, payloadLength, std::vector<uint8_t>(bufferBytes));
}

Packet PacketParser::MakePacket(std::vector<uint8_t> payload) const {
  return Packet(type, meta1, meta2, packetNumber, payloadLength, std::move(payload));
}

void PacketParser::HeaderByte(uint8_t b, int32_t& into, uint8_t nextState) {
  bufferBytes.push_back(b);
  if (++bufferBytes_Count < 4) return;
  into = static_cast<int32_t>(Velmo::Core::ByteReader::GetLE(bufferBytes.data(), 4));
  bufferBytes.clear();
  bufferBytes_Count = 0;
  readState = nextState;
}

namespace {

// A little-endian int32 of the header.
inline int32_t Le32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    return static_cast<int32_t>(Velmo::Core::ByteReader::GetLE(p, 4));
  }
}

// Copies a payload into the packet's reused array: no allocation once the array has had room
// for a payload this size, and no library call for the small ones.
inline __attribute__((always_inline)) void CopyPayload(std::vector<uint8_t>& to, const uint8_t* from, size_t n) {
  if (to.size() != n) {
    if (n > to.capacity()) {
      to.assign(from, from + n);
      return;
    }
    to.resize(n);
  }
  uint8_t* d = to.data();
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n > 16 && n <= 32) {
    uint64_t a[2], b[2];
    std::memcpy(a, from, 16);
    std::memcpy(b, from + n - 16, 16);
    std::memcpy(d, a, 16);
    std::memcpy(d + n - 16, b, 16);
  } else if (n != 0) {
    std::memcpy(d, from, n);
  }
}

// Views the whole packets from `p` on into [out, full), moving `p` past them: up to the first
// packet not whole before `end` or longer than `limit`, or until the run is full. Returns the
// end of the views written. At least a header must lie between `p` and `end`.
inline __attribute__((always_inline)) PacketView* WalkRun(const uint8_t*& p, const uint8_t* end, size_t limit,
                                                          PacketView* out, PacketView* const full) {
  const uint8_t* const lastHeader = end - Packet::kHeaderSize;  // the last place a header fits
  const auto endAt = reinterpret_cast<uintptr_t>(end);
  while (out < full && p <= lastHeader) {
    // A negative length is above the limit as unsigned.
    const auto length = static_cast<uint32_t>(Le32(p + 7));
    const uint8_t* const body = p + Packet::kHeaderSize;
    const uintptr_t next = reinterpret_cast<uintptr_t>(body) + length;
    if (length > limit || next > endAt) break;
    *out++ = PacketView{p[0], p[1], p[2], Le32(p + 3), static_cast<int32_t>(length), {body, length}};
    p = body + length;
  }
  return out;
}

}  // namespace

// The header fields are those of the last packet taken, as the byte-wise rule leaves them;
// set once on the way out (an exception included) rather than for every packet.
struct PacketParser::LastHeader {
  PacketParser* p;
  const uint8_t* h = nullptr;
  ~LastHeader() {
    if (h == nullptr) return;
    p->type = h[0];
    p->meta1 = h[1];
    p->meta2 = h[2];
    p->packetNumber = Le32(h + 3);
    p->payloadLength = Le32(h + 7);
  }
};

void PacketParser::Handlers::Take(const PacketParser& parser) {
  runs.emplace(parser.onReadyViews.Handlers());
  views.emplace(parser.onReadyView.Handlers());
  packets.emplace(parser.onReadyPacket.Handlers());
  onlyRun = runs->Single();
  onlyView = views->Single();
  onlyPacket = packets->Single();
  // Whether anyone listens (a handler added or removed meanwhile may be counted or not).
  anyRun = onlyRun != nullptr || parser.onReadyViews.HasSubscribers();
  anyView = onlyView != nullptr || parser.onReadyView.HasSubscribers();
  anyPacket = onlyPacket != nullptr || parser.onReadyPacket.HasSubscribers();
}

void PacketParser::Deliver(const uint8_t* payload, size_t size, Handlers& handlers) {
  struct Reset {
    PacketParser* p;
    ~Reset() {
      p->bufferBytes.clear();
      p->bufferBytes_Count = 0;
      // A large payload's room is not kept for the small ones that follow.
      // (Assigning {} would keep the capacity: the room is given back by a swap.)
      if (p->bufferBytes.capacity() > kKeptPayloadRoom) std::vector<uint8_t>().swap(p->bufferBytes);
      if (p->ready_.payload.capacity() > kKeptPayloadRoom) std::vector<uint8_t>().swap(p->ready_.payload);
    }
  } reset{this};
  readState = 0;
  ready_.type = type;
  ready_.meta1 = meta1;
  ready_.meta2 = meta2;
  ready_.packetNumber = packetNumber;
  ready_.payloadLength = payloadLength;
  if (taker_) {
    // A large payload is handed over in an array of its own; a small one in the reused array,
    // which the taker may keep (moved out, the next packet makes a new one).
    if (size > kKeptPayloadRoom) {
      taker_(MakePacket(std::vector<uint8_t>(payload, payload + size)));
      return;
    }
    // Room well beyond this payload is not handed to a taker that keeps the array.
    if (ready_.payload.capacity() > size + kHandedSlack) std::vector<uint8_t>().swap(ready_.payload);
    CopyPayload(ready_.payload, payload, size);
    taker_(std::move(ready_));
    return;
  }
  if (!handlers.Taken()) handlers.Take(*this);
  const PacketView view{type, meta1, meta2, packetNumber, payloadLength, {payload, size}};
  handlers.RaiseRun({&view, 1});
  handlers.RaiseView(view);
  if (!handlers.anyPacket) return;
  if (size != 0 && payload == bufferBytes.data()) {
    // A payload collected over several reads changes places with the packet's array instead of
    // being copied again; the buffer is emptied after the handlers, as always.
    ready_.payload.swap(bufferBytes);
  } else {
    CopyPayload(ready_.payload, payload, size);
  }
  handlers.RaisePacket(ready_);
}

size_t PacketParser::RaiseWhole(const uint8_t* buffer, size_t count, size_t i, Handlers& handlers) {
  const auto limit = static_cast<uint32_t>(std::min<int64_t>(maxPayloadLength_, static_cast<int64_t>(kKeptPayloadRoom)));
  // Whether a packet lies whole at `at`; its payload length then. (A negative length is above
  // the limit as unsigned.)
  uint32_t length = 0;
  const auto whole = [&](size_t at) {
    if (count - at < Packet::kHeaderSize) return false;
    length = static_cast<uint32_t>(Le32(buffer + at + 7));
    return length <= limit && count - at - Packet::kHeaderSize >= length;
  };
  if (!whole(i)) return i;
  if (!handlers.Taken()) handlers.Take(*this);
  if (handlers.anyRun) return RaiseRuns(buffer, count, i, handlers);
  LastHeader last{this};
  const ON_READY_VIEW::Handler* const onlyView = handlers.onlyView;
  const bool packets = handlers.anyPacket;
  do {
    const uint8_t* h = buffer + i;
    i += Packet::kHeaderSize + length;
    last.h = h;
    const PacketView view{h[0], h[1], h[2], Le32(h + 3), static_cast<int32_t>(length), {h + Packet::kHeaderSize, length}};
    if (onlyView != nullptr) {
      (*onlyView)(view);
    } else {
      handlers.RaiseView(view);
    }
    if (packets) {
      ready_.type = view.type;
      ready_.meta1 = view.meta1;
      ready_.meta2 = view.meta2;
      ready_.packetNumber = view.packetNumber;
      ready_.payloadLength = view.payloadLength;
      CopyPayload(ready_.payload, view.payload.data(), length);
      handlers.RaisePacket(ready_);
    }
  } while (whole(i));
  return i;
}

size_t PacketParser::RaiseRuns(const uint8_t* buffer, size_t count, size_t i, Handlers& handlers) {
  LastHeader last{this};
  if (run_.empty()) run_.resize(kViewRun);
  PacketView* const run = run_.data();
  const size_t limit = static_cast<size_t>(std::min<int64_t>(maxPayloadLength_, static_cast<int64_t>(kKeptPayloadRoom)));
  const bool each = handlers.anyView || handlers.anyPacket;
  const uint8_t* p = buffer + i;
  const uint8_t* const end = buffer + count;
  if (static_cast<size_t>(end - p) < Packet::kHeaderSize) return i;
  for (;;) {
    const size_t n = static_cast<size_t>(WalkRun(p, end, limit, run, run + kViewRun) - run);
    if (n == 0) return static_cast<size_t>(p - buffer);
    last.h = run[n - 1].payload.data() - Packet::kHeaderSize;
    handlers.RaiseRun({run, n});
    if (!each) continue;
    for (size_t k = 0; k < n; ++k) {
      const PacketView& view = run[k];
      handlers.RaiseView(view);
      if (!handlers.anyPacket) continue;
      ready_.type = view.type;
      ready_.meta1 = view.meta1;
      ready_.meta2 = view.meta2;
      ready_.packetNumber = view.packetNumber;
      ready_.payloadLength = view.payloadLength;
      CopyPayload(ready_.payload, view.payload.data(), view.payload.size());
      handlers.RaisePacket(ready_);
    }
  }
}

bool PacketParser::NextParse(const uint8_t* buffer, size_t count) {
  Handlers handlers;  // taken at this call's first packet
  const bool taking = static_cast<bool>(taker_);
  bool backToFast = false;  // a small packet after a large one: whole packets again
  size_t i = 0;
  while (i < count && !broken_) {
    // Fast path, same result as the byte-wise rule: whole packets in this read are taken at
    // once, each payload copied straight into the packet. Between them nothing waits in the
    // parser, so a handler's exception leaves it ready for the next packet.
    if (readState == 0 && !taking) i = RaiseWhole(buffer, count, i, handlers);
    while (readState == 0 && count - i >= Packet::kHeaderSize) {
      const uint8_t* h = buffer + i;
      const auto length = static_cast<int32_t>(Velmo::Core::ByteReader::GetLE(h + 7, 4));
      if (length < 0 || length > maxPayloadLength_ || count - i - Packet::kHeaderSize < static_cast<size_t>(length))
        break;
      type = h[0];
      meta1 = h[1];
      meta2 = h[2];
      packetNumber = static_cast<int32_t>(Velmo::Core::ByteReader::GetLE(h + 3, 4));
      payloadLength = length;
      i += Packet::kHeaderSize + static_cast<size_t>(length);
      Deliver(h + Packet::kHeaderSize, static_cast<size_t>(length), handlers);
      if (!taking && static_cast<size_t>(length) <= kKeptPayloadRoom) {
        backToFast = true;
        break;
      }
    }
    if (backToFast) {
      backToFast = false;
      continue;
    }
    if (i == count) break;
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
      case 3: HeaderByte(buffer[i++], packetNumber, 4); break;
      case 4:
        HeaderByte(buffer[i++], payloadLength, 4);
        if (bufferBytes_Count == 0) {  // all four bytes are in
          if (payloadLength < 0 || payloadLength > maxPayloadLength_) {
            broken_ = true;
            break;
          }
          if (payloadLength == 0) {
            Deliver(nullptr, 0, handlers);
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
        if (bufferBytes_Count == payloadLength) Deliver(bufferBytes.data(), bufferBytes.size(), handlers);
        break;
      }
      default: broken_ = true; break;
    }
  }
  return !broken_;
}

}  // namespace Velmo::Connection
