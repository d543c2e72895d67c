#pragma once
// LoadingManager: the one scene-loading overlay of the run. A load shows the overlay with a
// random tip, passes through the small scene "Loading" (whose LoadingPage starts the second
// step) and loads the requested scene asynchronously while a percentage counts up.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animation;
class TextMesh;
}  // namespace engine

namespace ui {

class CustomTextMesh;

class LoadingManager : public engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Menu/LoadingObj";
  static constexpr const char* kLoadingScene = "Loading";

  // Scene data of the overlay template.
  std::vector<std::string> tips;
  engine::Ref<CustomTextMesh> tipTxt;
  engine::Ref<engine::TextMesh> prcentTxt;
  engine::Ref<engine::Object> root;

  bool loading = false;
  bool inited = false;
  float pLerp = 0.0f, pLerpTarget = 0.0f;

  static LoadingManager* instance();
  static const std::string& levelName();
  static void LoadScene(const std::string& name);
  static void ContinueLoadScene();

  void Init();
  void Show();
  void Hide();

  void Update() override;

 private:
  engine::Routine LoadLoadingScene();
  engine::Routine ContinueRoutine(std::string name);
  engine::Routine HideRoutine();
  engine::Ref<engine::Animation> anim;
  engine::RoutineHandle hiding_;  // a new Show ends it, so the next load keeps its overlay
};

// The controller of the scene "Loading": starts the second step of the load.
class LoadingPage : public engine::Component {
 public:
  void Start() override { LoadingManager::ContinueLoadScene(); }
};

}  // namespace ui
