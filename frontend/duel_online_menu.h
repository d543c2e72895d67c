#pragma once
// The duel page: one table per remote gamble entry (stake, pot, unlock level). Starting a duel
// checks the level, the cool-down between duels and the coins, takes one fuel, asks the
// matchmaking for a duel and opens the matched screen in duel mode, which takes the stake when
// the match is made. A search that finds no one within a minute, or whose request fails, is
// given up: its fuel is given back and it does not start the cool-down.
#include <memory>
#include <vector>

#include "core/date_time.h"
#include "engine/object_template.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "network/game_network.h"
#include "ui/page.h"

namespace backend {
class MatchResult;
}

namespace ui {
class BudgetCount;
class ShadowText;
class StepList;
}  // namespace ui

namespace frontend {

class MatchOnlineMenu;

class DuelOnlineMenu : public ui::Page {
 public:
  static constexpr int kDefaultCoolDownMin = 240;
  static constexpr float kGiveUpAfter = 60.0f;  // seconds of searching
  static constexpr const char* kLastDuelTime = "lastDuelTime";

  // Scene data.
  engine::Ref<MatchOnlineMenu> matchMenu;
  engine::ObjectTemplate itemTemplate;  // makes an object with a MatchTableViewItem
  engine::Ref<ui::StepList> list;       // the tables, side by side
  std::vector<std::shared_ptr<const engine::Sprite>> leagueIcons;  // table backgrounds, in turn
  engine::Ref<ui::Page> upgradeMenu;
  engine::Ref<engine::Object> startBtn;
  engine::Ref<engine::Object> remainRoot;  // the cool-down view
  engine::Ref<ui::ShadowText> remainTimeTxt;
  engine::Ref<ui::BudgetCount> availabeUpgradeBidget;

  std::vector<std::shared_ptr<Zandrel::GameNetwork::GambleItem>> items;
  int showingIndex = 0;  // the table in the middle of the list
  int coolDownTimeMin = kDefaultCoolDownMin;

  static DuelOnlineMenu* p();
  static int& duelPrize();
  static int& lastPlayngItemIndex();

  // The stake as the tables show it: "#,000".
  static std::string StakeText(int coins);

  Velmo::Core::DateTime lastDuelDateTime() const;
  void set_lastDuelDateTime(const Velmo::Core::DateTime& at);
  Velmo::Core::TimeSpan remainTime() const;

  void Init() override;
  void OnFrame() override;
  // The duel of the table in the middle; false when it was refused (a toast tells why).
  bool StartGame();
  void Match(int stake);
  // The upgrade page over this one.
  void ShowUpgradeCar();
  void OnMatchResult(const backend::MatchResult& result);

  void Awake() override;
  const engine::MethodTable& methods() const override;

 private:
  void StartGameHandler() { StartGame(); }
  engine::Routine GiveUpLater();
  bool MatchArrived() const;
  // The search ended without a race: the fuel back, the cool-down as it was before the start.
  void EndSearch();
  bool searching_ = false;
  std::string lastDuelTimeBefore_;
};

}  // namespace frontend
