#include "race/online_game_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "network/game_session_base.h"
#include "network/online_game_session_handler.h"
#include "network/profile_request.h"
#include "platform/analytics.h"
#include "race/car_follow.h"
#include "race/game_player.h"
#include "race/game_starter.h"
#include "race/hud_page.h"
#include "race/in_game_chat_menu.h"
#include "race/level_object.h"
#include "race/main_camera.h"
#include "race/map_viewer.h"
#include "race/network_car.h"
#include "race/offline_game_manager.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/fade_manager.h"
#include "ui/loading_manager.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "ui/tutorial_manager.h"
#include "ui/ui_services.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"

namespace race {

namespace {

using Type = GameProperty::GameType;
using Zandrel::GameNetwork;
using Zandrel::ZandrelPlayer;

struct OnlineState {
  engine::Ref<OnlineGameManager> current;
  nlohmann::json myCarData;
};

OnlineState& State() { return engine::State<OnlineState>(); }

constexpr const char* kLastMode = "LastOnlineGameMode";

void SetActive(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

void Cinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

void Fade(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFade(on);
}

void SetLastMode(const char* mode) {
  engine::PlayerPrefs::SetString(kLastMode, mode);
  engine::PlayerPrefs::Save();
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The grid slot of a participant; a player id the grid has no slot for takes `fallback`.
Placement Pose(int32_t playerId, size_t fallback) {
  const UniversalGameMnager* director = UniversalGameMnager::p();
  const auto& poses = director->startPoses;
  if (playerId >= 0 && static_cast<size_t>(playerId) < poses.size()) return poses[static_cast<size_t>(playerId)];
  engine::Log::Warning("Race: player id " + std::to_string(playerId) + " has no grid slot; slot " +
                       std::to_string(fallback) + " is used");
  return poses[std::min(fallback, poses.size() - 1)];
}

}  // namespace

// --- the listener ---

void OnlineGameManager::OnlineEventHandler::OnLoginToServer(const Zandrel::LoginData&) { engine::Log::Info("OnLogin"); }

void OnlineGameManager::OnlineEventHandler::OnDisconnect(Zandrel::DisconnectReason reason) {
  if (OnlineGameManager* m = p()) m->OnDisconnected(reason);
}

void OnlineGameManager::OnlineEventHandler::OnMatched(const std::shared_ptr<Zandrel::GameSession>& session) {
  if (OnlineGameManager* m = p()) m->RematchMatch(session);
}

void OnlineGameManager::OnlineEventHandler::OnRematchRequest(const std::shared_ptr<ZandrelPlayer>& player) {
  if (OnlineGameManager* m = p()) m->OnRematchRequestedByOpponent(player);
}

void OnlineGameManager::OnlineEventHandler::OnPlayerFinishedGame(const std::shared_ptr<ZandrelPlayer>& player) {
  if (OnlineGameManager* m = p()) m->SetPlayerFinished(player);
}

void OnlineGameManager::OnlineEventHandler::OnLeftPlayer(const std::shared_ptr<ZandrelPlayer>& player) {
  if (OnlineGameManager* m = p()) m->PlayerLeft(player);
}

void OnlineGameManager::OnlineEventHandler::OnFinishedGameResult(const Zandrel::SessionResult& result) {
  if (OnlineGameManager* m = p()) m->SetGameResult(result);
}

void OnlineGameManager::OnlineEventHandler::OnSessionMessage(const std::shared_ptr<ZandrelPlayer>& player,
                                                             const std::string& message) {
  if (OnlineGameManager* m = p()) m->OnSessionMessage(player, message);
}

// --- the manager ---

OnlineGameManager* OnlineGameManager::p() { return State().current.get(); }
nlohmann::json& OnlineGameManager::myCarData() { return State().myCarData; }

void OnlineGameManager::Awake() { State().current = this; }

void OnlineGameManager::OnDestroy() {
  if (GameNetwork::HasInstance() && GameNetwork::GetEventHandler() == &listener_) GameNetwork::SetEventHandler(nullptr);
  if (State().current == this) State().current = nullptr;
}

OnlineGameSessionHandler* OnlineGameManager::onlineGameSessionHandler() const {
  return GetComponent<OnlineGameSessionHandler>();
}

const engine::MethodTable& OnlineGameManager::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("SetGameRunning", &OnlineGameManager::SetGameRunning);
  return table;
}

float OnlineGameManager::SessionTime() const { return session_ ? session_->networkTime() : 0.0f; }

GamePlayer* OnlineGameManager::OwnerPlayer() const {
  const UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || !session_) return nullptr;
  for (const auto& racer : director->players)
    if (racer->player && racer->player->playerId() == session_->ownerPlayerId) return racer.get();
  return nullptr;
}

GamePlayer* OnlineGameManager::OpponentPlayer() const {
  const UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director || !opponent_) return nullptr;
  for (const auto& racer : director->players)
    if (racer->player && racer->player->playerId() == opponent_->playerId()) return racer.get();
  return nullptr;
}

