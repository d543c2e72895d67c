/*
 * Runs WebSocket connections over plain TCP or TLS, taking each through name lookup, TCP connect,
 * an optional TLS handshake and the WebSocket handshake before reading starts. Each step starts
 * the next from its completion, and a failure at any of them leads to one closing routine. Public
 * calls are posted to the connection's strand, which guards its flags and its queue of outgoing
 * batches. A URL that cannot be parsed yields a client that only reports closing.
 */
#include "core/web_socket_client.h"

#include <deque>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "core/detail/transport_io.h"

namespace Velmo::Core {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

// One context serves all TLS clients and is built on first use. It checks the server's certificate
// chain against the system's authorities; the host name is checked for each connection in
// SecureThenHandshake.
asio::ssl::context& ClientTlsContext() {
  static asio::ssl::context ctx = [] {
    asio::ssl::context c(asio::ssl::context::tls_client);
    boost::system::error_code ec;
    c.set_default_verify_paths(ec);
    c.set_verify_mode(asio::ssl::verify_peer);
    return c;
  }();
  return ctx;
}

// Stream is the plain or the TLS WebSocket stream; the extra constructor arguments pass the TLS
// context to the latter. Each pending operation captures a shared pointer, so the client outlives
// its callbacks.
template <class Stream>
class Client final : public WebSocketClient, public std::enable_shared_from_this<Client<Stream>> {
 public:
  template <class... StreamArgs>
  Client(Url url, Strand strand, StreamArgs&&... args)
      : url_(std::move(url)), strand_(strand), resolver_(strand_), ws_(strand_, std::forward<StreamArgs>(args)...) {}

  void Connect() override {
    asio::post(strand_, [self = this->shared_from_this()] { self->Resolve(); });
  }

  void SendBatch(std::vector<std::vector<uint8_t>> batch, std::function<void(bool)> done) override {
    asio::post(strand_, [self = this->shared_from_this(), batch = std::move(batch), done = std::move(done)]() mutable {
      self->batches_.push_back({std::move(batch), std::move(done)});
      // A size of 1 means no write was under way. Otherwise the running write reaches this batch
      // itself, since the stream allows only one write at a time.
      if (self->batches_.size() == 1) self->WriteNext(0);
    });
  }

  void Close() override {
    asio::post(strand_, [self = this->shared_from_this()] {
      if (self->closed_) return;
      // An open connection says goodbye with a close frame first. A second Close during that
      // exchange skips this branch and drops the socket at once.
      if (self->open_ && !self->closing_) {
        self->closing_ = true;
        self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->Closed(); });
        return;
      }
      beast::error_code ec;
      beast::get_lowest_layer(self->ws_).socket().close(ec);
      self->resolver_.cancel();
      self->Closed();
    });
  }

 private:
  struct Batch {
    std::vector<std::vector<uint8_t>> messages;
    std::function<void(bool)> done;
  };

  void Resolve() {
    // Close may have run on the strand before this step.
    if (closed_) return;
    resolver_.async_resolve(url_.host, url_.port,
                            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                              // A result can already be queued when Close runs, so success alone
                              // is not enough to go on. Closed may be called again without effect.
                              if (ec || self->closed_) return self->Closed();
                              self->ConnectTcp(r);
                            });
  }

  void ConnectTcp(const tcp::resolver::results_type& results) {
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
          if (ec || self->closed_) return self->Closed();
          beast::error_code ignored;
          // Small messages go out at once instead of waiting to be joined with later ones.
          beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
          self->SecureThenHandshake();
        });
  }

  void SecureThenHandshake() {
    // Must be decided at compile time: the plain stream has no TLS layer, so this branch would not
    // compile for it.
    if constexpr (std::is_same_v<Stream, websocket::stream<beast::ssl_stream<beast::tcp_stream>>>) {
      auto& tls = ws_.next_layer();
      // Names the host in the TLS greeting, so a server with several sites can choose the right
      // certificate.
      if (!SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str())) return Closed();
      // A valid chain alone would also accept a certificate issued for another host; this ties it
      // to the URL's host.
      tls.set_verify_callback(asio::ssl::host_name_verification(url_.host));
      tls.async_handshake(asio::ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec || self->closed_) return self->Closed();
        self->Handshake();
      });
    } else {
      Handshake();
    }
  }

  void Handshake() {
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type&) {}));
    ws_.async_handshake(url_.host + ":" + url_.port, url_.target,
                        [self = this->shared_from_this()](beast::error_code ec) {
                          if (ec || self->closed_) return self->Closed();
                          self->open_ = true;
                          // Frames are sent as text by default, so this has to come before the
                          // first write.
                          self->ws_.binary(true);
                          self->OnOpen.Raise();
                          // Reading starts after the open handlers have run, so they come before
                          // the first message.
                          self->Read();
                        });
  }

  void Read() {
    ws_.async_read(readBuffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Closed();
      const auto data = self->readBuffer_.cdata();
      // Handlers get a view into the read buffer, which is emptied right after they return; they
      // must copy what they want to keep.
      self->OnMessage.Raise(std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
      self->readBuffer_.consume(self->readBuffer_.size());
      if (!self->closed_) self->Read();
    });
  }

  void WriteNext(size_t index) {
    Batch& batch = batches_.front();
    // Ends the batch when all its messages are written or the connection is not open. A batch sent
    // before the connection opens is therefore failed, not kept for later, while an empty batch on
    // an open connection succeeds without a write.
    if (index == batch.messages.size() || closed_ || !open_) {
      const bool ok = index == batch.messages.size() && !closed_ && open_;
      // Moved out first because removing the batch destroys it. A callback that calls SendBatch
      // only posts, so it cannot change the queue during this call.
      auto done = std::move(batch.done);
      batches_.pop_front();
      if (done) done(ok);
      if (!batches_.empty()) WriteNext(0);
      return;
    }
    // The write refers to the message's own memory. It stays put because appending to a deque does
    // not move its elements and the batch is removed only after the write ends.
    ws_.async_write(asio::buffer(batch.messages[index]),
                    [self = this->shared_from_this(), index](beast::error_code ec, size_t) {
                      if (ec) {
                        Batch& b = self->batches_.front();
                        auto done = std::move(b.done);
                        self->batches_.pop_front();
                        if (done) done(false);
                        // The remaining batches still get their turn, so each one's callback is
                        // called even after a failure.
                        if (!self->batches_.empty()) self->WriteNext(0);
                        return;
                      }
                      self->WriteNext(index + 1);
                    });
  }

  void Closed() {
    // Several failing operations can arrive here; only the first closes the socket and raises
    // OnClose. Queued batches are left alone: the write under way fails and then works through
    // them.
    if (closed_) return;
    closed_ = true;
    open_ = false;
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
    OnClose.Raise();
    // The handlers may hold their owner; letting them go ends that hold.
    OnOpen.Clear();
    OnMessage.Clear();
    OnClose.Clear();
  }

  Url url_;
  // Declared before the resolver and the stream because both are constructed from it.
  Strand strand_;
  tcp::resolver resolver_;
  Stream ws_;
  beast::flat_buffer readBuffer_;
  std::deque<Batch> batches_;
  bool open_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

