#pragma once
// Keys, the primary pointer (a touch counts as the mouse), typed text and the accelerometer.
// Tests (and the platform layer) set what is held; the engine takes it over at the start of
// the next frame, so "down" and "up" hold for exactly the frame in which the state changed.
// Keys are named as the engine names them: "escape" (the Android back button), "return",
// "enter" (keypad), "backspace", "space", letters "a".."z", digits "0".."9".
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

class Input {
 public:
  static bool GetKey(const std::string& key);
  static bool GetKeyDown(const std::string& key);
  static bool GetKeyUp(const std::string& key);
  static bool anyKey();
  static bool anyKeyDown();
  // Text typed in this frame; a backspace is "\b".
  static const std::string& inputString();

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();  // pixels from the lower-left corner
  static Vector3 acceleration();
  // Fingers on the screen this frame (pixels from the lower-left corner), at most kMaxTouches.
  static constexpr int kMaxTouches = 10;
  static int touchCount();
  static Vector3 GetTouchPosition(int index);  // zero outside 0..touchCount()-1

  // --- what the device reports; taken over at the start of the next frame ---
  static void SetKey(const std::string& key, bool held);
  static void SetMouseButton(int button, bool held);
  static void SetMousePosition(const Vector3& pixels);
  static void TypeText(const std::string& text);
  static void SetAcceleration(const Vector3& a);
  // Touches past kMaxTouches are dropped.
  static void SetTouches(const std::vector<Vector3>& pixels);
};

}  // namespace engine
