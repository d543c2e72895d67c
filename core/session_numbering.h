#pragma once
// The numbering and acknowledgement of a reliable session, the same on both ends of the wire:
// each end numbers the guaranteed frames it sends and keeps them until the peer acknowledges
// them (cumulatively, frame 5), and accepts the peer's numbered frames only in sequence. No
// I/O, threads or locks; the client's StickySession and the local backend's SessionState each
// hold one beside their own frame layouts.
#include <cstdint>
#include <deque>
#include <vector>

namespace Velmo::Core {

class SessionNumbering {
 public:
  struct Entry {
    int32_t number;
    std::vector<uint8_t> frame;
  };

  // What to do with a numbered frame from the peer, and the acknowledgement to send back.
  struct Verdict {
    bool accepted = false;
    int32_t ack = -1;
  };

  // The number of the next guaranteed frame (the first is 1).
  int32_t Next() { return ++packetNumber; }
  // Keeps the frame sent under `number` until it is acknowledged; the reference stays valid
  // until the store changes.
  const std::vector<uint8_t>& Keep(int32_t number, std::vector<uint8_t> frame);
  // Frame 5 from the peer: every kept frame numbered `n` or lower is dropped.
  void Acknowledge(int32_t n);
  // A numbered frame from the peer is accepted when it is the first or the next in sequence.
  // Any other is acknowledged with the last number accepted (or its own, when lower), never
  // with a number that would acknowledge frames that never arrived.
  Verdict Accept(int32_t number);
  // Acknowledgement frame 5: byte 5, int32 number.
  static std::vector<uint8_t> AckFrame(int32_t n);

  // Every kept frame, in numbering order.
  const std::deque<Entry>& Unacknowledged() const { return outputBuffer; }
  int32_t PacketNumber() const { return packetNumber; }
  int32_t LastAccepted() const { return _dublicateDetection; }

 private:
  std::deque<Entry> outputBuffer;
  int32_t packetNumber = 0;
  int32_t _dublicateDetection = -1;
};

}  // namespace Velmo::Core
