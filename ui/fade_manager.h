#pragma once
// FadeManager: the scene's screen covers (cinematic bars, black fade, white flash) and page
// changes behind a fade to black.
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class SpriteRenderer;
}  // namespace engine

namespace ui {

class Page;

class FadeManager : public engine::Component {
 public:
  // Scene data.
  std::vector<engine::Ref<engine::Object>> cinematicFades;
  engine::Ref<engine::SpriteRenderer> fade;
  engine::Ref<engine::SpriteRenderer> whiteFade;

  float cFadeTarget = 0.0f, cFadeVal = 0.0f;
  float fadeTarget = 0.0f, fadeVal = 1.0f;
  float wFadeVal = 0.0f, wfadeSpeed = 0.0f;
  bool animCfade = true, animFade = true, animWFade = true;

  static FadeManager* p();
  static void SetFade(bool on);
  static void SetFadeCinematic(bool on);
  static void FlashWhite(float start, float speed);
  static void ChangePageWithFade(Page* previous, Page* next);
  static void BackPageWithFade(Page* previous, Page* next);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Routine ChangePage(engine::Ref<Page> previous, engine::Ref<Page> next, float wait, bool setBackLink);
};

}  // namespace ui