// --- set-up ---

void OnlineGameManager::InitGame(const GameProperty& gp) {
  isOnline = true;
  engine::Log::Info("Game Mode : OnlineRace");
  gameProperty = gp;
  // Made for online races only: a session component draws from the shared generator when it
  // is made, which would move an offline race's draws.
  if (!onlineGameSessionHandler()) gameObject().AddComponent<OnlineGameSessionHandler>();
  GameNetwork::SetEventHandler(&listener_);
  ui::TutorialManager::TutorialStep(49, "FirstSession");

  session_ = GameNetwork::GetSession();
  me_ = session_ ? session_->me() : nullptr;
  const auto others = session_ ? session_->otherPlayers() : std::vector<ZandrelPlayer::Ptr>{};
  opponent_ = others.empty() ? nullptr : others.front();
  const UniversalGameMnager* director = UniversalGameMnager::p();
  if (!me_ || !opponent_ || !director || director->startPoses.empty()) {
    engine::Log::Error("Race: an online race needs a session with the player, an opponent and a grid");
    isOnline = false;
    return;
  }
  if (!MakePlayerCar() || !MakeOpponentCar()) {
    isOnline = false;
    return;
  }
  currentCar->collidOtherCars = false;
  opponent->collidOtherCars = false;
  if (auto* ai = currentCar->GetComponent<vehicle::AICAR>()) {
    if (gameProperty.aiDrivesPlayer) {
      ai->aiType = vehicle::AIType::Opponent;
      currentCar->ctrlType = vehicle::Car::CarCtrlType::aiInput;
    } else if (withBot) {
      ai->aiType = vehicle::AIType::Player;
    }
  }
  InitLevel();
  switch (gameProperty.type) {
    case Type::onlineFriendly:
    case Type::onlineDuel: RaceHooks::RenderCarImages(gameProperty.type); break;
    case Type::onlineLeague:
      SetLastMode("OnGame");
      RaceHooks::RenderCarImages(gameProperty.type);
      if (UniversalGameMnager* d = UniversalGameMnager::p()) d->CreateFlags(3);
      break;
    default: break;
  }
  StartRoutine(WaitForOpponent(), "WaitForOpponent");
}

bool OnlineGameManager::MakePlayerCar() {
  const Placement at = Pose(me_->playerId(), 0);
  vehicle::Car* car = RaceHooks::CreateCar(myCarData(), at.position, at.heading);
  if (!car) {
    engine::Log::Error("Race: the player's car could not be made from its record; no race");
    return false;
  }
  if (MapViewer* m = map.get()) m->AddTarget(&car->gameObject(), true);
  currentCar = car;
  car->PlaceOnGround();
  UniversalGameMnager::SetCurrentCar(car, GameNetwork::GetNickname(), me_);
  if (CarFollow* chase = followCamera.get()) chase->SetCar(car);
  NetworkCar* own = car->GetComponent<NetworkCar>();
  ownNetworkCar = own ? own : car->gameObject().AddComponent<NetworkCar>();
  ownNetworkCar->SetSession(onlineGameSessionHandler());
  return true;
}

