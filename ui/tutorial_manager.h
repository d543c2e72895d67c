#pragma once
// TutorialManager: the scene's first-time hints, each remembered per player as the facade
// preference "Tutorial." + name, and the first-run tutorial funnel reported to analytics
// with the device preferences "lastTStep" and "tutorialCompleted".
#include <string>
#include <vector>

#include "engine/object.h"

namespace ui {

class TutorialManager : public engine::Component {
 public:
  struct TutorialState {
    std::string name;
    bool shown = false;
    void Init(bool showTutorial);
    void SetShowed(bool value);
  };

  std::vector<TutorialState> tutorials;
  bool showTutorial = true;
  bool inited = false;

  static TutorialManager* p();

  // Init, then the first state of that name; none when there is none.
  TutorialState* GetState(const std::string& name);
  // Once, and only while the facade is connected (until then every call tries again).
  void Init();
  void Reset();

  static bool tutorialCompleted();
  static void set_tutorialCompleted(bool value);
  static void TutorialStep(int step, const std::string& id);
  static void TutorialStart(const std::string& id);
  static void TutorialComplete(const std::string& id);
  static void FirstInterAction();
  static std::string GetABString();

  void Awake() override;
};

}  // namespace ui
