// The race session's hot paths: writing and reading the car-sample remote call, and one session
// step that runs a car sample of each of two racers.
//
// Each benchmark first times its baseline in the same run: a fixed-layout memcpy of the same
// eleven values for the codec, the same step with nothing queued for the step. The counter
// "ratio" is the operation's time over the baseline's; for the step, "budget_share" is its
// time over the 20 ms the step stands for and "steps_per_20ms" how many fit in one.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_baseline.h"

#include "core/byte_codec.h"
#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"
#include "network/session_frame.h"
#include "network/session_remote_call.h"

using backend::MemberType;

namespace {

using bench_support::RunAgainst;

// The shared timing, counting items as well.
template <class Op, class Baseline>
double RunCounted(benchmark::State& state, Op&& op, Baseline&& baseline) {
  const double perOp = RunAgainst(state, op, baseline);
  state.SetItemsProcessed(state.iterations());
  return perOp;
}

std::vector<SessionValue> CarSample(float t) {
  return {int32_t{2}, t, true, engine::Vector3(12.5f, 0.3f, 250.0f + t), 33.0f, 91.0f, 0.0f, 1.0f, -0.25f, 1.0f, 0.5f};
}

struct RawSample {
  int32_t playerId;
  float time;
  bool isReady;
  float position[3];
  float values[7];
};

const int32_t kCarStream = SessionRemoteCall::MethodId("NetGetCarStreamData");

void BM_CarSampleWrite(benchmark::State& state) {
  const auto args = CarSample(1.0f);
  const RawSample sample{2, 1.0f, true, {12.5f, 0.3f, 251.0f}, {33, 91, 0, 1, -0.25f, 1, 0.5f}};
  RunCounted(
      state, [&] { benchmark::DoNotOptimize(SessionRemoteCall::Write(kCarStream, args)); },
      [&] {
        std::vector<uint8_t> out(sizeof(RawSample));
        std::memcpy(out.data(), &sample, sizeof sample);
        benchmark::DoNotOptimize(out);
      });
}

void BM_CarSampleRead(benchmark::State& state) {
  const auto payload = SessionRemoteCall::Write(kCarStream, CarSample(1.0f));
  const auto read = SessionRemoteCall::Read(payload);
  if (!read || read->methodId != kCarStream || read->arguments.size() != 11 ||
      SessionRemoteCall::Write(read->methodId, read->arguments) != payload) {
    state.SkipWithError("the sample did not read back");
    return;
  }
  std::vector<uint8_t> raw(sizeof(RawSample));
  RunCounted(
      state, [&] { benchmark::DoNotOptimize(SessionRemoteCall::Read(payload)); },
      [&] {
        RawSample s;
        std::memcpy(&s, raw.data(), sizeof s);
        std::vector<float> values(s.values, s.values + 7);
        benchmark::DoNotOptimize(values);
      });
}

class BenchSession : public OnlineGameSessionHandler {
 public:
  using GameSessionBase::StepCall;
};

std::vector<uint8_t> Tick(float t) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(0), w.WriteByte(1), w.WriteFloat(t);
  return w.Take();
}

std::vector<uint8_t> Control(float t, const std::string& text) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(2), w.WriteFloat(t), w.WriteInt32(static_cast<int32_t>(text.size()));
  for (char c : text) w.WriteByte(static_cast<uint8_t>(c));
  return w.Take();
}

// A bound online session with two members, its clock settled behind the server's.
struct Race {
  Zandrel::GameSessionRelay relay;
  Velmo::BinaryFrameChannel channel;
  BenchSession* session = nullptr;
  float serverTime = 0;
  int samples = 0;

  Race() {
    std::vector<SessionMember::Ptr> members;
    for (int id : {1, 2}) {
      auto m = std::make_shared<SessionMember>();
      m->PlayerId = id;
      m->TeamId = id;
      m->Type = MemberType::Player;
      m->Owner = id == 1;
      m->Avatar = m->InputFlexData = Velmo::Data::FlexData::New();
      members.push_back(m);
    }
    relay.OnMatchSucceeded("bench", members);
    for (const auto& p : relay.gameSession->players) p->inputStream.updated.Subscribe([this] { ++samples; });
    channel.IsOnline = true;
    channel.NameSession("bench", nlohmann::json::object());
    session = engine::Object::Create("Session")->AddComponent<BenchSession>();
    session->SetChannel(channel);
    session->SetRelay(relay);
    engine::Loop::Frame(0.02f);  // binds
    for (int id : {1, 2}) {
      const nlohmann::json member = {{"PlayerId", id}, {"TeamId", id}, {"Type", 1}, {"Left", false}, {"Giveup", false}};
      session->OnRecievedRowPacket(Control(0, nlohmann::json{{"Type", "EnterMember"}, {"Member", member}}.dump()));
    }
    for (int i = 0; i < 200; ++i) Advance();
  }
  // One server tick of 20 ms and one step call.
  void Advance() {
    serverTime += 0.02f;
    session->OnRecievedRowPacket(Tick(serverTime));
    session->StepCall();
  }
  std::vector<uint8_t> Sample(int32_t player) const {
    const float t = serverTime - 0.25f;  // due by now: the clock keeps 0.2 s behind
    auto args = CarSample(t);
    args[0] = player;
    const auto payload = SessionRemoteCall::Write(kCarStream, args);
    Velmo::Core::ByteWriter w;
    w.WriteByte(1), w.WriteFloat(t), w.WriteInt32(player), w.WriteInt32(1), w.WriteFloat(t);
    w.WriteInt32(static_cast<int32_t>(payload.size()));
    for (uint8_t b : payload) w.WriteByte(b);
    return w.Take();
  }
};

// One step that runs a car sample of each racer (the samples' real rate is one per racer every
// eighth frame, so this is the heavy case), against a step with only the server's tick.
void BM_SessionStep(benchmark::State& state) {
  engine::Runtime::Reset();
  {
    Race busy;
    Race idle;
    const double perStep = RunCounted(
        state,
        [&] {
          busy.session->OnRecievedRowPacket(busy.Sample(1));
          busy.session->OnRecievedRowPacket(busy.Sample(2));
          busy.Advance();
        },
        [&] { idle.Advance(); });
    state.counters["budget_share"] = perStep / 0.02;
    state.counters["steps_per_20ms"] = 0.02 / perStep;
    state.counters["samples_per_step"] = static_cast<double>(busy.samples) / static_cast<double>(state.iterations());
    state.counters["queued_left"] = static_cast<double>(busy.session->QueuedEntries());
    if (busy.samples < 2 * static_cast<int>(state.iterations()) || idle.samples != 0)
      state.SkipWithError("samples were lost or invented");
    engine::Runtime::Reset();  // the sessions go before their channels and relays
  }
}

BENCHMARK(BM_CarSampleWrite);
BENCHMARK(BM_CarSampleRead);
BENCHMARK(BM_SessionStep)->Iterations(100000);  // 2000 s of session time

}  // namespace

BENCHMARK_MAIN();
