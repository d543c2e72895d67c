/*
 * Takes a match from the searching view to the race. ShowMatchScreen stores the type and bet and
 * shows the page, Init resets it to searching without an opponent, and OnMathed, called by the
 * menu's event handler, fills in both players and picks the track. OnMathed then starts two
 * routines that do not wait for each other: Presentation brings up the versus view and spends a
 * duel's bet, while LoadRace loads the scene on its own timer. Their delays must therefore be
 * changed together, or the scene could change during the pot's count.
 */
#include "frontend/match_online_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "frontend/first_menu.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "frontend/number_format.h"
#include "network/game_session.h"
#include "platform/analytics.h"
#include "race/online_game_manager.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"
#include "ui/fade_manager.h"
#include "ui/loading_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/tutorial_manager.h"
#include "ui/ui_services.h"
#include "vehicle/car.h"

namespace frontend {

using Type = race::GameProperty::GameType;

namespace {
// Blank or empty text is answered before substr, which would throw on a start of npos. For " Al "
// first is 1 and last is 2, so two characters are kept.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}
}  // namespace

MatchOnlineMenu* MatchOnlineMenu::p() { return ui::detail::StaticRef<MatchOnlineMenu>().get(); }
void MatchOnlineMenu::Awake() { ui::detail::StaticRef<MatchOnlineMenu>() = this; }

// The seed is set immediately before the draw from the same shared generator; a random call in
// between would shift the result.
OnlineTrack MatchOnlineMenu::TrackFor(int32_t seed) {
  engine::Random::InitState(seed);
  const bool useNewWorlds = Zandrel::GameNetwork::RemoteKeyValueBool("useNewWolrds");
  const float percent = useNewWorlds ? Zandrel::GameNetwork::RemoteKeyValueInt("newWolrdsPercent") : 0.0f;
  // NaN and infinity give 0, as casting them to int would be undefined. Finite values are held to
  // 0..100, so 250 becomes 100 and -5 becomes 0.
  const int clamped = std::isfinite(percent) ? static_cast<int>(std::clamp(percent, 0.0f, 100.0f)) : 0;
  return DrawOnlineTrack(engine::Random::shared(), useNewWorlds, clamped);
}

int MatchOnlineMenu::ShownPower(int carPower, const vehicle::Car* car) {
  if (!car) return carPower;
  const int a = car->GetMinScore(), b = car->GetMaxScore();
  // std::clamp needs its lower bound first, so the two scores are ordered here. A reported 900
  // with a range of 300 to 700 shows as 700.
  return std::clamp(carPower, std::min(a, b), std::max(a, b));
}

std::string MatchOnlineMenu::PotText(int prize, int step) {
  // Multiplying before dividing makes the last step exactly the prize: 1000 gives 33 at step 1,
  // 500 at step 15 and 1000 at step 30. The 64-bit product keeps a large prize from overflowing.
  return FormatNumber(static_cast<double>(static_cast<int64_t>(prize) * step / kPotSteps), "#,000");
}

void MatchOnlineMenu::ShowMatchScreen(Zandrel::MatchType matchType, int bet, ui::Page* back) {
  coinBet = bet;
  prizeBet = 2 * bet;
  type = matchType;
  Show(back);
}

void MatchOnlineMenu::Init() {
  ui::TutorialManager::TutorialStep(46, kFunnel);
  ui::MainMenuCamera::SetCarCamera(true);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 5.0f, 10.0f);
  if (engine::Object* z = matchZone.get()) z->SetActive(true);
  if (MenuManager* m = MenuManager::p(); m && m->currentCar) m->currentCar->SetInputSteer(0.6f);
  // The car's whole game object is destroyed, not just the component, so no opponent from an
  // earlier match stays beside the player's car.
  if (vehicle::Car* old = opponentCar.get()) engine::Object::Destroy(&old->gameObject());
  opponentCar = nullptr;
  matched = false;
  sessionArrived = false;
  if (engine::Object* v = vsView.get()) v->SetActive(false);
  if (engine::Object* v = searchingView.get()) v->SetActive(true);
}

// Undoes what Init set in the showroom: the zone, the car camera and the steering of the player's
// car.
void MatchOnlineMenu::Back() {
  Page::Back();
  if (engine::Object* z = matchZone.get()) z->SetActive(false);
  ui::MainMenuCamera::SetCarCamera(false);
  if (MenuManager* m = MenuManager::p(); m && m->currentCar) m->currentCar->SetInputSteer(MenuManager::kShowroomSteer);
}

