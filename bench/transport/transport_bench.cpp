// The whole transport stack on loopback (message connection, reliable session, framed link,
// local backend) beside a raw Asio TCP peer moving the same payloads, and the packet parser
// beside a plain memcpy of the same bytes. Each benchmark times both in the same run and
// reports the ratio (stack / baseline, higher is better for throughput).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "core/game_connection.h"
#include "core/packet.h"
#include "core/packet_parser.h"
#include "core/util.h"
#include "engine/engine.h"
#include "server/echo_handler.h"
#include "server/server.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Velmo::Core::GameConnection;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Counts what arrives; echoes when asked.
class Sink : public korvask::server::MessageHandler {
 public:
  void OnBytes(const std::shared_ptr<korvask::server::ClientSession>& s, const std::vector<uint8_t>& b) override {
    if (echo) s->SendBytes(b, false);
    ++count;
  }
  std::atomic<int64_t> count{0};
  bool echo = false;
};

// The stack: one local backend and one connected message connection, kept for all runs.
struct Stack {
  std::shared_ptr<Sink> sink = std::make_shared<Sink>();
  std::shared_ptr<Sink> echo = std::make_shared<Sink>();
  korvask::server::Server server;
  std::unique_ptr<GameConnection> sinkConnection;
  std::unique_ptr<GameConnection> echoConnection;
  int64_t echoed = 0;

  Stack() {
    engine::Runtime::Reset();
    Velmo::Core::Util::Init();
    echo->echo = true;
    server.AddService("Sink", sink);
    server.AddService("Echo", echo);
    if (!server.Start()) throw std::runtime_error("server did not start");
    sinkConnection = Open("Sink");
    echoConnection = Open("Echo");
    echoConnection->OnRecievedBytes.Subscribe([this](const std::vector<uint8_t>&) { ++echoed; });
  }

  std::unique_ptr<GameConnection> Open(const std::string& service) {
    auto c = std::make_unique<GameConnection>();
    bool up = false;
    c->OnConnectedToServer.Subscribe([&up] { up = true; });
    c->Connect("127.0.0.1", server.Port(), service);
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!up && Clock::now() < end) engine::Loop::Frame(0.001f);
    if (!up) throw std::runtime_error("no session");
    return c;
  }

  static Stack& Get() {
    static Stack stack;
    return stack;
  }
};

// The baseline: a raw TCP peer on its own thread that reads length-prefixed payloads and
// counts them or writes them back.
struct RawPeer {
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  tcp::socket client{io};
  std::thread thread;
  std::atomic<int64_t> count{0};
  bool echo;

  explicit RawPeer(bool echoBack) : echo(echoBack) {
    thread = std::thread([this] {
      tcp::socket s = acceptor.accept();
      s.set_option(tcp::no_delay(true));
      std::vector<uint8_t> buf;
      for (;;) {
        uint32_t n = 0;
        boost::system::error_code ec;
        asio::read(s, asio::buffer(&n, 4), ec);
        if (ec) return;
        buf.resize(n);
        asio::read(s, asio::buffer(buf), ec);
        if (ec) return;
        if (echo) {
          asio::write(s, asio::buffer(&n, 4), ec);
          asio::write(s, asio::buffer(buf), ec);
        }
        ++count;
      }
    });
    client.connect(acceptor.local_endpoint());
    client.set_option(tcp::no_delay(true));
  }
  ~RawPeer() {
    boost::system::error_code ec;
    client.shutdown(tcp::socket::shutdown_both, ec);
    client.close(ec);
    thread.join();
  }
  void Send(const std::vector<uint8_t>& payload) {
    const uint32_t n = static_cast<uint32_t>(payload.size());
    asio::write(client, asio::buffer(&n, 4));
    asio::write(client, asio::buffer(payload));
  }
  void Receive(std::vector<uint8_t>& into) {
    uint32_t n = 0;
    asio::read(client, asio::buffer(&n, 4));
    into.resize(n);
    asio::read(client, asio::buffer(into));
  }
};

