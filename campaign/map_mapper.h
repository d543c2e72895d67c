#pragma once
// The nodes the player taps on the story map: one per level (MapMapper) and per side game
// (MapSecondaryGames), each following its marker on screen after every frame. A press that
// moves sideways more than kDragLimit is a drag of the map, not a tap.
#include <memory>
#include <string>
#include <vector>

#include "campaign/chapter_level_manager.h"
#include "campaign/map_progress_line.h"
#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/pointer.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "ui/push_btn.h"

namespace campaign {

// What both kinds of node share: the marker, the views, the drag test.
class MapNode : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float kDragLimit = 0.1f;

  std::string codeName;
  engine::Ref<engine::Object> unlockView, lockView, newBadget;
  engine::Ref<engine::TextMesh> unlockStarTxt, stars;
  int unlockStars = 0;
  bool isUnlock = false;
  engine::Ref<MapDummy> dummy;
  engine::Ref<engine::Camera> UICamera;
  bool dragged = false;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float dis = 0.0f;

  // Finds the marker of the node's code name and the UI camera.
  virtual void Init();
  // A locked node opens with its unlock animation.
  virtual void SetLockToUnlock() = 0;
  void SetUnlockStars(int);
  void LateUpdate() override;
  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;

 protected:
  virtual void OnTap() = 0;
  engine::Vector3 PointerWorld();
};

class MapMapper : public MapNode {
 public:
  engine::Ref<engine::Object> star5, focusArrow;
  std::vector<engine::Ref<ui::CheckBox>> starsCB;
  engine::Ref<engine::Animation> anim;
  int earnedStars = 0;

  void Init() override;
  void SetUnlocked(int stars, bool isNew);
  void UpdateStars(int stars);
  void SetCharachter(const std::string& sprite);
  int GetEarnedStars() const { return earnedStars; }
  void SetLockToUnlock() override;
  void SetLocked(int unlockStars);
  void SetFocus(bool on);
  void Focus();

 protected:
  void OnTap() override;

 private:
  engine::Routine OpenLevel();
};

class MapSecondaryGames : public MapNode {
 public:
  int secondaryIndex = 0;
  engine::Ref<engine::Object> tik;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  std::shared_ptr<const engine::Sprite> drift, speedCam, ladder;
  std::vector<engine::Ref<ui::CheckBox>> scoreRewardCbs;
  SecondaryGameLevel* gameLevel = nullptr;

  void SetItem(SecondaryGameLevel* record);
  void SetGameType(race::GameProperty::GameType type);
  void SetScoreRewards();
  void SetLaderGameData();
  void SetUnlocked(bool isNew);
  void SetLockToUnlock() override;
  void SetLocked(int unlockStars);

 protected:
  void OnTap() override;

 private:
  void ShowBoxes(const std::vector<bool>& done);
};

// A pointer that follows the marker of its code name, like a node.
class ArrowSnapMapItem : public engine::Component {
 public:
  std::string codeName;
  engine::Ref<MapDummy> dummy;
  engine::Ref<engine::Camera> UICamera;
  void Start() override;
  void LateUpdate() override;
};

}  // namespace campaign
