/*
 * Carries session frames between the backend connection and the race's session object. Receive
 * unpacks a message and either stores it in the current record or passes it to Deliver, depending
 * on the record's IsBind; BindSession switches from the first to the second. The shared logic
 * reaches the record, flags and sending only through virtual methods, so BackendClientChannel can
 * redirect them to VelmoServer. The bound object is held as a plain pointer, paired with a weak
 * life token that is tested before frames are delivered.
 */
#include "backend/binary_frame_channel.h"

#include <exception>

#include "backend/binary_frame.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"

using backend::VelmoServer;

namespace Velmo {

namespace {

// The backend client's channel: VelmoServer's current session, flags, account and Send.
class BackendClientChannel : public BinaryFrameChannel {
 public:
  bool Online() const override { return VelmoServer::IsOnline(); }
  std::string Account() const override { return VelmoServer::AccountId(); }
  void SetHasGameSession(bool value) override { VelmoServer::HasGameSession() = value; }
  std::shared_ptr<Record> CurrentRecord() override {
    if (!VelmoServer::HasInstance()) return BinaryFrameChannel::CurrentRecord();
    auto& current = VelmoServer::Instance()->CurrentSession;
    // `current` is a reference, so the new record is stored in the server too. Callers rely on
    // never getting null here.
    if (!current) current = std::make_shared<Record>(0);
    return current;
  }
  void ReplaceRecord(std::shared_ptr<Record> record) override {
    // Uses the same test as CurrentRecord, so reading and replacing act on the same record.
    if (VelmoServer::HasInstance())
      VelmoServer::Instance()->CurrentSession = std::move(record);
    else
      BinaryFrameChannel::ReplaceRecord(std::move(record));
  }
  void SendMessage(std::vector<uint8_t> bytes, bool compress, bool addToFlush) override {
    VelmoServer::Send(bytes, compress, addToFlush);
  }
};

}  // namespace

BinaryFrameChannel& BinaryFrameChannel::Current() { return engine::State<BackendClientChannel>(); }

BinaryFrameChannel::BinaryFrameChannel() = default;

void BinaryFrameChannel::SendMessage(std::vector<uint8_t> bytes, bool compress, bool addToFlush) {
  // A channel without a send function drops the message silently.
  if (send) send(std::move(bytes), compress, addToFlush);
}

void BinaryFrameChannel::NewSession(int32_t idHash) { ReplaceRecord(std::make_shared<Record>(idHash)); }

void BinaryFrameChannel::NameSession(std::string id, std::shared_ptr<VelmoServer::MatchConfig> config) {
  const auto record = CurrentRecord();
  // Must come before the move below, which empties `id`.
  record->IdHash = Core::Util::CalculateHash(id);
  record->Id = std::move(id);
  record->Config = std::move(config);
  SetHasGameSession(true);
}

void BinaryFrameChannel::NameSession(std::string id, const nlohmann::json& config) {
  NameSession(std::move(id), VelmoServer::MatchConfig::Parse(config));
}

void BinaryFrameChannel::Receive(std::span<const uint8_t> message) {
  BinaryFrame::Session frame;
  try {
    frame = BinaryFrame::ReadSessionFrame(message);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Dropped a bad session frame: ") + e.what());
    return;
  }
  const auto record = CurrentRecord();
  if (!record->IsBind) {
    // The byte count belongs to one record. When another has become current, it is rebuilt from
    // that record's buffer.
    if (countedRecord_.lock() != record) {
      countedRecord_ = record;
      bufferedBytes_ = 0;
      for (const auto& b : record->PacketBuffer) bufferedBytes_ += b.bytes.size();
    }
    // A full buffer keeps the older frames and refuses the new one. With payloads of 1 MiB, 16 fit
    // exactly into the 16 MiB and the 17th is dropped.
    if (record->PacketBuffer.size() >= kMaxBufferedFrames ||
        bufferedBytes_ + frame.payload.size() > kMaxBufferedBytes) {
      engine::Log::Error("Game session buffer is full; dropped a frame of session " + std::to_string(frame.idHash));
      return;
    }
    // Counted before the payload is moved away on the next line.
    bufferedBytes_ += frame.payload.size();
    record->PacketBuffer.push_back({frame.idHash, std::move(frame.payload)});
    return;
  }
  // The record can stay bound after the session object is destroyed. Its frames are then dropped,
  // and the pointer is not followed.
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
  if (!Online()) return false;
  const auto record = CurrentRecord();
  // The session must learn its hash before the replay, because Deliver compares each frame with
  // BoundIdHash(). The hash is computed from the id here, not taken from the record's IdHash.
  session.OnBindSession(record->Id, Core::Util::CalculateHash(record->Id), record->Config);
  bound_ = &session;
  boundLife_ = session.BindingLife();
  record->IsBind = true;
  // The buffer goes with the record; replay a copy in case a handler starts a new record.
  const auto replay = record->PacketBuffer;
  for (const auto& buffered : replay) {
    // A handler may unbind, bind another session or destroy this one; the rest of the replay is
    // then skipped.
    if (bound_ != &session || boundLife_.expired()) break;
    Deliver(buffered.IdHash, buffered.bytes, session);
  }
  return true;
}

void BinaryFrameChannel::UnBuindSession() {
  // The fresh record is unbound, so later frames are buffered again for the next session. The
  // has-session flag is not touched.
  NewSession(0);
  bound_ = nullptr;
  boundLife_.reset();
}

void BinaryFrameChannel::SendSessionFrame(int32_t idHash, std::span<const uint8_t> innerFrame, bool compress) {
  // WriteSessionFrame throws above this same limit; testing first turns that into a log line and a
  // dropped frame.
  if (innerFrame.size() > BinaryFrame::kMaxSessionPayload) {
    engine::Log::Error("Session frame too large to send: " + std::to_string(innerFrame.size()) + " bytes");
    return;
  }
  SendMessage(BinaryFrame::WriteSessionFrame(idHash, innerFrame), compress, true);
}

}  // namespace Velmo

bool VelmoServer::BindSession(Velmo::SessionBinding& gameSession) {
  return Velmo::BinaryFrameChannel::Current().BindSession(gameSession);
}

void VelmoServer::UnBuindSession() { Velmo::BinaryFrameChannel::Current().UnBuindSession(); }
