// The local backend holding many logged-in clients on loopback. The backend runs in a child
// process of its own, so its memory and CPU are its own; the clients are driven from this
// process on one io thread, each speaking the real client's link, session and message protocol
// (the client's own protocol cores, with sockets of the driver's). Each client logs in with an
// account of its own and then sends one request a second ("ServerTime"); the request time is
// from the request leaving the driver to its answer arriving.
//
// A second child runs one real message connection to the loaded backend with its main thread at
// 60 frames a second and nothing to send, and reports the share of one core it used.
//
// Counters: request p50/p99/max in ms, the backend's resident memory (total and per client), the
// backend's share of one core under the request load, the idle client's share of one core, and
// the baseline: the same clients' round trip through a raw echo process at the same rate
// (ratio_p99_vs_raw = our p99 over the echo's p99).
//
// A second benchmark: 1,000 logged-in clients sending one request a second while 1,000 new
// accounts register and log in (a login storm), once alone and once beside a client that floods
// requests and never reads its replies; the honest clients' p99 of the two runs is compared
// (ratio_p99_flood_vs_quiet).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "core/game_connection.h"
#include "core/link_state.h"
#include "core/message_codec.h"
#include "core/sticky_session.h"
#include "core/util.h"
#include "engine/engine.h"
#include "server/detail/account_store.h"
#include "server/detail/backend_db.h"
#include "server/local_backend.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using Velmo::Core::LinkState;
using Velmo::Core::MessageCodec;
using Velmo::Core::StickySession;

double Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// --- the processes ---------------------------------------------------------------------------

// A process's resident memory in KiB and its CPU seconds so far, from /proc.
struct ProcessUse {
  double rssKib = 0;
  double cpuSeconds = 0;
};
ProcessUse UseOf(pid_t pid) {
  ProcessUse use;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) use.rssKib = std::atof(line.c_str() + 6);
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');  // the name may hold spaces
  if (close != std::string::npos) {
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) {
        stime = std::atof(field.c_str());
        break;
      }
    }
    use.cpuSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return use;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
bool ReadAll(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A child process that reports a port through a pipe and runs until this side closes its stop
// pipe (or its body returns).
struct Child {
  static std::vector<int>& ParentEnds() {
    static std::vector<int> ends;
    return ends;
  }
  pid_t pid = -1;
  int fromChild = -1;  // the child's reports
  int toChild = -1;    // closing it stops the child

  template <class Body>
  static Child Start(Body&& body) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      close(up[0]);
      close(down[1]);
      // The pipe ends of children started before this one stay theirs alone, so closing a
      // stop pipe reaches its child.
      for (const int fd : ParentEnds()) close(fd);
      const int rc = body(up[1], down[0]);
      std::fflush(nullptr);
      _exit(rc);
    }
    close(up[1]);
    close(down[0]);
    ParentEnds().push_back(up[0]);
    ParentEnds().push_back(down[1]);
    return Child{pid, up[0], down[1]};
  }
  // Closes the stop pipe and waits for the child; true when it exited with 0.
  bool Finish() {
    if (pid <= 0) return false;
    close(toChild);
    close(fromChild);
    std::erase(ParentEnds(), toChild);
    std::erase(ParentEnds(), fromChild);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// The local backend over `folder`: reports its port, serves until told to stop.
int RunBackend(const std::filesystem::path& folder, size_t clients, int report, int stop) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  korvask::server::LocalBackendOptions options;
  options.backend.dataFolder = folder;
  options.server.maxConnections = clients + 64;  // the default cap is for a small server
  korvask::server::LocalBackend backend(options);
  std::string error;
  uint16_t port = 0;
  if (backend.Start(&error)) port = backend.Port();
  if (!WriteAll(report, &port, sizeof port) || port == 0) return 1;
  char byte;
  while (read(stop, &byte, 1) > 0) {
  }
  backend.Stop();
  return 0;
}

