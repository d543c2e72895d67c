#pragma once
// The dialogue page of the scenes that play story dialogues: each sentence is typed letter by
// letter in a balloon beside the speaker's portrait; a tap shows the sentence whole, the next
// one moves on, and the caller's end action runs once the dialogue is over.
#include <functional>
#include <string>

#include "campaign/dialogue_clip.h"
#include "engine/curve.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "ui/page.h"

namespace campaign {

class DialogueMenu : public ui::Page {
 public:
  static constexpr float kCharSeconds = 0.013f, kSpaceSeconds = 0.03f;

  // The balloon's animator: its "show" flag and how often the "clock" trigger fired.
  struct BalloonAnimator {
    bool show = false;
    int clocks = 0;
  };

  static DialogueMenu* p();
  // Plays the clip on the scene's dialogue page and runs `onEnd` when it has finished; without
  // a page (or a clip) `onEnd` runs at once, so the caller's flow goes on.
  static void Play(const DialogueClip* clip, std::function<void()> onEnd);
  // True when the scene has a dialogue page to play on.
  static bool CanPlay();

  engine::Ref<engine::TextMesh> text, textTemp;
  engine::Ref<engine::Object> rootItem;
  engine::Ref<engine::SpriteRenderer> charachter, balloon;
  engine::Ref<engine::Object> continueBtn, skipBtn;
  engine::AnimationCurve curveAnim = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  bool show = false, size = false;
  float showW = 0.0f, sizeW = 0.0f;
  // The page animator's floats "showWeight" and "sizeWeight".
  float showWeight = 0.0f, sizeWeight = 0.0f;
  BalloonAnimator animatorBalloon;
  bool nextFlag = false, skipFlag = false;
  bool playing = false;

  void Continue();
  void Skip();
  void ResetAnim();

  void Awake() override;
  void OnDestroy() override;
  void OnFrame() override;
  const engine::MethodTable& methods() const override;

 private:
  engine::Routine Playing(DialogueClip clip, std::function<void()> onEnd);
};

}  // namespace campaign
