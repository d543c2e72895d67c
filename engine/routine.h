#pragma once
// Cooperative routines on C++20 coroutines. A routine runs at once up to its
// first wait, then resumes at the point of the frame its wait names:
//   co_await engine::NextFrame();        after the next frame's per-frame calls
//   co_await engine::NextPhysicsStep();  after the next physics step
//   co_await engine::WaitSeconds(s);     game seconds (time scale applies)
//   co_await engine::WaitRealSeconds(s); unscaled seconds
//   co_await engine::EndOfFrame();       at the end of this frame
//   co_await engine::WaitUntil(pred);    first frame, from the next, where pred() holds
//   co_await OtherRoutine();             runs the nested routine to its end
// Routines belong to a component (or to no one) and stop with it. Write them as
// member functions or capture-less lambdas: a coroutine keeps its arguments, not a
// lambda's captures.
// GCC 12 destroys a lambda temporary that stands inside a co_await expression twice. A lambda
// whose captures have destructors (a shared_ptr, a string) must be named before the co_await:
//   const auto done = [request] { return request->isDone(); };
//   co_await engine::WaitUntil(done);
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Component;
struct RoutineRecord;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineRecord* record = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames are made and dropped every physics step; freed ones are kept for the next.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a routine runs it as a nested routine of the awaiting one.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind { None, NextFrame, PhysicsStep, GameSeconds, RealSeconds, EndOfFrame, Until };

// Common part of the wait awaitables.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
  void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred) const;
};

struct NextFrame : WaitBase {
  void await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::NextFrame, 0, {}); }
};
struct NextPhysicsStep : WaitBase {
  void await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::PhysicsStep, 0, {}); }
};
struct EndOfFrame : WaitBase {
  void await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::EndOfFrame, 0, {}); }
};
struct WaitSeconds : WaitBase {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  void await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::GameSeconds, seconds, {}); }
};
struct WaitRealSeconds : WaitBase {
  explicit WaitRealSeconds(double s) : seconds(s) {}
  double seconds;
  void await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::RealSeconds, seconds, {}); }
};
struct WaitUntil : WaitBase {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  void await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::Until, 0, pred); }
};

// A started routine; 0 is no routine.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routines {
 public:
  // Starts a routine owned by `owner` (may be none) under an optional name; it runs at once
  // up to its first wait. Returns no handle when it finished right away.
  static RoutineHandle Start(Routine routine, Component* owner = nullptr, std::string name = {});
  static void Stop(RoutineHandle handle);
  // Stops every routine of the owner with this name (every routine of the owner for an empty name).
  static void Stop(Component* owner, const std::string& name);
  static void StopAll(Component* owner);
  static bool IsRunning(RoutineHandle handle);
  static size_t Count();
};

}  // namespace engine