bool OnlineGameManager::MakeOpponentCar() {
  const Placement at = Pose(opponent_->playerId(), 1);
  vehicle::Car* car = RaceHooks::CreateCar(opponent_->car(), at.position, at.heading);
  if (!car) {
    // The record came from the other side; the race goes on with a car we can make.
    engine::Log::Warning("Race: the opponent's car record could not be made; the player's model stands in");
    car = RaceHooks::CreateCar(myCarData(), at.position, at.heading);
  }
  if (!car) {
    engine::Log::Error("Race: no car for the opponent; no race");
    return false;
  }
  opponent = car;
  car->TurnOffAllSounds();
  UniversalGameMnager::AddPlayer(car, opponent_);
  car->canMove = false;
  car->ctrlType = vehicle::Car::CarCtrlType::craft;
  car->PlaceOnGround();
  AvatarViewerMnager::AddTarget(&car->gameObject(), opponent_->nickname(), opponent_->avatar());
  if (MapViewer* m = map.get()) m->AddTarget(&car->gameObject(), false);
  withBot = opponent_->type() == Zandrel::PlayerType::Bot;
  if (withBot) {
    if (auto* ai = car->GetComponent<vehicle::AICAR>()) {
      ai->aiType = vehicle::AIType::Opponent;
      ai->SetDeltaPowerThanPlayer(opponent_->carPower() - currentCar->score);
    }
    car->SetScoreForAi(opponent_->carPower(), car->minCarStatus, car->maxCarStatus);
    RaceHooks::RandomizeCar(*car, session_->seed);
  } else {
    NetworkCar* net = car->GetComponent<NetworkCar>();
    networkCar = net ? net : car->gameObject().AddComponent<NetworkCar>();
    networkCar->SetSession(onlineGameSessionHandler());
    networkCar->SetPlayer(opponent_);
  }
  return true;
}

void OnlineGameManager::InitLevel() {
  engine::Random::InitState(session_->seed);
  UniversalGameMnager* director = UniversalGameMnager::p();
  LevelObject* layout = director->GetLevel(gameProperty.levelIndex);
  if (!layout) layout = director->GetLevel(0);
  gameStarter = layout ? layout->gameStarter : nullptr;
  targetLaps = std::max(1, gameProperty.targetLaps);
  SetActive(hudPosLap.get(), true);
  platform::Analytics::DesignEvent(std::string("Game:Online:Started:") + GameTypeName(gameProperty.type) + ":" +
                                   (withBot ? "Bot" : "Human"));
  platform::Analytics::DesignEvent(std::string("Game:StartedAB:") + (ui::UiServices::IsA() ? "A" : "B") + ":Online");
}

// --- the opponent wait and the start ---

engine::Routine OnlineGameManager::WaitForOpponent() {
  for (int i = 0; i < 4; ++i) co_await engine::NextFrame();
  if (NetworkCar* own = ownNetworkCar.get()) {
    own->SetOutputStreamData(&session_->outputStream);
    own->StartSending();
  }
  waitBudget = kWaitSeconds;
  if (StartGamePage* page = startPage.get()) {
    page->Show();
    page->SetWaiting(true);
  }
  for (;;) {
    waitBudget -= engine::Time::deltaTime();
    if (withBot || (opponent_ && opponent_->inputStream.isReady)) break;
    co_await engine::NextFrame();
    if (ui::CustomTextMesh* t = waitingForPlayersTimeTxt.get())
      t->SetText(std::to_string(static_cast<int>(std::max(0.0f, waitBudget))) + "\"");
    if (!withBot && (opponent_->isLeft || waitBudget <= 0.0f)) {
      Forfeit();
      co_return;
    }
  }
  co_await engine::WaitSeconds(1.0);
  ui::TutorialManager::TutorialStep(50, "FirstSession");
  // Against a player both sides take the later of the two first ready samples' times plus 2 s
  // (the wait above and 1 s): the same moment on both, whichever saw the other ready first.
  const float mineReady = session_->readySentAt;
  const float theirsReady = opponent_ ? opponent_->readyAt : -1.0f;
  fixedStartTime = !withBot && mineReady >= 0 && theirsReady >= 0 ? std::max(mineReady, theirsReady) + 2.0f
                                                                    : SessionTime() + 1.0f;
  while (SessionTime() < fixedStartTime) co_await engine::NextFrame();
  if (StartGamePage* page = startPage.get()) {
    page->SetWaiting(false);
    page->Hide();
  }
  if (auto* starter = dynamic_cast<CountDowndEngineGameStarter*>(gameStarter.get())) {
    starter->SetBestRpm(static_cast<float>(engine::Random::Range(3, 6)));
    starter->autoPedal = gameProperty.aiDrivesPlayer;
  }
  if (GameStarter* starter = gameStarter.get()) {
    starter->StartGame(currentCar.get(), me_->playerId());
    starter->SetEndFunc(&gameObject(), "SetGameRunning");
  } else {
    engine::Log::Error("Race: the layout has no starter; the race starts at once");
    SetGameRunning("BAD");
    co_return;
  }
  isGameRunning = false;
}

