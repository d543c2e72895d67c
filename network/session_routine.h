#pragma once
// A session-time routine: a resumable sequence advanced once per session step. It pauses with
// `co_yield true` (any bool) and waits on a nested routine with `co_yield OtherRoutine()`, which
// then runs to its end before this one resumes, in the same step.
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

class [[nodiscard]] SessionRoutine {
 public:
  struct promise_type {
    std::unique_ptr<SessionRoutine> child;
    std::exception_ptr error;

    SessionRoutine get_return_object() {
      return SessionRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(bool) noexcept { return {}; }
    std::suspend_always yield_value(SessionRoutine routine) {
      child = std::make_unique<SessionRoutine>(std::move(routine));
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;
  enum class Step { Paused, Child, Finished };

  SessionRoutine() = default;
  explicit SessionRoutine(Handle h) : handle_(h) {}
  SessionRoutine(SessionRoutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  SessionRoutine& operator=(SessionRoutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  SessionRoutine(const SessionRoutine&) = delete;
  SessionRoutine& operator=(const SessionRoutine&) = delete;
  ~SessionRoutine() {
    if (handle_) handle_.destroy();
  }

  // Runs the routine to its next pause; rethrows what the routine threw (it has then ended).
  Step Resume() {
    if (!handle_ || handle_.done()) return Step::Finished;
    handle_.resume();
    auto& p = handle_.promise();
    if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
    if (handle_.done()) return Step::Finished;
    return p.child ? Step::Child : Step::Paused;
  }
  std::unique_ptr<SessionRoutine> TakeChild() { return handle_ ? std::move(handle_.promise().child) : nullptr; }

 private:
  Handle handle_;
};
