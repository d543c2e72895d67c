/*
 * Opens a TCP stream with a UDP socket beside it and runs two threads for each started connection.
 * Open blocks its caller until the link is up, and Start then launches the sender and the decoder.
 * The sender empties records_ and writes keep-alives; the decoder empties payloads_, acknowledges
 * numbered groups and posts their frames to LinkShared for the main thread. Both queues share
 * mutex_ and wake_, and closed_ ends both loops. The two threads post their failures, while Open
 * and ReadStream throw LinkError to the caller.
 */
#include "legacy/detail/link_connection.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <boost/asio/connect.hpp>

#include "core/worker_thread.h"
#include "engine/log.h"

namespace Zandrel::legacy {
namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;

namespace {

// Socket error codes as the previous version's platform numbered them.
constexpr int kNetworkUnreachable = 10051;
constexpr int kConnectionRefused = 10061;
constexpr int kTimedOut = 10060;
constexpr int kHostNotFound = 11001;

LinkError FromErrno(int err) {
  LinkError e{std::strerror(err), true, 0};
  if (err == ECONNREFUSED) e.socketErrorCode = kConnectionRefused;
  if (err == ENETUNREACH) e.socketErrorCode = kNetworkUnreachable;
  return e;
}

// Matched exactly, case included, against the top-level keys of the payload. A new token field
// needs its key here, or its value reaches the debug log.
const char* kHiddenKeys[] = {"loginToken", "connectionToken", "ConnectionToken"};

// The frame's JSON text with the token values left out.
std::string MaskedText(DataFrame frame) {
  nlohmann::json j = frame.ToJsonObject();
  auto& payload = j["payload"];
  if (payload.is_object()) {
    for (const char* key : kHiddenKeys)
      if (payload.contains(key)) payload[key] = "<hidden>";
    if (frame.type() && *frame.type() == "EDITOR_SET_TOKEN" && payload.contains("value")) payload["value"] = "<hidden>";
  }
  return j.dump();
}

}  // namespace

// Gives the numbers that GameNetworkOld::Disconnect turns into a reason. An end of stream is
// marked as no socket error, and codes outside the list keep 0.
LinkError ToLinkError(const boost::system::error_code& ec) {
  LinkError e{ec.message(), true, 0};
  if (ec == asio::error::connection_refused)
    e.socketErrorCode = kConnectionRefused;
  else if (ec == asio::error::network_unreachable)
    e.socketErrorCode = kNetworkUnreachable;
  else if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
           ec == asio::error::no_data || ec == asio::error::no_recovery)
    e.socketErrorCode = kHostNotFound;
  else if (ec == asio::error::timed_out)
    e.socketErrorCode = kTimedOut;
  else if (ec == asio::error::eof)
    e.isSocketError = false;
  return e;
}

LinkConnection::LinkConnection() = default;

LinkConnection::~LinkConnection() { Close(); }

std::shared_ptr<LinkConnection> LinkConnection::Open(const std::string& host, int tcpPort, int udpPort,
                                                     double timeout) {
  std::shared_ptr<LinkConnection> c(new LinkConnection());
  boost::system::error_code ec;
  tcp::resolver resolver(c->io_);
  const auto endpoints = resolver.resolve(host, std::to_string(tcpPort), ec);
  if (ec) throw ToLinkError(ec);
  // Stays empty until the handler has run, which tells a timeout apart from a finished attempt.
  std::optional<boost::system::error_code> result;
  asio::async_connect(c->tcp_, endpoints,
                      [&](const boost::system::error_code& e, const tcp::endpoint&) { result = e; });
  // Returns once the connect handler has run, as io_ then has no work left, or when the time is
  // up. A timeout of 2.5 becomes 2,500,000,000 ns; the name lookup above is not counted in it.
  c->io_.run_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(timeout)));
  if (!result) {
    // The handler refers to the local result, so io_ must not be run again after this throw.
    c->tcp_.close(ec);
    throw LinkError{"connect timed out", true, kTimedOut};
  }
  if (*result) throw ToLinkError(*result);
  // The outcome of these three options is not looked at: the link goes on without one that could
  // not be set.
  c->tcp_.set_option(tcp::no_delay(true), ec);
  c->tcp_.set_option(asio::socket_base::send_buffer_size(4096), ec);
  c->tcp_.set_option(asio::socket_base::receive_buffer_size(4096), ec);
  // Takes the address that TCP reached, so a host name with several addresses can't split the two
  // channels.
  const udp::endpoint udpEndpoint(c->tcp_.remote_endpoint().address(), static_cast<unsigned short>(udpPort));
  c->udp_.open(udpEndpoint.protocol(), ec);
  if (ec) throw ToLinkError(ec);
  c->udp_.set_option(asio::socket_base::reuse_address(true), ec);
  // Fixes the peer without sending anything, which lets the datagram methods use plain send and
  // recv.
  c->udp_.connect(udpEndpoint, ec);
  if (ec) throw ToLinkError(ec);
  return c;
}

