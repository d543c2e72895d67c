#pragma once
// Online timers: countdowns on the server clock stored in the player's synced client document
// under "Timers" / key ("exist", "time" in seconds, "startTime"), so they run on while the game
// is closed and follow the player to another device. The list keeps the live timers, is rebuilt
// from the document after every login and finishes at most one due timer per check.
// Main thread only (the rebuild also holds the list's lock).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ctime.h"
#include "core/date_time.h"
#include "core/flex_data.h"
#include "engine/event.h"

namespace Zandrel {

class OnlineTimerList;

class OnlineTimer {
 public:
  using OnFinishOnlineTimer = engine::Event<OnlineTimer&>;

  std::string key;        // the normalised key
  bool finished = false;  // set by Finish, cleared by a reset
  int64_t time = 0;       // duration, whole seconds
  OnFinishOnlineTimer onFinished;
  Velmo::Core::DateTime startDateTime;  // UTC, on the server clock

  OnlineTimer(std::weak_ptr<OnlineTimerList> list, std::string normalisedKey);

  // "Timers" / key of the client document (made when missing).
  Velmo::Data::FlexData& flexData() const;
  // Seconds from the start to the server time now.
  double elapsedTime() const;
  // time − elapsedTime; negative once the timer is over.
  Velmo::Core::CTime RemainTime() const;

  // Restarts with its own duration, a span's or a new one. A timer no longer listed only
  // loses its finished mark.
  void Reset();
  void Reset(Velmo::Core::TimeSpan span);
  void Reset(const Velmo::Core::CTime& newTime);
  void Remove();
  // Marks it finished, then tells its listeners.
  void Finish();
  // With `add` the handler joins the others, else it becomes the only one.
  void SetOnFinished(OnFinishOnlineTimer::Handler handler, bool add = false);
  std::string ToString() const { return std::to_string(time); }

 private:
  friend class OnlineTimerList;
  // Whole seconds left, counted in 64 bits (a stored start far in the past must not wrap).
  int64_t RemainSeconds() const;
  void Load(Velmo::Data::FlexData& node);
  std::weak_ptr<OnlineTimerList> list_;
};

class OnlineTimerList : public std::enable_shared_from_this<OnlineTimerList> {
 public:
  using DocumentSource = std::function<Velmo::Data::FlexData::Ptr()>;
  using Clock = std::function<Velmo::Core::DateTime()>;

  // Frames skipped between two checks.
  static constexpr int kCheckEvery = 20;

  static std::shared_ptr<OnlineTimerList> Make(DocumentSource document, Clock now);

  // Every "/" and then every "." becomes "_".
  static std::string NormaliseKey(std::string_view key);

  // The listed timer of the key with its duration unchanged, else a new one started now.
  std::shared_ptr<OnlineTimer> Add(std::string_view key, int64_t seconds);
  std::shared_ptr<OnlineTimer> Get(std::string_view key) const;
  bool Has(std::string_view key) const { return Get(key) != nullptr; }
  std::vector<std::shared_ptr<OnlineTimer>> All() const;
  // Unlists it and writes "exist" false; the stored node stays.
  void Remove(std::string_view key);
  void Reset(std::string_view key, const Velmo::Core::CTime& newTime);
  // Lists every live timer of the document in its order; those already over are finished at
  // once (their listeners, none yet, hear nothing).
  void Rebuild();
  // Called once a frame: every 21st call finishes the first due timer, if any.
  void FrameCheck();
  int TimerOptimizer = 0;

  Velmo::Data::FlexData& Node(std::string_view normalisedKey) const;
  Velmo::Core::DateTime Now() const { return now_(); }

 private:
  OnlineTimerList(DocumentSource document, Clock now) : document_(std::move(document)), now_(std::move(now)) {}
  Velmo::Data::FlexData& Timers() const;
  static void Write(Velmo::Data::FlexData& node, int64_t seconds, Velmo::Core::DateTime start);

  DocumentSource document_;
  Clock now_;
  Velmo::Data::FlexData::Ptr fallback_;  // used while no document is known
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::shared_ptr<OnlineTimer>>> timers_;
};

}  // namespace Zandrel
