#pragma once
// Faults the local backend can be told to show, for tests of the client's transport. Flags act
// on everything sent from the moment they are set; the actions are on Server.
#include <atomic>
#include <cstdint>

namespace korvask::server {

struct FaultSwitch {
  // Handshakes are answered with link packet 53 (no such listener).
  std::atomic<bool> refuseListener{false};
  // Nothing is sent at all: no replies, no keep-alives, no data.
  std::atomic<bool> silent{false};
  // Every guaranteed session frame is sent twice.
  std::atomic<bool> duplicateFrames{false};
  // Guaranteed session frames leave in swapped pairs (a lone frame waits for the next one; the
  // first frame of a session is never held back).
  std::atomic<bool> reorderFrames{false};
  // The answer to a resume (frame 22) waits this many milliseconds.
  std::atomic<int> resumeDelayMs{0};
  // Every byte is written with a write of its own.
  std::atomic<bool> splitWrites{false};

  // What the faults did so far.
  std::atomic<int> framesDuplicated{0};
  std::atomic<int> framesReordered{0};

  // Clears the flags (not the counts).
  void Reset() {
    refuseListener = false;
    silent = false;
    duplicateFrames = false;
    reorderFrames = false;
    resumeDelayMs = 0;
    splitWrites = false;
  }
};

}  // namespace korvask::server