void OnlineGameManager::Forfeit() {
  waitBudget = 0.0f;
  if (StartGamePage* page = startPage.get()) {
    page->SetWaiting(false);
    page->Hide();
  }
  PlayerLeft(opponent_);
  if (GamePlayer* mine = OwnerPlayer()) {
    mine->StopTimer();
    mine->SetEndTime(0.0f);
  }
  SendFinish(0.0f);
  isGameRunning = true;
  SetGameEnd();
}

void OnlineGameManager::SetGameRunning(std::string startMode) {
  if (startMode == "PERFECT") perfectStart = true;
  ui::TutorialManager::TutorialStep(51, "FirstSession");
  vehicle::Car* me = currentCar.get();
  vehicle::Car* other = opponent.get();
  if (me) me->canMove = true;
  if (other) other->canMove = true;
  if (withBot && other) {
    if (me && gameProperty.aiDrivesPlayer) me->gameObject().SendMessage("GO");
    other->gameObject().SendMessage("GO");
    const int r = engine::Random::Range(0, 100);
    if (r < 50) {
      other->speed = engine::Random::Range(8.0f, 11.0f);
      engine::Log::Info("Bot Perfect");
    } else if (r < 75) {
      other->speed = engine::Random::Range(4.0f, 9.0f);
      engine::Log::Info("Bot Good");
    } else {
      other->speed = static_cast<float>(engine::Random::Range(0, 4));
      engine::Log::Info("Bot Bad");
    }
  } else if (me && gameProperty.aiDrivesPlayer) {
    me->gameObject().SendMessage("GO");
  }
  startTime = SessionTime();
  if (StartGamePage* page = startPage.get()) page->Hide();
  if (ui::Page* h = hud.get()) h->Show();
  if (HUDTimeOfGame* clock = hudTimeGame.get()) clock->Show(true);
  isGameRunning = true;
  if (MainCamera* main = MainCamera::p(); main && followCamera)
    main->SetCamera(followCamera->GetComponent<engine::Camera>(), kChaseBlendSpeed);
  Cinematic(false);
  UniversalGameMnager::StartGamePlayers();
  if (me) RaceHooks::MissionInit(*me);
  AvatarViewerMnager::SetShow(true);
}

// --- the race ---

void OnlineGameManager::Update() {
  if (!isOnline) return;
  ProcessEndOfGame();
  Blink();
  Hurry();
}

void OnlineGameManager::SendFinish(float t) {
  ++finishes_;
  if (session_) session_->Finish(t);
}

void OnlineGameManager::SendBotFinish(float t) {
  ++botFinishes_;
  if (session_ && opponent_) session_->FinishBot(opponent_, t);
}

void OnlineGameManager::ProcessEndOfGame() {
  if (!isGameRunning) return;
  GamePlayer* mine = OwnerPlayer();
  GamePlayer* theirs = OpponentPlayer();
  if (!mine) return;
  const float now = SessionTime();
  if (mine->lap >= targetLaps || now >= kMaxSessionSeconds) {
    const float t = now - startTime;
    mine->StopTimer();
    mine->SetEndTime(t);
    engine::Log::Info("I Finished in :" + std::to_string(t) + "S");
    SendFinish(t);
    SetGameEnd();
    if (withBot && theirs && !theirs->ended) {
      const vehicle::Car* me = currentCar.get();
      const vehicle::Car* bot = opponent.get();
      const float d = me && bot ? engine::Vec3::Distance(me->GetPosition(), bot->GetPosition()) : 0.0f;
      // After the race time just sent, on the session clock like every finish.
      predictBotEndTime = PredictBotEndTime(d, bot ? bot->speed : 0.0f, t);
      StartRoutine(PredictBotFinish(predictBotEndTime - t), "PredictBotFinish");
    }
    return;
  }
  if (withBot && theirs && theirs->lap >= targetLaps && !theirs->ended) {
    const float t = now - startTime;
    theirs->StopTimer();
    theirs->SetEndTime(t);
    SendBotFinish(t);
    if (vehicle::Car* bot = opponent.get()) bot->gameObject().SendMessage("STOP");
  }
}

