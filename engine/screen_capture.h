#pragma once
// Screenshots. Headless, a capture is the picture the screen would hold: the screen size times
// the super-size factor, filled with the main camera's background, written as a PNG file.
#include <string>

namespace engine {

class ScreenCapture {
 public:
  static constexpr int kMaxSuperSize = 8;
  static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

  // False (and an error logged) when the factor is outside 1..kMaxSuperSize, the picture would
  // be too large, or the file cannot be written.
  static bool CaptureScreenshot(const std::string& path, int superSize = 1);
};

}  // namespace engine
