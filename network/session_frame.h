#pragma once
// Inner frames of the race session (inside the backend client's kind-10 binary messages).
// From the server: 0 time tick, 1 remote call, 2 control message, 5 loading, 6 close; every
// other kind is ignored. To the server: 1 remote call, 2 control message.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct SessionFrame {
  enum Kind : uint8_t { TimeTick = 0, RemoteCall = 1, ControlMessage = 2, Loading = 5, Close = 6 };
  static constexpr size_t kMaxPayload = size_t{1} << 20;

  struct Tick {
    uint8_t flag = 0;
    float serverTime = 0;
  };
  struct Call {
    float serverTime = 0;
    int32_t playerId = 0;
    int32_t objectId = 0;
    float senderSimulateTime = 0;
    std::vector<uint8_t> payload;
  };
  struct Control {
    float serverTime = 0;
    std::string json;
  };
  struct LoadingTime {
    float time = 0;
  };
  struct Closed {
    float serverTime = 0;
  };
  // monostate: a kind that is ignored.
  using Parsed = std::variant<std::monostate, Tick, Call, Control, LoadingTime, Closed>;

  // One frame from the server; bytes after its fields are ignored. Throws std::runtime_error
  // for an empty or truncated frame, a negative length or one above kMaxPayload.
  static Parsed Read(std::span<const uint8_t> frame);

  static std::vector<uint8_t> WriteCall(int32_t objectId, float simulateTime, std::span<const uint8_t> payload);
  static std::vector<uint8_t> WriteControl(std::string_view json);
};
