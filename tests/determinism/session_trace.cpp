/*
 * Plays one online race of four members from opening to close in this process and folds what
 * happens into one 64-bit hash. Each pass of the main loop delivers the scripted server's frames
 * to the channel, runs one engine frame, lets our own client send its state and finishes, then
 * hands the client's calls back as a server would. Relay callbacks, racer objects and the race
 * handler write to the same hash as they run, so their order counts as much as their values.
 * Checks after the loop put the first problem found into the fault text.
 */
#include "session_trace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "../network/session_fixture.h"
#include "core/byte_codec.h"
#include "core/flex_data.h"
#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"

namespace determinism {
namespace {

using namespace session_test;

// Each byte is xored in and the sum multiplied, so the same values added in another order give
// another hash. Numbers go in as their bytes in memory: a float that differs in its last bit, or
// 0.0 against -0.0, changes the result.
class Fnv {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 1099511628211ull;
  }
  void Add(float v) { Bytes(&v, sizeof v); }
  void Add(int32_t v) { Bytes(&v, sizeof v); }
  void Add(std::string_view text) {
    // The length goes first so that neighbouring texts keep their border: "ab" then "c" must not
    // hash like "a" then "bc".
    Add(static_cast<int32_t>(text.size()));
    Bytes(text.data(), text.size());
  }
  void Add(const engine::Vector3& v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(const engine::Vector2& v) { Add(v.x), Add(v.y); }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 1469598103934665603ull;
};

// One racer's session object: draws from its seeded state in every step and on each bump.
class Racer : public NetworkGameSessionObject {
 public:
  static const SessionMethods& Table() {
    static const SessionMethods t = [] {
      // Starts from the base class's table, so Bump joins the inherited methods instead of
      // replacing them.
      SessionMethods m(&NetworkGameSessionObject::Methods());
      m.Add("Bump", &Racer::Bump);
      return m;
    }();
    return t;
  }
  const SessionMethods& sessionMethods() const override { return Table(); }
  void NetUpdate() override {
    NetworkGameSessionObject::NetUpdate();
    hash->Add(RandomRange(-1.0f, 1.0f));
    // Every draw moves the seeded state on, so one step too many or too few also shifts the values
    // drawn later. Steps 10, 20, 30 and so on draw a sphere point as well.
    if (++steps % 10 == 0) hash->Add(RandomSphere(1.0f, 3.0f));
  }
  void Bump(int32_t from, float force) {
    hash->Add(from);
    hash->Add(force * RandomRange(0.5f, 1.5f));
    hash->Add(RandomCircle(force));
    ++bumps;
  }

  // Not owned. OnSessionStart sets it right after making the component; NetUpdate and Bump use it
  // unchecked, so neither may run before that.
  Fnv* hash = nullptr;
  int steps = 0;
  int bumps = 0;
};

// The race handler with a racer object per member and the server's result kept.
class RecordedRace : public OnlineGameSessionHandler {
 public:
  void OnSessionStart() override {
    // Racers are kept in the order of Members, which the script relies on to pick the same bump
    // target in each run.
    for (const auto& m : Members) {
      auto* racer = engine::Object::Create("Racer " + m->Nickname)->AddComponent<Racer>();
      racer->hash = hash;
      racers.push_back(racer);
    }
  }
  void OnFinishedGame(const std::shared_ptr<FinishResult>& r) override {
    result = r;
    // A null result adds nothing to the hash; the empty pointer kept above makes the check after
    // the loop report it.
    if (!r) return;
    hash->Add(r->SessionId);
    hash->Add(r->SessionTime);
    for (const auto& t : r->Teams) hash->Add(t.TeamId), hash->Add(t.Score);
    for (const auto& m : r->Memebers) hash->Add(m->PlayerId), hash->Add(static_cast<int32_t>(m->Owner));
  }

  Fnv* hash = nullptr;
  std::vector<Racer*> racers;
  std::shared_ptr<FinishResult> result;
};

// A car of the recording: it drives a wavy line and tells its state in samples.
struct ScriptCar {
  engine::Vector3 pos{0.0f};
  float heading = 0, speed = 0, steer = 0;
  float finishAt = 0;  // server time for the others, session time for ours
  bool finished = false;

