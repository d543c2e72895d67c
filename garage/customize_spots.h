#pragma once
// Pieces of the customisation scene that follow the car: anchors on the car model
// (CustomizeDummy), tappable markers that stay over them while they face the camera
// (CostumizeMapper), and page cameras that follow a named showroom anchor (CustomizeMenuCamera).
#include <string>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/pointer.h"

namespace garage {

class CameraDummy;

class CustomizeDummy : public engine::Component {
 public:
  std::string codeName;
};

class CostumizeMapper : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float kDragCancel = 0.3f;
  static constexpr float kFacing = -0.3f;  // the anchor faces the camera at or below this dot

  std::string codeName;
  engine::Ref<engine::Object> obj;
  std::string func;
  engine::Ref<CustomizeDummy> dummy;
  engine::Ref<engine::Camera> UICamera;
  bool dragged = false;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float dis = 0.0f;

  void OnEnable() override;
  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;
  void LateUpdate() override;

 private:
  engine::Vector3 PointerWorld() const;
};

class CustomizeMenuCamera : public engine::Component {
 public:
  std::string codeName;
  engine::Ref<CameraDummy> cd;
  bool hasObj = false;
  int t = 0;
  void Update() override;
};

}  // namespace garage