float OnlineGameManager::PredictBotEndTime(float distance, float botSpeed, float raceTime) {
  const float v = std::isfinite(botSpeed) ? std::max(botSpeed, kMinBotSpeed) : kMinBotSpeed;
  const float d = std::isfinite(distance) ? std::max(distance, 0.0f) : 0.0f;
  return raceTime + d / v;
}

engine::Routine OnlineGameManager::PredictBotFinish(float wait) {
  co_await engine::WaitSeconds(wait);
  GamePlayer* theirs = OpponentPlayer();
  if (!theirs || theirs->ended) co_return;
  theirs->StopTimer();
  theirs->SetEndTime(predictBotEndTime);
  SendBotFinish(predictBotEndTime);
}

void OnlineGameManager::Blink() {
  vehicle::Car* other = opponent.get();
  if (!other) return;
  if (!isGameRunning) {
    other->fade = false;
    return;
  }
  distanceForFadeTime += engine::Time::deltaTime();
  if (distanceForFadeTime < 1.0f) return;
  distanceForFadeTime = 0.0f;
  const vehicle::Car* me = currentCar.get();
  other->fade = me && engine::Vec3::Distance(me->GetPosition(), other->GetPosition()) < kBlinkMetres;
}

void OnlineGameManager::Hurry() {
  UniversalGameMnager* director = UniversalGameMnager::p();
  GamePlayer* me = OwnerPlayer();
  if (!isGameRunning || !director || !me || !director->mainWay || hurryShown) return;
  engine::Object* finish = director->finishLine.get();
  if (finish && finish->activeSelf()) return;
  if (!(me->normalProgress > 0.6f && me->normalProgress < 0.8f) || targetLaps != me->lap + 1) return;
  hurryShown = true;
  if (finish) finish->SetActive(true);
  ui::NotifManager::ShowNotif("عجله کن", std::to_string(OfflineGameManager::HurryMetres(
                                             me->normalProgress, director->mainWay->lenght)) +
                                             "متر تا انتها");
}

// --- the end ---

void OnlineGameManager::SetGameEnd() {
  if (!isGameRunning) return;
  if (ui::Page* h = hud.get()) h->Hide();
  if (HUDTimeOfGame* clock = hudTimeGame.get()) clock->Hide();
  isGameRunning = false;
  AvatarViewerMnager::SetShow(false);
  if (vehicle::Car* me = currentCar.get()) me->UpdateDriveTimeDistance();
  if (!ending_) {
    ending_ = true;
    StartRoutine(EndSequence(), "EndSequence");
  }
}

engine::Routine OnlineGameManager::EndSequence() {
  Fade(true);
  if (StartGamePage* page = startPage.get()) {
    page->Show();
    page->SetWaiting(true);
    page->SetWaitingText(kResultText);
  }
  if (ui::Page* h = hud.get()) h->Hide();
  co_await engine::WaitSeconds(1.0);
  if (vehicle::Car* me = currentCar.get()) me->TurnOffAllSounds();
  while (myRank == -1) co_await engine::NextFrame();
  if (StartGamePage* page = startPage.get()) {
    page->SetWaiting(false);
    page->Hide();
  }
  Fade(false);
  Cinematic(true);
  UniversalGameMnager* director = UniversalGameMnager::p();
  if (director)
    if (engine::Object* finish = director->finishLine.get()) finish->SetActive(false);
  if (!withBot) {
    if (NetworkCar* n = networkCar.get()) n->set_enabled(false);
    if (NetworkCar* n = ownNetworkCar.get()) n->set_enabled(false);
  }
  GamePlayer* mine = director && !director->players.empty() ? director->players[0].get() : nullptr;
  GamePlayer* theirs = director && director->players.size() > 1 ? director->players[1].get() : nullptr;
  LevelObject* layout = director ? director->GetLevel(gameProperty.levelIndex) : nullptr;
  if (EndAnim* anim = layout ? layout->endAnim.get() : nullptr) {
    if (myRank == 1)
      anim->StartAnim(mine, theirs);
    else
      anim->StartAnim(theirs, mine);
  }
  if (CarFollow* chase = followCamera.get()) chase->speed = 0.0f;
  co_await engine::WaitSeconds(kEndSceneSeconds);
  if (myRank == 1)
    ShowEndWin(result);
  else
    ShowEndLose(result);
  co_await engine::WaitSeconds(1.2);
  Cinematic(false);
}

