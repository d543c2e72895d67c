#pragma once
// What a service of the local backend does with its clients' messages. One handler serves
// every session of its service; all calls run on the server's io thread, one at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvask::server {

class ClientSession;

// Why a session ended on the server.
enum class CloseReason {
  ClientClosed,   // the client sent link packet 7
  ServerClosed,   // ClientSession::Close or a fault switch
  ResumeTimeout,  // the link broke and no resume came within the resume window
  ServerStopped,  // the server is stopping
};

class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // The client opened a new session (frame 20).
  virtual void OnOpen(const std::shared_ptr<ClientSession>& session) { (void)session; }
  // A whole text message (kind String or any kind other than Bytes), gunzipped.
  virtual void OnString(const std::shared_ptr<ClientSession>& session, const std::string& text) {
    (void)session, (void)text;
  }
  // A whole binary message (kind Bytes), gunzipped.
  virtual void OnBytes(const std::shared_ptr<ClientSession>& session, const std::vector<uint8_t>& bytes) {
    (void)session, (void)bytes;
  }
  // A control message ("BackgroundMode", "HoldMode") with its flag.
  virtual void OnControl(const std::shared_ptr<ClientSession>& session, const std::string& name, bool flag) {
    (void)session, (void)name, (void)flag;
  }
  // Runs `then` once what the messages delivered so far have changed is stored (with false when
  // storing it failed). The session's acknowledgements wait for it, so a client never sees a
  // message acknowledged that a restart would lose.
  virtual void AfterStored(std::function<void(bool stored)> then) { then(true); }
  // The session ended; nothing more will be delivered for it.
  virtual void OnClose(const std::shared_ptr<ClientSession>& session, CloseReason reason) {
    (void)session, (void)reason;
  }
};

}  // namespace korvask::server
