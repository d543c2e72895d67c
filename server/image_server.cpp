/*
 * Accepts HTTP connections, stores uploaded JPEG pictures under random ids and serves them back by
 * id. A connection goes from Read through Handle to Upload, Download or Refuse, then to Reply,
 * whose completion starts the next Read or closes the socket. Pending handlers own the connection
 * and the connection owns Impl, while Impl refers to the streams only weakly, for the connection
 * limit and shutdown. An upload takes quota after its format checks and gives it back when the
 * file cannot be written. Stop is final, because `stopped` is never cleared.
 */
#include "server/image_server.h"

#include <chrono>
#include <deque>
#include <fstream>
#include <future>
#include <unordered_map>
#include <utility>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <turbojpeg.h>

#include "engine/hex.h"
#include "server/detail/multipart_form.h"
#include "server/detail/limit_log.h"

namespace korvask::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::string_view kUploadPath = "/zandrel/uploader.php";
constexpr std::string_view kFilesPrefix = "/zandrel/files/";

// The generator is shared by all calls and is not thread-safe itself, hence the lock. Two 64-bit
// draws of 16 digits each give the 32 characters that IsImageId asks for.
std::string NewImageId() {
  static std::mutex m;
  static std::mt19937_64 g{std::random_device{}()};
  std::lock_guard lock(m);
  std::string s;
  for (int i = 0; i < 2; ++i) engine::hex::AppendDigitsLowFirst(s, g(), 16);
  return s;
}

// The whole stream must decode (at 1/8 scale, which still reads every coded block), so a
// truncated or damaged picture is refused here rather than stored.
std::optional<std::string> CheckJpeg(const std::string& bytes, int maxSide) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return "decoder unavailable";
  struct Guard {
    tjhandle h;
    ~Guard() { tjDestroy(h); }
  } guard{tj};
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  const auto size = static_cast<unsigned long>(bytes.size());
  int w = 0, h = 0, sub = 0, cs = 0;
  if (bytes.size() < 4 || tjDecompressHeader3(tj, data, size, &w, &h, &sub, &cs) != 0) return "Not a JPEG picture";
  // The size comes from the upload, so it is checked before the output buffer is allocated. With a
  // limit of 4096 the buffer is at most 512 x 512 x 3 = 786432 bytes.
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return "Picture too large";
  // Rounded up as the decoder does for 1/8 scale: a width of 100 gives 107 / 8 = 13. With 12 the
  // 1/8 scale would not fit and the decode would fail.
  const int sw = (w + 7) / 8, sh = (h + 7) / 8;
  std::vector<unsigned char> out(static_cast<size_t>(sw) * sh * 3);
  // The JPEG decoder reports some damage, such as a premature end, as a mere warning and fills in
  // the rest; the flag turns that into a failure. The pitch of 0 means rows without padding, which
  // matches the size of `out`.
  if (tjDecompress2(tj, data, size, out.data(), sw, 0, sh, TJPF_RGB, TJFLAG_STOPONWARNING) != 0)
    return "Damaged JPEG picture";
  return std::nullopt;
}

// Where the picture ends: just past its end-of-image marker, found by walking the segments and
// the entropy-coded data of each scan (stuffed bytes and restart markers skipped). Zero when the
// stream has no end marker or its segments break.
size_t JpegEnd(std::string_view b) {
  // char may be signed, so a byte is made unsigned before it is compared with values such as 0xFF.
  const auto at = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
  if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return 0;
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (at(i) != 0xFF) return 0;
    const uint8_t marker = at(i + 1);
    if (marker == 0xFF) {  // fill byte
      // Moves one byte only, as the second 0xFF may itself begin the marker.
      ++i;
      continue;
    }
    if (marker == 0xD9) return i + 2;
    // These markers stand alone, with no length field after them.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (i + 3 >= b.size()) return 0;
    // The big-endian length counts its own two bytes but not the marker. FF E0 00 10 at offset 2
    // gives 16, so the next marker is at 2 + 2 + 16 = 20. Skipping by length also keeps an end
    // marker inside a segment, as in an embedded thumbnail, from being taken for the picture's
    // end.
    const size_t length = static_cast<size_t>(at(i + 2)) << 8 | at(i + 3);
    if (length < 2 || i + 2 + length > b.size()) return 0;
    i += 2 + length;
    if (marker != 0xDA) continue;
    // Entropy-coded data up to the next marker.
    while (i + 1 < b.size()) {
      if (at(i) != 0xFF) {
        ++i;
      } else if (const uint8_t next = at(i + 1); next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        i += 2;
      } else if (next == 0xFF) {
        ++i;
      } else {
        // `i` stays on the 0xFF of the marker, so the outer loop handles it: the end marker, or
        // the tables and further scans of a progressive picture.
        break;
      }
    }
  }
  return 0;
}

}  // namespace

