#pragma once
// The story page of the menu scene: one chapter of the campaign over the story map, a node per
// level and side game, and the star flight played when the player comes back with new stars.
// Also the chapter list page with its chapter and level buttons, which open the same level page.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "campaign/chapter_level_manager.h"
#include "campaign/map_mapper.h"
#include "campaign/map_progress_line.h"
#include "engine/camera.h"
#include "engine/object_template.h"
#include "engine/pointer.h"
#include "engine/text_mesh.h"
#include "ui/custom_text_mesh.h"
#include "ui/page.h"
#include "ui/scroll_list.h"
#include "ui/tutorial_window.h"

namespace campaign {

class ChapterBTN;
class ChapterMenu;
class LevelDetailMenu;
class SecondaryGameDetailMenu;

// A star flying from a level's node to the progress line; its animations drive `weight` from
// 0 to 1 on the way in and from 1 to 2 on the way out.
class EarnedStar : public engine::Component {
 public:
  static constexpr const char* kShow = "earnedStarShow";
  static constexpr const char* kHide = "earnedStarHide";

  engine::Ref<engine::Object> poses[3];  // start, middle, end
  float weight = 0.0f;
  engine::Vector3 randomPos{0.0f};
  engine::Vector3 buffer{0.0f};

  void SetStartPos(engine::Object* t) { poses[0] = t; }
  void SetEndPos(engine::Object* t) { poses[2] = t; }
  void PlayShow();
  void PlayHide();

  void Start() override;
  void LateUpdate() override;
};

class StoryMenu : public ui::Page {
 public:
  // The story race just finished and the stars it added; they outlive the race scene.
  struct Returning {
    int32_t chapter = 0, level = 0, stars = 0;
  };
  // What may show over the page once it is laid out: the level-up page, the daily-mission
  // banner; each tells whether it showed. Unset: nothing shows.
  struct Popups {
    std::function<bool()> levelUpShowIfNeed, dailyMissionsShowIfNeed;
  };
  static Returning& returning();
  static Popups& popups();
  static void SetLevelEarnedStars(int32_t chapter, int32_t level, int32_t earned);
  static StoryMenu* p();

  int32_t showingChapter = 0;
  engine::Ref<MapProgressLine> mapProgressLine;
  engine::Ref<LevelDetailMenu> levelDetail;
  engine::Ref<SecondaryGameDetailMenu> secondaryGameDetal;
  engine::Ref<ui::CustomTextMesh> chapterTitle;
  engine::Ref<engine::TextMesh> chapterPogress;
  engine::ObjectTemplate earnedStarTemplate, mapItemTemplate, mapSecondaryItemTemplate;
  std::vector<engine::Ref<EarnedStar>> earnedStarsList;
  std::vector<engine::Ref<MapMapper>> mapItems;
  std::vector<engine::Ref<MapSecondaryGames>> mapSecondaryItems;
  engine::Ref<engine::Camera> gameModeMenuCamera;
  std::vector<engine::Ref<ui::TutorialWindow>> tutorials;  // 0: first visit, 1: first stars
  engine::Ref<ui::Page> rateStarMenu;
  // The chapter buttons on the page (refreshed on every show) and the list page they open.
  std::vector<engine::Ref<ChapterBTN>> chapterButtons;
  engine::Ref<ChapterMenu> chapterMenu;
  bool animatedCameraToLast = false;
  bool canOpenGame = true;

  void Init() override;
  void Back() override;
  void ShowLevel(const std::string& level);
  void ShowSecondaryGame(int index);
  void ShowChapter(int chapter);
  // A chapter button's handler: the chapter's list of levels over this page.
  void GoToChapter(const std::string& chapter);
  void FocusLastMapItem();
  void FisrtShow();

  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  // Lays out the nodes, locking those that need more than `lockBelow` stars; the marker the
  // camera starts at.
  engine::Vector3 BuildNodes(GameChapter& ch, int32_t lockBelow);
  void PlaceCamera(const engine::Vector3& start);
  engine::Routine ReturnSequence(int32_t chapter, int32_t level, int32_t added);
  void AfterShow();
};

// The chapter list: a button per level of one chapter.
class LevelBTN;
class ChapterMenu : public ui::Page {
 public:
  engine::Ref<ui::CustomTextMesh> number, title;
  engine::Ref<engine::TextMesh> starsCompleted;
  engine::Ref<LevelDetailMenu> levelDetail;
  engine::Ref<ui::List> list;
  engine::ObjectTemplate levelBTN;
  GameChapter* chapter = nullptr;

  void DisplayChapter(ui::Page* back, GameChapter& chapter);
  void ShowLevel(const std::string& level);
  const engine::MethodTable& methods() const override;
};

// A chapter or level button of the chapter list: it sends its handler by name to its target
// on a release that was no sideways drag of the list.
class ChapterListButton : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float kDragLimit = 0.3f;

  engine::Ref<ui::CustomTextMesh> number, title, desc;
  engine::Ref<engine::TextMesh> starsCompleted, unlockStars;
  engine::Ref<engine::Object> obj;
  std::string func, param;
  bool isInList = false;
  engine::Ref<engine::Object> normalView, lockedView;
  engine::Ref<engine::Camera> UICamera;
  bool dragged = false;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float dis = 0.0f;

  void SetObj(engine::Object* o) { obj = o; }
  void SetFunc(const std::string& f) { func = f; }
  void SetParam(const std::string& p) { param = p; }
  void SetTexture(std::shared_ptr<const engine::Sprite> sprite);

  void Awake() override;
  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;

 protected:
  virtual bool IsOpen() const = 0;
  void Views(bool open);
};

class ChapterBTN : public ChapterListButton {
 public:
  GameChapter* chapter = nullptr;
  void SetChapter(GameChapter& chapter);

 protected:
  bool IsOpen() const override { return chapter && chapter->IsUnlocked(); }
};

class LevelBTN : public ChapterListButton {
 public:
  GameLevel* level = nullptr;
  void SetLevel(GameLevel& level);

 protected:
  bool IsOpen() const override { return level && level->IsUnlocked(); }
};

}  // namespace campaign
