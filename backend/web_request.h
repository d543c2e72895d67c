#pragma once
// WebRequest: an HTTP GET of a URL as text, run on a worker thread, for the server's
// "WebRequest:GET" requests. Only http and https URLs are fetched; the whole exchange has a
// time-out and the body a size cap; redirects are not followed; https checks the peer's
// certificate. Poll isDone() on the main thread, then read error() or text().
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WebRequest {
 public:
  struct Options {
    std::chrono::milliseconds timeout{10000};
    size_t maxBodyBytes = 1 << 20;
  };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Settable limits (tests make them small).
  static Options& Defaults();

  static std::shared_ptr<WebRequest> Get(std::string url, Headers headers);

  bool isDone() const { return done_.load(std::memory_order_acquire); }
  // The HTTP client's error text ("HTTP/1.1 404 Not Found", a network error...); none on success.
  std::optional<std::string> error() const;
  std::string text() const;

 private:
  void Run(const std::string& url, const Headers& headers, Options options);
  void Finish(std::optional<std::string> error, std::string body);

  mutable std::mutex lock_;
  std::optional<std::string> error_;
  std::string text_;
  std::atomic<bool> done_{false};
};