// Has to be owned by a shared_ptr, since Accept calls shared_from_this.
struct ImageServer::Impl : std::enable_shared_from_this<ImageServer::Impl> {
  Impl(asio::io_context& io, ImageServerOptions o) : io(io), options(std::move(o)), acceptor(io) {}

  asio::io_context& io;
  ImageServerOptions options;
  tcp::acceptor acceptor;
  std::atomic<bool> stopped{false};
  std::atomic<int> uploads{0}, downloads{0}, refused{0};
  std::mutex connectionsMutex;
  std::vector<std::weak_ptr<beast::tcp_stream>> connections;
  detail::LimitLog limits{"image server"};

  // Upload quotas: bytes in the folder, and the times of each address's uploads in the last hour.
  using Clock = std::chrono::steady_clock;
  // Guards storedBytes and recentUploads, which Reserve and Release change together.
  std::mutex quotaMutex;
  uint64_t storedBytes = 0;
  std::unordered_map<std::string, std::deque<Clock::time_point>> recentUploads;

  // Takes `bytes` of the folder's quota and one of the address's uploads, or says which is spent.
  std::optional<http::status> Reserve(const std::string& address, uint64_t bytes) {
    const auto now = Clock::now();
    const auto hourAgo = now - std::chrono::hours(1);
    std::lock_guard lock(quotaMutex);
    // Addresses with no upload in the last hour are swept out only once the map has grown past
    // 4096 entries. Times are appended in order, so back() is the newest.
    if (recentUploads.size() > 4096)
      std::erase_if(recentUploads, [&](const auto& e) { return e.second.empty() || e.second.back() <= hourAgo; });
    auto& times = recentUploads[address];
    while (!times.empty() && times.front() <= hourAgo) times.pop_front();
    if (times.size() >= options.maxUploadsPerAddressPerHour) return http::status::too_many_requests;
    // Compared by subtraction so that no sum can overflow; the first test keeps the subtraction
    // from wrapping. With a limit of 100 and 90 stored, 10 more bytes pass (90 > 90 is false) and
    // 11 are refused (90 > 89).
    if (bytes > options.maxStoredBytes || storedBytes > options.maxStoredBytes - bytes)
      return http::status::insufficient_storage;
    // Both limits are tested before either is charged, so a refusal uses up nothing.
    times.push_back(now);
    storedBytes += bytes;
    return std::nullopt;
  }
  void Release(const std::string& address, uint64_t bytes) {
    std::lock_guard lock(quotaMutex);
    // Capped at what is stored, because the unsigned count would wrap below zero.
    storedBytes -= std::min(storedBytes, bytes);
    if (auto it = recentUploads.find(address); it != recentUploads.end() && !it->second.empty())
      it->second.pop_back();
  }

  // Serves one request at a time. The pending handler's shared pointer keeps it alive; once no
  // handler holds it, it is destroyed and its weak entry in `connections` expires.
  struct Connection : std::enable_shared_from_this<Connection> {
    Connection(std::shared_ptr<Impl> impl, tcp::socket socket)
        : impl(std::move(impl)), stream(std::make_shared<beast::tcp_stream>(std::move(socket))) {}
    std::shared_ptr<Impl> impl;
    std::shared_ptr<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;