// One-way: a burst of messages sent through the message connection until the server has them
// all, beside the same burst over a raw socket.
void BM_OneWayThroughput(benchmark::State& state) {
  Stack& stack = Stack::Get();
  RawPeer raw(false);
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
  constexpr int kBurst = 200;
  double stackSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    const int64_t target = stack.sink->count + kBurst;
    auto t0 = Clock::now();
    for (int i = 0; i < kBurst; ++i) stack.sinkConnection->Send(payload, false, false);
    while (stack.sink->count < target) engine::Loop::Frame(0.0f);
    auto t1 = Clock::now();
    const int64_t rawTarget = raw.count + kBurst;
    for (int i = 0; i < kBurst; ++i) raw.Send(payload);
    while (raw.count < rawTarget) std::this_thread::yield();
    auto t2 = Clock::now();
    stackSeconds += Seconds(t0, t1);
    rawSeconds += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  const double bytes = static_cast<double>(state.iterations()) * kBurst * static_cast<double>(payload.size());
  state.counters["stack_MBps"] = bytes / stackSeconds / 1e6;
  state.counters["raw_MBps"] = bytes / rawSeconds / 1e6;
  state.counters["stack_msgs_per_s"] = static_cast<double>(state.iterations()) * kBurst / stackSeconds;
  state.counters["ratio_vs_raw"] = rawSeconds / stackSeconds;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_OneWayThroughput)->Arg(64)->Arg(1024)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

// Request and reply: one message to the echo service and its answer delivered on the main
// thread, beside one raw write and read of the same payload.
void BM_RoundTrip(benchmark::State& state) {
  Stack& stack = Stack::Get();
  RawPeer raw(true);
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x33);
  std::vector<uint8_t> back;
  double stackSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    const int64_t target = stack.echoed + 1;
    auto t0 = Clock::now();
    stack.echoConnection->Send(payload, false, false);
    while (stack.echoed < target) engine::Loop::Frame(0.0f);
    auto t1 = Clock::now();
    raw.Send(payload);
    raw.Receive(back);
    auto t2 = Clock::now();
    stackSeconds += Seconds(t0, t1);
    rawSeconds += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["stack_us"] = stackSeconds / n * 1e6;
  state.counters["raw_us"] = rawSeconds / n * 1e6;
  state.counters["ratio_vs_raw"] = rawSeconds / stackSeconds;
}
BENCHMARK(BM_RoundTrip)->Arg(64)->Arg(4096)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The packet parser over a stream of packets fed in reads of 10240 bytes, beside memcpy of the
// same bytes in the same chunks.
void BM_PacketParser(benchmark::State& state) {
  const size_t payloadSize = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> stream;
  while (stream.size() < (4u << 20)) {
    Velmo::Connection::Packet::Make(2, 0, 0, std::vector<uint8_t>(payloadSize, 0x42)).AppendTo(stream);
  }
  constexpr size_t kRead = 10240;
  Velmo::Connection::PacketParser parser;
  int64_t packets = 0;
  parser.onReadyPacket.Subscribe([&packets](const Velmo::Connection::Packet& p) {
    packets += 1;
    benchmark::DoNotOptimize(p.payload.data());
  });
  std::vector<uint8_t> copy(kRead);
  double parseSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (size_t at = 0; at < stream.size(); at += kRead)
      parser.NextParse(stream.data() + at, std::min(kRead, stream.size() - at));
    auto t1 = Clock::now();
    for (size_t at = 0; at < stream.size(); at += kRead) {
      std::memcpy(copy.data(), stream.data() + at, std::min(kRead, stream.size() - at));
      benchmark::ClobberMemory();
    }
    auto t2 = Clock::now();
    parseSeconds += Seconds(t0, t1);
    copySeconds += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
  state.counters["parser_MBps"] = bytes / parseSeconds / 1e6;
  state.counters["memcpy_MBps"] = bytes / copySeconds / 1e6;
  state.counters["ratio_vs_memcpy"] = copySeconds / parseSeconds;
  state.counters["packets"] = static_cast<double>(packets);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PacketParser)->Arg(16)->Arg(512)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
