#pragma once
// The after-frame flush clock: due when it is above the period (compared before this frame's
// time is added); a due clock starts again from zero, then the frame's time is added.
namespace Velmo::Core {

class FlushClock {
 public:
  // True when the flush is due this frame.
  bool Tick(float period, float unscaledDeltaTime) {
    const bool due = elapsed_ > period;
    if (due) elapsed_ = 0;
    elapsed_ += unscaledDeltaTime;
    return due;
  }
  float Elapsed() const { return elapsed_; }

 private:
  float elapsed_ = 0;
};

}  // namespace Velmo::Core
