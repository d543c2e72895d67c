#pragma once
// The outer layout of the binary messages exchanged with the backend: kind byte first.
// Kind 10 carries one frame of the live race session: the session's 32-bit id hash, a length
// and the inner frame. (Kinds 1 and 2, the entity remote calls, belong to Velmo::Entity.)
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Velmo {

struct BinaryFrame {
  static constexpr uint8_t kEntityCall = 1;
  static constexpr uint8_t kEntityCallReply = 2;
  static constexpr uint8_t kSessionFrame = 10;
  // Inner session frames larger than this are refused both ways.
  static constexpr size_t kMaxSessionPayload = size_t{1} << 20;

  struct Session {
    int32_t idHash = 0;
    std::vector<uint8_t> payload;
  };

  // kind 10, hash, length, payload.
  static std::vector<uint8_t> WriteSessionFrame(int32_t idHash, std::span<const uint8_t> payload);
  // The session frame in a kind-10 message. Bytes after the payload are ignored. Throws
  // std::runtime_error when the message is no session frame, is truncated, or its length is
  // negative or above kMaxSessionPayload.
  static Session ReadSessionFrame(std::span<const uint8_t> message);
};

}  // namespace Velmo
