/*
 * Builds the byte frames a server would send to a session and gives tests a channel that records
 * what the session sends back. The builder functions return inner frames, each starting with a
 * kind byte. A test hands one to CaptureChannel, which wraps it in an outer frame for the current
 * session and feeds it to the real channel. Traffic the other way is unwrapped and kept in order,
 * so a test can check the bytes or just the parsed control messages.
 */
#pragma once
// Frames as the server sends them, and a channel that keeps what a session sends.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/binary_frame.h"
#include "backend/binary_frame_channel.h"
#include "core/byte_codec.h"
#include "network/session_frame.h"
#include "network/session_remote_call.h"

namespace session_test {

using Bytes = std::vector<uint8_t>;

inline Bytes Tick(float t, uint8_t flag = 1) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(0), w.WriteByte(flag), w.WriteFloat(t);
  return w.Take();
}
// The payload's length goes in front of it, so the remote call starts at byte 21: one kind byte
// plus five four-byte values.
inline Bytes Call(float t, int32_t playerId, const Bytes& payload, int32_t objectId = 1, float senderTime = 0) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(1), w.WriteFloat(t), w.WriteInt32(playerId), w.WriteInt32(objectId), w.WriteFloat(senderTime);
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  for (uint8_t b : payload) w.WriteByte(b);
  return w.Take();
}
inline Bytes Control(float t, const nlohmann::json& message) {
  const std::string text = message.dump();
  Velmo::Core::ByteWriter w;
  w.WriteByte(2), w.WriteFloat(t), w.WriteInt32(static_cast<int32_t>(text.size()));
  for (char c : text) w.WriteByte(static_cast<uint8_t>(c));
  return w.Take();
}
inline Bytes Loading(float t) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(5), w.WriteFloat(t);
  return w.Take();
}
inline Bytes Close(float t) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(6), w.WriteFloat(t);
  return w.Take();
}
inline Bytes Payload(const std::string& method, std::vector<SessionValue> args) {
  return SessionRemoteCall::Write(SessionRemoteCall::MethodId(method), args);
}
inline nlohmann::json MemberJson(int32_t playerId, int32_t teamId, const std::string& accountId,
                                 const std::string& nickname, int type = 1) {
  return {{"Nickname", nickname},   {"Avatar", ""}, {"PlayerId", playerId}, {"TeamId", teamId},
          {"AccountId", accountId}, {"Type", type}, {"Left", false},        {"Giveup", false}};
}

// A channel, online, whose sent inner frames are kept (decoded from their outer frame).
struct CaptureChannel {
  Velmo::BinaryFrameChannel channel;
  std::vector<Velmo::BinaryFrame::Session> sent;
  CaptureChannel(const std::string& sessionId = "S-1", const std::string& accountId = "acc-1") {
    channel.IsOnline = true;
    channel.AccountId = accountId;
    channel.NameSession(sessionId, nlohmann::json{{"Name", "MainMatch"}, {"Teams", 2}});
    // The callback captures this, so a CaptureChannel must stay at its address while the channel
    // can still send.
    channel.send = [this](std::vector<uint8_t> bytes, bool, bool) {
      sent.push_back(Velmo::BinaryFrame::ReadSessionFrame(bytes));
    };
  }
  // The session's own frame of the current session.
  void Deliver(const Bytes& inner) {
    // The hash is read at each delivery, so the frame follows the session the channel is in now.
    channel.Receive(Velmo::BinaryFrame::WriteSessionFrame(channel.CurrentSession().IdHash, inner));
  }
  std::vector<nlohmann::json> SentControls() const {
    std::vector<nlohmann::json> out;
    // Text in a sent control starts at byte 5, while Control puts a time and a length before it,
    // so its text starts at byte 9. Malformed text makes parse throw.
    for (const auto& f : sent)
      if (!f.payload.empty() && f.payload[0] == 2)
        out.push_back(nlohmann::json::parse(std::string(f.payload.begin() + 5, f.payload.end())));
    return out;
  }
};

}  // namespace session_test
