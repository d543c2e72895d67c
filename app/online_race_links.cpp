/*
 * Connects the race code to the result pages, the login page and the car pictures by storing
 * lambdas in the shared RaceHooks object. The lambdas capture nothing: each looks up the page,
 * session or car when the race calls it, so none of these need exist at installation.
 */
#include "app/online_race_links.h"

#include <memory>

#include "frontend/end_game_online_pages.h"
#include "frontend/login_page.h"
#include "frontend/result_pages.h"
#include "garage/atolie.h"
#include "garage/car_customize.h"
#include "garage/car_property.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"

namespace korvask::app {

namespace {
constexpr int kCarImageSize = 700;

// Null when no result page is current or the current one is of another kind, so callers test it
// before use.
frontend::OnlineResultPage* OnlinePage() {
  return dynamic_cast<frontend::OnlineResultPage*>(frontend::ResultPages::Current());
}

// The picture of a race car's record; none for a car without one.
std::shared_ptr<engine::Texture2D> CarImage(vehicle::Car* car) {
  const auto* property = car ? car->GetComponent<garage::CarProperty>() : nullptr;
  if (!property || !property->carData) return nullptr;
  return garage::Atolie::GetImage(property->carData, kCarImageSize);
}
}  // namespace

void InstallOnlineRaceHooks() {
  auto& hooks = race::RaceHooks::Get();
  hooks.setLoginReason = [](Zandrel::DisconnectReason reason) {
    frontend::LoginPage::SetOnGameDisconnectedReason(reason);
  };
  hooks.refreshResult = [] {
    if (frontend::OnlineResultPage* page = OnlinePage()) page->FillView();
  };
  hooks.rematchRequested = [](int32_t playerId) {
    frontend::OnlineResultPage* page = OnlinePage();
    const auto session = Zandrel::GameNetwork::GetSession();
    // The id is resolved when the hook runs; without a session, a matching player or an open
    // online page, the request is dropped.
    const auto player = session ? session->GetPlayerById(playerId) : nullptr;
    if (page && player) page->OnRematchRequestedByOpponent(player.get());
  };
  hooks.randomizeCar = [](vehicle::Car& car, int32_t seed) {
    // A car without the component keeps its look.
    if (auto* look = car.GetComponent<garage::CarCustomize>()) look->Randomize(seed);
  };
  hooks.renderCarImages = [](race::GameProperty::GameType) {
    // A missing car or record yields an empty picture, which is still passed on.
    frontend::ResultPages::SetCarImages(CarImage(race::UniversalGameMnager::GetCurrentCar()),
                                        CarImage(race::UniversalGameMnager::GetGamePlayerCarAt(1)));
  };
}

}  // namespace korvask::app
