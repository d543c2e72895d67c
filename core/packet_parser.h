#pragma once
// Rebuilds packets from a byte stream that arrives split at arbitrary points, keeping its
// state between calls. Handlers run synchronously on the feeding thread, in arrival order.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/packet.h"
#include "core/safe_event.h"

namespace Velmo::Connection {

// A complete packet as the parser finds it: the header and a view of the payload, which lies
// in the bytes being parsed (or in the parser's buffer when the packet arrived split). The
// view is valid only while the handler runs.
struct PacketView {
  uint8_t type = 0;
  uint8_t meta1 = 0;
  uint8_t meta2 = 0;
  int32_t packetNumber = 0;
  int32_t payloadLength = 0;
  std::span<const uint8_t> payload;
};

class PacketParser {
 public:
  using ON_READY_PACKET = Velmo::Core::SafeEvent<const Packet&>;
  using ON_READY_VIEW = Velmo::Core::SafeEvent<const PacketView&>;
  using ON_READY_VIEWS = Velmo::Core::SafeEvent<std::span<const PacketView>>;
  // Payloads above this many bytes mark the stream as broken (settable per parser).
  static constexpr int32_t kDefaultMaxPayloadLength = 16 * 1024 * 1024;

  PacketParser();

  // Raised for each complete packet (subscribe from any thread). The packet is the parser's
  // own, reused for the next one: a handler that keeps it copies it. The handlers are taken
  // once per NextParse call.
  ON_READY_PACKET onReadyPacket;
  // Raised for each complete packet just before onReadyPacket, with a view instead of a
  // packet: no payload is copied for it. For handlers that read a packet and do not keep it.
  ON_READY_VIEW onReadyView;
  // Raised with the views of complete packets in runs, in order, before onReadyView and
  // onReadyPacket of the same packets: once for all the whole packets lying one after another
  // in the bytes fed (up to kViewRun at a time), alone for one that arrived split or is larger
  // than the kept room. Views and span are valid only while the handler runs. A handler's
  // exception leaves the call after the run: its packets are not raised again.
  ON_READY_VIEWS onReadyViews;
  static constexpr size_t kViewRun = 64;
  // Hands each complete packet to `taker` instead of raising the events (for the one owner
  // that consumes the packets, without a copy). Set before the first byte.
  void TakePackets(std::function<void(Packet&&)> taker) { taker_ = std::move(taker); }

  // Consumes the first `count` bytes of `buffer`. Returns false when the stream is broken (a
  // negative or oversized payload length): the rest of this call and every later byte is
  // ignored. A handler's exception leaves the call with the parser ready for the next packet.
  bool NextParse(const uint8_t* buffer, size_t count);
  bool NextParse(std::span<const uint8_t> bytes) { return NextParse(bytes.data(), bytes.size()); }

  // A packet from the header read so far with a copy of the collected bytes (or the given
  // payload).
  Packet MakePacket() const;
  Packet MakePacket(std::vector<uint8_t> payload) const;

  bool IsBroken() const { return broken_; }
  // Memory held for the packet under way (its payload so far); nothing until a packet arrives
  // split, and at most the kept room once a large one has been delivered.
  size_t BufferedBytes() const { return bufferBytes.capacity(); }
  void SetMaxPayloadLength(int32_t n) { maxPayloadLength_ = n; }
  uint8_t ReadState() const { return readState; }

 private:
  // Payload room kept between packets, so that small packets allocate nothing.
  static constexpr size_t kKeptPayloadRoom = 64 * 1024;
  // Spare room a packet handed to the taker may carry beyond its payload.
  static constexpr size_t kHandedSlack = 1024;

  // The handlers of one NextParse call, taken at its first packet.
  struct Handlers {
    std::optional<ON_READY_VIEWS::Burst> runs;
    std::optional<ON_READY_VIEW::Burst> views;
    std::optional<ON_READY_PACKET::Burst> packets;
    const ON_READY_VIEWS::Handler* onlyRun = nullptr;      // the one run handler, when so
    const ON_READY_VIEW::Handler* onlyView = nullptr;      // the one view handler, when so
    const ON_READY_PACKET::Handler* onlyPacket = nullptr;  // the one packet handler, when so
    bool anyRun = false;
    bool anyView = false;
    bool anyPacket = false;
    void Take(const PacketParser& parser);
    bool Taken() const { return views.has_value(); }
    void RaiseRun(std::span<const PacketView> run) const {
      if (onlyRun != nullptr) {
        (*onlyRun)(run);
      } else if (anyRun) {
        runs->Raise(run);
      }
    }
    void RaiseView(const PacketView& v) const {
      if (onlyView != nullptr) {
        (*onlyView)(v);
      } else if (anyView) {
        views->Raise(v);
      }
    }
    void RaisePacket(const Packet& p) const {
      if (onlyPacket != nullptr) {
        (*onlyPacket)(p);
      } else if (anyPacket) {
        packets->Raise(p);
      }
    }
  };

  // Sets the header fields from the last packet taken on the way out of a fast path.
  struct LastHeader;

  void HeaderByte(uint8_t b, int32_t& into, uint8_t nextState);
  // Raises the whole small packets from `i` on (state 0, no taker); returns where it stopped.
  size_t RaiseWhole(const uint8_t* buffer, size_t count, size_t i, Handlers& handlers);
  // The same with a run handler: the whole packets' views gathered in runs, each run raised
  // at once.
  size_t RaiseRuns(const uint8_t* buffer, size_t count, size_t i, Handlers& handlers);
  // Hands on the packet of the header read so far with this payload, and resets for the next.
  void Deliver(const uint8_t* payload, size_t size, Handlers& handlers);

  uint8_t type = 0;
  uint8_t meta1 = 0;
  uint8_t meta2 = 0;
  int32_t packetNumber = 0;
  int32_t payloadLength = 0;
  uint8_t readState = 0;
  std::vector<uint8_t> bufferBytes;
  int32_t bufferBytes_Count = 0;
  int32_t maxPayloadLength_ = kDefaultMaxPayloadLength;
  bool broken_ = false;
  std::function<void(Packet&&)> taker_;
  Packet ready_;  // the packet raised by onReadyPacket
  std::vector<PacketView> run_;  // the views of a run (kViewRun, once a run handler is seen)
};

}  // namespace Velmo::Connection
