// The social pages as the menu scene places them, against the local backend: the hub's club,
// leaderboard, inbox, chat and profile buttons open them and back returns to the hub; the
// league page asks for the first profile submit through the editor placed here.
#include <gtest/gtest.h>

#include "backend/velmo_server.h"
#include "engine/engine.h"
#include "engine/renderer.h"
#include "garage/car_logo_name_viewer.h"
#include "social/velmo_server_clan.h"
#include "social_ui/club_chat_rows.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/menu_manager.h"
#include "frontend/menu_scenes.h"
#include "frontend/online_league_manager.h"
#include "network/game_network.h"
#include "race/race_hooks.h"
#include "social_ui/club_menu.h"
#include "social_ui/club_pages.h"
#include "social_ui/global_chat_box.h"
#include "social_ui/inbox_menus.h"
#include "social_ui/leaderboard_menus.h"
#include "social_ui/menu_pages.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "social_ui_fixture.h"
#include "ui/btn.h"
#include "ui/loading_manager.h"
#include "vehicle/car_factory.h"

using frontend::FirstMenu;
using Zandrel::GameNetwork;
using namespace social_ui_test;

namespace {

class SocialMenuSceneTest : public SocialUiTest {
 protected:
  void SetUp() override {
    SocialUiTest::SetUp();
    if (HasFatalFailure()) return;
    frontend::RegisterMenuScenes();
  }
  static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }
  FirstMenu* LoadMenu() {
    ui::LoadingManager::LoadScene("Menu");
    const bool loaded = PumpUntil(
        [] {
          const auto* m = ui::LoadingManager::instance();
          return Scene() == "Menu" && m && !m->loading && FirstMenu::p();
        },
        20);
    return loaded ? FirstMenu::p() : nullptr;
  }
  // The hub shown and taking its buttons again (its start-up popups run first).
  static bool HubReady(FirstMenu* hub) {
    return PumpUntil([hub] { return hub->isActive && hub->visible && hub->popupChainDone; });
  }
  static void GameSeconds(float s) {
    for (float t = 0; t < s; t += 1.0f / 60.0f) engine::Loop::Frame(1.0f / 60.0f);
  }
};