// A raw echo of length-prefixed messages on one thread: the baseline's peer.
int RunEcho(int report, int stop) {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  struct Peer : std::enable_shared_from_this<Peer> {
    explicit Peer(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<uint8_t, 4096> in{};
    void Read() {
      socket.async_read_some(asio::buffer(in), [self = shared_from_this()](boost::system::error_code ec, size_t n) {
        if (ec) return;
        // Echoed as read: the driver's messages are whole and one at a time per client.
        auto copy = std::make_shared<std::vector<uint8_t>>(self->in.begin(), self->in.begin() + static_cast<long>(n));
        asio::async_write(self->socket, asio::buffer(*copy), [self, copy](boost::system::error_code e, size_t) {
          if (!e) self->Read();
        });
      });
    }
  };
  std::function<void()> accept = [&] {
    acceptor.async_accept([&](boost::system::error_code ec, tcp::socket s) {
      if (!ec) {
        s.set_option(tcp::no_delay(true));
        std::make_shared<Peer>(std::move(s))->Read();
      }
      accept();
    });
  };
  accept();
  const uint16_t port = acceptor.local_endpoint().port();
  if (!WriteAll(report, &port, sizeof port)) return 1;
  std::thread waiter([&] {
    char byte;
    while (read(stop, &byte, 1) > 0) {
    }
    asio::post(io, [&] { io.stop(); });
  });
  io.run();
  waiter.join();
  return 0;
}

// One real message connection, idle, with 60 frames a second on its main thread: waits for the
// port, connects, and reports the share of one core it used over five seconds (as a double).
int RunIdleClient(int report, int start) {
  uint16_t port = 0;
  if (!ReadAll(start, &port, sizeof port)) return 1;
  engine::Runtime::Reset();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  Velmo::Core::Util::Init();
  double share = -1;
  {
    Velmo::Core::GameConnection connection;
    bool up = false;
    connection.OnConnectedToServer.Subscribe([&up] { up = true; });
    connection.Connect("127.0.0.1", port, "Backend");
    const auto frame = std::chrono::microseconds(16667);
    auto next = Clock::now();
    const auto give_up = next + std::chrono::seconds(20);
    while (!up && Clock::now() < give_up) {
      engine::Loop::Frame(1.0f / 60);
      std::this_thread::sleep_until(next += frame);
    }
    if (up) {
      const auto cpu = [] {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
      };
      const double cpu0 = cpu(), wall0 = Seconds();
      for (int i = 0; i < 300; ++i) {
        engine::Loop::Frame(1.0f / 60);
        std::this_thread::sleep_until(next += frame);
      }
      share = (cpu() - cpu0) / (Seconds() - wall0);
      if (connection.Status() != Velmo::Core::ConnectionStatus::Connected) share = -1;
    }
    connection.Disconnect(true);
  }
  engine::Runtime::Reset();
  return WriteAll(report, &share, sizeof share) && share >= 0 ? 0 : 1;
}

// --- the driver ------------------------------------------------------------------------------

struct Figures {
  int loggedIn = 0;
  int ended = 0;
  int64_t requests = 0;
  int64_t answered = 0;
  std::vector<float> latencyMs;
  double connectSeconds = 0;
  int stormIn = 0;          // new accounts registered and logged in during the load
  double stormSeconds = 0;  // from the load's start to the last of them
  int64_t floodSent = 0;    // requests the flooding client got onto its socket
  bool floodDropped = false;
};

class Driver;

// One client: its socket, the link and session protocol cores, and the requests it waits on.
class Client {
 public:
  // Honest: logs in with its token, then one request a second. Storm: registers a new account,
  // then logs in with it. Flood: logs in, then sends requests as fast as its socket takes them
  // and never reads again.
  enum class Role { Honest, Storm, Flood };
  Client(Driver& driver, asio::io_context& io, int index, std::string token, bool raw, Role role = Role::Honest)
      : driver_(driver), socket_(io), index_(index), token_(std::move(token)), raw_(raw), role_(role) {}

  void Connect(const tcp::endpoint& at);
  void KeepAlive() {
    if (!raw_ && !ended_) Perform(link_.KeepAliveDue());
  }
  void Request(double now);
  // Flood: another burst of requests once the last one is on the socket.
  void Flood();
  bool LoggedIn() const { return loggedIn_; }
  bool Ended() const { return ended_; }
  void Close() {
    boost::system::error_code ec;
    socket_.close(ec);
  }

 private:
  void Read();
  void Write(std::span<const uint8_t> bytes);
  void Flush();
  void SendData(std::span<const uint8_t> frame) { Perform(link_.Send(frame)); }
  void SendMessage(const std::string& text);
  void SendLogin();
  void Perform(const LinkState::Actions& actions);
  void OnFrame(std::span<const uint8_t> frame);
  void OnText(const std::string& text, double now);
  void OnRaw(double now);
  void End();

  Driver& driver_;
  tcp::socket socket_;
  const int index_;
  std::string token_;
  const bool raw_;  // the baseline: length-prefixed messages to the raw echo
  const Role role_;
  bool flooding_ = false;
  LinkState link_;
  StickySession session_;
  int32_t number_ = 0;
  std::array<uint8_t, 8192> in_{};
  std::vector<uint8_t> rawIn_;
  std::vector<uint8_t> queued_, writing_;
  bool loggedIn_ = false, ended_ = false;
  int64_t nextRequest_ = 0;
  std::deque<std::pair<int64_t, double>> pending_;  // request number, time sent
};

class Driver {
 public:
  // `clients` honest clients with the given tokens (or raw echo clients), then `storm` new
  // accounts during the load and, when `flood`, one flooding client (the token after theirs).
  Driver(int clients, uint16_t port, const std::vector<std::string>& tokens, bool raw, pid_t peer, int storm = 0,
         bool flood = false)
      : endpoint_(asio::ip::make_address("127.0.0.1"), port), ticker_(io_), peer_(peer), honest_(clients) {
    for (int i = 0; i < clients; ++i)
      clients_.push_back(std::make_unique<Client>(*this, io_, i, raw ? std::string() : tokens[static_cast<size_t>(i)], raw));
    for (int i = 0; i < storm; ++i)
      clients_.push_back(std::make_unique<Client>(*this, io_, clients + i, std::string(), false, Client::Role::Storm));
    if (flood)
      flood_ = clients_
                   .emplace_back(std::make_unique<Client>(*this, io_, static_cast<int>(clients_.size()),
                                                          tokens[static_cast<size_t>(clients)], false, Client::Role::Flood))
                   .get();
  }

  // Connects and logs in every honest client (at most kInFlight at a time), then runs
  // `loadSeconds` of one request a second per honest client, with the storm and the flood from
  // the load's start; false when not every honest client got in.
  bool Run(double loadSeconds) {
    started_ = Seconds();
    for (int i = 0; i < kInFlight && next_ < honest_; ++i) ConnectNext();
    tickAt_ = Clock::now();
    Tick(loadSeconds);
    io_.run();
    for (auto& c : clients_) c->Close();
    return figures_.loggedIn == honest_;
  }

  void LoggedIn(Client::Role role) {
    if (role == Client::Role::Storm) {
      ++figures_.stormIn;
      figures_.stormSeconds = Seconds() - loadStart;
    } else if (role == Client::Role::Honest) {
      ++figures_.loggedIn;
      if (figures_.loggedIn == honest_) figures_.connectSeconds = Seconds() - started_;
    }
    ConnectNext();
  }
  void EndedEarly(bool wasIn, Client::Role role) {
    if (role == Client::Role::Flood) {
      figures_.floodDropped = true;
      return;
    }
    ++figures_.ended;
    if (!wasIn) ConnectNext();
  }
  void Answered(double latencySeconds) {
    ++figures_.answered;
    if (loading_) figures_.latencyMs.push_back(static_cast<float>(latencySeconds * 1e3));
  }
  void Requested() { ++figures_.requests; }
  void Flooded(int n) { figures_.floodSent += n; }
  const Figures& figures() const { return figures_; }
  ProcessUse peerAtSteady, peerLoadStart, peerLoadEnd, selfLoadStart, selfLoadEnd;
  double loadStart = 0, loadEnd = 0;

 private:
  static constexpr int kInFlight = 128;  // below the server's cap on connections without a session
  static constexpr int kSlices = 100;  // a request tick every 10 ms: each client once a second

  // The honest clients first; the storm's only once the load has started.
  void ConnectNext() {
    const int64_t limit = loading_ || done_ ? std::ssize(clients_) - (flood_ ? 1 : 0) : honest_;
    if (next_ < limit) clients_[static_cast<size_t>(next_++)]->Connect(endpoint_);
  }

  // Every 10 ms: keep-alives for a 400th of the clients (each one every 4 s), and during the
  // load a request from a 100th of the honest ones.
  void Tick(double loadSeconds) {
    tickAt_ += std::chrono::milliseconds(10);
    ticker_.expires_at(tickAt_);
    ticker_.async_wait([this, loadSeconds](boost::system::error_code ec) {
      if (ec) return;
      const double now = Seconds();
      const int n = static_cast<int>(clients_.size());
      for (int i = static_cast<int>(ticks_ % 400); i < n; i += 400) clients_[static_cast<size_t>(i)]->KeepAlive();
      const bool allIn = figures_.loggedIn + figures_.ended >= honest_ && next_ >= honest_;
      if (!settled_ && (allIn || now - started_ > 300)) {
        settled_ = true;
        settleUntil_ = now + 2;  // a quiet pause after the logins before the memory figure
      } else if (settled_ && !loading_ && !done_ && now >= settleUntil_) {
        peerAtSteady = UseOf(peer_);
        peerLoadStart = peerAtSteady;
        selfLoadStart = UseOf(getpid());
        loading_ = true;
        loadStart = now;
        for (int i = 0; i < kInFlight; ++i) ConnectNext();
        if (flood_) flood_->Connect(endpoint_);
      } else if (loading_ && now - loadStart >= loadSeconds) {
        loading_ = false;
        done_ = true;
        loadEnd = now;
        peerLoadEnd = UseOf(peer_);
        selfLoadEnd = UseOf(getpid());
        drainUntil_ = now + 1;  // answers still on the way are counted, not timed
      } else if (done_ && now >= drainUntil_) {
        io_.stop();
        return;
      }
      if (loading_) {
        for (int i = static_cast<int>(ticks_ % kSlices); i < honest_; i += kSlices) clients_[static_cast<size_t>(i)]->Request(now);
        if (flood_) flood_->Flood();
      }
      ++ticks_;
      Tick(loadSeconds);
    });
  }

  asio::io_context io_;
  tcp::endpoint endpoint_;
  asio::steady_timer ticker_;
  Clock::time_point tickAt_;
  pid_t peer_;
  const int honest_;
  std::vector<std::unique_ptr<Client>> clients_;
  Client* flood_ = nullptr;
  int64_t next_ = 0;
  int64_t ticks_ = 0;
  double started_ = 0, settleUntil_ = 0, drainUntil_ = 0;
  bool settled_ = false, loading_ = false, done_ = false;
  Figures figures_;
};

void Client::Connect(const tcp::endpoint& at) {
  link_.BeginConnect(Seconds());
  socket_.async_connect(at, [this](boost::system::error_code ec) {
    if (ec) return End();
    socket_.set_option(tcp::no_delay(true));
    Read();
    if (raw_) {
      loggedIn_ = true;
      driver_.LoggedIn(role_);
      return;
    }
    Perform(link_.Opened(Seconds(), std::string("Backend"), std::nullopt));
  });
}

void Client::Read() {
  socket_.async_read_some(asio::buffer(in_), [this](boost::system::error_code ec, size_t n) {
    if (ec) return End();
    if (raw_) {
      rawIn_.insert(rawIn_.end(), in_.begin(), in_.begin() + static_cast<long>(n));
      OnRaw(Seconds());
    } else {
      Perform(link_.Receive(std::span<const uint8_t>(in_.data(), n), Seconds()));
    }
    if (!ended_ && !flooding_) Read();
  });
}

void Client::Write(std::span<const uint8_t> bytes) {
  queued_.insert(queued_.end(), bytes.begin(), bytes.end());
  if (writing_.empty()) Flush();
}

// Everything queued leaves in one write; what is queued meanwhile waits for the next.
void Client::Flush() {
  if (queued_.empty() || ended_) return;
  writing_.swap(queued_);
  asio::async_write(socket_, asio::buffer(writing_), [this](boost::system::error_code ec, size_t) {
    writing_.clear();
    if (ec) return End();
    Flush();
  });
}

void Client::SendMessage(const std::string& text) {
  const auto packet = MessageCodec::Encode(MessageCodec::kString, true, ++number_,
                                           std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const auto frame = session_.Guaranteed(packet, false);
  SendData(std::vector<uint8_t>(frame.begin(), frame.end()));
}

void Client::SendLogin() {
  SendMessage(json{{"type", "Request"},
                   {"data",
                    {{"name", "Login"},
                     {"id", "login"},
                     {"input", {{"LoginToken", token_}, {"Language", "English"}, {"Version", 1.0}}}}}}
                  .dump());
}

void Client::Flood() {
  if (!flooding_ || ended_ || !queued_.empty() || !writing_.empty()) return;
  constexpr int kBurst = 64;
  for (int i = 0; i < kBurst; ++i)
    SendMessage(json{{"type", "Request"},
                     {"data", {{"name", "ServerTime"}, {"id", "f" + std::to_string(++nextRequest_)}, {"input", json::object()}}}}
                    .dump());
  driver_.Flooded(kBurst);
}

void Client::Request(double now) {
  if (!loggedIn_ || ended_) return;
  const int64_t n = ++nextRequest_;
  pending_.emplace_back(n, now);
  driver_.Requested();
  if (raw_) {
    // The same size of request as the backend's, length-prefixed.
    std::string body = R"({"type":"Request","data":{"name":"ServerTime","id":")" + std::to_string(n) +
                       R"(","input":{}}})";
    const uint32_t size = static_cast<uint32_t>(body.size());
    std::vector<uint8_t> bytes(4 + body.size());
    std::memcpy(bytes.data(), &size, 4);
    std::memcpy(bytes.data() + 4, body.data(), body.size());
    Write(bytes);
    return;
  }
  SendMessage(json{{"type", "Request"}, {"data", {{"name", "ServerTime"}, {"id", std::to_string(n)}, {"input", json::object()}}}}
                  .dump());
}

