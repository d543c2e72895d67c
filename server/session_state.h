#pragma once
// The server's side of the reliable-session protocol without I/O: numbering of the frames it
// sends and the store of those not yet acknowledged, and acceptance of the client's numbered
// frames (only the next in sequence; others are acknowledged with the last number accepted).
// The numbering and acknowledgements are the client's own (core/session_numbering.h); the frame
// layouts differ by direction.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/session_numbering.h"

namespace korvask::server {

class SessionState {
 public:
  using Entry = Velmo::Core::SessionNumbering::Entry;

  struct Incoming {
    enum class Kind { Ignored, Open, Resume, ResumeAnswer, Acknowledged, Messages, Duplicate };
    struct Message {
      std::span<const uint8_t> bytes;
      bool control = false;
    };
    Kind kind = Kind::Ignored;
    std::string id;                 // Resume: the session id asked for
    std::optional<int32_t> ack;     // acknowledgement frame 5 to send back
    std::vector<Message> messages;  // views into the frame
  };

  // Numbers and stores a guaranteed frame 7 (byte 7, int32 number, int32 length, bytes).
  const std::vector<uint8_t>& Guaranteed(std::span<const uint8_t> bytes);
  static std::vector<uint8_t> OpenedFrame(const std::string& id);
  static std::vector<uint8_t> AckFrame(int32_t n) { return Velmo::Core::SessionNumbering::AckFrame(n); }

  // Reads one client frame; a malformed one throws Velmo::Core::ByteCodecError and changes
  // nothing.
  Incoming Receive(std::span<const uint8_t> frame);

  const std::deque<Entry>& Unacknowledged() const { return numbering_.Unacknowledged(); }
  int32_t PacketNumber() const { return numbering_.PacketNumber(); }
  int32_t LastAccepted() const { return numbering_.LastAccepted(); }

 private:
  Velmo::Core::SessionNumbering numbering_;
};

}  // namespace korvask::server
