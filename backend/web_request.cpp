/*
 * Runs an HTTP exchange to its end on a worker thread and publishes the result through a flag.
 * Start hands the request to the thread, where Run parses the URL and drives a private io_context
 * until the Fetch coroutine has resolved, connected and, through Exchange, sent the request and
 * read the reply. Failures travel as exceptions up to Run, which turns them into error texts for
 * Finish to store.
 */
#include "backend/web_request.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "core/util.h"
#include "engine/runtime.h"

namespace backend {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

struct Url {
  bool https = false;
  std::string host;
  std::string port;
  std::string target;
};

std::optional<Url> ParseUrl(const std::string& text) {
  Url url;
  std::string rest;
  auto lower = text.substr(0, 8);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("http://", 0) == 0) {
    rest = text.substr(7);
  } else if (lower.rfind("https://", 0) == 0) {
    url.https = true;
    rest = text.substr(8);
  } else {
    return std::nullopt;
  }
  const size_t slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  url.target = slash == std::string::npos ? "/" : rest.substr(slash);
  // Done before the cut below, so that a target of only "#x" ends as "/" and not as an empty
  // string.
  if (!url.target.empty() && url.target[0] != '/') url.target = "/" + url.target;
  if (const size_t hash = url.target.find('#'); hash != std::string::npos) url.target.resize(hash);
  if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    // The brackets of an IPv6 literal are dropped: "[::1]:8080" gives "::1" and "8080". Splitting
    // at the last colon would break "[::1]".
    url.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      url.port = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.rfind(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string::npos) url.port = authority.substr(colon + 1);
  }
  if (url.port.empty()) url.port = url.https ? "443" : "80";
  if (url.host.empty() || url.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // The target goes into the request line as it stands, where a space or line break would end it
  // early. The cast keeps bytes from 0x80 up from comparing as negative.
  for (const char c : url.target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  return url;
}

struct Outcome {
  std::optional<std::string> error;
  int code = 0;
  std::string body;
};

struct Call {
  Url url;
  std::string method, contentType, body;
  WebRequest::Headers headers;
  WebRequest::Options options;
};

// Arguments by value: a coroutine must not keep references to its caller's frame.
template <class Stream>
asio::awaitable<Outcome> Exchange(Stream& stream, Call call) {
  http::request<http::string_body> request{call.method == "POST" ? http::verb::post : http::verb::get, call.url.target,
                                           11};
  const bool defaultPort = call.url.port == (call.url.https ? "443" : "80");
  request.set(http::field::host, defaultPort ? call.url.host : call.url.host + ":" + call.url.port);
  request.set(http::field::user_agent, "korvask");
  // set replaces a field of the same name, so a caller's Host or User-Agent wins over the two
  // above. A POST's content type is set afterwards and wins over the caller's.
  for (const auto& [name, value] : call.headers) request.set(name, value);
  if (call.method == "POST") {
    request.set(http::field::content_type, call.contentType);
    request.body() = std::move(call.body);
  }
  request.prepare_payload();
  co_await http::async_write(stream, request, asio::use_awaitable);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  const size_t maxBodyBytes = call.options.maxBodyBytes;
  parser.body_limit(maxBodyBytes);
  parser.header_limit(16 * 1024);
  // The header is read on its own so that a declared length can be refused before the body is
  // fetched: under the default cap of 1,048,576 bytes, a declared 2,000,000 throws below.
  co_await http::async_read_header(stream, buffer, parser, asio::use_awaitable);
  // The parser's own limit misses a declared length over it; check that here.
  if (const auto length = parser.content_length(); length && *length > maxBodyBytes)
    throw beast::system_error(http::error::body_limit);
  co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
  Outcome outcome;
  const unsigned status = parser.get().result_int();
  outcome.code = static_cast<int>(status);
  if (status < 200 || status >= 300)
    outcome.error = "HTTP/1.1 " + std::to_string(status) + " " + std::string(parser.get().reason());
  else
    outcome.body = std::move(parser.get().body());
  co_return outcome;
}

// A failure of one step, told by the step it happened in.
struct StepFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole exchange; every step runs under the one deadline of the lowest stream layer.
asio::awaitable<Outcome> Fetch(Call call) {
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  beast::tcp_stream tcpStream(executor);
  asio::steady_timer resolveDeadline(executor, call.options.timeout);
  resolveDeadline.async_wait([&](beast::error_code ec) {
    // ec is set when the timer is cancelled or destroyed, as after a failed lookup. The handler
    // may then run when this frame and its resolver are gone, so it must not touch them.
    if (!ec) resolver.cancel();
  });
  tcp::resolver::results_type endpoints;
  try {
    endpoints = co_await resolver.async_resolve(call.url.host, call.url.port, asio::use_awaitable);
  } catch (const beast::system_error& e) {
    // Only the timer above cancels the lookup, so an abort is reported as a timeout.
    if (e.code() == asio::error::operation_aborted) throw beast::system_error(beast::error::timeout);
    throw StepFailure("Cannot resolve destination host");
  }
  resolveDeadline.cancel();
  // Set once: connect, handshake, write and read all draw on this one deadline, which starts after
  // the lookup.
  tcpStream.expires_after(call.options.timeout);
  // Generic because plain calls pass the TCP stream and https calls the layer under TLS. A timeout
  // passes through unchanged, so that Run can tell it from a refused connection.
  const auto connect = [](auto& lowest, const tcp::resolver::results_type& to) -> asio::awaitable<void> {
    try {
      co_await lowest.async_connect(to, asio::use_awaitable);
    } catch (const beast::system_error& e) {
      if (e.code() == beast::error::timeout) throw;
      throw StepFailure("Cannot connect to destination host");
    }
  };
  if (!call.url.https) {
    co_await connect(tcpStream, endpoints);
    Outcome outcome = co_await Exchange(tcpStream, std::move(call));
    beast::error_code ec;
    tcpStream.socket().shutdown(tcp::socket::shutdown_both, ec);
    co_return outcome;
  }
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.set_default_verify_paths();
  tls.set_verify_mode(asio::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(std::move(tcpStream), tls);
  if (!SSL_set_tlsext_host_name(stream.native_handle(), call.url.host.c_str()))
    throw beast::system_error(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
  // verify_peer alone would accept a valid certificate of another host; this also requires it to
  // match the host asked for. Must be in place before the handshake.
  stream.set_verify_callback(asio::ssl::host_name_verification(call.url.host));
  co_await connect(beast::get_lowest_layer(stream), endpoints);
  co_await stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
  Outcome outcome = co_await Exchange(stream, std::move(call));
  co_return outcome;
}

}  // namespace

namespace {
struct RequestDefaults {
  WebRequest::Options options;
};
}  // namespace

WebRequest::Options& WebRequest::Defaults() { return engine::State<RequestDefaults>().options; }

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Headers headers, std::optional<Options> options) {
  // value_or copies the defaults now, so later changes to them don't reach this request.
  return Start({"GET", std::move(url), {}, {}, std::move(headers), options.value_or(Defaults())});
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string contentType, std::string body,
                                             Headers headers, std::optional<Options> options) {
  return Start({"POST", std::move(url), std::move(contentType), std::move(body), std::move(headers),
                options.value_or(Defaults())});
}

std::shared_ptr<WebRequest> WebRequest::Start(Exchange exchange) {
  auto request = std::make_shared<WebRequest>();
  // The thread's function shares ownership of the request, so a caller may drop its pointer; the
  // exchange still runs to its end.
  Velmo::Core::Util::Run_newThread([request, exchange = std::move(exchange)] { request->Run(exchange); });
  return request;
}

void WebRequest::Run(const Exchange& exchange) {
  const auto url = ParseUrl(exchange.url);
  if (!url) {
    Finish("Unsupported URL", 0, {});
    return;
  }
  asio::io_context io;
  std::optional<Outcome> outcome;
  std::exception_ptr failure;
  Call call{*url, exchange.method, exchange.contentType, exchange.body, exchange.headers, exchange.options};
  asio::co_spawn(io, Fetch(std::move(call)), [&](std::exception_ptr e, Outcome result) {
    // An exception from Fetch arrives here and not out of run(); result is then only a default
    // Outcome and is ignored.
    failure = e;
    if (!e) outcome = std::move(result);
  });
  io.run();
  if (outcome) {
    Finish(std::move(outcome->error), outcome->code, std::move(outcome->body));
    return;
  }
  // Rethrown to sort the failure by type. The std::exception handler must stay last, since the
  // other two types derive from it.
  try {
    if (failure) std::rethrow_exception(failure);
    Finish("Request failed", 0, {});
  } catch (const StepFailure& e) {
    Finish(e.what(), 0, {});
  } catch (const beast::system_error& e) {
    if (e.code() == beast::error::timeout || e.code() == asio::error::operation_aborted)
      Finish("Request timeout", 0, {});
    else if (e.code() == http::error::body_limit)
      Finish("Response too large", 0, {});
    else
      Finish(e.code().message(), 0, {});
  } catch (const std::exception& e) {
    Finish(e.what(), 0, {});
  }
}

void WebRequest::Finish(std::optional<std::string> error, int code, std::string body) {
  {
    std::lock_guard lock(lock_);
    error_ = std::move(error);
    code_ = code;
    text_ = std::move(body);
  }
  // Raised after the fields are stored: the release pairs with the acquire in isDone(), so a
  // reader that sees true finds the whole result. Before that, error() returns none, just as on
  // success.
  done_.store(true, std::memory_order_release);
}

std::optional<std::string> WebRequest::error() const {
  std::lock_guard lock(lock_);
  return error_;
}

std::string WebRequest::text() const {
  std::lock_guard lock(lock_);
  return text_;
}

std::vector<uint8_t> WebRequest::data() const {
  std::lock_guard lock(lock_);
  return std::vector<uint8_t>(text_.begin(), text_.end());
}

int WebRequest::responseCode() const {
  std::lock_guard lock(lock_);
  return code_;
}

}  // namespace backend
