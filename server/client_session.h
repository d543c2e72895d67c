#pragma once
// One client's reliable session on the local backend. It outlives the links under it: what is
// sent while the client is away is kept and resent when the client resumes. Send and Close may
// be called from any thread (work off the io thread is posted to it); the rest is read on the
// io thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvask::server {

namespace detail {
class ServerCore;
}

// One message for SendGroup.
struct OutgoingMessage {
  bool text = true;  // kind String, else Bytes
  bool compress = true;
  std::vector<uint8_t> bytes;

  static OutgoingMessage Text(std::string s, bool compress = true) {
    return {true, compress, std::vector<uint8_t>(s.begin(), s.end())};
  }
  static OutgoingMessage Binary(std::vector<uint8_t> b, bool compress = false) {
    return {false, compress, std::move(b)};
  }
};

class ClientSession : public std::enable_shared_from_this<ClientSession> {
 public:
  const std::string& Id() const { return id_; }
  const std::string& ServiceName() const { return serviceName_; }
  // Not yet ended.
  bool IsOpen() const { return open_; }
  // A link is attached (false while the client is away, waiting to resume).
  bool HasLink() const { return hasLink_; }
  bool BackgroundMode() const { return backgroundMode_; }
  bool HoldMode() const { return holdMode_; }

  // A text message (kind String), gzipped when asked, as one guaranteed frame.
  void SendString(std::string text, bool compress = true);
  // A binary message (kind Bytes).
  void SendBytes(std::vector<uint8_t> bytes, bool compress = false);
  // Several messages in one group message.
  void SendGroup(std::vector<OutgoingMessage> messages);
  // A message packet as it is (already encoded), as one guaranteed frame.
  void SendPacket(std::vector<uint8_t> packet);
  // Ends the session: link packet 7 to the client, then OnClose(ServerClosed).
  void Close();
  // Counts one request as unanswered until the returned token goes (any thread); while a
  // session has too many, its link is not read.
  std::shared_ptr<void> TrackRequest();
  int Unanswered() const { return unanswered_; }

  // The handler's own per-client state (io thread only).
  void SetAttachment(std::shared_ptr<void> a) { attachment_ = std::move(a); }
  template <class T>
  std::shared_ptr<T> Attachment() const {
    return std::static_pointer_cast<T>(attachment_);
  }

  ClientSession(detail::ServerCore& core, std::string id, std::string serviceName)
      : core_(core), id_(std::move(id)), serviceName_(std::move(serviceName)) {}

 private:
  friend class detail::ServerCore;
  void Run(std::function<void(ClientSession&)> fn);

  detail::ServerCore& core_;
  const std::string id_;
  const std::string serviceName_;
  std::atomic<bool> open_{true};
  std::atomic<bool> hasLink_{false};
  std::atomic<bool> backgroundMode_{false};
  std::atomic<bool> holdMode_{false};
  std::atomic<int> unanswered_{0};
  std::shared_ptr<void> attachment_;
};

}  // namespace korvask::server
