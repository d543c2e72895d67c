#pragma once
// The client's side of the reliable-session protocol without I/O, threads or locks: numbering
// of guaranteed frames, the store of unacknowledged frames, cumulative acknowledgements,
// de-duplication of the server's frames (the numbering shared with the local backend) and the
// resume window, with the clock passed in.
// StickyConnection wraps it with links, threads and the session lock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/session_numbering.h"

namespace Velmo::Core {

class StickySession {
 public:
  using Clock = std::chrono::steady_clock;

  // First byte of each session frame.
  enum Frame : uint8_t {
    kAck = 5,
    kMessage = 7,
    kNoGuaranty = 9,
    kBulk = 17,
    kOpen = 20,
    kResume = 21,
    kResumeAccepted = 22,
  };

  using Entry = SessionNumbering::Entry;

  // What one server frame asks of the session.
  struct Received {
    enum class Kind { Ignored, Opened, ResumeAccepted, Acknowledged, Messages, Duplicate };
    Kind kind = Kind::Ignored;
    std::string id;                                  // Opened: the session id
    std::optional<int32_t> ack;                      // acknowledgement frame 5 to send back
    std::vector<std::span<const uint8_t>> messages;  // views into the received frame
    bool bulk = false;                               // the frame was a bulk frame 17
  };

  // Numbers and stores a guaranteed frame 7 (or 17); the view stays valid until the next call
  // that changes the store.
  std::span<const uint8_t> Guaranteed(std::span<const uint8_t> bytes, bool ctrPacket);
  std::span<const uint8_t> Bulk(const std::vector<std::vector<uint8_t>>& packets, bool ctrPacket);

  static std::vector<uint8_t> NoGuaranty(std::span<const uint8_t> bytes);
  static std::vector<uint8_t> OpenFrame() { return {kOpen}; }
  static std::vector<uint8_t> ResumeFrame(std::string_view id);
  static std::vector<uint8_t> ResumeAnswerFrame() { return {kResumeAccepted}; }
  static std::vector<uint8_t> AckFrame(int32_t n) { return SessionNumbering::AckFrame(n); }
  // Payload of the control messages "BackgroundMode" and "HoldMode".
  static std::vector<uint8_t> ControlMessage(std::string_view name, bool flag);

  // Reads one server frame. A frame too short for its fields throws ByteCodecError and
  // changes nothing. A frame that is not the next in sequence is acknowledged with the last
  // number accepted (never with its own, which would acknowledge frames that never arrived).
  Received Receive(std::span<const uint8_t> frame);

  // Every stored frame, in numbering order (resent after a resume).
  const std::deque<Entry>& Unacknowledged() const { return numbering_.Unacknowledged(); }
  int32_t PacketNumber() const { return numbering_.PacketNumber(); }
  int32_t LastAccepted() const { return numbering_.LastAccepted(); }
  const std::optional<std::string>& Id() const { return id_; }

  // The resume window. Begin keeps a clock already running.
  void BeginResume(Clock::time_point now);
  void RestartResumeClock(Clock::time_point now) { resumeStarted_ = now; }
  void EndResume() { resuming_ = false; }
  bool Resuming() const { return resuming_; }
  bool ResumeWindowPassed(Clock::time_point now, double windowSeconds) const;

 private:
  SessionNumbering numbering_;
  std::optional<std::string> id_;
  bool resuming_ = false;
  Clock::time_point resumeStarted_{};
};

}  // namespace Velmo::Core
