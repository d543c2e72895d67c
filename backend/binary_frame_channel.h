#pragma once
// The race session's side of the backend client's binary channel: the current session record's
// binding state and its buffer of session frames, the bound race-session object, and the send
// path. Session frames that arrive before the race scene's session object binds wait in the
// record's buffer and are replayed, in arrival order, when it binds; frames of another session
// are reported and dropped. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Velmo {

// What the backend client needs of the race-session object it binds.
class SessionBinding {
 public:
  SessionBinding() = default;
  SessionBinding(const SessionBinding&) = delete;
  SessionBinding& operator=(const SessionBinding&) = delete;
  virtual ~SessionBinding() = default;

  // At binding: the current session's id, its hash and its configuration (a JSON object).
  virtual void OnBindSession(const std::string& id, int32_t idHash, const nlohmann::json& config) = 0;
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
  struct Buffer {
    int32_t IdHash = 0;
    std::vector<uint8_t> bytes;
  };
  struct Record {
    bool IsBind = false;
    std::string Id = "NONE";
    int32_t IdHash = 0;
    nlohmann::json Config;  // null until named
    std::vector<Buffer> PacketBuffer;
    size_t bufferedBytes = 0;
  };

  // Bound of the unbound record's buffer; later frames are dropped with an error line.
  static constexpr size_t kMaxBufferedFrames = 8192;
  static constexpr size_t kMaxBufferedBytes = size_t{16} << 20;

  // The backend client's channel.
  static BinaryFrameChannel& Current();

  // --- filled by the backend client ---
  // Hands a binary message to the message connection (compress, add to the batch).
  std::function<void(std::vector<uint8_t> bytes, bool compress, bool addToFlush)> send;
  bool IsOnline = false;        // logged in with the content applied
  bool HasGameSession = false;  // the backend client's has-session flag
  std::string AccountId;

  const Record& CurrentSession() const { return record_; }
  // A fresh record: unbound, "NONE", the given hash, empty buffer, no configuration.
  void NewSession(int32_t idHash = 0);
  // A match reply (or the login content) names the current session: id, its hash and the
  // configuration; the buffer and the binding state are kept. Sets HasGameSession.
  void NameSession(std::string id, nlohmann::json config);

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

  Record record_;
  SessionBinding* bound_ = nullptr;
  std::weak_ptr<const int> boundLife_;
};

}  // namespace Velmo
