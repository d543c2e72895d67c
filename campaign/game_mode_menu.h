#pragma once
// The page where the player chooses how to race: the story campaign, online league races,
// duels and the club. Online races and duels open at player levels; the first visit at such a
// level plays that mode's unlock animation, once per account.
#include <cstdint>

#include "ui/page.h"
#include "ui/shadow_text.h"

namespace campaign {

class GameModeMenu : public ui::Page {
 public:
  static constexpr const char* kOnlineUnlocked = "OnlineUnlckd";
  static constexpr const char* kDuelUnlocked = "DuelUnlckd";

  static GameModeMenu* p();

  engine::Ref<ui::Page> duelMenu, onlineMenu, storyMenu, clubPage;
  engine::Ref<engine::Object> dastaniGlow, onlineGlow;
  // Each entry has a child "LockView" and an unlock animation.
  engine::Ref<engine::Object> onlineObject, duelObject;
  engine::Ref<ui::ShadowText> onlineModeUnlockTxt, duelModeUnlockTxt;
  int32_t onlineModeUnlockLvl = 5;
  int32_t duelModeUnlockLvl = 7;

  void Init() override;
  void ShowStory();
  void ShowOnline();
  void ShowDuel();
  void ShowClub();
  void FirstShowTutorial();

  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  engine::Routine UnlockSequence();
  void Open(ui::Page* page);
};

}  // namespace campaign
