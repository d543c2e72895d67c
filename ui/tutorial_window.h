#pragma once
// The paged hint windows: TutorialWindow (a speaker with a text box and an optional
// highlighted action button; it switches the pages' back key off while open) and the smaller
// TutorialMiniCircleWindow (a speech balloon sized to its text). Both page through their
// texts with a Continue button and can end by calling a handler by name.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animation;
class SpriteRenderer;
}  // namespace engine

namespace ui {

class BTN;
class CustomTextMesh;

class TutorialWindowBase : public engine::Component {
 public:
  static constexpr const char* kHideCharachter = "HideCharachter";

  // Scene data.
  engine::Ref<engine::Object> rootView;
  bool isActive = false;
  std::vector<std::string> texts;
  std::vector<engine::Ref<engine::Object>> objects;
  bool haveAction = false;
  engine::Ref<BTN> actionBTN;
  engine::Ref<CustomTextMesh> descText;
  engine::Ref<engine::Object> continueBtn;
  engine::Ref<engine::Object> actionArrow;
  int descIndex = 0;
  engine::Ref<engine::Object> endObject;
  std::string endFunc;
  bool isHideCharachter = false;

  void Show();
  virtual void ShowText(int index);
  void Continue();
  void Action();
  void Hide(bool animate);
  void OnlyShowIndex(int index);
  void DoEndAction();
  void HideCharachter() {}

  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 protected:
  virtual bool blocksBackKey() const = 0;
  virtual void ShowPageText(const std::string& text);
  virtual float HideWait();
  virtual void PlaceFake() {}
  virtual void HideFake() {}
  void SetShown(engine::Object* o, bool on);
  void Play(const std::string& clip);
  engine::Routine ShowContinueLater();
  engine::Routine HideSequence();
  void StartContinueLater();
  // Each opening counts; a close still under way leaves the view on when the window was opened
  // again meanwhile, and closing drops a pending Continue.
  int openings_ = 0;
  engine::RoutineHandle continueLater_;
};

class TutorialWindow : public TutorialWindowBase {
 public:
  engine::Ref<engine::SpriteRenderer> actionButtonFake;

  void Close();
  void SetContinueBtnText(const std::string& text);

  void Start() override;
  const engine::MethodTable& methods() const override;

 protected:
  bool blocksBackKey() const override { return true; }
  void PlaceFake() override;
  void HideFake() override;

 private:
  engine::Routine CloseSequence();
};

class TutorialMiniCircleWindow : public TutorialWindowBase {
 public:
  engine::Ref<engine::SpriteRenderer> balloon;
  engine::Ref<CustomTextMesh> tempText;

  // Sizes the balloon to the text, then shows it.
  void SetText(const std::string& text);

  void Awake() override;
  void Start() override;

 protected:
  bool blocksBackKey() const override { return false; }
  void ShowPageText(const std::string& text) override { SetText(text); }
  float HideWait() override;
};

}  // namespace ui
