#pragma once
// A plain HTTP/1.1 request run on a worker thread, polled from the main thread (a routine
// waits frame by frame until isDone). http:// URLs only; the reply is capped in size and the
// whole exchange in time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Zandrel::detail {

struct FormField {
  std::string name;
  std::vector<uint8_t> data;
  std::optional<std::string> fileName;  // set for a file field
  std::string contentType;              // of a file field
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  struct Limits {
    double timeoutSeconds = 30;
    size_t maxReplyBytes = size_t{16} << 20;
  };
  static Limits& DefaultLimits();

  static std::shared_ptr<WebRequest> Get(std::string url);
  // A multipart/form-data POST of the fields in order.
  static std::shared_ptr<WebRequest> PostForm(std::string url, std::vector<FormField> fields);

  // Starts the exchange on a "VELMO" thread (once).
  void Send();
  bool isDone() const { return done_; }
  // After isDone: none on success (a 2xx reply), else the error text: "HTTP/1.1 <code>
  // <reason>" for an error status, or the connection's failure.
  std::optional<std::string> error() const;
  std::string text() const;
  std::vector<uint8_t> data() const;
  int responseCode() const;

 private:
  WebRequest() = default;
  void Run();
  void Finish(std::optional<std::string> error, int code, std::string body);

  std::string method_ = "GET";
  std::string url_;
  std::string contentType_;
  std::string body_;
  Limits limits_;
  std::atomic<bool> started_{false};
  std::atomic<bool> done_{false};
  mutable std::mutex mutex_;
  std::optional<std::string> error_;
  int code_ = 0;
  std::string reply_;
};

}  // namespace Zandrel::detail
