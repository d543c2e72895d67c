#pragma once
// The level page (a story level's title, recommended car score, first-win coins, five stars and
// missions, boss portrait) and the side-game page (its rules and coin targets, or the ladder's
// races), each starting its race for one fuel.
#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/chapter_level_manager.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "ui/budget_count.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/page.h"
#include "ui/push_btn.h"
#include "ui/shadow_text.h"
#include "ui/step_list.h"
#include "ui/tutorial_window.h"

namespace garage {
class CarLogoNameViewer;
}
namespace vehicle {
class Car;
}

namespace campaign {

// The two pages' shared start of a race: one fuel taken (the fuel page instead when the tank is
// empty), the race request made current, the hub told to come back to the story page.
class DetailPage : public ui::Page {
 public:
  engine::Ref<engine::Object> upgradeBtn;
  engine::Ref<ui::Page> upgradeMenu, leaderboardMenu, fuelMenu;
  engine::Ref<garage::CarLogoNameViewer> logoNameViewer;  // the current car's header
  std::vector<engine::Ref<ui::TutorialWindow>> tutorials;

  void ShowUpgradeCar();
  // The menu's shown car; none outside the menu scene.
  static vehicle::Car* CurrentCar();
  static int32_t CurrentCarScore();

 protected:
  // The header shows the menu's current car.
  void ShowCurrentCar();
  // False (the fuel page shown over this page) when the tank is empty; else one unit is taken
  // and the header's gauge refreshed.
  bool TakeFuel();
  // The request made current and the hub told to come back; then the dialogue (when it has
  // one) and the scene load.
  void Launch(race::GameProperty gp, const std::string& scene, const std::string& dialogue, bool tutorialStep);
  void FocusUpgrade(int32_t recommended);

 private:
  engine::Routine LaunchSteps(std::string scene, bool tutorialStep);
};

class LevelDetailMenu : public DetailPage {
 public:
  int32_t chapter = 0, level = 0;
  GameLevel* gl = nullptr;
  engine::Ref<ui::CustomTextMesh> titleTxt, typeTxt, descTxt, missionTxt0, missionTxt1, coinReward, charachterNameTxt;
  engine::Ref<ui::ShadowText> levelCarScoreTxt, mycarMoghayeseTXT;
  engine::Ref<engine::Object> tik;
  std::vector<engine::Ref<ui::CheckBox>> stars;
  engine::Ref<engine::SpriteRenderer> charachter;
  engine::Ref<ui::BudgetCount> availabeUpgradeBidget;

  void DisplayLevel(ui::Page* back, int32_t chapter, int32_t level);
  void Init() override;
  void StartGame();
  void ShowLeaderboard();
  const engine::MethodTable& methods() const override;
};

class LaderGameItemView : public engine::Component {
 public:
  engine::Ref<ui::CustomTextMesh> raceNumberTxt, rewardTxt;
  engine::Ref<ui::ShadowText> levelCarScoreTxt, mycarMoghayeseTXT;
  engine::Ref<engine::Object> doneObject;
  engine::Ref<engine::Renderer> carImage;  // the first opponent's car
  const LaderGameItemData* item = nullptr;
  int index = 0;
  bool focused = true;

  void SetData(int index, const LaderGameItemData& race);
  void SetFocused();
  void SetUnFocused();
  const engine::MethodTable& methods() const override;
};

class SecondaryGameDetailMenu : public DetailPage {
 public:
  static SecondaryGameDetailMenu* p();

  int32_t chapter = 0, index = 0;
  SecondaryGameLevel* gl = nullptr;
  engine::Ref<engine::Object> content;
  engine::Ref<ui::StepListVertical> listLader;
  engine::Ref<ui::CustomTextMesh> titleTxt, titleDescTxt, descTxt, timeText;
  std::vector<engine::Ref<ui::CustomTextMesh>> scores, rewards;
  std::vector<engine::Ref<engine::Object>> tiks;
  engine::Ref<engine::Renderer> requiredCarImg;  // its parent is shown only with a required car
  engine::Ref<ui::BTN> startBtn;
  engine::Ref<engine::SpriteRenderer> BG;
  engine::Color raceBgC, speedBgC, driftBgC, laderBgC;
  // Makes a ladder cell.
  std::function<LaderGameItemView*()> laderItem;

  void DisplaySecondaryGame(ui::Page* back, int32_t chapter, int32_t index);
  void Init() override;
  void StartGame();
  void ShowLeaderboard();
  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  void FillLadder();
  bool RightCar() const;
};

}  // namespace campaign