void MatchOnlineMenu::OnMathed(const std::shared_ptr<Zandrel::GameNetwork::GameSession>& session) {
  if (!session) return;
  sessionArrived = true;
  ui::TutorialManager::TutorialStep(47, kFunnel);
  if (!visible) {
    if (ui::Page* current = currentPage()) current->Hide();
    Show(nullptr);
  }
  const auto others = session->otherPlayers();
  const auto opponent = others.empty() ? nullptr : others.front();
  opponentIsBot = opponent && opponent->type() == Zandrel::PlayerType::Bot;
  shownPower = 0;
  ui::FadeManager::FlashWhite(1.0f, 1.0f);
  if (opponent) {
    if (vehicle::Car* old = opponentCar.get()) engine::Object::Destroy(&old->gameObject());
    opponentCar = race::RaceHooks::CreateCar(opponent->car(), engine::Vector3{3.0f, 0.0f, 0.0f}, 0.0f);
    // The car component is switched off once made; the opponent's car stands at x = 3, beside the
    // player's at the origin.
    if (vehicle::Car* car = opponentCar.get()) car->set_enabled(false);
    shownPower = ShownPower(opponent->carPower(), opponentCar.get());
  }
  if (auto* t = myName.get()) t->SetText(Trimmed(Zandrel::GameNetwork::GetNickname()));
  if (auto* t = opponentName.get()) t->SetText(opponent ? Trimmed(opponent->nickname()) : std::string());
  if (engine::Object* viewer = myImage.get()) MenuHooks::SetAvatar(*viewer, Zandrel::GameNetwork::GetAvatar());
  if (engine::Object* viewer = opponentImage.get(); viewer && opponent) MenuHooks::SetAvatar(*viewer, opponent->avatar());
  if (engine::Object* v = searchingView.get()) v->SetActive(false);

  // The player's car for the race: the shown car's record.
  if (MenuManager* m = MenuManager::p())
    if (const nlohmann::json* record = m->GetCurrentCarData()) race::OnlineGameManager::myCarData() = *record;
  track = TrackFor(session->seed);
  auto& gp = race::UniversalGameMnager::_gameProperty();
  // A property that already exists is kept, and just the level and laps are replaced; its type
  // changes further down for a match request.
  if (!gp) gp = race::GameProperty{};
  gp->levelIndex = track.levelIndex;
  gp->targetLaps = track.targetLaps;
  const bool duel = type == Zandrel::MatchType::Duel;
  StartRoutine(LoadRace(track.scene, duel), "LoadRace");
  if (session->type == Zandrel::MatchType::MatchRequest) {
    type = Zandrel::MatchType::MatchRequest;
    gp->type = Type::onlineFriendly;
    FirstMenu::returninFromGame() = true;
    FirstMenu::returnPage() = "ShowClub";
  }
  StartRoutine(Presentation(), "Presentation");
  ui::UiServices::DesignEvent("Game:Online:Matched:" + std::string(race::GameTypeName(gp->type)) + ":" +
                              (opponentIsBot ? "Bot" : "Human"));
}

engine::Routine MatchOnlineMenu::Presentation() {
  co_await engine::WaitSeconds(1.0);
  matched = true;
  if (engine::Object* v = vsView.get()) v->SetActive(true);
  // The type is read after the wait, when OnMathed has already set it for a match request, so such
  // a match ends here without taking a bet.
  if (type != Zandrel::MatchType::Duel) co_return;
  co_await engine::WaitSeconds(2.6);
  // A bet the player can no longer cover is not reported as spent.
  if (Zandrel::GameNetwork::UseCoins(coinBet))
    platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Sink, "Coin", coinBet, "DuelGame", "Bet");
  co_await engine::WaitSeconds(0.4);
  // Runs 31 times, from 0 to the full prize, in about 0.9 s. Starting 4 s after the match, it ends
  // near 4.9 s, before a duel's load at 6.5 s.
  for (int i = 0; i <= kPotSteps; ++i) {
    if (auto* t = duelPrizeTxt.get()) t->SetText(PotText(prizeBet, i));
    co_await engine::WaitSeconds(0.03);
  }
}

// The scene name is taken by value because the routine outlives the call that started it.
engine::Routine MatchOnlineMenu::LoadRace(std::string scene, bool duel) {
  co_await engine::WaitSeconds(kLoadAfter + (duel ? kDuelLoadAfter : 0.0f));
  ui::TutorialManager::TutorialStep(48, kFunnel);
  ui::LoadingManager::LoadScene(scene);
}

}  // namespace frontend