// The fields are set before the threads start because both loops read them without a lock. The
// threads hold a bare this, so they must be joined before the object goes; the destructor does
// that through Close.
void LinkConnection::Start(std::shared_ptr<LinkShared> shared, int connectionId, GameNetworkOld::Options options) {
  shared_ = std::move(shared);
  connectionId_ = connectionId;
  options_ = options;
  sender_ = Velmo::Core::Util::Run_newThread([this] { SenderLoop(); });
  decoder_ = Velmo::Core::Util::Run_newThread([this] { DecoderLoop(); });
}

void LinkConnection::EnqueueRecord(std::vector<uint8_t> record) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    records_.push_back(std::move(record));
  }
  wake_.notify_all();
}

void LinkConnection::EnqueuePayload(std::vector<uint8_t> payload) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    payloads_.push_back(std::move(payload));
  }
  wake_.notify_all();
}

// A short send moves sent forward and an interrupted one is tried again. False can come after part
// of the bytes went out, which leaves a cut record in the stream, so the sender writes nothing
// more after it.
bool LinkConnection::WriteAll(const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(writeLock_);
  const int fd = tcp_.native_handle();
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Does not wait: a datagram the socket can't take at once is dropped, and only bytes really sent
// are counted.
void LinkConnection::SendDatagram(const std::vector<uint8_t>& datagram) {
  if (closed_ || !udp_.is_open()) return;
  const ssize_t n = ::send(udp_.native_handle(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n > 0 && shared_) shared_->sendBytes += n;
}

int LinkConnection::ReadStream(uint8_t* buffer, size_t size) {
  if (closed_) return -1;
  const ssize_t n = ::recv(tcp_.native_handle(), buffer, size, MSG_DONTWAIT);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) return 0;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return -1;
  throw FromErrno(errno);
}

// Errors count as nothing waiting, unlike in ReadStream. An empty datagram gives 0, which here
// does not mean a closed peer.
int LinkConnection::ReadDatagram(uint8_t* buffer, size_t size) {
  if (closed_ || !udp_.is_open()) return -1;
  const ssize_t n = ::recv(udp_.native_handle(), buffer, size, MSG_DONTWAIT);
  return n >= 0 ? static_cast<int>(n) : -1;
}

// Writes queued records first and reaches the keep-alive only when none waits. Keep-alives put off
// by a busy queue follow at once: with a period of 2 s and records until 5 s, those due at 2 and 4
// are written together and the next is due at 6.
void LinkConnection::SenderLoop() {
  using clock = std::chrono::steady_clock;
  const auto period =
      std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(options_.keepAlivePeriod));
  auto next = clock::now() + period;
  static const std::vector<uint8_t> zeroDataBytes(4, 0);
  for (;;) {
    std::vector<uint8_t> record;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, next, [&] { return closed_ || !records_.empty(); });
      // Checked before the queue, so records still waiting at a close are not sent.
      if (closed_) return;
      if (!records_.empty()) {
        record = std::move(records_.front());
        records_.pop_front();
      }
    }
    if (!record.empty()) {
      if (!WriteAll(record)) {
        const LinkError error = FromErrno(errno);
        shared_->Post([error](GameNetworkOld& n) { n.DisconnectAndTryConnect(error); });
        return;
      }
      shared_->sendBytes += static_cast<int64_t>(record.size());
      continue;
    }
    if (clock::now() < next) continue;
    next += period;
    const bool current = shared_->connectionId == connectionId_;
    if (current && shared_->realStatus == static_cast<int>(GameNetoworkStatus::Connected)) {
      // lastPauseSteadyNs starts at INT64_MAX, so before the first pause this gives a negative
      // span and no overflow.
      const auto pausedFor =
          std::chrono::nanoseconds(clock::now().time_since_epoch().count() - shared_->lastPauseSteadyNs);
      if (!shared_->isHold && shared_->pause && shared_->lastPauseSteadyNs != INT64_MAX &&
          pausedFor > std::chrono::duration<double>(options_.pauseLimit)) {
        GroupFrame bye;
        bye.AddFrame(DataFrame("DISCONNECT"));
        shared_->NumberAndKeep(bye);
        // Written directly, because RequestStop comes next and a queued record would never leave
        // the queue.
        WriteAll(EncodeRecord(bye));
        RequestStop();
        shared_->Post([](GameNetworkOld& n) { n.Disconnect(DisconnectReason::Minimize); });
        return;
      }
      if (!WriteAll(zeroDataBytes)) {
        const LinkError error = FromErrno(errno);
        shared_->Post([error](GameNetworkOld& n) { n.DisconnectAndTryConnect(error); });
        return;
      }
      shared_->sendBytes += 4;
    }
    if (!current) return;  // the chain of an older connection ends
  }
}