// A client for a URL that cannot be used: connecting only closes.
class DeadClient final : public WebSocketClient, public std::enable_shared_from_this<DeadClient> {
 public:
  void Connect() override { Close(); }
  // Reports failure at once on the caller's thread, whereas Client reports from its strand.
  void SendBatch(std::vector<std::vector<uint8_t>>, std::function<void(bool)> done) override {
    if (done) done(false);
  }
  void Close() override {
    // Posted so that OnClose is not raised while the caller is still inside Connect or Close.
    asio::post(detail::TransportIo(), [self = shared_from_this()] {
      if (std::exchange(self->closed_, true)) return;
      self->OnClose.Raise();
      self->OnOpen.Clear();
      self->OnMessage.Clear();
      self->OnClose.Clear();
    });
  }

 private:
  bool closed_ = false;
};

}  // namespace

// An authority of user@host:9000 followed by ?x=1 gives the host "host", port "9000" and target
// "/?x=1". The port stays text and is not checked here.
std::optional<WebSocketClient::Url> WebSocketClient::ParseUrl(std::string_view url) {
  Url out;
  const auto sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  std::string scheme(url.substr(0, sep));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "wss")
    out.secure = true;
  else if (scheme != "ws")
    return std::nullopt;
  std::string_view rest = url.substr(sep + 3);
  const auto slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // A query directly after the authority has no path, and a request target must begin with a
  // slash.
  if (!out.target.empty() && out.target[0] == '?') out.target.insert(0, "/");
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 address contains colons itself, so the port's colon is looked for only after the
  // closing bracket.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    out.host = std::string(authority.substr(1, close - 1));
    authority.remove_prefix(close + 1);
    if (!authority.empty() && authority.front() == ':') out.port = std::string(authority.substr(1));
  } else {
    const auto colon = authority.rfind(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) out.port = std::string(authority.substr(colon + 1));
  }
  // A missing port and a bare trailing colon both take the scheme's default.
  if (out.port.empty()) out.port = out.secure ? "443" : "80";
  if (out.host.empty()) return std::nullopt;
  return out;
}

std::shared_ptr<WebSocketClient> WebSocketClient::Create(const std::string& url) {
  auto parsed = ParseUrl(url);
  // Callers get a client rather than null and learn of the bad URL through OnClose after Connect.
  if (!parsed) return std::make_shared<DeadClient>();
  Strand strand = asio::make_strand(detail::TransportIo());
  if (parsed->secure) {
    return std::make_shared<Client<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>>(std::move(*parsed), strand,
                                                                                             ClientTlsContext());
  }
  return std::make_shared<Client<websocket::stream<beast::tcp_stream>>>(std::move(*parsed), strand);
}

}  // namespace Velmo::Core
