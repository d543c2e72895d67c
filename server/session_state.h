#pragma once
// The server's side of the reliable-session protocol without I/O: numbering of the frames it
// sends and the store of those not yet acknowledged, and acceptance of the client's numbered
// frames (only the next in sequence; others are acknowledged with the last number accepted).
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvask::server {

class SessionState {
 public:
  struct Entry {
    int32_t number;
    std::vector<uint8_t> frame;
  };

  struct Incoming {
    enum class Kind { Ignored, Open, Resume, ResumeAnswer, Acknowledged, Messages, Duplicate };
    struct Message {
      std::span<const uint8_t> bytes;
      bool control = false;
    };
    Kind kind = Kind::Ignored;
    std::string id;                // Resume: the session id asked for
    std::optional<int32_t> ack;    // acknowledgement frame 5 to send back
    std::vector<Message> messages;  // views into the frame
  };

  // Numbers and stores a guaranteed frame 7 (byte 7, int32 number, int32 length, bytes).
  const std::vector<uint8_t>& Guaranteed(std::span<const uint8_t> bytes);
  static std::vector<uint8_t> OpenedFrame(const std::string& id);
  static std::vector<uint8_t> AckFrame(int32_t n);

  // Reads one client frame; a malformed one throws Velmo::Core::PacketReadError and changes
  // nothing.
  Incoming Receive(std::span<const uint8_t> frame);

  const std::deque<Entry>& Unacknowledged() const { return outputBuffer_; }
  int32_t PacketNumber() const { return packetNumber_; }
  int32_t LastAccepted() const { return lastAccepted_; }

 private:
  bool Accepts(int32_t b) const { return lastAccepted_ == -1 || b == lastAccepted_ + 1; }
  int32_t AckFor(int32_t b) const { return b <= lastAccepted_ ? b : lastAccepted_; }

  std::deque<Entry> outputBuffer_;
  int32_t packetNumber_ = 0;
  int32_t lastAccepted_ = -1;
};

}  // namespace korvask::server
