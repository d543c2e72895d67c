/*
 * Takes one screenshot at a time: Capture sets the flag and picks a name, and the Write routine
 * saves the picture at the end of the frame, copies it and clears the flag. Two small components
 * beside it round a position up and crop a picture at start.
 */
#include "race/capture_tool.h"

#include <cmath>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/screen_capture.h"
#include "engine/texture2d.h"
#include "network/zandrel_util.h"
#include "ui/android_bridge.h"

namespace race {

void CaptureTool::Update() {
  if (engine::Input::GetKeyUp(kKey)) Capture();
}

bool CaptureTool::Capture() {
  if (capturing) {
    engine::Log::Warning("CaptureTool: a screenshot is still being taken; this one is skipped");
    return false;
  }
  capturing = true;
  const std::string name = "Screenshot" + std::to_string(names_.Range(0, 1000)) + ".png";
  StartRoutine(Write(engine::Application::persistentDataPath() + "/" + name, name), "Write");
  return true;
}

engine::Routine CaptureTool::Write(std::string path, std::string name) {
  co_await engine::EndOfFrame();
  if (engine::ScreenCapture::CaptureScreenshot(path, powerSize)) {
    lastPath = path;
    ++taken;
    if (ui::AndroidBridge::CopyFile(path, kGalleryFolder, name) != "Done")
      engine::Log::Warning("CaptureTool: " + name + " was not copied to the gallery");
  }
  // Also reached when the capture failed; otherwise one failure would block all later ones.
  capturing = false;
}

// Rounds towards positive infinity: 2.1 gives 3 and -2.1 gives -2.
void PHTEST::Update() { clusterIdX = std::ceil(posX); }

void ASASDS::Start() {
  if (texture) final = Zandrel::ZandrelUtil::ImageSquare(texture);
}

}  // namespace race
