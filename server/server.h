#pragma once
// The local backend: the server's side of the transport on one port (TCP and WebSocket at
// "/velmo-websocket", told apart by the first bytes) plus the UDP side channel on the same
// port number. It answers the service handshake with its listener id and a UDP id, runs
// reliable sessions with ids of its own (resume and resend included), unwraps and wraps
// message packets (gzip, groups), keeps sending keep-alives, and hands whole messages to the
// handler of the session's service.
//
// Everything runs on one io_context on one thread of the server's own. Extension points:
//   - AddService(name, handler): a MessageHandler per service name ("" serves any name);
//   - ClientSession: per-client send/close and an attachment slot for the handler's state;
//   - AddModule(module) / io(): more listeners or services (an HTTP server, another protocol)
//     on the same io_context, started and stopped with the server.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "server/client_session.h"
#include "server/fault_switch.h"
#include "server/message_handler.h"

namespace korvask::server {

struct ServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 0;              // 0: an ephemeral port (see Port())
  std::string listenerId = "L1";  // the listener instance id given in reply 9
  double keepAliveTime = 4;       // seconds between the server's keep-alives
  double linkSilenceLimit = 30;   // a link that sends nothing this long is dropped
  double resumeWindow = 60;       // a session without a link this long is closed
  bool udp = true;                // the side-channel echo on the same port number

  // Limits that keep any one client, or many, from taking the server's memory or its io thread.
  // Over a limit the connection is closed (one log line per kind of limit and burst).
  size_t maxConnections = 1024;        // sockets open at once; more are closed as they come
  size_t maxPendingHandshakes = 256;   // sockets without a session yet; a new one closes the oldest
  double handshakeTimeLimit = 10;      // seconds from the accept to an open (or resumed) session
  size_t maxQueuedOutput = size_t{1} << 20;      // bytes not yet written on a link: its reading pauses
  size_t maxLinkOutput = size_t{64} << 20;       // bytes not yet written on a link: it is dropped
  size_t maxServerBuffered = size_t{256} << 20;  // unfinished packets and unwritten bytes of all links
  int maxUnansweredRequests = 32;      // requests of a session not yet answered: its reading pauses
};

class Server;

// Something more that runs on the server's io_context (a listener of its own, a timer...).
class ServerModule {
 public:
  virtual ~ServerModule() = default;
  // Called on the io thread once the server runs (or at once when added later).
  virtual void Start(Server& server) = 0;
  // Called on the io thread before the server stops.
  virtual void Stop() {}
};

namespace detail {
class ServerCore;
}

class Server {
 public:
  explicit Server(ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the port and starts the io thread. False (with the reason in `error`) when the port
  // cannot be bound.
  bool Start(std::string* error = nullptr);
  // Ends every session (OnClose ServerStopped), stops modules and joins the io thread.
  void Stop();
  bool Running() const;
  uint16_t Port() const;
  const ServerOptions& Options() const;

  // Messages of sessions whose service is `name` go to `handler` ("" serves any other name).
  void AddService(const std::string& name, std::shared_ptr<MessageHandler> handler);
  void AddModule(std::shared_ptr<ServerModule> module);
  boost::asio::io_context& io();
  // Runs fn on the io thread.
  void Post(std::function<void()> fn);

  FaultSwitch& Faults();
  // Link packet 7 on every link (the clients end with RemoteDisconnect).
  void SendCloseToAll();
  // Closes every link's socket at once (clients see a dropped link and resume).
  void DropAllLinks();
  // Every link is cut after `bytes` more bytes have been written to it, mid-packet.
  void DropLinksAfter(int64_t bytes);
  // Writes raw bytes on every link, as they are (garbage, bad lengths...).
  void SendRawToAllLinks(std::vector<uint8_t> bytes);
  // Sends a session frame as it is (inside a data packet) on every link.
  void SendRawFrameToAllLinks(std::vector<uint8_t> frame);

  // Snapshots, taken on the io thread (callable from any thread).
  std::vector<std::shared_ptr<ClientSession>> Sessions();
  size_t LinkCount();
  // Handshakes answered (replies 9) and resumes accepted (frames 22 sent) so far.
  int HandshakeCount() const;
  int ResumeCount() const;

 private:
  std::unique_ptr<detail::ServerCore> core_;
};

}  // namespace korvask::server
