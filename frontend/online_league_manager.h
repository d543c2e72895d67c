#pragma once
// The league table of the menu scene and the league page: which league a trophy count belongs
// to, what a league pays, and the start of a league race (one fuel, the race request, the match
// request, the matched screen).
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/sprite.h"
#include "ui/page.h"

namespace backend {
class MatchResult;
}

namespace ui {
class CustomTextMesh;
class ProgressBar;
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

  static int& beforeTrophy();  // 350 at program start

  void Init() override;
  void ShowMyLeague();
  void SetLeagueData(const OnlineLeagueManager::OnlineLeague& league);
  // The league race; false when it could not be asked for (no profile, no fuel, no car).
  bool StartGame();
  void OnMatchResult(const backend::MatchResult& result);

  const engine::MethodTable& methods() const override;

 private:
  void StartGameHandler() { StartGame(); }
  bool fuelTaken_ = false;
};

}  // namespace frontend
