#pragma once
// The player level: the level table, XP turned into levels, and the level-up page that pays
// the prizes of the levels left once its claim button is tapped. The table belongs to the run,
// so it stays usable after the page's scene has closed.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/object_template.h"
#include "engine/particles.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "ui/page.h"

namespace campaign {

struct LevelProperty {
  int maxCount = 100;  // XP needed to leave the level; at least 1
  int coinCount = 0;   // paid on leaving the level
  int gemCount = 0;
  std::vector<std::string> cars;  // the first one the player may still get is given
  std::string numberSprite;       // sprite path of the level's number picture
};

class LevelUpMenu : public ui::Page {
 public:
  static constexpr const char* kContent = "progression/levels";
  static constexpr size_t kMaxLevels = 1000;
  static constexpr size_t kMaxCarsPerLevel = 16;
  static constexpr size_t kMaxCurveKeys = 256;
  // Level raises of one AddXP call; what is left over stays as XP for the next call.
  static constexpr int kMaxLevelUpsPerCall = 1000;

  bool fade = false;
  // Scene data: the main menu hub and the game-mode hub that reaching level 3 leads to; the
  // claim button; the dark background whose alpha follows `fade` (any may be none).
  engine::Ref<ui::Page> firstMenu, gameModeMenu;
  engine::Ref<engine::Object> showPrizesBtn;
  engine::Ref<engine::SpriteRenderer> bg2;
  // The number picture of the level reached, the celebration effects, and the pop-up picture
  // of a won car (an UnlockCarView, placed at the page).
  engine::Ref<engine::SpriteRenderer> levelNumber;
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  engine::ObjectTemplate unlockCarView;
  static constexpr const char* kHideClip = "LevelUpPageHide";

  static LevelUpMenu* p();
  static bool instanted();
  static bool showNeed();

  // The run's table; false (logged, unchanged) when the JSON is not a table. Entry 0 is never
  // used; a threshold below 1 is read as 1. With "xpCountCurve" and "coinCurve", entry k's
  // threshold is the first curve at k + 1 and its coins the second, both truncated, the coins
  // then rounded down to a multiple of 50.
  static bool LoadTable(const nlohmann::json& table);
  static const std::vector<LevelProperty>& levels();
  // The entry of that level, clamped to the table.
  static const LevelProperty& Entry(int level);

  // Adds XP and raises the level for every threshold reached; shows nothing.
  static void AddXP(int amount);
  // Shows the page over the current page when a level-up is pending.
  static bool ShowIfNeed();
  // 1 until a level-up page has been made; else the XP the current level needs.
  static int GetMaxXp();
  // The entries of the levels left since the last claim, oldest first.
  static const std::vector<int>& levelsLeft();

  void Awake() override;
  void Init() override;
  void OnFrame() override;
  void ClaimPrizes();
  void SetParticles(bool on);
  bool claiming() const { return claiming_; }

  const engine::MethodTable& methods() const override;

 private:
  void Idle() {}
  engine::Routine ClaimSequence();
  engine::Routine ShowClaimButtonLater();
  bool claiming_ = false;
};

}  // namespace campaign
