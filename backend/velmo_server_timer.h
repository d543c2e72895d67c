#pragma once
// VelmoServer::Timer: a countdown kept in a node of a data tree ("Time" as a duration text,
// "Start" as a date text, "Exist") and measured on the server clock (ServerTime_utc), so it runs
// on while the game is closed. Setting it also registers it with the server ("Timer.Set"); the
// server's "Timer.OnFinished" push is only logged. Durations and dates are parsed on every read.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/velmo_server.h"
#include "core/date_time.h"
#include "core/flex_data.h"

namespace backend {

class VelmoServer::Timer {
 public:
  using OnFinished = std::function<void(Timer&)>;

  Velmo::Data::FlexData::Ptr FlexData;
  const std::string Id;  // 7 hex digits made with the object (not stored in the tree)
  std::vector<std::pair<OnFinished, engine::Ref<engine::Object>>> OnFinishedTimers;

  // A new timer over the node, with a new id.
  static std::shared_ptr<Timer> Get(Velmo::Data::FlexData::Ptr node);
  explicit Timer(Velmo::Data::FlexData::Ptr node);

  // 0 when unset or unreadable; writing also sets "Exist".
  Velmo::Core::TimeSpan Time() const;
  void set_Time(Velmo::Core::TimeSpan value);
  // Now when unset or unreadable; writing also sets "Exist".
  Velmo::Core::DateTime StartTime() const;
  void set_StartTime(Velmo::Core::DateTime value);
  Velmo::Core::TimeSpan ElapsedTime() const;
  void set_ElapsedTime(Velmo::Core::TimeSpan value);
  Velmo::Core::TimeSpan RemainTime() const;
  void set_RemainTime(Velmo::Core::TimeSpan value);
  bool IsFinished() const;
  bool IsStarted() const;
  bool IsExist() const;
  void set_IsExist(bool value);

  // Time = span, then Reset (and with a start, StartTime = start).
  void SetTime(Velmo::Core::TimeSpan time);
  void SetTime(Velmo::Core::TimeSpan time, Velmo::Core::DateTime startTime);
  // Starts it now and registers it with the server.
  void Reset();
  // Makes it over now; nothing is sent.
  void Finish();
  Timer& SetOnFinished(OnFinished onFinished, engine::Object* target = nullptr);
  // "Timer.Set" {"Id", "Time"}; the reply is ignored.
  void _setTime(Velmo::Core::TimeSpan timeSpan);

  static std::string NewId();
};

}  // namespace backend