void Client::Perform(const LinkState::Actions& actions) {
  for (const auto& a : actions) {
    switch (a.kind) {
      case LinkState::Action::Kind::Send: Write(a.bytes); break;
      case LinkState::Action::Kind::Connected: SendData(StickySession::OpenFrame()); break;
      case LinkState::Action::Kind::Packet: OnFrame(a.bytes); break;
      case LinkState::Action::Kind::End:
      case LinkState::Action::Kind::Dispose: End(); break;
      case LinkState::Action::Kind::StartKeepAlive:
      case LinkState::Action::Kind::LogError: break;
    }
    if (ended_) return;
  }
}

void Client::OnFrame(std::span<const uint8_t> frame) {
  StickySession::Received r;
  try {
    r = session_.Receive(frame);
  } catch (const std::exception&) {
    return End();
  }
  using Kind = StickySession::Received::Kind;
  if (r.ack && (r.kind == Kind::Messages || r.kind == Kind::Duplicate)) SendData(StickySession::AckFrame(*r.ack));
  if (r.kind == Kind::Opened && role_ == Role::Storm && token_.empty()) {
    SendMessage(json{{"type", "Request"}, {"data", {{"name", "Register"}, {"id", "register"}, {"input", {{"Language", "English"}}}}}}
                    .dump());
    return;
  }
  if (r.kind == Kind::Opened) {
    SendLogin();
    return;
  }
  if (r.kind != Kind::Messages) return;
  const double now = Seconds();
  for (const auto message : r.messages) {
    std::vector<MessageCodec::Message> decoded;
    try {
      decoded = MessageCodec::Decode(message);
    } catch (const std::exception&) {
      return End();
    }
    for (auto& m : decoded)
      if (m.kind != MessageCodec::kBytes) OnText(std::string(m.data.begin(), m.data.end()), now);
  }
}