namespace {

RaceResult PageResult(const OnlineGameManager& m, bool win) {
  RaceResult r;
  r.mode = m.gameProperty.type;
  r.place = m.myRank;
  r.win = win;
  const auto& s = m.result.session;
  if (s) {
    if (const auto me = s->me()) r.playerTime = std::max(0.0f, me->finishTime);
    if (const auto& other = m.opponentPlayer()) r.opponentTime = std::max(0.0f, other->finishTime);
  }
  return r;
}

}  // namespace

void OnlineGameManager::ShowEndWin(const Zandrel::SessionResult&) {
  if (gameProperty.type == Type::onlineLeague) ui::TutorialManager::TutorialStep(53, "FirstSession");
  RaceHooks::ShowResult(PageResult(*this, true));
  platform::Analytics::DesignEvent(std::string("Game:Online:End:") + GameTypeName(gameProperty.type) + ":Win");
}

void OnlineGameManager::ShowEndLose(const Zandrel::SessionResult&) {
  RaceHooks::ShowResult(PageResult(*this, false));
  if (gameProperty.type == Type::onlineLeague) ui::TutorialManager::TutorialStep(52, "FirstSession");
  platform::Analytics::DesignEvent(std::string("Game:Online:End:") + GameTypeName(gameProperty.type) + ":Lose");
}

void OnlineGameManager::SetGameResult(const Zandrel::SessionResult& r) {
  const auto s = r.session ? r.session : session_;
  const auto me = s ? s->me() : nullptr;
  if (!me) {
    engine::Log::Error("Race: a result without the player; ignored");
    return;
  }
  const int order = me->finishOrder;
  const std::string opponentCar =
      opponent_ && opponent_->car().is_object() ? opponent_->car().value("name", std::string()) : std::string();
  switch (gameProperty.type) {
    case Type::onlineFriendly: RaceHooks::OnlineMissionStep(OnlineMission::PlayFriendly); break;
    case Type::onlineLeague:
      SetLastMode("End");
      RaceHooks::OnlineMissionStep(OnlineMission::PlayOnline);
      if (order == 1) {
        RaceHooks::OnlineMissionStep(OnlineMission::WinOnline);
        RaceHooks::OnlineMissionStep(OnlineMission::WinRepeatedly);
        RaceHooks::OnlineMissionStep(OnlineMission::WinCar, opponentCar);
        if (currentCar && opponent_ && currentCar->score < opponent_->carPower())
          RaceHooks::OnlineMissionStep(OnlineMission::WinStranger);
      } else {
        RaceHooks::OnlineMissionStep(OnlineMission::LoseOnline);
      }
      break;
    default: break;
  }
  int32_t c = static_cast<int32_t>(std::trunc(GameNetwork::GetTrophy()));
  result = r;
  if (GamePlayer* mine = OwnerPlayer()) mine->SetEndTime(me->finishTime);
  engine::Log::Info("finished " + std::to_string(order) + "th in " + std::to_string(me->finishTime) + "s");
  if (order == 1) {
    c += r.newTrophy();
  } else if (GamePlayer* theirs = OpponentPlayer(); theirs && opponent_) {
    theirs->SetEndTime(opponent_->finishTime);
  }
  myRank = order;
  PublishMaxTrophy(c);
}

void OnlineGameManager::PublishMaxTrophy(int32_t trophies) {
  const nlohmann::json stored = GameNetwork::GetPublicObject("ProfileData", "allProfileAnalysis");
  const bool has = stored.is_object() && !stored.empty();
  Zandrel::classes::ProfileDataObject profile(has ? std::optional<nlohmann::json>(stored) : std::nullopt);
  if (has) {
    if (profile.GetMaxTrophy() >= trophies) return;
    profile.SetMaxTrophy(trophies);
  } else {
    profile.SetMaxTrophy(result.newTrophy());
  }
  GameNetwork::SetPublicObject("ProfileData", "allProfileAnalysis", profile.GetJson());
}

