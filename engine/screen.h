#pragma once
// The device screen: its size in pixels (settable, so tests choose the device).
namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // Reset to 1280 x 720 at 160 dpi with the engine.
  static void SetResolution(int width, int height);
  static void SetDpi(float dpi);
};

}  // namespace engine
