#pragma once
// The matchmaking screen of the menu scene: searching until the facade reports a match, then
// the opponent's car beside the player's, the track and laps drawn from the session's seed (the
// same on every client of the session), a duel's bet going into the pot, and the race scene
// loaded a few seconds later.
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "frontend/online_track.h"
#include "network/game_network.h"
#include "ui/page.h"

namespace ui {
class CustomTextMesh;
}

namespace vehicle {
class Car;
}

namespace frontend {

class MatchOnlineMenu : public ui::Page {
 public:
  static constexpr const char* kFunnel = "FirstSession";
  static constexpr float kLoadAfter = 4.0f;
  static constexpr float kDuelLoadAfter = 2.5f;  // more, for a duel
  static constexpr int kPotSteps = 30;

  // Scene data.
  engine::Ref<engine::Object> matchZone, searchingView, vsView;
  engine::Ref<ui::CustomTextMesh> myName, opponentName, duelPrizeTxt;
  engine::Ref<engine::Object> myImage, opponentImage;  // the two avatars

  Zandrel::MatchType type = Zandrel::MatchType::Leauge;
  int coinBet = 0, prizeBet = 0;
  bool matched = false;       // the versus view is up (a second after the match)
  bool sessionArrived = false;  // a match has arrived since the screen was shown
  engine::Ref<vehicle::Car> opponentCar;
  // The last match's choice and its opponent.
  OnlineTrack track;
  bool opponentIsBot = false;
  int shownPower = 0;  // the opponent's score as shown

  static MatchOnlineMenu* p();
  // The remote flags of the draw, read as the match arrives; bad values read as off and 0.
  static OnlineTrack TrackFor(int32_t seed);
  // The opponent's reported power held to its car's score range; as reported without a car.
  static int ShownPower(int carPower, const vehicle::Car* car);
  // The pot's text at a step of its count from 0 to kPotSteps.
  static std::string PotText(int prize, int step);

  void ShowMatchScreen(Zandrel::MatchType matchType, int bet, ui::Page* back);
  void Init() override;
  void Back() override;
  void OnFrame() override {}
  void OnMathed(const std::shared_ptr<Zandrel::GameNetwork::GameSession>& session);

  void Awake() override;

 private:
  engine::Routine Presentation();
  engine::Routine LoadRace(std::string scene, bool duel);
};

}  // namespace frontend
