#pragma once
// The race session's side of the backend client's binary channel: the current session record's
// binding state and its buffer of session frames, the bound race-session object, and the send
// path. Session frames that arrive before the race scene's session object binds wait in the
// record's buffer and are replayed, in arrival order, when it binds; frames of another session
// are reported and dropped. Main thread only.
//
// Current() is the backend client's channel: its record is VelmoServer's current session and its
// flags, account and sends are VelmoServer's. Another channel keeps a record and flags of its
// own (a second client on one machine, tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/velmo_server.h"
#include "backend/velmo_server_match.h"

namespace Velmo {

// What the backend client needs of the race-session object it binds.
class SessionBinding {
 public:
  SessionBinding() = default;
  SessionBinding(const SessionBinding&) = delete;
  SessionBinding& operator=(const SessionBinding&) = delete;
  virtual ~SessionBinding() = default;

  // At binding: the current session's id, its hash and its configuration (none when unknown).
  virtual void OnBindSession(const std::string& id, int32_t idHash,
                             const std::shared_ptr<backend::VelmoServer::MatchConfig>& config) = 0;
  virtual int32_t BoundIdHash() const = 0;
  // One inner session frame of the bound session.
  virtual void OnRecievedRowPacket(std::span<const uint8_t> innerFrame) = 0;

  // Expires when the object is gone.
  std::weak_ptr<const int> BindingLife() const { return life_; }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

class BinaryFrameChannel {
 public:
  using Record = backend::VelmoServer::Match;

  // Bound of the unbound record's buffer; later frames are dropped with an error line.
  static constexpr size_t kMaxBufferedFrames = 8192;
  static constexpr size_t kMaxBufferedBytes = size_t{16} << 20;

  // The backend client's channel.
  static BinaryFrameChannel& Current();

  BinaryFrameChannel();
  BinaryFrameChannel(const BinaryFrameChannel&) = delete;
  BinaryFrameChannel& operator=(const BinaryFrameChannel&) = delete;
  virtual ~BinaryFrameChannel() = default;

  // --- the state of a channel of its own ---
  std::function<void(std::vector<uint8_t> bytes, bool compress, bool addToFlush)> send;
  bool IsOnline = false;        // logged in with the content applied
  bool HasGameSession = false;  // the client's has-session flag
  std::string AccountId;

  // --- what the session reads and changes (the backend client's channel answers from it) ---
  virtual bool Online() const { return IsOnline; }
  virtual std::string Account() const { return AccountId; }
  virtual void SetHasGameSession(bool value) { HasGameSession = value; }
  virtual std::shared_ptr<Record> CurrentRecord() { return record_; }
  virtual void ReplaceRecord(std::shared_ptr<Record> record) { record_ = std::move(record); }
  virtual void SendMessage(std::vector<uint8_t> bytes, bool compress, bool addToFlush);

  const Record& CurrentSession() { return *CurrentRecord(); }
  // A fresh record: unbound, "NONE", the given hash, empty buffer, no configuration.
  void NewSession(int32_t idHash = 0);
  // A match reply names the current session: id, its hash and the configuration; the buffer and
  // the binding state are kept. Sets the has-session flag.
  void NameSession(std::string id, std::shared_ptr<backend::VelmoServer::MatchConfig> config);
  void NameSession(std::string id, const nlohmann::json& config);

  // One binary message of kind 10 from the server. A malformed one is logged and dropped.
  void Receive(std::span<const uint8_t> message);
  // Binds the session object to the current session and replays the buffered frames. False,
  // with nothing changed, while not online.
  bool BindSession(SessionBinding& session);
  // Forgets the current session: a fresh record takes its place.
  void UnBuindSession();
  // Wraps the inner frame in a kind-10 message with the hash and sends it with the next batch.
  void SendSessionFrame(int32_t idHash, std::span<const uint8_t> innerFrame, bool compress);

 private:
  void Deliver(int32_t frameHash, std::span<const uint8_t> payload, SessionBinding& session);

  std::shared_ptr<Record> record_ = std::make_shared<Record>(0);
  SessionBinding* bound_ = nullptr;
  std::weak_ptr<const int> boundLife_;
  // Bytes buffered in the record named here (a new record starts from 0).
  std::weak_ptr<Record> countedRecord_;
  size_t bufferedBytes_ = 0;
};

}  // namespace Velmo