    void Read() {
      // A parser serves one message only, so each request gets a new one. `buffer` is kept, as it
      // may already hold the start of the next request.
      parser.emplace();
      parser->body_limit(impl->options.maxUploadBytes);
      parser->header_limit(16 * 1024);
      // One deadline for the wait on a kept-alive connection, the read and the reply, since
      // nothing renews it before the next Read. Counting in milliseconds keeps fractions: 0.5
      // seconds becomes 500.
      stream->expires_after(std::chrono::milliseconds(static_cast<int64_t>(impl->options.idleTimeoutSeconds * 1000)));
      http::async_read(*stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec == http::error::body_limit) {
          self->impl->refused++;
          // The rest of the body is still unread on the socket, so the connection cannot carry
          // another request and is closed after the reply.
          self->Reply(http::status::payload_too_large, "Picture too large", false);
          return;
        }
        if (ec) return self->Close();
        self->Handle(self->parser->get());
      });
    }

    // `req` lives in `parser` and is valid only until the next Read replaces it.
    void Handle(const http::request<http::string_body>& req) {
      const std::string target(req.target());
      const bool keepAlive = req.keep_alive();
      // The whole target is compared, so a query string after the path leads to "Not found".
      if (target == kUploadPath) {
        if (req.method() != http::verb::post) return Refuse(http::status::method_not_allowed, "POST only", keepAlive);
        return Upload(req, keepAlive);
      }
      if (target.rfind(kFilesPrefix, 0) == 0) {
        if (req.method() != http::verb::get) return Refuse(http::status::method_not_allowed, "GET only", keepAlive);
        return Download(target.substr(kFilesPrefix.size()), keepAlive);
      }
      Refuse(http::status::not_found, "Not found", keepAlive);
    }

    void Upload(const http::request<http::string_body>& req, bool keepAlive) {
      const auto boundary = detail::FormBoundary(std::string(req[http::field::content_type]));
      if (!boundary) return Refuse(http::status::bad_request, "Expected a multipart form", keepAlive);
      const auto parts = detail::ParseForm(req.body(), *boundary);
      if (!parts) return Refuse(http::status::bad_request, "Malformed form", keepAlive);
      const detail::FormPart* file = nullptr;
      const detail::FormPart* extension = nullptr;
      for (const auto& p : *parts) {
        // The first part of each name counts; later duplicates are ignored.
        if (p.name == "file" && !file) file = &p;
        if (p.name == "extensions" && !extension) extension = &p;
      }
      if (!file) return Refuse(http::status::bad_request, "No file", keepAlive);
      if (!extension || extension->body != "jpg")
        return Refuse(http::status::bad_request, "Unsupported extension", keepAlive);
      if (auto bad = CheckJpeg(file->body, impl->options.maxPictureSide))
        return Refuse(http::status::bad_request, *bad, keepAlive);
      // Only the picture is kept: whatever follows its end marker is dropped.
      const size_t end = JpegEnd(file->body);
      if (end == 0) return Refuse(http::status::bad_request, "Damaged JPEG picture", keepAlive);
      beast::error_code peerError;
      const auto peer = stream->socket().remote_endpoint(peerError);
      // Peers whose address cannot be read share one quota entry.
      const std::string address = peerError ? std::string() : peer.address().to_string();
      // Charges the bytes that will be written, not the size of the part: 5000 bytes whose picture
      // ends at 4200 cost 4200. From here on, each failure has to call Release.
      if (const auto spent = impl->Reserve(address, end)) {
        const bool perAddress = *spent == http::status::too_many_requests;
        impl->limits.Note(perAddress ? "upload quota of an address spent" : "picture folder full");
        return Refuse(*spent, perAddress ? "Too many pictures, try again later" : "No room for pictures", keepAlive);
      }
      // The stored name is the server's own; the request's file name is never used.
      const std::string id = NewImageId();
      const auto path = impl->options.folder / (id + ".jpg");
      // Written under another extension in the same folder and then renamed, so a half-written
      // picture never has a name that Download opens or Start counts.
      const auto temp = impl->options.folder / (id + ".tmp");
      {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(file->body.data(), static_cast<std::streamsize>(end));
        // Buffered bytes may fail only when they reach the file, so the stream is flushed before
        // it is tested. A failed open shows up in the same test.
        out.flush();
        if (!out) {
          // Closed first, because some platforms do not remove a file that is still open.
          out.close();
          std::error_code removeError;
          std::filesystem::remove(temp, removeError);
          impl->Release(address, end);
          return Refuse(http::status::internal_server_error, "Cannot store picture", keepAlive);
        }
      }
      std::error_code ec;
      std::filesystem::rename(temp, path, ec);
      if (ec) {
        std::filesystem::remove(temp, ec);
        impl->Release(address, end);
        return Refuse(http::status::internal_server_error, "Cannot store picture", keepAlive);
      }
      impl->uploads++;
      Reply(http::status::ok, id, keepAlive, "text/plain");
    }

    void Download(const std::string& name, bool keepAlive) {
      // Only "<id>.jpg" with an id of our own form names a file; nothing else reaches the disk.
      constexpr std::string_view ext = ".jpg";
      // The length test comes first, as a shorter name would make the subtraction wrap. A name
      // that passes has 32 + 4 = 36 characters.
      if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0 ||
          !IsImageId(name.substr(0, name.size() - ext.size())))
        return Refuse(http::status::not_found, "Not found", keepAlive);
      std::ifstream in(impl->options.folder / name, std::ios::binary);
      if (!in) return Refuse(http::status::not_found, "Not found", keepAlive);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      impl->downloads++;
      Reply(http::status::ok, std::move(bytes), keepAlive, "image/jpeg");
    }

    void Refuse(http::status status, std::string text, bool keepAlive) {
      impl->refused++;
      Reply(status, std::move(text), keepAlive);
    }

    void Reply(http::status status, std::string body, bool keepAlive, const char* type = "text/plain") {
      // The response is a member because the asynchronous write uses it until it completes, so
      // only one reply may be under way.
      response = {};
      response.version(11);
      response.result(status);
      response.set(http::field::server, "korvask-images");
      response.set(http::field::content_type, type);
      response.keep_alive(keepAlive);
      response.body() = std::move(body);
      // Sets Content-Length from the body, so it has to follow the body.
      response.prepare_payload();
      http::async_write(*stream, response, [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
        // With `stopped` set, the connection ends here instead of waiting for another request.
        if (ec || !keepAlive || self->impl->stopped) return self->Close();
        self->Read();
      });
    }

    void Close() {
      // Errors are ignored, since the peer may have closed the connection already.
      beast::error_code ec;
      stream->socket().shutdown(tcp::socket::shutdown_both, ec);
      stream->socket().close(ec);
    }
  };

  void Accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
      // Closing the acceptor completes the pending accept with an error; this test then ends the
      // loop and lets go of Impl.
      if (self->stopped) return;
      if (!ec) {
        std::lock_guard lock(self->connectionsMutex);
        // Streams that are gone are removed first, so the limit counts living ones only.
        std::erase_if(self->connections, [](const auto& w) { return w.expired(); });
        if (self->connections.size() >= self->options.maxConnections) {
          self->limits.Note("too many connections (" + std::to_string(self->options.maxConnections) + ")");
          beast::error_code ignored;
          socket.close(ignored);
        } else {
          auto c = std::make_shared<Connection>(self, std::move(socket));
          self->connections.push_back(c->stream);
          // The posted handler owns the connection until Read takes its own reference;
          // `connections` would not keep it alive.
          asio::post(self->io, [c] { c->Read(); });
        }
      }
      self->Accept();
    });
  }

  void Shutdown() {
    beast::error_code ec;
    acceptor.close(ec);
    std::lock_guard lock(connectionsMutex);
    // Closing a socket makes its pending read or write complete with an error, after which its
    // handler drops the connection.
    for (auto& w : connections)
      if (auto s = w.lock()) s->socket().close(ec);
    connections.clear();
  }
};