  // Steer and speed wander by one draw each, steer first. Heading is in degrees and turns by at
  // most 40 a second: full steer over 0.02 s adds 0.8. The factor below turns degrees into
  // radians, and heading 90 moves the car along +x.
  void Drive(engine::RandomGenerator& script, float dt) {
    steer = std::clamp(steer + script.Range(-0.3f, 0.3f), -1.0f, 1.0f);
    speed = std::clamp(speed + script.Range(-2.0f, 3.0f), 0.0f, 60.0f);
    heading += steer * 40.0f * dt;
    const float rad = heading * 0.017453292f;
    pos += engine::Vector3(std::sin(rad), 0.0f, std::cos(rad)) * (speed * dt);
  }
  // Takes four draws from the script. A braced list evaluates its items left to right, so they
  // come in the same order with any compiler, which function arguments would not promise.
  std::vector<SessionValue> Sample(int32_t playerId, float time, engine::RandomGenerator& script) const {
    return {playerId,
            time,
            true,
            pos,
            speed,
            heading,
            script.Range(0.0f, 0.2f),
            script.Range(0.0f, 1.0f),
            steer,
            script.Range(0.6f, 1.0f),
            script.Range(0.0f, 0.5f)};
  }
};

// Player ids count from 1 and the car list from 0, so the car of a player is cars[id - 1].
constexpr int32_t kMe = 1, kBot = 4;
constexpr float kTickEvery = 0.1f;
constexpr float kSampleEvery = 1.0f / 7.0f;
// Even at the shortest frame of 0.012 s this covers 48 s, well past the last finish at 28 s. A
// race that does not close ends here and is left to the checks.
constexpr int kMaxFrames = 4000;

}  // namespace

SessionTrace RecordedSessionTrace(int32_t seed) {
  engine::Runtime::Reset();
  engine::LogCapture log;
  Fnv hash;
  SessionTrace out;
  // A generator apart from the race's own, though seeded alike: what the script draws does not
  // move the state the racers draw from.
  engine::RandomGenerator script(seed);

  CaptureChannel net("S-1", "acc-1");
  Zandrel::GameSessionRelay relay;
  auto profile = Velmo::Data::FlexData::New();
  // One balance stands in for whatever resource is asked for, as the callbacks ignore the name.
  double trophies = 100;
  relay.account.ProfileFlexData = [&] { return profile; };
  relay.account.GetResource = [&](const std::string&, double) { return trophies; };
  relay.account.SetResource = [&](const std::string&, double v) { trophies = v; };
  relay.account.EarnResource = [&](const std::string&, double v) { trophies += v; };

  // The same entries are parsed for the relay, sent as entering members and returned in the final
  // result, so the three agree.
  const std::vector<nlohmann::json> memberJson = {MemberJson(1, 1, "acc-1", "me"), MemberJson(2, 2, "acc-2", "Nima"),
                                                  MemberJson(3, 3, "acc-3", "Sara"),
                                                  MemberJson(kBot, 4, "bot-4", "Bot", 2)};
  std::vector<SessionMember::Ptr> members;
  for (const auto& m : memberJson) members.push_back(SessionMember::Parse(m, "acc-1"));
  const auto session = relay.OnMatchSucceeded("S-1", members);

  auto* race = engine::Object::Create("Session")->AddComponent<RecordedRace>();
  race->hash = &hash;
  race->SetChannel(net.channel);
  race->SetRelay(relay);

  int calls = 0, samples = 0, finishes = 0;
  bool resulted = false;
  relay.handler.OnSessionMessage = [&](const Zandrel::ZandrelPlayer::Ptr& p, const std::string& text) {
    hash.Add(p->playerId()), hash.Add(text), hash.Add(race->Time());
    ++calls;
  };
  relay.handler.OnLeftPlayer = [&](const Zandrel::ZandrelPlayer::Ptr& p) {
    out.fault = "player " + std::to_string(p->playerId()) + " left a race nobody left";
  };
  relay.handler.OnPlayerFinishedGame = [&](const Zandrel::ZandrelPlayer::Ptr& p) {
    hash.Add(p->playerId()), hash.Add(p->finishOrder), hash.Add(p->finishTime), hash.Add(race->Time());
    ++finishes;
  };
  relay.handler.OnFinishedGameResult = [&](const Zandrel::SessionResult& r) {
    for (const auto& p : r.session->players) hash.Add(p->finishOrder), hash.Add(p->finishTime);
    hash.Add(r.deltaTrophy());
    resulted = true;
  };
  for (const auto& p : session->players)
    p->inputStream.updated += [&, p = p.get()] {
      const NetworkPlayerStreamData& s = p->inputStream;
      hash.Add(p->playerId()), hash.Add(s.time), hash.Add(s.position), hash.Add(s.forwardVelocity);
      hash.Add(s.rotation), hash.Add(s.brake + s.nitro + s.steer + s.move + s.drift), hash.Add(race->Time());
      ++samples;
    };

  // The opening, as the server sends it when the race begins.
  net.Deliver(Control(0.0f, {{"Type", "SessionData"},
                             {"Seed", seed},
                             {"GameSession", {{"Config", {{"Name", "MainMatch"}, {"Teams", 4}}}}},
                             {"ClientFlexData", {{"winTrophy", 12}, {"loseTrophy", 7}}}}));
  for (const auto& m : memberJson) net.Deliver(Control(0.0f, {{"Type", "EnterMember"}, {"Member", m}}));
  // Must follow the entering members: the handler makes one racer for each member it knows at this
  // moment.
  net.Deliver(Control(0.0f, {{"Type", "OnSessionStart"}}));

  std::vector<ScriptCar> cars(members.size());
  for (size_t i = 0; i < cars.size(); ++i) {
    cars[i].pos = engine::Vector3(3.0f * static_cast<float>(i), 0.0f, 0.0f);
    cars[i].finishAt = script.Range(24.0f, 28.0f);
  }
  float server = 0, nextTick = 0, nextSample = kSampleEvery, lastFinish = 0, closeAt = -1;
  size_t relayed = 0;
  nlohmann::json teamsScore = nlohmann::json::array();
  int afterClose = 0;

  // The frame of the close sets afterClose to 1, so 59 more frames run after it and late effects
  // still reach the hash.
  for (int frame = 0; frame < kMaxFrames && afterClose < 60; ++frame) {
    const float dt = script.Range(0.012f, 0.03f);
    server += dt * script.Range(0.97f, 1.03f);  // the server's clock runs a little unlike ours
    // Finished cars drive on, which keeps the number of draws here the same in each frame.
    for (auto& car : cars) car.Drive(script, dt);

    if (closeAt < 0) {
      if (server >= nextTick) {
        net.Deliver(Tick(server));
        // Adds to the due time, not to the current time, so a late frame does not shift the
        // schedule: a tick due at 0.1 and sent at 0.115 is still followed by one due at 0.2.
        nextTick += kTickEvery;
      }
      if (server >= nextSample) {
        for (int32_t id = 2; id <= 3; ++id)
          if (!cars[id - 1].finished)
            net.Deliver(
                Call(server, id, Payload("NetGetCarStreamData", cars[id - 1].Sample(id, server, script)), 1, server));
        nextSample += kSampleEvery;
      }
      // About one frame in a hundred. The integer Range leaves out its upper bound, so the sender
      // is player 2 or 3.
      if (script.value() < 0.01f) {
        const int32_t from = script.Range(2, 4);
        net.Deliver(Call(server, from, Payload("NetSessionMessage", {from, "gg " + std::to_string(frame)}), 1, server));
      }
      if (server > 1.0f && script.value() < 0.02f) {
        const int32_t from = script.Range(2, 4);
        const int32_t target = script.Range(0, static_cast<int32_t>(race->racers.size()));
        net.Deliver(Call(server, from, Payload("Bump", {from, script.Range(0.1f, 2.0f)}),
                         race->racers.empty() ? 0 : race->racers[target]->ObjectInfo()->ObjectId, server));
      }
      for (int32_t id = 2; id <= 3; ++id) {
        ScriptCar& car = cars[id - 1];
        // The first frame at or past the finish time reports it, with the scripted time and not
        // the frame's. The flag also ends the car's samples.
        if (car.finished || server < car.finishAt) continue;
        car.finished = true;
        net.Deliver(Call(server, id, Payload("NetFinishedPlayer", {id, car.finishAt}), 1, server));
        lastFinish = server;
      }
    }

    engine::Loop::Frame(dt);

    // Our own client: its car sample, its finish and the bot's, as the race would send them.
    session->outputStream.position = cars[0].pos;
    session->outputStream.forwardVelocity = cars[0].speed;
    session->outputStream.rotation = cars[0].heading;
    session->outputStream.steer = cars[0].steer;
    session->outputStream.isReady = true;
    relay.AfterFrame(true);
    // Our car and the bot's finish on our client, by the session's clock. Their reports leave
    // through the channel and are relayed below.
    for (const size_t i : {size_t{0}, static_cast<size_t>(kBot - 1)}) {
      ScriptCar& car = cars[i];
      if (car.finished || race->Time() < car.finishAt) continue;
      car.finished = true;
      if (i == 0)
        session->Finish(race->Time());
      else
        session->FinishBot(session->GetPlayerById(kBot), race->Time());
    }

    // The server relays what we sent, stamped with its time, and ends the race once everyone
    // has finished and a result was reported.
    for (; closeAt < 0 && relayed < net.sent.size(); ++relayed) {
      const auto& inner = net.sent[relayed].payload;
      if (inner.empty()) continue;
      // A call holds its kind in byte 0, the object id from byte 1, the sender's time from byte 5
      // and its payload from byte 13. Shorter frames are passed over.
      if (inner[0] == 1 && inner.size() >= 13) {
        Velmo::Core::ByteReader r(inner);
        r.ReadByte();
        const int32_t objectId = r.ReadInt32();
        const float senderTime = r.ReadFloat();
        // A copy, since Deliver may make the client send more and so move the entries of net.sent.
        const Bytes payload(inner.begin() + 13, inner.end());
        net.Deliver(Call(server, kMe, payload, objectId, senderTime));
        const auto call = SessionRemoteCall::Read(payload);
        if (call && call->methodId == SessionRemoteCall::MethodId("NetFinishedPlayer")) lastFinish = server;
      } else if (inner[0] == 2) {
        // Parsing without exceptions gives a discarded value for bad text, which the object test
        // then skips.
        const auto message = nlohmann::json::parse(inner.begin() + 5, inner.end(), nullptr, false);
        if (!message.is_object() || message.value("Type", "") != "Finish") continue;
        if (const auto info = message.find("Info"); info != message.end() && info->is_object())
          teamsScore = info->value("TeamsScore", nlohmann::json::array());
      }
    }
    bool everyone = true;
    for (const auto& car : cars) everyone = everyone && car.finished;
    // Waits for a reported score and one second of server time after the last finish. Setting
    // closeAt inside makes this happen once.
    if (closeAt < 0 && everyone && !teamsScore.empty() && server > lastFinish + 1.0f) {
      nlohmann::json teams = nlohmann::json::array();
      for (const auto& t : teamsScore)
        teams.push_back({{"TeamId", t.value("TeamId", 0)},
                         {"Score", t.value("Score", 0.0)},
                         {"ClientFlexData", nlohmann::json::object()}});
      net.Deliver(Control(
          server,
          {{"Type", "FinishedGame"},
           {"FinishResult",
            {{"SessionId", "S-1"}, {"SessionTime", server}, {"TeamsInfo", teams}, {"MembersInfo", memberJson}}}}));
      closeAt = server + 0.5f;
    }
    if (closeAt >= 0 && afterClose == 0 && server >= closeAt) {
      net.Deliver(Close(server));
      afterClose = 1;
    } else if (afterClose > 0) {
      ++afterClose;
    }
  }

  for (const auto& f : net.sent) hash.Bytes(f.payload.data(), f.payload.size());
  hash.Add(race->clock().IntepolateGameTime), hash.Add(race->clock().simulateTime), hash.Add(race->Time());
  // Shows a draw too many or too few even where its value was not hashed.
  hash.Add(race->RandomState());
  // The cast is needed: a double would fit the float and the int32_t overloads equally well.
  hash.Add(static_cast<float>(trophies));
  out.hash = hash.value();

  int bumps = 0;
  for (const Racer* r : race->racers) bumps += r->bumps;
  // Keeps the first fault, so the order of the checks matters: logged warnings and errors come
  // before the missing results they may explain.
  const auto problem = [&](const std::string& what) {
    if (out.fault.empty()) out.fault = what;
  };
  for (const auto& line : log.Lines())
    if (line.level != engine::LogLevel::Info) problem("the session logged \"" + line.text + "\"");
  if (!race->IsFinishedGame() || !race->result) problem("the race never got its result");
  if (!resulted) problem("no finish result was reported");
  if (finishes != 4) problem(std::to_string(finishes) + " of 4 finishes ran");
  for (const auto& p : session->players)
    if (p->finishOrder < 1) problem("player " + std::to_string(p->playerId()) + " has no place");
  // Two cars sampled 7 times a second for at least 24 s send about 336 samples, so 100 leaves
  // ample room.
  if (race->racers.size() != 4 || bumps == 0 || calls == 0 || samples < 100)
    problem("the race ran too little: " + std::to_string(race->racers.size()) + " racers, " + std::to_string(bumps) +
            " bumps, " + std::to_string(calls) + " messages, " + std::to_string(samples) + " samples");
  engine::Runtime::Reset();  // the session's objects point at the channel and relay above
  return out;
}

}  // namespace determinism
