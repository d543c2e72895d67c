#pragma once
// The result pages of the online races: the league race (trophies, place, the first win of the
// day, league flags, a rematch request), the duel (the coin pot to the winner, no rematch) and
// the club friendly (no rewards, a rematch request). Leaving any of them leaves the session.
#include <memory>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "frontend/result_page.h"

namespace Zandrel {
class SessionResult;
class ZandrelPlayer;
}  // namespace Zandrel

namespace frontend {

// The view and rematch steps the online pages share.
class OnlineResultPage : public ResultPage {
 public:
  // Scene data: the rematch bubbles (entry 0 when that side asks first, 1 when it answers).
  std::vector<engine::Ref<engine::Object>> myRematchDialouge, otherRematchDialouge;
  engine::Ref<engine::SpriteRenderer> rematchButton;

  bool winned = false;
  bool rematchRequest = false;  // a rematch was asked by either side
  bool againClicked = false;    // the player has asked

  virtual void WinOnline(const Zandrel::SessionResult& result) = 0;
  virtual void LoseOnline(const Zandrel::SessionResult& result) = 0;
  virtual void FillView();
  virtual bool CanRematch() const;
  virtual void SetOpponentRecord(float seconds);
  virtual void OnRematchRequestedByOpponent(const Zandrel::ZandrelPlayer* player);
  virtual void Again() = 0;
  void Garage() { LeaveToMenu(); }
  void Back() override { LeaveToMenu(); }
  void Share();

  const engine::MethodTable& methods() const override;

 protected:
  double FirstRowAfter() const override { return 8.0; }
  void CalculatePrizes() override {}
  // The rematch request; `needsFuel` opens the fuel page instead on an empty tank.
  void AskRematch(bool needsFuel);
  void DimRematch();
  void LeaveToMenu();
};

class EndGamePageOnline : public OnlineResultPage {
 public:
  static constexpr const char* kFirstWinPref = "lastDashtDayOfYear";

  std::vector<engine::Ref<engine::Object>> Flags;
  int flagsEarned = -1;  // counted 2.5 s after the entry

  // The server date as the first-win pref keeps it: year x 1000 + day of the year.
  static int DateKey();

  void Init() override;
  void WinOnline(const Zandrel::SessionResult& result) override;
  void LoseOnline(const Zandrel::SessionResult& result) override;
  void Again() override { AskRematch(true); }
  void ShowVideoAd();
  void OnAdReady();
  void OnAdPlayed();

  const engine::MethodTable& methods() const override;

 protected:
  void CalculatePrizes() override;

 private:
  void Enter(bool won, const Zandrel::SessionResult& result);
  engine::Routine ShowFlags();
};

class EndGamePageOnlineDuel : public OnlineResultPage {
 public:
  enum class MatchResult { win = 0, lose = 1 };

  engine::ObjectTemplate duelCoinToWinnerTemplate;
  engine::Ref<engine::Object> duelVasatCoins;
  engine::Ref<ui::CustomTextMesh> duelPrizeTxt;
  MatchResult matchResult = MatchResult::lose;
  int pot = 0;  // the pot as the race ended
  int flownCoins = 0;

  void Init() override;
  void WinOnline(const Zandrel::SessionResult& result) override;
  void LoseOnline(const Zandrel::SessionResult& result) override;
  void FillView() override;
  bool CanRematch() const override { return false; }
  void OnRematchRequestedByOpponent(const Zandrel::ZandrelPlayer*) override {}
  void Again() override { DimRematch(); }

 protected:
  void CalculatePrizes() override;
  double FirstRowAfter() const override { return 7.0; }

 private:
  void Enter(bool won);
  engine::Routine ManageDuelCoins();
  engine::Routine CountPrize();
};

class EndGamePageFriendly : public OnlineResultPage {
 public:
  void Init() override;
  void WinOnline(const Zandrel::SessionResult& result) override;
  void LoseOnline(const Zandrel::SessionResult& result) override;
  void Again() override { AskRematch(false); }
};

}  // namespace frontend
