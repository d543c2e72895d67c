#pragma once
// The showroom's cameras and the photo mode: the free camera that travels along path curves
// around the car (drag, pinch, tilt), a simple orbit camera, the tap target that opens the photo
// mode, and the photo mode itself: a screenshot in the data folder, shown, saved to the gallery
// or shared; the first share of each car pays 500 coins once for the account.
#include <string>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/pointer.h"
#include "engine/renderer.h"
#include "engine/routine.h"
#include "ui/page.h"

namespace vehicle {
class PathCurve;
}

namespace garage {

class OrbitMenu : public ui::Page {
 public:
  static constexpr int kSharePrize = 500;
  static constexpr const char* kGallery = "Korvask";
  static constexpr const char* kSaved = "عکس در گالری ذخیره شد";
  static constexpr const char* kSaveFailed = "خطا در ذخیره عکس";

  engine::Ref<engine::Object> header, capturedView, captureOverlay, shutterBtn, prizeTxt, debugTxt;
  engine::Ref<engine::Renderer> capturedImagePlace;
  std::string imageName, shareTitle, shareTitleMyket;
  std::string carCodeName;
  bool showingCapture = false;
  bool hasPrize = false;
  std::string imagePath;

  static std::string PrizeKey(const std::string& codeName);

  void Init() override;
  void Back() override;
  void CaptureImage();
  void Save();
  void Share();
  engine::Routine CaptureImageAsync();
  void ShowCapturedView();
  engine::Routine LoadCaptured(std::string path);
  engine::Routine GotShareCoin();
  const engine::MethodTable& methods() const override;

 private:
  // The car on show: the menu's current car, else the car shop's; empty when there is none.
  static std::string ShownCarCodeName();
};

class MenuOrbitCurve : public engine::Component {
 public:
  static constexpr float kMinDistance = 0.55f, kMaxDistance = 4.0f;

  engine::Ref<engine::Camera> cam;
  engine::Ref<vehicle::PathCurve> mainCurve, curve2, curve3, targetCurve, realTimeCurve;
  engine::Ref<engine::Object> realTimeNodes1, realTimeNodes2, realTimeNodes3;
  float speedX = 1.0f, speedY = 1.0f;
  float x = 0.0f, y = 0.6f, distance = 2.46f, touchWeigth = 0.0f;
  engine::Vector3 oldMousePos{0.0f}, deltaPos{0.0f};
  bool filling = false;
  float oldTouchesDistance = 0.0f, touchesDistance = 0.0f;
  float accX = 0.0f, accY = 0.0f;

  void Update() override;
  void LateUpdate() override { Locate(true); }
  void Locate(bool smooth);
  void OnActiveCamera();
  void OnDeactiveCamera(engine::Camera* next);
  const engine::MethodTable& methods() const override;

 private:
  int lastTouches_ = 0;  // the touches of the last frame: a lone finger lifted starts the coast
};

class MenuOrbit : public engine::Component {
 public:
  engine::Ref<engine::Object> target;
  float rotationY = 0.0f, touchWeigth = 0.0f, radius = 3.0f, speed = 3.0f, deltaY = 0.3f;
  engine::Vector3 oldMousePos{0.0f}, deltaPos{0.0f};
  bool filling = false;
  void SetAngleY(float a) { rotationY = a; }
  void Update() override;
};

class GoToOrbitMenu : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<engine::Object> Obj;
  std::string func = "GotoOrbitCameraMenu";
  void OnMouseDown() override;
};

}  // namespace garage