TEST_F(SocialMenuSceneTest, TheHubsButtonsOpenTheSocialPagesAndBackReturnsToTheHub) {
  ASSERT_TRUE(Login());
  while (GameNetwork::GetLevel() < 5) GameNetwork::LevelUp();
  // The player's car in the showroom: the hub shows its avatar along with it.
  race::RaceHooks::Get().createCar = [](const nlohmann::json&, const engine::Vector3& at, float heading) {
    auto parsed = vehicle::CarFactory::Load("pejvak");
    return parsed.Success ? vehicle::CarFactory::Create(parsed.Item, at, heading) : nullptr;
  };
  GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, "pejvak", nlohmann::json{{"name", "pejvak"}});
  RawClient& other = Other();
  ASSERT_EQ(other.Call("ChatRoom.Join", {{"RoomId", "global"}})["Status"], 0);
  ASSERT_EQ(other.Call("ChatRoom.SendMessage", {{"RoomId", "global"}, {"Type", ""}, {"Body", "salam"}})["Status"], 0);
  FirstMenu* hub = LoadMenu();
  ASSERT_TRUE(hub);
  // Placed once, linked to the hub.
  ASSERT_TRUE(hub->clubMenu && hub->leaderBoard && hub->inboxMenu && hub->globalChatPage);
  EXPECT_EQ(engine::Object::FindObjectsOfType<social_ui::ClubMenu>(true).size(), 1u);
  auto* league = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>(true);
  ASSERT_TRUE(league);
  EXPECT_EQ(league->leaderboardMenu.get(), hub->leaderBoard.get());

  struct Case {
    const char* handler;
    ui::Page* page;
  } cases[] = {{"ShowClub", hub->clubMenu.get()},
               {"ShowLeaderBoard", hub->leaderBoard.get()},
               {"ShowInbox", hub->inboxMenu.get()},
               {"OpenGlobalChat", hub->globalChatPage.get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    ASSERT_TRUE(HubReady(hub));
    hub->gameObject().SendMessage(c.handler);
    EXPECT_EQ(ui::Page::currentPage(), c.page);
    EXPECT_TRUE(c.page->rootView->activeSelf());
    EXPECT_FALSE(hub->rootView->activeSelf());
    EXPECT_FALSE(hub->isActive);
    Frames(3);
    if (c.page == hub->clubMenu.get()) {
      // Without a club: the search tab, and the create button instead of the my-club tab.
      auto* club = static_cast<social_ui::ClubMenu*>(c.page);
      EXPECT_TRUE(club->searchClubPage->view->activeSelf());
      EXPECT_TRUE(club->createClubBTN->gameObject().activeSelf());
      EXPECT_FALSE(club->myClubBTN->gameObject().activeSelf());
    } else if (c.page == hub->leaderBoard.get()) {
      // The backend's board lists the player, whose row is pinned.
      auto* board = static_cast<social_ui::LeaderBoardMenu*>(c.page);
      ASSERT_TRUE(PumpUntil([&] { return board->content->activeSelf() && board->list->items.size() >= 2; }));
      EXPECT_FALSE(board->loading->activeSelf());
      EXPECT_TRUE(board->myRow->gameObject().activeSelf());
      EXPECT_EQ(board->myRow->row.userId, GameNetwork::GetAccountId());
    } else if (c.page == hub->inboxMenu.get()) {
      EXPECT_TRUE(static_cast<social_ui::InboxMenu*>(c.page)->noItem->activeSelf());
    } else {
      // The room's history reaches the page through the menu's handler.
      auto* box = static_cast<social_ui::GlobalChatBox*>(c.page);
      ASSERT_TRUE(PumpUntil([&] { return box->list->items.size() == 1; }));
      EXPECT_EQ(box->list->items[0].item->GetComponent<social_ui::GlobalChatItemView>()->message.data, "salam");
    }
    c.page->Back();
    EXPECT_FALSE(c.page->rootView->activeSelf());
    EXPECT_EQ(ui::Page::currentPage(), hub);
    EXPECT_TRUE(hub->rootView->activeSelf());
  }
  // Leaving the chat page left the room.
  ASSERT_TRUE(PumpUntil([&] { return !recorder->Inputs("ChatRoom.Leave").empty(); }));

  // The player's own profile over the hub, with the avatar the hub shows.
  GameNetwork::SetNickname("Rana");
  GameNetwork::SetAvatar("default:7");
  ASSERT_TRUE(HubReady(hub));
  hub->gameObject().SendMessage("ShowMyProfile");
  auto* profile = social_ui::ProfileViewMenu::p();
  ASSERT_TRUE(profile);
  EXPECT_EQ(ui::Page::currentPage(), profile);
  ASSERT_TRUE(PumpUntil([&] { return profile->content->activeSelf(); }));
  EXPECT_EQ(profile->userId, GameNetwork::GetAccountId());
  EXPECT_EQ(profile->nickname->GetText(), "Rana");
  profile->Back();
  EXPECT_EQ(ui::Page::currentPage(), hub);
  ASSERT_TRUE(hub->profileImageViewer);
  EXPECT_EQ(hub->profileImageViewer->GetComponent<social_ui::ProfileImageViewer>()->picture()->name,
            "ProfileDefaults/7");
}

