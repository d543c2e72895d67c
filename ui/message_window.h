#pragma once
// MessageWindow: the scene's modal window with a text and an OK button or Yes and No. The
// chosen button's handler is called by name on the caller's target; the pages' back key is
// off while the window is open.
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animation;
}  // namespace engine

namespace ui {

class BTN;
class CustomTextMesh;

class MessageWindow : public engine::Component {
 public:
  enum class MessageWindowType { ok = 0, yes_no = 1 };

  // Scene data.
  engine::Ref<engine::Object> rootView;
  engine::Ref<CustomTextMesh> descText;
  engine::Ref<BTN> okBtn, yesBtn, noBtn;

  MessageWindowType type = MessageWindowType::ok;
  bool isActive = false;
  engine::Ref<engine::Object> obj;

  static MessageWindow* p();

  void Show(MessageWindowType t, const std::string& text);
  void SetOkBtn(const std::string& label, engine::Object* target, const std::string& handler);
  void SetYesNoBtn(const std::string& yesLabel, const std::string& noLabel, engine::Object* target,
                   const std::string& yesHandler, const std::string& noHandler);
  void DoBtn(std::string handler);
  void Hide(bool animate);

  void Awake() override;
  const engine::MethodTable& methods() const override;

 private:
  void SetButton(BTN* b, const std::string& label, const std::string& handler);
  void ShowButtons(bool ok, bool yesNo);
  engine::Routine ShowSequence();
  engine::Routine HideSequence();
  // The show or hide sequence under way: a new Show or Hide replaces it, so a window opened
  // again while its last close is still running stays open.
  void StartSequence(engine::Routine sequence);
  engine::RoutineHandle sequence_;
};

}  // namespace ui
