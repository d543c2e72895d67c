#include "network/detail/web_request.h"

#include <random>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/util.h"

namespace Zandrel::detail {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

struct Url {
  std::string host;
  std::string port = "80";
  std::string target = "/";
};

std::optional<Url> ParseUrl(const std::string& url) {
  constexpr std::string_view scheme = "http://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  const std::string rest = url.substr(scheme.size());
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  Url out;
  if (slash != std::string::npos) out.target = rest.substr(slash);
  const size_t colon = authority.rfind(':');
  out.host = authority.substr(0, colon);
  if (colon != std::string::npos) out.port = authority.substr(colon + 1);
  if (out.host.empty() || out.port.empty() || out.port.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return out;
}

std::string Boundary() {
  std::mt19937_64 g{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string s = "----korvask";
  for (int i = 0; i < 24; ++i) s += digits[g() & 15];
  return s;
}

}  // namespace

WebRequest::Limits& WebRequest::DefaultLimits() {
  static Limits limits;
  return limits;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = std::move(url);
  r->limits_ = DefaultLimits();
  return r;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, std::vector<FormField> fields) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->method_ = "POST";
  r->url_ = std::move(url);
  r->limits_ = DefaultLimits();
  const std::string boundary = Boundary();
  r->contentType_ = "multipart/form-data; boundary=" + boundary;
  for (const auto& f : fields) {
    r->body_ += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.name + "\"";
    if (f.fileName) r->body_ += "; filename=\"" + *f.fileName + "\"";
    r->body_ += "\r\n";
    if (!f.contentType.empty()) r->body_ += "Content-Type: " + f.contentType + "\r\n";
    r->body_ += "\r\n";
    r->body_.append(f.data.begin(), f.data.end());
    r->body_ += "\r\n";
  }
  r->body_ += "--" + boundary + "--\r\n";
  return r;
}

void WebRequest::Send() {
  if (started_.exchange(true)) return;
  auto self = shared_from_this();
  Velmo::Core::Util::Run_newThread([self] { self->Run(); });
}

std::optional<std::string> WebRequest::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::string WebRequest::text() const {
  std::lock_guard lock(mutex_);
  return reply_;
}

std::vector<uint8_t> WebRequest::data() const {
  std::lock_guard lock(mutex_);
  return std::vector<uint8_t>(reply_.begin(), reply_.end());
}

int WebRequest::responseCode() const {
  std::lock_guard lock(mutex_);
  return code_;
}

void WebRequest::Finish(std::optional<std::string> error, int code, std::string body) {
  {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    code_ = code;
    reply_ = std::move(body);
  }
  done_ = true;
}

void WebRequest::Run() {
  const auto url = ParseUrl(url_);
  if (!url) return Finish("Malformed URL", 0, {});
  try {
    asio::io_context io;
    tcp::resolver resolver(io);
    beast::tcp_stream stream(io);
    const auto timeout = std::chrono::milliseconds(static_cast<int64_t>(limits_.timeoutSeconds * 1000));
    std::optional<std::string> failure;
    int code = 0;
    std::string body;

    resolver.async_resolve(url->host, url->port, [&](beast::error_code ec, tcp::resolver::results_type results) {
      if (ec) return void(failure = "Cannot resolve destination host");
      stream.expires_after(timeout);
      stream.async_connect(results, [&](beast::error_code ec, const tcp::endpoint&) {
        if (ec) return void(failure = ec == beast::error::timeout ? "Request timeout" : "Cannot connect to destination host");
        auto req = std::make_shared<http::request<http::string_body>>(
            method_ == "POST" ? http::verb::post : http::verb::get, url->target, 11);
        req->set(http::field::host, url->host + ":" + url->port);
        req->set(http::field::user_agent, "korvask");
        if (method_ == "POST") {
          req->set(http::field::content_type, contentType_);
          req->body() = body_;
        }
        req->prepare_payload();
        http::async_write(stream, *req, [&, req](beast::error_code ec, size_t) {
          if (ec) return void(failure = ec == beast::error::timeout ? "Request timeout" : "Failed to send the request");
          auto buffer = std::make_shared<beast::flat_buffer>();
          auto parser = std::make_shared<http::response_parser<http::string_body>>();
          parser->body_limit(limits_.maxReplyBytes);
          http::async_read(stream, *buffer, *parser, [&, buffer, parser](beast::error_code ec, size_t) {
            if (ec == http::error::body_limit) return void(failure = "Reply too large");
            if (ec) return void(failure = ec == beast::error::timeout ? "Request timeout" : "Failed to receive data");
            auto& res = parser->get();
            code = static_cast<int>(res.result_int());
            body = std::move(res.body());
            if (code < 200 || code >= 300)
              failure = "HTTP/1.1 " + std::to_string(code) + " " + std::string(res.reason());
          });
        });
      });
    });
    io.run();
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    Finish(std::move(failure), code, std::move(body));
  } catch (const std::exception& e) {
    Finish(std::string("Request failed: ") + e.what(), 0, {});
  }
}

}  // namespace Zandrel::detail