TEST_F(SocialMenuSceneTest, TheLeaguePageAsksForTheFirstProfileAndASubmitLetsItRace) {
  ASSERT_TRUE(Login());
  ASSERT_FALSE(GameNetwork::GetBoolean("FirstSubmit", false));
  FirstMenu* hub = LoadMenu();
  ASSERT_TRUE(hub);
  ASSERT_TRUE(HubReady(hub));
  auto* league = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>(true);
  ASSERT_TRUE(league);
  hub->Hide();
  league->Show(hub);
  GameSeconds(1.0f);
  auto* editor = engine::Object::FindObjectOfType<social_ui::ProfileEditMenu>(true);
  ASSERT_TRUE(editor);
  EXPECT_EQ(ui::Page::currentPage(), league) << "not before 1.3 s";
  GameSeconds(0.5f);
  EXPECT_EQ(ui::Page::currentPage(), editor);
  EXPECT_TRUE(editor->firstTutroial->activeSelf());
  // Until submitted, the league's buttons do nothing and the editor cannot be left.
  league->gameObject().SendMessage("ShowLeaderboard");
  EXPECT_EQ(ui::Page::currentPage(), editor);
  editor->Back();
  EXPECT_EQ(ui::Page::currentPage(), editor);

  editor->editTextNickName->SetText("  Kian ");
  editor->Save();
  EXPECT_TRUE(GameNetwork::GetBoolean("FirstSubmit", false));
  EXPECT_EQ(GameNetwork::GetNickname(), "Kian");
  EXPECT_EQ(ui::Page::currentPage(), league);
  league->gameObject().SendMessage("ShowLeaderboard");
  EXPECT_EQ(ui::Page::currentPage(), hub->leaderBoard.get());
  hub->leaderBoard->Back();
  EXPECT_EQ(ui::Page::currentPage(), league);

  // A later visit asks nothing.
  league->Hide();
  league->Show(hub);
  GameSeconds(2.0f);
  EXPECT_EQ(ui::Page::currentPage(), league);
}

TEST_F(SocialMenuSceneTest, TheSceneRowsShowTheirCarsPictureAndBadge) {
  ASSERT_TRUE(Login());
  GameNetwork::SetAvatar("default:3");
  FirstMenu* hub = LoadMenu();
  ASSERT_TRUE(hub);
  // The header's avatar viewer, placed here, shows the player's avatar.
  auto* header = engine::Object::FindObjectOfType<frontend::HeaderMenu>(true);
  ASSERT_TRUE(header && header->profileImageViewer);
  EXPECT_EQ(header->profileImageViewer->GetComponent<social_ui::ProfileImageViewer>()->picture()->name,
            "ProfileDefaults/3");
  auto* club = static_cast<social_ui::ClubMenu*>(hub->clubMenu.get());
  social_ui::MyClubPage* page = club->myClubPage.get();
  const json car = {{"name", "pejvak"}, {"score", 321}};
  const auto Picture = [](const engine::Renderer* r) { return r ? r->material.GetTexture("_MainTex") : nullptr; };

  // A friendly-race offer in the chat: the offered car on the request bubble.
  const json flex = {{"carData", car.dump()}};
  const auto offer = std::make_shared<Zandrel::Club::ChatMessage>(backend::VelmoServer::Clan::MessageInClan::Parse(
      {{"Id", "M1"}, {"FromUser", "someone"}, {"Type", "MatchRequest"}, {"SysMessageType", 1}, {"FlexData", flex.dump()},
       {"MetaData", json{{"Status", "InMatching"}, {"Members", json::array()}}.dump()}}));
  auto* bubble = page->chatItemTemplate.Instantiate()->GetComponent<social_ui::ClubChatItemView>();
  bubble->SetMessage(offer);
  ASSERT_TRUE(bubble->carLogo);
  EXPECT_EQ(bubble->carLogo->nameText->text(), "pejvak");
  EXPECT_EQ(bubble->carLogo->scoreTxt->text(), "321");
  const auto offered = Picture(bubble->carImge.get());
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->width, 200);

  // A finished race's player slot.
  auto* result = page->matchResultItemTemplate.Instantiate()->GetComponent<social_ui::MatchResultChatMessage>();
  social_ui::MatchResultChatMessage::PlayerData player;
  player.accountId = "someone";
  player.order = 1;
  player.carData = car;
  result->FillUserViewIndex(player, 1);
  EXPECT_EQ(result->carLogoes[1]->nameText->text(), "pejvak");
  EXPECT_EQ(Picture(result->carImges[1].get()), offered) << "the same look and size is one picture";
  EXPECT_FALSE(Picture(result->carImges[0].get())) << "the other slot is untouched";
  // A record without a code name leaves the slot as it was.
  const std::string name = result->carLogoes[0]->nameText->text();
  player.carData = json::object();
  result->FillUserViewIndex(player, 0);
  EXPECT_FALSE(Picture(result->carImges[0].get()));
  EXPECT_EQ(result->carLogoes[0]->nameText->text(), name);
}

}  // namespace
