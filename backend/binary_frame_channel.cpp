#include "backend/binary_frame_channel.h"

#include <exception>

#include "backend/binary_frame.h"
#include "core/util.h"
#include "engine/log.h"

namespace Velmo {

BinaryFrameChannel& BinaryFrameChannel::Current() {
  static BinaryFrameChannel channel;
  return channel;
}

void BinaryFrameChannel::NewSession(int32_t idHash) {
  record_ = Record{};
  record_.IdHash = idHash;
}

void BinaryFrameChannel::NameSession(std::string id, nlohmann::json config) {
  record_.IdHash = Core::Util::CalculateHash(id);
  record_.Id = std::move(id);
  record_.Config = std::move(config);
  HasGameSession = true;
}

void BinaryFrameChannel::Receive(std::span<const uint8_t> message) {
  BinaryFrame::Session frame;
  try {
    frame = BinaryFrame::ReadSessionFrame(message);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Dropped a bad session frame: ") + e.what());
    return;
  }
  if (!record_.IsBind) {
    if (record_.PacketBuffer.size() >= kMaxBufferedFrames ||
        record_.bufferedBytes + frame.payload.size() > kMaxBufferedBytes) {
      engine::Log::Error("Game session buffer is full; dropped a frame of session " + std::to_string(frame.idHash));
      return;
    }
    record_.bufferedBytes += frame.payload.size();
    record_.PacketBuffer.push_back({frame.idHash, std::move(frame.payload)});
    return;
  }
  if (bound_ == nullptr || boundLife_.expired()) return;
  Deliver(frame.idHash, frame.payload, *bound_);
}

void BinaryFrameChannel::Deliver(int32_t frameHash, std::span<const uint8_t> payload, SessionBinding& session) {
  if (session.BoundIdHash() != frameHash) {
    engine::Log::Error("Game session hash error : server :" + std::to_string(frameHash) +
                       " , client :" + std::to_string(session.BoundIdHash()));
    return;
  }
  session.OnRecievedRowPacket(payload);
}

bool BinaryFrameChannel::BindSession(SessionBinding& session) {
  if (!IsOnline) return false;
  session.OnBindSession(record_.Id, Core::Util::CalculateHash(record_.Id),
                        record_.Config.is_null() ? nlohmann::json::object() : record_.Config);
  bound_ = &session;
  boundLife_ = session.BindingLife();
  record_.IsBind = true;
  // The buffer goes with the record; a frame may bind or unbind nothing while it is replayed,
  // but copy the list in case a handler starts a new record.
  const auto replay = record_.PacketBuffer;
  for (const auto& buffered : replay) {
    if (bound_ != &session || boundLife_.expired()) break;
    Deliver(buffered.IdHash, buffered.bytes, session);
  }
  return true;
}

void BinaryFrameChannel::UnBuindSession() {
  NewSession(0);
  bound_ = nullptr;
  boundLife_.reset();
}

void BinaryFrameChannel::SendSessionFrame(int32_t idHash, std::span<const uint8_t> innerFrame, bool compress) {
  if (innerFrame.size() > BinaryFrame::kMaxSessionPayload) {
    engine::Log::Error("Session frame too large to send: " + std::to_string(innerFrame.size()) + " bytes");
    return;
  }
  auto bytes = BinaryFrame::WriteSessionFrame(idHash, innerFrame);
  if (send) send(std::move(bytes), compress, true);
}

}  // namespace Velmo
