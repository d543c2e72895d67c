/*
 * Computes a countdown from two stored values, a length and a start date, against the server
 * clock. Elapsed and remaining time are derived at each read, and setting either one works by
 * moving the start date. All state but the id and the callbacks lives in the node, so timers over
 * one node show the same countdown.
 */
#include "backend/velmo_server_timer.h"

#include "core/guid.h"
#include "core/time_span_text.h"
#include "core/util.h"

namespace backend {

using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Velmo::Data::FlexData;

std::string VelmoServer::Timer::NewId() {
  return Velmo::Core::Util::CalculateMD5Hash(Velmo::Core::Guid::NewGuid().ToString()).substr(0, 7);
}

std::shared_ptr<VelmoServer::Timer> VelmoServer::Timer::Get(FlexData::Ptr node) {
  return std::make_shared<Timer>(std::move(node));
}

VelmoServer::Timer::Timer(FlexData::Ptr node) : FlexData(node ? std::move(node) : FlexData::New()), Id(NewId()) {}

TimeSpan VelmoServer::Timer::Time() const {
  const auto text = (*FlexData)["Time"].Data();
  return text ? Velmo::Core::TryParseTimeSpan(*text).value_or(TimeSpan()) : TimeSpan();
}

// The start date stays, so a new length changes the remaining time of a running timer by the same
// amount.
void VelmoServer::Timer::set_Time(TimeSpan value) {
  (*FlexData)["Time"].asString(Velmo::Core::TimeSpanToString(value));
  set_IsExist(true);
}

DateTime VelmoServer::Timer::StartTime() const { return (*FlexData)["Start"].asDatetimeDef(ServerTime_utc()); }

void VelmoServer::Timer::set_StartTime(DateTime value) {
  (*FlexData)["Start"].asDatetime(value);
  set_IsExist(true);
}

TimeSpan VelmoServer::Timer::ElapsedTime() const { return ServerTime_utc() - StartTime(); }
void VelmoServer::Timer::set_ElapsedTime(TimeSpan value) { set_RemainTime(Time() - value); }
TimeSpan VelmoServer::Timer::RemainTime() const { return Time() - ElapsedTime(); }
// Solves remaining = length - (now - start) for the start. With a length of 60 s and a value of 20
// s the start becomes now - 40 s; a value above the length puts it in the future.
void VelmoServer::Timer::set_RemainTime(TimeSpan value) { set_StartTime(ServerTime_utc() + (value - Time())); }
bool VelmoServer::Timer::IsFinished() const { return RemainTime().TotalSeconds() <= 0; }
bool VelmoServer::Timer::IsStarted() const { return (ServerTime_utc() - StartTime()).TotalSeconds() >= 0; }
bool VelmoServer::Timer::IsExist() const { return (*FlexData)["Exist"].asBool(); }
void VelmoServer::Timer::set_IsExist(bool value) { (*FlexData)["Exist"].asBool(value); }

void VelmoServer::Timer::SetTime(TimeSpan time) {
  // The length goes first because Reset sends the stored one to the server.
  set_Time(time);
  Reset();
}

void VelmoServer::Timer::SetTime(TimeSpan time, DateTime startTime) {
  set_Time(time);
  Reset();
  // Must follow Reset, which sets the start to now.
  set_StartTime(startTime);
}

void VelmoServer::Timer::Reset() {
  set_ElapsedTime(TimeSpan());
  _setTime(Time());
}

void VelmoServer::Timer::Finish() { set_RemainTime(TimeSpan()); }

VelmoServer::Timer& VelmoServer::Timer::SetOnFinished(OnFinished onFinished, engine::Object* target) {
  OnFinishedTimers.emplace_back(std::move(onFinished), engine::Ref<engine::Object>(target));
  return *this;
}

void VelmoServer::Timer::_setTime(TimeSpan timeSpan) {
  nlohmann::ordered_json input = {{"Id", Id}, {"Time", Velmo::Core::TimeSpanToString(timeSpan)}};
  Request("Timer.Set", std::move(input), [](const ResponseClass&) {});
}

}  // namespace backend