void LinkConnection::DecoderLoop() {
  for (;;) {
    std::vector<uint8_t> payload;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closed_ || !payloads_.empty(); });
      if (closed_) return;
      payload = std::move(payloads_.front());
      payloads_.pop_front();
    }
    // A payload that can't be decoded is reported, and the loop goes on with the next one.
    try {
      HandleGroup(DecodeRecordPayload(payload, options_.limits));
    } catch (const std::exception& e) {
      const LinkError error{e.what(), false, 0};
      shared_->Post([error](GameNetworkOld& n) { n.DisconnectAndTryConnect(error); });
    }
  }
}

// Repeats are acknowledged too, since the first acknowledgement may have been lost. It skips
// NumberAndKeep, so it is not itself kept for resending. If id 7 comes twice, both are
// acknowledged, but the second insert fails and only DELIVER frames are still handled.
void LinkConnection::HandleGroup(GroupFrame group) {
  bool repeated = false;
  if (group.id > 0) {
    GroupFrame ack;
    DataFrame deliver("DELIVER");
    deliver.SetValue("deliverId", group.id);
    ack.AddFrame(std::move(deliver));
    EnqueueRecord(EncodeRecord(ack));
    std::lock_guard lock(shared_->packetIdLock);
    repeated = !shared_->packetIdSet.insert(group.id).second;
  }
  for (auto& frame : group.frames) {
    if (frame.type() && *frame.type() == "DELIVER") {
      const int32_t deliverId = frame.GetInt("deliverId");
      std::lock_guard lock(shared_->sendLock);
      shared_->sendBuffer_frames.erase(deliverId);
      continue;
    }
    if (repeated) continue;
    // Built before the capture below moves frame away.
    std::string text = MaskedText(frame);
    shared_->Post([frame = std::move(frame), text = std::move(text)](GameNetworkOld& n) mutable {
      engine::Log::Debug(text);
      n.OnReceivedFrame(frame);
    });
  }
}

// Calls after the first return at once. The sockets are shut down but not closed here, so the
// descriptors stay valid for a thread that is still using them.
void LinkConnection::RequestStop() {
  {
    // Set under mutex_, so a loop can't test closed_, miss the wake-up and then sleep on.
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  wake_.notify_all();
  ::shutdown(tcp_.native_handle(), SHUT_RDWR);
}

void LinkConnection::Close() {
  RequestStop();
  // A thread can't join itself, so a Close that runs on the sender or the decoder leaves that one
  // out.
  const auto self = std::this_thread::get_id();
  for (auto* t : {&sender_, &decoder_})
    if (*t && (*t)->id() != self) (*t)->Join();
}

}  // namespace Zandrel::legacy