void Client::OnText(const std::string& text, double now) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object() || message.value("type", "") != "Response") return;
  const auto data = message.find("data");
  if (data == message.end() || !data->is_object()) return;
  const std::string id = data->value("id", "");
  if (id == "register") {
    const auto result = data->find("result");
    token_ = result != data->end() && result->is_object() ? result->value("LoginToken", "") : "";
    if (token_.empty()) return End();
    SendLogin();
    return;
  }
  if (id == "login") {
    const auto result = data->find("result");
    if (result != data->end() && result->is_object() && result->value("Status", "") == "Success" && !loggedIn_) {
      loggedIn_ = true;
      flooding_ = role_ == Role::Flood;
      driver_.LoggedIn(role_);
    } else if (!loggedIn_) {
      End();
    }
    return;
  }
  const auto result = data->find("result");
  if (result == data->end() || !result->is_object() || !result->contains("ServerTime_utc")) return;
  const int64_t n = std::atoll(id.c_str());
  while (!pending_.empty() && pending_.front().first < n) pending_.pop_front();  // never answered
  if (!pending_.empty() && pending_.front().first == n) {
    driver_.Answered(now - pending_.front().second);
    pending_.pop_front();
  }
}

void Client::OnRaw(double now) {
  for (;;) {
    uint32_t size = 0;
    if (rawIn_.size() < 4) return;
    std::memcpy(&size, rawIn_.data(), 4);
    if (rawIn_.size() - 4 < size) return;
    rawIn_.erase(rawIn_.begin(), rawIn_.begin() + 4 + size);
    if (!pending_.empty()) {
      driver_.Answered(now - pending_.front().second);
      pending_.pop_front();
    }
  }
}

