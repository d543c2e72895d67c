#pragma once
// Capture and test tools of the race scenes: a screenshot on the release of "c", saved in the
// data folder and copied to the gallery; a cell index readout; a square crop of a picture.
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/random.h"
#include "engine/routine.h"

namespace engine {
class Texture2D;
}  // namespace engine

namespace race {

class CaptureTool : public engine::Component {
 public:
  static constexpr const char* kKey = "c";
  static constexpr const char* kGalleryFolder = "Korvask";

  int powerSize = 1;
  bool capturing = false;
  std::string lastPath;  // the last screenshot taken
  int taken = 0;

  void Update() override;
  // False (and a warning logged) while another capture is still being written.
  bool Capture();

 private:
  engine::Routine Write(std::string path, std::string name);
  // Names come from a generator of the tool's own: a capture never moves the race's draws.
  engine::RandomGenerator names_{static_cast<int32_t>(0xCA97)};
};

class PHTEST : public engine::Component {
 public:
  float posX = 0.0f, clusterIdX = 0.0f;
  void Update() override;
};

class ASASDS : public engine::Component {
 public:
  std::shared_ptr<engine::Texture2D> texture, final;
  void Start() override;
};

}  // namespace race
