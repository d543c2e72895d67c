#pragma once
// A small HTTP server on a loopback port for the client's web requests: "/ok" answers a text,
// "/missing" 404, "/big" a large body (also "/chunked", without a declared length), "/slow" answers only after a while.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace backend_testing {

class HttpFixtureServer {
 public:
  HttpFixtureServer() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~HttpFixtureServer() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }
  int requests() const { return requests_; }
  std::string lastAccept() const {
    std::lock_guard lock(mutex_);
    return lastAccept_;
  }

 private:
  void Accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
      if (ec) return;
      auto s = std::make_shared<Conn>(std::move(socket));
      Serve(s);
      Accept();
    });
  }
  struct Conn {
    explicit Conn(boost::asio::ip::tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
    boost::asio::ip::tcp::socket socket;
    boost::asio::steady_timer timer;
    boost::beast::flat_buffer buffer;
    boost::beast::http::request<boost::beast::http::string_body> request;
    boost::beast::http::response<boost::beast::http::string_body> response;
  };
  void Serve(const std::shared_ptr<Conn>& c) {
    namespace http = boost::beast::http;
    http::async_read(c->socket, c->buffer, c->request, [this, c](boost::system::error_code ec, size_t) {
      if (ec) return;
      ++requests_;
      {
        std::lock_guard lock(mutex_);
        lastAccept_ = std::string(c->request[http::field::accept]);
      }
      const std::string target(c->request.target());
      c->response.version(11);
      c->response.keep_alive(false);
      if (target == "/ok") {
        c->response.result(http::status::ok);
        c->response.body() = "hello from the web";
      } else if (target == "/big" || target == "/chunked") {
        c->response.result(http::status::ok);
        c->response.body() = std::string(64 * 1024, 'x');
      } else {
        c->response.result(http::status::not_found);
        c->response.body() = "no";
      }
      c->response.prepare_payload();
      if (target == "/chunked") c->response.chunked(true);
      auto write = [c] {
        http::async_write(c->socket, c->response, [c](boost::system::error_code, size_t) {
          boost::system::error_code ignored;
          c->socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        });
      };
      if (target == "/slow") {
        c->timer.expires_after(std::chrono::seconds(3));
        c->timer.async_wait([write](boost::system::error_code) { write(); });
      } else {
        write();
      }
    });
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::string lastAccept_;
};

}  // namespace backend_testing
