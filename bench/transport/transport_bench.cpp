// The whole transport stack on loopback (message connection, reliable session, framed link,
// local backend) beside a raw Asio TCP peer moving the same payloads, and the packet parser
// beside a plain memcpy of the same bytes. Each benchmark times both in the same run and
// reports the ratio: for throughput ours over the baseline's (higher is better), for the round
// trip our time over the baseline's (lower is better).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <thread>

#include <sys/mman.h>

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
  int64_t echoedBytes = 0;

  Stack() {
    engine::Runtime::Reset();
    Velmo::Core::Util::Init();
    echo->echo = true;
    server.AddService("Sink", sink);
    server.AddService("Echo", echo);
    if (!server.Start()) throw std::runtime_error("server did not start");
    sinkConnection = Open("Sink");
    echoConnection = Open("Echo");
    echoConnection->OnRecievedBytes.Subscribe([this](const std::vector<uint8_t>& b) {
      ++echoed;
      echoedBytes += static_cast<int64_t>(b.size());
    });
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

// The baseline: a raw TCP peer on its own thread that reads length-prefixed payloads in reads
// of up to 10240 bytes (as the stack's reader does) and counts them or writes each back in one
// call. The client side writes each message, prefix and payload, in one call too. With
// `linkBuffers` the client's socket gets the send and receive buffer sizes the stack's link
// sets on its own socket (10240 bytes); without, the system's defaults (grown as it sees fit).
struct RawPeer {
  static constexpr size_t kRead = 10240;
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  tcp::socket client{io};
  std::thread thread;
  std::atomic<int64_t> count{0};
  bool echo;
  std::vector<uint8_t> out;      // the client's message being written
  std::vector<uint8_t> inbound;  // bytes read by the client and not yet taken

  // Takes every whole message at the front of `bytes`, calling `take` with each framed message.
  template <class Take>
  static size_t TakeMessages(const std::vector<uint8_t>& bytes, size_t size, Take&& take) {
    size_t at = 0;
    while (size - at >= 4) {
      uint32_t n = 0;
      std::memcpy(&n, bytes.data() + at, 4);
      if (size - at - 4 < n) break;
      take(bytes.data() + at, 4 + static_cast<size_t>(n));
      at += 4 + n;
    }
    return at;
  }

  explicit RawPeer(bool echoBack, bool linkBuffers = false) : echo(echoBack) {
    thread = std::thread([this] {
      tcp::socket s = acceptor.accept();
      s.set_option(tcp::no_delay(true));
      std::vector<uint8_t> buf(1 << 20);
      size_t have = 0;
      for (;;) {
        if (buf.size() - have < kRead) buf.resize(buf.size() * 2);
        boost::system::error_code ec;
        have += s.read_some(asio::buffer(buf.data() + have, kRead), ec);
        if (ec) return;
        const size_t used = TakeMessages(buf, have, [&](const uint8_t* message, size_t size) {
          if (echo) asio::write(s, asio::buffer(message, size), ec);
          ++count;
        });
        std::memmove(buf.data(), buf.data() + used, have - used);
        have -= used;
      }
    });
    client.connect(acceptor.local_endpoint());
    client.set_option(tcp::no_delay(true));
    if (linkBuffers) {
      client.set_option(asio::socket_base::receive_buffer_size(static_cast<int>(kRead)));
      client.set_option(asio::socket_base::send_buffer_size(static_cast<int>(kRead)));
    }
  }
  ~RawPeer() {
    boost::system::error_code ec;
    client.shutdown(tcp::socket::shutdown_both, ec);
    client.close(ec);
    thread.join();
  }
  void Send(const std::vector<uint8_t>& payload) {
    const uint32_t n = static_cast<uint32_t>(payload.size());
    out.resize(4 + payload.size());
    std::memcpy(out.data(), &n, 4);
    std::memcpy(out.data() + 4, payload.data(), payload.size());
    asio::write(client, asio::buffer(out));
  }
  // Reads until one whole message is in; returns its payload size.
  size_t Receive() {
    for (;;) {
      uint32_t n = 0;
      if (inbound.size() >= 4) std::memcpy(&n, inbound.data(), 4);
      if (inbound.size() >= 4 && inbound.size() - 4 >= n) {
        inbound.erase(inbound.begin(), inbound.begin() + 4 + static_cast<std::ptrdiff_t>(n));
        return n;
      }
      const size_t have = inbound.size();
      inbound.resize(have + kRead);
      inbound.resize(have + client.read_some(asio::buffer(inbound.data() + have, kRead)));
    }
  }
};

// One-way: a burst of messages sent through the message connection until the server has them
// all, beside the same burst over a raw socket with the link's buffer sizes and over one with
// the system's.
void BM_OneWayThroughput(benchmark::State& state) {
  Stack& stack = Stack::Get();
  RawPeer raw(false, true);
  RawPeer rawDefault(false);
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
  constexpr int kBurst = 200;
  double stackSeconds = 0, rawSeconds = 0, rawDefaultSeconds = 0;
  const auto burst = [&](RawPeer& peer) {
    const auto t0 = Clock::now();
    const int64_t target = peer.count + kBurst;
    for (int i = 0; i < kBurst; ++i) peer.Send(payload);
    while (peer.count < target) std::this_thread::yield();
    return Seconds(t0, Clock::now());
  };
  for (auto _ : state) {
    const int64_t target = stack.sink->count + kBurst;
    auto t0 = Clock::now();
    for (int i = 0; i < kBurst; ++i) stack.sinkConnection->Send(payload, false, false);
    while (stack.sink->count < target) engine::Loop::Frame(0.0f);
    auto t1 = Clock::now();
    rawSeconds += burst(raw);
    rawDefaultSeconds += burst(rawDefault);
    stackSeconds += Seconds(t0, t1);
    state.SetIterationTime(Seconds(t0, t1));
  }
  const double bytes = static_cast<double>(state.iterations()) * kBurst * static_cast<double>(payload.size());
  state.counters["stack_MBps"] = bytes / stackSeconds / 1e6;
  state.counters["raw_MBps"] = bytes / rawSeconds / 1e6;
  state.counters["raw_default_MBps"] = bytes / rawDefaultSeconds / 1e6;
  state.counters["stack_msgs_per_s"] = static_cast<double>(state.iterations()) * kBurst / stackSeconds;
  state.counters["ratio_vs_raw"] = rawSeconds / stackSeconds;
  state.counters["ratio_vs_raw_default_buffers"] = rawDefaultSeconds / stackSeconds;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_OneWayThroughput)->Arg(64)->Arg(1024)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

// Request and reply: one message to the echo service and its answer delivered on the main
// thread, beside one raw write and read of the same payload.
void BM_RoundTrip(benchmark::State& state) {
  Stack& stack = Stack::Get();
  RawPeer raw(true, true);
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x33);
  double stackSeconds = 0, rawSeconds = 0;
  const int64_t bytesBefore = stack.echoedBytes;
  for (auto _ : state) {
    const int64_t target = stack.echoed + 1;
    auto t0 = Clock::now();
    stack.echoConnection->Send(payload, false, false);
    while (stack.echoed < target) engine::Loop::Frame(0.0f);
    auto t1 = Clock::now();
    raw.Send(payload);
    if (raw.Receive() != payload.size()) {
      state.SkipWithError("raw echo lost bytes");
      return;
    }
    auto t2 = Clock::now();
    stackSeconds += Seconds(t0, t1);
    rawSeconds += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (stack.echoedBytes - bytesBefore != static_cast<int64_t>(state.iterations() * payload.size())) {
    state.SkipWithError("the stack's echo lost bytes");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["stack_us"] = stackSeconds / n * 1e6;
  state.counters["raw_us"] = rawSeconds / n * 1e6;
  state.counters["ratio_time_vs_raw"] = stackSeconds / rawSeconds;
}
BENCHMARK(BM_RoundTrip)->Arg(64)->Arg(4096)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The stream and the baseline's destination, in one region asked for in huge pages: memcpy's
// speed depends on where its source and destination lie, down to the physical pages under
// them (from 53 to 69 GB/s between runs on 4 KiB pages, 56-57 GB/s on huge pages, and as low
// as 5 GB/s for some offsets between the two), so both lie alike in every run.
struct BenchBuffers {
  static constexpr size_t kHuge = size_t{2} << 20;
  BenchBuffers(size_t streamSize, size_t copySize)
      : streamSize(streamSize),
        bytes((streamSize + kHuge - 1) / kHuge * kHuge + (copySize + kHuge - 1) / kHuge * kHuge),
        region(static_cast<uint8_t*>(::operator new(bytes, std::align_val_t{kHuge}))) {
    madvise(region, bytes, MADV_HUGEPAGE);  // a hint: without it the figures only vary more
    std::memset(region, 0, bytes);
  }
  ~BenchBuffers() { ::operator delete(region, std::align_val_t{kHuge}); }
  BenchBuffers(const BenchBuffers&) = delete;
  BenchBuffers& operator=(const BenchBuffers&) = delete;
  uint8_t* stream() const { return region; }
  uint8_t* copy() const { return region + (streamSize + kHuge - 1) / kHuge * kHuge; }
  size_t streamSize;
  size_t bytes;
  uint8_t* region;
};

enum class Handler { kPacket, kView, kRun };

// The packet parser over a stream of packets fed in reads of 10240 bytes, beside memcpy of the
// same bytes in the same chunks. One handler counts the packets, their payload bytes and a
// checksum, checked after the run: given each packet (its payload copied into the packet the
// handler receives), a view of each packet where it lies, or the views of a run of packets.
void ParsePackets(benchmark::State& state, Handler handler) {
  using Velmo::Connection::PacketView;
  const size_t payloadSize = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> packed;
  while (packed.size() < (4u << 20)) {
    Velmo::Connection::Packet::Make(2, 0, 0, std::vector<uint8_t>(payloadSize, 0x42)).AppendTo(packed);
  }
  constexpr size_t kRead = 10240;
  const BenchBuffers buffers(packed.size(), kRead);
  std::memcpy(buffers.stream(), packed.data(), packed.size());
  const uint8_t* const stream = buffers.stream();
  const size_t streamSize = packed.size();
  uint8_t* const copy = buffers.copy();
  Velmo::Connection::PacketParser parser;
  const int64_t packetsPerPass =
      static_cast<int64_t>(streamSize / (Velmo::Connection::Packet::kHeaderSize + payloadSize));
  int64_t packets = 0, payloadBytes = 0, checksum = 0;
  switch (handler) {
    case Handler::kPacket:
      parser.onReadyPacket.Subscribe([&](const Velmo::Connection::Packet& p) {
        packets += 1;
        payloadBytes += static_cast<int64_t>(p.payload.size());
        checksum += p.payload.empty() ? 0 : p.payload.front();
      });
      break;
    case Handler::kView:
      parser.onReadyView.Subscribe([&](const PacketView& p) {
        packets += 1;
        payloadBytes += static_cast<int64_t>(p.payload.size());
        checksum += p.payload.empty() ? 0 : p.payload.front();
      });
      break;
    case Handler::kRun:
      parser.onReadyViews.Subscribe([&](std::span<const PacketView> run) {
        int64_t bytes = 0, sum = 0;
        for (const PacketView& p : run) {
          bytes += static_cast<int64_t>(p.payload.size());
          sum += p.payload.empty() ? 0 : p.payload.front();
        }
        packets += static_cast<int64_t>(run.size());
        payloadBytes += bytes;
        checksum += sum;
      });
      break;
  }
  double parseSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (size_t at = 0; at < streamSize; at += kRead) parser.NextParse(stream + at, std::min(kRead, streamSize - at));
    auto t1 = Clock::now();
    for (size_t at = 0; at < streamSize; at += kRead) {
      std::memcpy(copy, stream + at, std::min(kRead, streamSize - at));
      benchmark::ClobberMemory();
    }
    auto t2 = Clock::now();
    parseSeconds += Seconds(t0, t1);
    copySeconds += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  const int64_t passes = static_cast<int64_t>(state.iterations());
  if (packets != passes * packetsPerPass || payloadBytes != packets * static_cast<int64_t>(payloadSize) ||
      checksum != packets * 0x42 || parser.IsBroken()) {
    state.SkipWithError("the parser lost or broke packets");
    return;
  }
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(streamSize);
  state.counters["parser_MBps"] = bytes / parseSeconds / 1e6;
  state.counters["memcpy_MBps"] = bytes / copySeconds / 1e6;
  state.counters["ratio_vs_memcpy"] = copySeconds / parseSeconds;
  state.counters["packets_per_pass"] = static_cast<double>(packetsPerPass);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_PacketParser(benchmark::State& state) { ParsePackets(state, Handler::kPacket); }
BENCHMARK(BM_PacketParser)->Arg(16)->Arg(512)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PacketParserView(benchmark::State& state) { ParsePackets(state, Handler::kView); }
BENCHMARK(BM_PacketParserView)->Arg(16)->Arg(512)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PacketParserRuns(benchmark::State& state) { ParsePackets(state, Handler::kRun); }
BENCHMARK(BM_PacketParserRuns)->Arg(16)->Arg(512)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
