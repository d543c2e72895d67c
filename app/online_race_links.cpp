#include "app/online_race_links.h"

#include "frontend/end_game_online_pages.h"
#include "frontend/login_page.h"
#include "frontend/result_pages.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/race_hooks.h"

namespace korvask::app {

namespace {
frontend::OnlineResultPage* OnlinePage() {
  return dynamic_cast<frontend::OnlineResultPage*>(frontend::ResultPages::Current());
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
    const auto player = session ? session->GetPlayerById(playerId) : nullptr;
    if (page && player) page->OnRematchRequestedByOpponent(player.get());
  };
}

}  // namespace korvask::app
