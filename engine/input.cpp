/*
 * Turns device reports into per-frame input by passing them through three snapshots. Setters write
 * only to pending; a frame-start hook moves current to previous and copies pending to current, and
 * the queries read those two. Answers therefore stay the same throughout a frame, and a change
 * shows up as a difference between the two snapshots.
 */
#include "engine/input.h"

#include <algorithm>
#include <set>

#include "engine/loop.h"
#include "engine/runtime.h"

namespace engine {
namespace detail {
void RunPointerPass();
}  // namespace detail

namespace {

struct DeviceState {
  std::set<std::string> keys;
  bool mouse[3] = {false, false, false};
  Vector3 mousePosition{0.0f};
  Vector3 acceleration{0.0f, 0.0f, -1.0f};
  std::vector<Vector3> touches;
};

struct InputState {
  DeviceState pending, current, previous;
  std::string typedPending, typed;
};

InputState& S() {
  // The static initialiser adds the hook once, on first use of any query or of a setter that
  // reaches the state.
  static const bool installed = [] {
    Loop::AddFrameStartHook([] {
      InputState& st = S();
      // Must come before current is overwritten, or down and up would never be seen.
      st.previous = st.current;
      // Copied, not moved: what is held stays held until a setter releases it. Typed text is moved
      // out instead, so it lasts one frame.
      st.current = st.pending;
      st.typed = std::move(st.typedPending);
      st.typedPending.clear();
      // Runs last, so input queries made from the pass see the new frame.
      detail::RunPointerPass();
    });
    return true;
  }();
  (void)installed;
  return State<InputState>();
}

bool ValidButton(int b) { return b >= 0 && b < 3; }

}  // namespace

bool Input::GetKey(const std::string& key) { return S().current.keys.count(key) > 0; }
// A key set during frame 5 is current but not previous in frame 6, so this is true; in frame 7 it
// is in both, so false.
bool Input::GetKeyDown(const std::string& key) { return GetKey(key) && !S().previous.keys.count(key); }
bool Input::GetKeyUp(const std::string& key) { return !GetKey(key) && S().previous.keys.count(key) > 0; }
bool Input::anyKey() {
  const auto& c = S().current;
  return !c.keys.empty() || c.mouse[0] || c.mouse[1] || c.mouse[2];
}
bool Input::anyKeyDown() {
  const auto& s = S();
  for (const auto& k : s.current.keys)
    if (!s.previous.keys.count(k)) return true;
  for (int b = 0; b < 3; ++b)
    if (s.current.mouse[b] && !s.previous.mouse[b]) return true;
  return false;
}
const std::string& Input::inputString() { return S().typed; }

bool Input::GetMouseButton(int b) { return ValidButton(b) && S().current.mouse[b]; }
// The range check comes first and short-circuits, so the array is not indexed with a bad button.
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().current.mouse[b] && !S().previous.mouse[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && !S().current.mouse[b] && S().previous.mouse[b]; }
Vector3 Input::mousePosition() { return S().current.mousePosition; }
Vector3 Input::acceleration() { return S().current.acceleration; }
int Input::touchCount() { return static_cast<int>(S().current.touches.size()); }
Vector3 Input::GetTouchPosition(int index) {
  const auto& t = S().current.touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Vector3(0.0f);
}

void Input::SetKey(const std::string& key, bool held) {
  if (held)
    S().pending.keys.insert(key);
  else
    S().pending.keys.erase(key);
}
void Input::SetMouseButton(int b, bool held) {
  if (ValidButton(b)) S().pending.mouse[b] = held;
}
void Input::SetMousePosition(const Vector3& p) { S().pending.mousePosition = p; }
void Input::TypeText(const std::string& text) { S().typedPending += text; }
void Input::SetAcceleration(const Vector3& a) { S().pending.acceleration = a; }
void Input::SetTouches(const std::vector<Vector3>& pixels) {
  auto& t = S().pending.touches;
  // With 12 touches the first 10 are kept.
  t.assign(pixels.begin(), pixels.begin() + std::min<size_t>(pixels.size(), kMaxTouches));
}

}  // namespace engine