ImageServer::ImageServer(asio::io_context& io, ImageServerOptions options)
    : impl_(std::make_shared<Impl>(io, std::move(options))) {}

ImageServer::~ImageServer() { Stop(); }

void ImageServer::Start() {
  std::filesystem::create_directories(impl_->options.folder);
  {
    // Pictures stored by earlier runs count against the folder's quota.
    std::error_code ec;
    uint64_t bytes = 0;
    // The error_code forms do not throw: an unreadable folder ends the count early, and a file
    // whose size cannot be read is left out.
    for (std::filesystem::directory_iterator it(impl_->options.folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".jpg") {
        std::error_code sizeError;
        const auto size = it->file_size(sizeError);
        if (!sizeError) bytes += size;
      }
    std::lock_guard lock(impl_->quotaMutex);
    impl_->storedBytes = bytes;
  }
  const tcp::endpoint endpoint(asio::ip::make_address(impl_->options.address), impl_->options.port);
  impl_->acceptor.open(endpoint.protocol());
  // Set between open and bind, so that a restart can take the port again while old connections are
  // still winding down.
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  // With port 0 the system picks the port, so it is known only after the bind.
  port_ = impl_->acceptor.local_endpoint().port();
  impl_->Accept();
}

void ImageServer::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (impl_->stopped.exchange(true)) return;
  // The acceptor and sockets belong to the io thread; close them there when it still runs.
  if (impl_->io.stopped()) {
    impl_->Shutdown();
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  asio::post(impl_->io, [impl = impl_, &done] {
    impl->Shutdown();
    done.set_value();
  });
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) impl_->Shutdown();
}

const std::filesystem::path& ImageServer::folder() const { return impl_->options.folder; }

bool ImageServer::IsImageId(const std::string& id) {
  // With only digits and a to f allowed, no dot or path separator can get into the file name that
  // Download builds. Upper-case digits are refused too.
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

int ImageServer::uploads() const { return impl_->uploads; }
int ImageServer::downloads() const { return impl_->downloads; }
// Counts the refusals that got a reply, bodies over the limit included; connections closed for
// being too many are not in it.
int ImageServer::refused() const { return impl_->refused; }

}  // namespace korvask::server
