#pragma once
// The online race: one player against one opponent of the matched session, another player
// (replayed from its samples) or a bot the server chose (driven here by the AI). It installs its
// own listener on the facade, waits for the opponent's first ready sample (a bot is ready at
// once; a human gets 59 s, then the wait ends as a forfeit win), starts on the session clock,
// ends at the target laps or 300 s of session time, reports finishes as session calls (the
// bot's predicted from its distance and speed), waits for the session's result, then plays the
// end scene and opens the result page. It also handles a lost link, leaving players, chat and
// the rematch match.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/routine.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/base_game_manager.h"

class OnlineGameSessionHandler;

namespace ui {
class CustomTextMesh;
class Page;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class CarFollow;
class GamePlayer;
class GameStarter;
class HUDTimeOfGame;
class MapViewer;
class NetworkCar;
class StartGamePage;

class OnlineGameManager : public BaseGameManager {
 public:
  // The facade's listener for the race: every event goes to the scene's manager.
  class OnlineEventHandler : public Zandrel::GameNetworkEventHandler {
   public:
    void OnLoginToServer(const Zandrel::LoginData& data) override;
    void OnDisconnect(Zandrel::DisconnectReason reason) override;
    void OnMatched(const std::shared_ptr<Zandrel::GameSession>& session) override;
    void OnRematchRequest(const std::shared_ptr<Zandrel::ZandrelPlayer>& player) override;
    void OnMatching() override {}
    void OnPlayerFinishedGame(const std::shared_ptr<Zandrel::ZandrelPlayer>& player) override;
    void OnLeftPlayer(const std::shared_ptr<Zandrel::ZandrelPlayer>& player) override;
    void OnFinishedGameResult(const Zandrel::SessionResult& result) override;
    void OnSessionMessage(const std::shared_ptr<Zandrel::ZandrelPlayer>& player, const std::string& message) override;
    void OnConnected() override {}
    void OnGetContent() override {}
    void OnLowConnection() override {}
    void OnOpenGlobalChat(const std::vector<Zandrel::ChatMessage>&) override {}
    void OnRecievedGlobalMessage(const Zandrel::ChatMessage&) override {}
    void OnRecievedInboxMessage(const std::shared_ptr<Zandrel::GameNetwork::InboxMessage>&) override {}
  };

  static constexpr float kWaitSeconds = 59.0f;
  static constexpr float kMaxSessionSeconds = 300.0f;
  static constexpr float kEndSceneSeconds = 4.35f;
  static constexpr float kChaseBlendSpeed = 2.0f;
  static constexpr float kBlinkMetres = 12.0f;
  // m/s: a bot standing still when the player finishes still gets a finite predicted time.
  static constexpr float kMinBotSpeed = 1.0f;
  static constexpr const char* kResultText = "درحال دریافت نتیجه... ";

  static OnlineGameManager* p();
  // The player's car record for online races, set by the matchmaking screens.
  static nlohmann::json& myCarData();

  // --- scene references ---
  engine::Ref<CarFollow> followCamera;
  engine::Ref<MapViewer> map;  // none in a scene without a minimap
  engine::Ref<HUDTimeOfGame> hudTimeGame;
  engine::Ref<ui::Page> hud;
  engine::Ref<StartGamePage> startPage;
  engine::Ref<ui::CustomTextMesh> waitingForPlayersTimeTxt;
  engine::Ref<engine::Object> hudPosLap;

  // --- the race ---
  engine::Ref<vehicle::Car> currentCar, opponent;
  int targetLaps = 1;
  engine::Ref<GameStarter> gameStarter;
  bool isOnline = false;
  float fixedStartTime = 0.0f, startTime = 0.0f;
  bool perfectStart = false;
  float distanceForFadeTime = -3.0f;
  float predictBotEndTime = 0.0f;
  int myRank = -1;
  Zandrel::SessionResult result;
  engine::Ref<NetworkCar> networkCar;     // the human opponent's
  engine::Ref<NetworkCar> ownNetworkCar;  // the player's, filling the outgoing sample
  bool withBot = false;
  bool hurryShown = false;
  float waitBudget = 0.0f;  // seconds of the opponent wait left

  OnlineGameSessionHandler* onlineGameSessionHandler() const;
  const std::shared_ptr<Zandrel::GameSession>& session() const { return session_; }
  const std::shared_ptr<Zandrel::ZandrelPlayer>& opponentPlayer() const { return opponent_; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  const engine::MethodTable& methods() const override;

  void InitGame(const GameProperty& gp) override;
  void SetGameRunning(std::string startMode);
  void SetGameEnd() override;
  void LeaveAndLose();
  void Leave();
  void SetGameResult(const Zandrel::SessionResult& r);
  void SetPlayerFinished(const std::shared_ptr<Zandrel::ZandrelPlayer>& player);
  void PlayerLeft(const std::shared_ptr<Zandrel::ZandrelPlayer>& player);
  void OnRematchRequestedByOpponent(const std::shared_ptr<Zandrel::ZandrelPlayer>& player);
  void ShowEndWin(const Zandrel::SessionResult& r);
  void ShowEndLose(const Zandrel::SessionResult& r);
  void OnDisconnected(Zandrel::DisconnectReason reason);
  void OnSessionMessage(const std::shared_ptr<Zandrel::ZandrelPlayer>& player, const std::string& message);
  void RematchMatch(const std::shared_ptr<Zandrel::GameSession>& matched);

  GamePlayer* OwnerPlayer() const;
  GamePlayer* OpponentPlayer() const;

  // The bot's finish: its straight-line distance to the player over its speed (never below the
  // floor speed), after the player's race time.
  static float PredictBotEndTime(float distance, float botSpeed, float raceTime);

  // The session's clock (0 without a session).
  float SessionTime() const;
  // What the race sent: its own finishes and the bot's.
  int finishesSent() const { return finishes_; }
  int botFinishesSent() const { return botFinishes_; }

 private:
  bool MakePlayerCar();
  bool MakeOpponentCar();
  void InitLevel();
  void ProcessEndOfGame();
  void Blink();
  void Hurry();
  void SendFinish(float t);
  void SendBotFinish(float t);
  void Forfeit();
  void PublishMaxTrophy(int32_t trophies);
  engine::Routine WaitForOpponent();
  engine::Routine PredictBotFinish(float wait);
  engine::Routine EndSequence();
  engine::Routine LoadRematch(std::string scene);

  OnlineEventHandler listener_;
  std::shared_ptr<Zandrel::GameSession> session_;
  std::shared_ptr<Zandrel::ZandrelPlayer> me_, opponent_;
  bool ending_ = false;
  int finishes_ = 0;
  int botFinishes_ = 0;
};

}  // namespace race
