#pragma once
// WebRequest: one HTTP exchange (a GET, or a POST of a body) run on a worker thread, for the
// server's "WebRequest:GET" requests and for picture transfers. Only http and https URLs are
// fetched; the whole exchange has a time-out and the reply body a size cap; redirects are not
// followed; https checks the peer's certificate. Poll isDone() on the main thread, then read
// error(), text() or data().
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backend {

class WebRequest {
 public:
  struct Options {
    std::chrono::milliseconds timeout{10000};
    size_t maxBodyBytes = 1 << 20;
  };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Settable limits of the run (tests make them small), taken by requests made without their own.
  static Options& Defaults();

  static std::shared_ptr<WebRequest> Get(std::string url, Headers headers = {},
                                         std::optional<Options> options = std::nullopt);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string contentType, std::string body,
                                          Headers headers = {}, std::optional<Options> options = std::nullopt);

  bool isDone() const { return done_.load(std::memory_order_acquire); }
  // The HTTP client's error text ("HTTP/1.1 404 Not Found", "Request timeout", "Cannot connect
  // to destination host"...); none on a 2xx reply.
  std::optional<std::string> error() const;
  // The body of a 2xx reply.
  std::string text() const;
  std::vector<uint8_t> data() const;
  // The reply's status; 0 when none came.
  int responseCode() const;

 private:
  struct Exchange {
    std::string method, url, contentType, body;
    Headers headers;
    Options options;
  };
  static std::shared_ptr<WebRequest> Start(Exchange exchange);
  void Run(const Exchange& exchange);
  void Finish(std::optional<std::string> error, int code, std::string body);

  mutable std::mutex lock_;
  std::optional<std::string> error_;
  int code_ = 0;
  std::string text_;
  std::atomic<bool> done_{false};
};

}  // namespace backend