void OnlineGameManager::SetPlayerFinished(const std::shared_ptr<ZandrelPlayer>& player) {
  if (!player) return;
  const UniversalGameMnager* director = UniversalGameMnager::p();
  if (!director) return;
  for (const auto& racer : director->players)
    if (racer->player && racer->player->playerId() == player->playerId()) {
      racer->StopTimer();
      racer->SetEndTime(player->finishTime);
      break;
    }
  // The page shows the opponent's time; the player's own finish is not the opponent's record.
  if (!me_ || player->playerId() != me_->playerId()) RaceHooks::SetOpponentRecord(player->finishTime);
}

void OnlineGameManager::PlayerLeft(const std::shared_ptr<ZandrelPlayer>& player) {
  GamePlayer* racer = UniversalGameMnager::GetGamePlayerByPlayer(player.get());
  if (!racer) return;
  racer->left = true;
  if (!racer->ended) ui::NotifManager::ShowNotif("Player Left", Trim(player->nickname()));
  RaceHooks::RefreshResult();
}

void OnlineGameManager::OnRematchRequestedByOpponent(const std::shared_ptr<ZandrelPlayer>& player) {
  engine::Log::Info("Remaaaaaaaaaaaaaaaaatch");
  if (player) RaceHooks::RematchRequested(player->playerId());
}

void OnlineGameManager::LeaveAndLose() {
  if (gameProperty.type == Type::onlineLeague) {
    RaceHooks::OnlineMissionStep(OnlineMission::LoseOnline);
    SetLastMode("End");
  }
  platform::Analytics::DesignEvent(std::string("Game:Online:Leave:") + GameTypeName(gameProperty.type));
  Leave();
}

void OnlineGameManager::Leave() {
  if (session_) session_->Leave();
}

void OnlineGameManager::OnDisconnected(Zandrel::DisconnectReason reason) {
  engine::Log::Info("OnDisconnected");
  SetGameEnd();
  RaceHooks::SetLoginReason(reason);
  engine::SceneManager::LoadScene("Login");
}

void OnlineGameManager::OnSessionMessage(const std::shared_ptr<ZandrelPlayer>& player, const std::string& message) {
  if (!player) return;
  if (session_ && player->playerId() == session_->ownerPlayerId)
    InGameChatMenu::ShowMessageByMe(player, message);
  else
    InGameChatMenu::ShowMessageByOther(player, message);
}

// --- the rematch ---

void OnlineGameManager::RematchMatch(const std::shared_ptr<Zandrel::GameSession>& matched) {
  if (!matched) {
    engine::Log::Info("Fix it <<<Not found opponent.>>>>");
    return;
  }
  auto& next = UniversalGameMnager::_gameProperty();
  GameProperty gp = next.value_or(gameProperty);
  gp.type = gameProperty.type;
  engine::Random::InitState(matched->seed);
  auto cityLevel = [&gp] {
    gp.levelIndex = engine::Random::Range(0, 10);
    const int i = gp.levelIndex;
    gp.targetLaps = (i == 3 || i == 6 || i == 7 || i == 8 || i == 9) ? 2 : 1;
    return std::string("City-logic");
  };
  std::string scene;
  if (GameNetwork::RemoteKeyValueBool("useNewWolrds")) {
    const int r = engine::Random::Range(0, 100);
    if (GameNetwork::RemoteKeyValueInt("newWolrdsPercent") >= static_cast<float>(r)) {
      static constexpr const char* kWorlds[] = {"1", "4", "5", "5", "4", "1"};
      scene = kWorlds[engine::Random::Range(0, 6)];
      gp.levelIndex = 0;
      gp.targetLaps = engine::Random::Range(1, 3);
    } else {
      scene = cityLevel();
    }
  } else {
    scene = cityLevel();
  }
  next = gp;
  if (gp.type != Type::onlineFriendly) RaceHooks::DecreaseFuel(1);
  StartRoutine(LoadRematch(scene), "LoadRematch");
}

engine::Routine OnlineGameManager::LoadRematch(std::string scene) {
  co_await engine::WaitSeconds(1.0);
  ui::LoadingManager::LoadScene(scene);
}

}  // namespace race