void Client::End() {
  if (ended_) return;
  ended_ = true;
  Close();
  driver_.EndedEarly(loggedIn_, role_);
}

double Percentile(std::vector<float> values, double p) {
  if (values.empty()) return NAN;
  const size_t k = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

// Raises this process's open-file limit to its hard limit (the children inherit it).
void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// `n` accounts in a new store in `folder`; their login tokens (none when the store failed).
std::vector<std::string> WriteAccounts(const std::filesystem::path& folder, int n, std::string* error) {
  korvask::server::BackendDatabase db;
  korvask::server::AccountStore store(db);
  std::vector<std::string> tokens;
  if (!db.Open(folder, error) || !store.Load(error)) return {};
  for (int i = 0; i < n; ++i) tokens.push_back(store.Create());
  if (!db.Begin(error) || !store.WriteTouched(error) || !db.Commit(error)) return {};
  store.Committed();
  return tokens;
}

// A scratch folder of its own, removed when it goes.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvask-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

void BM_BackendLoggedInClients(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  constexpr double kLoadSeconds = 20;
  RaiseFileLimit();
  const ScratchFolder scratch;
  const std::filesystem::path& folder = scratch.path;
  if (folder.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  // The accounts exist beforehand, written once, so the figures are of logged-in clients and
  // not of a registration storm.
  std::string error;
  const std::vector<std::string> tokens = WriteAccounts(folder, clients, &error);
  if (tokens.empty()) {
    state.SkipWithError(("accounts not written: " + error).c_str());
    return;
  }
  // Both children start before this process has any thread of its own.
  Child backend = Child::Start([&](int report, int stop) { return RunBackend(folder, static_cast<size_t>(clients), report, stop); });
  Child echo = Child::Start([](int report, int stop) { return RunEcho(report, stop); });
  Child idle = Child::Start([](int report, int start) { return RunIdleClient(report, start); });
  uint16_t port = 0, echoPort = 0;
  if (!ReadAll(backend.fromChild, &port, sizeof port) || port == 0 || !ReadAll(echo.fromChild, &echoPort, sizeof echoPort)) {
    state.SkipWithError("a peer did not start");
    backend.Finish(), echo.Finish(), idle.Finish();
    return;
  }

  for (auto _ : state) {
    Driver raw(clients, echoPort, tokens, true, echo.pid);
    const bool rawIn = raw.Run(kLoadSeconds);
    Driver ours(clients, port, tokens, false, backend.pid);
    const bool allIn = ours.Run(kLoadSeconds);
    // The idle client joins the backend still holding every client.
    double idleShare = -1;
    const bool idleRan = WriteAll(idle.toChild, &port, sizeof port) && ReadAll(idle.fromChild, &idleShare, sizeof idleShare);
    const Figures& f = ours.figures();
    const Figures& b = raw.figures();
    if (!allIn || !rawIn) {
      state.SkipWithError(("only " + std::to_string(f.loggedIn) + " clients logged in").c_str());
      break;
    }
    if (f.latencyMs.empty() || f.answered < f.requests * 99 / 100) {
      state.SkipWithError(("answered " + std::to_string(f.answered) + " of " + std::to_string(f.requests)).c_str());
      break;
    }
    const double p99 = Percentile(f.latencyMs, 0.99);
    const double baseP99 = Percentile(b.latencyMs, 0.99);
    state.counters["clients"] = clients;
    state.counters["login_s"] = f.connectSeconds;
    state.counters["requests"] = static_cast<double>(f.requests);
    state.counters["unanswered"] = static_cast<double>(f.requests - f.answered);
    state.counters["p50_ms"] = Percentile(f.latencyMs, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = *std::max_element(f.latencyMs.begin(), f.latencyMs.end());
    state.counters["raw_p99_ms"] = baseP99;
    state.counters["ratio_p99_vs_raw"] = p99 / baseP99;
    state.counters["rss_mib"] = ours.peerAtSteady.rssKib / 1024;
    state.counters["rss_kib_per_client"] = ours.peerAtSteady.rssKib / clients;
    state.counters["backend_core_pct"] =
        100 * (ours.peerLoadEnd.cpuSeconds - ours.peerLoadStart.cpuSeconds) / (ours.loadEnd - ours.loadStart);
    state.counters["driver_core_pct"] =
        100 * (ours.selfLoadEnd.cpuSeconds - ours.selfLoadStart.cpuSeconds) / (ours.loadEnd - ours.loadStart);
    state.counters["client_idle_core_pct"] = idleRan ? 100 * idleShare : -1;
    if (!idleRan) state.SkipWithError("the idle client did not connect");
  }
  if (!backend.Finish()) state.SkipWithError("the backend did not stop cleanly");
  echo.Finish();
  idle.Finish();
}
BENCHMARK(BM_BackendLoggedInClients)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

// Honest clients' requests during a login storm, without and then beside a flooding client,
// on one backend in one run.
void BM_LoginStormBesideAFlood(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int storm = static_cast<int>(state.range(1));
  constexpr double kLoadSeconds = 20;
  RaiseFileLimit();
  const ScratchFolder scratch;
  std::string error;
  // The honest clients' accounts and the flooding client's (the last).
  const std::vector<std::string> tokens =
      scratch.path.empty() ? std::vector<std::string>() : WriteAccounts(scratch.path, clients + 1, &error);
  if (tokens.empty()) {
    state.SkipWithError(("accounts not written: " + error).c_str());
    return;
  }
  const size_t room = static_cast<size_t>(2 * (clients + storm) + 64);  // both runs' sessions at once
  Child backend = Child::Start([&](int report, int stop) { return RunBackend(scratch.path, room, report, stop); });
  uint16_t port = 0;
  if (!ReadAll(backend.fromChild, &port, sizeof port) || port == 0) {
    state.SkipWithError("the backend did not start");
    backend.Finish();
    return;
  }
  for (auto _ : state) {
    Driver quiet(clients, port, tokens, false, backend.pid, storm, false);
    const bool quietIn = quiet.Run(kLoadSeconds);
    Driver flooded(clients, port, tokens, false, backend.pid, storm, true);
    const bool floodedIn = flooded.Run(kLoadSeconds);
    const Figures& q = quiet.figures();
    const Figures& f = flooded.figures();
    if (!quietIn || !floodedIn || q.latencyMs.empty() || f.latencyMs.empty()) {
      state.SkipWithError(("logged in " + std::to_string(q.loggedIn) + " and " + std::to_string(f.loggedIn)).c_str());
      break;
    }
    const double quietP99 = Percentile(q.latencyMs, 0.99), floodP99 = Percentile(f.latencyMs, 0.99);
    state.counters["clients"] = clients;
    state.counters["storm"] = storm;
    state.counters["quiet_storm_in"] = q.stormIn;
    state.counters["quiet_storm_s"] = q.stormSeconds;
    state.counters["quiet_p50_ms"] = Percentile(q.latencyMs, 0.5);
    state.counters["quiet_p99_ms"] = quietP99;
    state.counters["quiet_unanswered"] = static_cast<double>(q.requests - q.answered);
    state.counters["flood_storm_in"] = f.stormIn;
    state.counters["flood_storm_s"] = f.stormSeconds;
    state.counters["flood_p50_ms"] = Percentile(f.latencyMs, 0.5);
    state.counters["flood_p99_ms"] = floodP99;
    state.counters["flood_unanswered"] = static_cast<double>(f.requests - f.answered);
    state.counters["flood_requests_sent"] = static_cast<double>(f.floodSent);
    state.counters["flood_dropped"] = f.floodDropped ? 1 : 0;
    state.counters["ratio_p99_flood_vs_quiet"] = floodP99 / quietP99;
  }
  if (!backend.Finish()) state.SkipWithError("the backend did not stop cleanly");
}
BENCHMARK(BM_LoginStormBesideAFlood)->Args({1000, 1000})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
