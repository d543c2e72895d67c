#pragma once
// The league table of the menu scene and the league page: which league a trophy count belongs
// to, what a league pays, and the start of a league race (one fuel, the race request, the match
// request, the matched screen).
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/particles.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "ui/page.h"

namespace backend {
class MatchResult;
}

namespace ui {
class BudgetCount;
class CustomTextMesh;
class ProgressBar;
class ShadowText;
}  // namespace ui

namespace frontend {

class MatchOnlineMenu;

class OnlineLeagueManager : public engine::Component {
 public:
  struct OnlineLeague {
    std::string name;
    std::shared_ptr<const engine::Sprite> icon;
    int startTrophy = 0;
    int endTrohpy = 0;
  };

  std::vector<OnlineLeague> leagues;  // scene data, ascending; the first starts at 0

  static OnlineLeagueManager* p();
  // The league of a trophy count: the first for 0 or less, else the last whose start is not
  // above the count. A table without leagues answers an empty league.
  const OnlineLeague& GetLeagueByTrohpy(int trophies) const;
  int LeagueIndexOf(int trophies) const;
  int GetMyLeagueIndex() const;
  int GetLeagueIndex(const OnlineLeague& league) const;
  static int GetLeaguePrize(int index) { return 1000 + 25 * index; }

  void Awake() override;

 private:
  OnlineLeague none_;
};

class OnlineLeagueMenu : public ui::Page {
 public:
  static constexpr const char* kFunnel = "FirstSession";

  // Scene data.
  engine::Ref<MatchOnlineMenu> matchMenu;
  engine::Ref<ui::Page> upgradeMenu, leaderboardMenu, pageOnlineMatchFailed;
  engine::Ref<ui::ProgressBar> trophyProgress;
  engine::Ref<ui::CustomTextMesh> startTrophy, endTrophy, myTrophy, leagueName, leaguePrize;
  // The league-up effect (the first system's parent is its root) and the trophy indicator, whose
  // animation has the clips "GrowTrophyIndicator" and "SmallTrophyIndicator"; the page's root
  // view animates "GotoNextLeague" and "GotoPrevLeague".
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  engine::Ref<engine::Object> trohpyIndicator;
  engine::Ref<ui::ShadowText> totalTrophyTxt, leagueTrophyTxt, dailyFlagTxt;
  engine::Ref<ui::BudgetCount> availabeUpgradeBidget;
  engine::Ref<engine::Object> myProfile;  // the player's avatar

  static int& beforeTrophy();  // 350 at program start

  void Init() override;
  void ShowMyLeague();
  void SetLeagueData(const OnlineLeagueManager::OnlineLeague& league);
  // The league race; false when it could not be asked for (no profile, no fuel, no car).
  bool StartGame();
  // The upgrade page over this one, once the first profile is submitted.
  void ShowUpgradeCar();
  void OnMatchResult(const backend::MatchResult& result);
  // After a league race: the trophy bar counts from the count at the request to the new one,
  // across league borders.
  engine::Routine ReturnAnimation();
  // Until the first profile is submitted: the editor over this page after 1.3 s; true when asked.
  bool FirstVisitStep();
  void ShowLeaderboard();

  const engine::MethodTable& methods() const override;

 private:
  // Steps the bar and the count through the values after `from` up (or down) to `to`, each shown
  // for `step` seconds, which grows by 1 ms a value.
  engine::Routine Count(int from, int to, float& step, bool moveBar = true);
  void ShowTrophies(int trophies, bool moveBar);
  void PlayOn(engine::Object* o, const std::string& clip);
  void SetParticlesShown(bool shown);
  void StartGameHandler() { StartGame(); }
  bool fuelTaken_ = false;
};

}  // namespace frontend
