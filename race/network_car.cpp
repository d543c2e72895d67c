/*
 * Lets one component either describe the local car to the network or replay a remote one. As owner
 * it copies the car's state into the outgoing sample at each fixed step. As other it checks
 * incoming samples, stores them by time, reads them back slightly in the past and moves the car
 * forward along the track to make up for the lag. SetOutputStreamData and SetPlayer choose the
 * role, and Update smooths the delay, velocity and side offset that the replay uses.
 */
#include "race/network_car.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "network/game_session_base.h"
#include "network/network_player_stream_data.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"

namespace race {

namespace {

bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const NetworkPlayerStreamData& s) {
  return std::isfinite(s.time) && Finite(s.position) && std::isfinite(s.forwardVelocity) &&
         std::isfinite(s.rotation) && std::isfinite(s.move) && std::isfinite(s.steer) && std::isfinite(s.brake) &&
         std::isfinite(s.nitro) && std::isfinite(s.drift);
}

// Inputs are bounded to what a car's controls give, so a sample can steer no further than a
// player could.
float Input(float v, float lo = -1.0f, float hi = 1.0f) { return std::clamp(v, lo, hi); }

}  // namespace

void NetworkCar::Awake() { car = GetComponent<vehicle::Car>(); }

void NetworkCar::Start() {
  bufferCraftData.Clear();
  hasKey_ = false;
}

void NetworkCar::OnDestroy() { Unsubscribe(); }

void NetworkCar::Unsubscribe() {
  // The subscribed callback captures this object, so it has to be removed before the player is
  // replaced or the component is destroyed.
  if (netPlayer && updatedId_ != 0) netPlayer->inputStream.updated.Unsubscribe(updatedId_);
  updatedId_ = 0;
}

void NetworkCar::SetOutputStreamData(NetworkPlayerStreamData* sample) {
  outputStreamData = sample;
  state = NetCarState::owner;
}

void NetworkCar::StartSending() {
  // The sample is filled before it is marked ready, so the first ready one already carries the
  // car's state.
  OwnerStep();
  if (outputStreamData) outputStreamData->isReady = true;
}

void NetworkCar::SetPlayer(std::shared_ptr<Zandrel::ZandrelPlayer> player) {
  Unsubscribe();
  netPlayer = std::move(player);
  state = NetCarState::other;
  if (!netPlayer) return;
  updatedId_ = netPlayer->inputStream.updated.Subscribe([this] {
    if (netPlayer) AddSample(netPlayer->inputStream);
  });
}

void NetworkCar::SetSession(GameSessionBase* session) {
  session_ = session;
  hasSession_ = session != nullptr;
}

float NetworkCar::SessionTime() const {
  // Once a session was assigned, its loss yields 0 rather than a switch to the global session's
  // clock.
  if (hasSession_) {
    const GameSessionBase* s = session_.get();
    return s ? s->Time() : 0.0f;
  }
  const GameSessionBase* s = GameSessionBase::Instance();
  return s ? s->Time() : 0.0f;
}

float NetworkCar::DisplayTime() const { return SessionTime() - netDelay - kBehind; }

bool NetworkCar::AddSample(const NetworkPlayerStreamData& s) {
  const char* why = nullptr;
  const float now = SessionTime();
  // Tested first, because comparisons with NaN are false and the check against the clock would let
  // it through.
  if (!Finite(s))
    why = "not finite";
  else if (hasKey_ && !(s.time > lastKey_))
    why = "not later than the last";
  else if (s.time > now + kFutureSlack)
    why = "ahead of the session clock";
  else if (accepted_ >= kMaxSamples)
    why = "past the buffer's bound";
  if (why) {
    ++refused_;
    // The first ten refusals are logged, then every hundredth, so a bad stream cannot flood the
    // log.
    if (refused_ <= 10 || refused_ % 100 == 0)
      engine::Log::Warning(std::string("NetworkCar: a sample ") + why + " was dropped (" + std::to_string(refused_) +
                           " so far)");
    return false;
  }
  // All channels get a key at the same time, so hasKey_ stands for each of them.
  const float k = s.time;
  bufferCraftData.SetPosition(s.position, k);
  bufferCraftData.SetRotation(s.rotation, k);
  bufferCraftData.SetBrake(Input(s.brake, 0.0f), k);
  bufferCraftData.SetDrift(Input(s.drift), k);
  bufferCraftData.SetMove(Input(s.move), k);
  bufferCraftData.SetNitro(Input(s.nitro, 0.0f), k);
  bufferCraftData.SetSteer(Input(s.steer), k);
  bufferCraftData.SetForwardVelocity(s.forwardVelocity, k);
  hasKey_ = true;
  lastKey_ = k;
  ++accepted_;
  // Stays set once seen; later samples without the mark do not stop the replay.
  if (s.isReady) readySeen_ = true;
  // A sample stamped 12.20 that is taken at 12.30 gives a delay of 0.10.
  netDelayRaw = now - k;
  return true;
}

