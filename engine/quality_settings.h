#pragma once
// The run's graphics quality level (0 = the richest), read by whatever renders.
namespace engine {

class QualitySettings {
 public:
  static constexpr int kLevels = 4;
  static int GetQualityLevel();
  // Levels outside 0..kLevels-1 are clamped.
  static void SetQualityLevel(int level);
};

}  // namespace engine
