#pragma once
// The story map's camera: dragged sideways and up and down with one finger or the mouse, it
// coasts after a release, springs back inside its limits and eases to a point it is sent.
#include "engine/camera.h"
#include "engine/object.h"
#include "ui/page.h"

namespace campaign {

class LevelDetailMenu;

class MapCamera : public engine::Component {
 public:
  static MapCamera* p();

  engine::Vector3 zoomPos{0.0f};  // zero: none
  bool canWork = true;
  float minX = -100.0f, maxX = 100.0f, minZ = -20.0f, maxZ = 20.0f;
  float wMultiplyer = 0.0f;
  engine::Ref<engine::Object> earnedStarPos;
  engine::Ref<engine::Camera> cam;
  engine::Vector3 pos{0.0f};
  float fovBuffer = 0.0f;
  engine::Vector3 oldMousePos{0.0f};
  engine::Vector2 deltaPos{0.0f};
  bool filling = false;
  float fov = 40.0f;
  bool MouseDowned = false;
  float bufferPos = 0.0f;

  void ZoomToPos(engine::Vector3 point);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  void ReadInput();
};

// A small page around the map that opens the level page.
class MapMenu : public ui::Page {
 public:
  static MapMenu* p();
  engine::Ref<LevelDetailMenu> levelDetail;
  engine::Ref<MapCamera> mapCamera;

  void Init() override;
  void ShowLevelDetail(int chapter, int level);
  void BackToMenu();
  void OnDestroy() override;
};

}  // namespace campaign