void NetworkCar::FixedUpdate() {
  if (state == NetCarState::owner)
    OwnerStep();
  else if (state == NetCarState::other)
    OpponentStep();
}

void NetworkCar::OwnerStep() {
  NetworkPlayerStreamData* out = outputStreamData;
  const vehicle::Car* c = car.get();
  if (!out || !c) return;
  out->time = SessionTime();
  out->brake = c->GetInputBrake();
  out->drift = c->GetInputDrift();
  out->move = c->GetInputMove();
  out->nitro = c->GetInputNitro();
  out->steer = c->GetInputSteer();
  out->forwardVelocity = c->GetVelocity();
  out->position = c->GetPosition();
  out->rotation = c->GetRotation();
}

void NetworkCar::Update() {
  if (state == NetCarState::none) return;
  const float dt = engine::Time::deltaTime();
  // The delay follows its raw value over about a second, so uneven arrivals do not jerk the
  // displayed time.
  netDelay = engine::Mathf::Lerp(netDelay, netDelayRaw, dt);
  net_smoothVelocity += (net_velocity - net_smoothVelocity) * engine::Mathf::Clamp01(dt);
  net_sidePos = engine::Mathf::Lerp(net_sidePos, sidePos, dt);
}

void NetworkCar::OpponentStep() {
  vehicle::Car* c = car.get();
  // hasKey_ also guards the back() calls below, which need at least one key.
  if (!c || !netPlayer || !readySeen_ || !hasKey_) return;
  const NetworkPlayerStreamData& latest = netPlayer->inputStream;
  const CraftData& buf = bufferCraftData;
  // The inputs of the last accepted sample: a refused one leaves the car as it was.
  c->SetInputBrake(buf.brake.keys().back().value);
  c->SetInputDrift(buf.drift.keys().back().value);
  c->SetInputMove(buf.move.keys().back().value);
  c->SetInputNitro(buf.nitro.keys().back().value);
  c->SetInputSteer(buf.steer.keys().back().value);
  (void)latest;

  const float t = DisplayTime();
  const float d = buf.GetDrift(t);
  const float h = buf.GetRotation(t);
  const engine::Vector3 P = buf.GetPosition(t);
  // The displacement over one second, so its length reads directly as metres per second.
  net_velocity = P - buf.GetPosition(t - 1.0f);

  vehicle::PathCurve* way = UniversalGameMnager::GetMainCurve();
  const float s = engine::Vec3::Magnitude(net_smoothVelocity);
  // The time the displayed position lags behind the clock, capped so that a long delay cannot
  // throw the car far ahead.
  const float lead = std::min(kMaxLead, netDelay + kBehind);
  // Replaces the drift set above with 1.5 times the value at the displayed time.
  c->SetInputDrift(1.5f * d);
  if (!way || !(way->lenght > 0.0f)) {
    // Without a usable centre line the buffered pose is shown as it is, with no lead.
    c->SetPosition(P);
    c->SetRotation(h);
    return;
  }
  const float a = way->PosToProgress(P);
  const engine::Vector3 Q = way->ProgressToPos(a);
  const engine::Vector3 F = way->ProgressToDir(a);
  const engine::Vector3 off = P - Q;
  const float cross = engine::Vec3::Cross(F, off).y;
  // Positive to the right of the track: heading along +z, an offset of 2 along +x gives a cross of
  // 2 and a sidePos of 2.
  sidePos = engine::Vec3::Magnitude(off) * (cross > 0.0f ? 1.0f : cross < 0.0f ? -1.0f : 0.0f);
  const float length = way->lenght;
  // Repeat carries the car over the lap line: on a 1000 metre track, 990 plus 20 m/s for 0.8
  // seconds becomes 6.
  c->SetPosition(way->ProgressToSidePos(engine::Mathf::Repeat(a + s * lead, length), net_sidePos));
  const engine::Vector3 ahead = way->ProgressToDir(engine::Mathf::Repeat(a + kHeadingLead * s * lead, length));
  const float trackHeading = std::atan2(ahead.x, ahead.z) * 57.29578f;
  // At rest the car keeps its sent heading; with speed it turns towards the track's direction,
  // fully so from kFaceTrackSpeed.
  const float w = engine::Mathf::InverseLerp(0.0f, kFaceTrackSpeed, s);
  c->SetRotation(engine::Mathf::LerpAngle(h, trackHeading, w));
}

void LowConnectionMeter::Update() { show = Zandrel::GameNetwork::IsLowNetwork(); }

}  // namespace race
