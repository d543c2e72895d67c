// The story pages headless: a level started from its page for one fuel, raced (the car's
// events), the return to the story map with its star flight and unlocks, the boss gate, the
// side-game page's ladder, and the game-mode page's locks and one-time unlocks.
#include <gtest/gtest.h>

#include "campaign/chapter_level_manager.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/dialogue_menu.h"
#include "campaign/game_mode_menu.h"
#include "campaign/level_detail_menu.h"
#include "campaign/level_up_menu.h"
#include "campaign/map_camera.h"
#include "campaign/menu_pages.h"
#include "campaign/mission_manager.h"
#include "campaign/race_link.h"
#include "campaign/story_menu.h"
#include "engine/engine.h"
#include "frontend/first_menu.h"
#include "garage/service_car_page.h"
#include "network/game_network.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "test_support.h"
#include "ui/custom_text_mesh.h"
#include "ui/toast_manager.h"
#include "vehicle/car.h"

namespace {

using namespace campaign;
using Zandrel::GameNetwork;

constexpr float kDt = 1.0f / 60.0f;

class StoryPages : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallRaceHooks();
    auto* toasts = engine::Object::Create("ToastManager")->AddComponent<ui::ToastManager>();
    toasts->toastTemplate = engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("Toast");
      auto* t = o->AddComponent<ui::Toast>();
      t->text = engine::Object::Create("Text")->AddComponent<ui::CustomTextMesh>();
      return o;
    });
    pages = BuildCampaignPages();
    engine::Loop::Frame(kDt);  // the pages start hidden, as in the menu scene
    fuelPage = engine::Object::Create("Fuel")->AddComponent<ui::Page>();
    pages.level->fuelMenu = fuelPage;
    pages.side->fuelMenu = fuelPage;
  }
  static std::vector<std::string> Toasts() {
    std::vector<std::string> texts;
    for (ui::Toast* t : engine::Object::FindObjectsOfType<ui::Toast>(true))
      if (t->text) texts.push_back(t->text->GetText());
    return texts;
  }
  static void Frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine::Loop::Frame(kDt);
  }
  static std::string Stars(int chapter, int level) {
    return GameNetwork::GetString(MissionManager::MissionSet::Key(chapter, level), "");
  }
  MapMapper* Node(int level) {
    for (auto& n : pages.story->mapItems)
      if (n && n->codeName == std::to_string(level)) return n.get();
    return nullptr;
  }
  CampaignPages pages;
  ui::Page* fuelPage = nullptr;
};

TEST_F(StoryPages, TheMainRoadFromTheMapThroughARaceAndBack) {
  GameNetwork::SetInteger(garage::ServiceCarPage::FuelPref, 1);
  pages.story->Show();
  ASSERT_EQ(pages.story->mapItems.size(), 5u);
  EXPECT_TRUE(Node(0)->isUnlock);
  EXPECT_FALSE(Node(1)->isUnlock);
  EXPECT_TRUE(Node(0)->focusArrow->activeSelf());  // the open level without stars
  ASSERT_NE(Node(0)->dummy, nullptr);              // each node found its marker

  // Level 4 of chapter 0 (its boss): the page, one fuel, its opening dialogue, then the race.
  pages.story->ShowLevel("4");
  LevelDetailMenu* page = pages.level;
  ASSERT_TRUE(page->visible || page->rootView->activeSelf());
  ASSERT_NE(page->gl, nullptr);
  EXPECT_EQ(page->missionTxt0->GetText(), page->gl->missionSet.missions[0].ToString());
  page->StartGame();
  EXPECT_EQ(garage::ServiceCarPage::GetFuel(), 0);
  const auto& gp = race::UniversalGameMnager::_gameProperty();
  ASSERT_TRUE(gp);
  EXPECT_EQ(gp->type, race::GameProperty::GameType::offlineRace);
  EXPECT_EQ(gp->chapter, 0);
  EXPECT_EQ(gp->level, 4);
  EXPECT_EQ(gp->targetLaps, page->gl->targetLaps);
  EXPECT_EQ(MissionManager::_missionSet(), &page->gl->missionSet);
  EXPECT_TRUE(frontend::FirstMenu::returninFromGame());
  EXPECT_EQ(frontend::FirstMenu::returnPage(), "ShowStory");
  ASSERT_NE(DialogueMenu::p(), nullptr);
  EXPECT_TRUE(DialogueMenu::p()->playing);  // the boss talks first

  // The race: its car's events complete the two missions, each stored at once.
  auto* car = engine::Object::Create("Car")->AddComponent<vehicle::Car>();
  race::RaceHooks::MissionInit(*car);
  race::RaceHooks::MissionPerfectLaunch();
  EXPECT_EQ(Stars(0, 4), "00010");
  car->onNitroStart.Raise(1);
  EXPECT_EQ(Stars(0, 4), "00011");
  race::RaceHooks::MissionSetPosition(2);
  EXPECT_EQ(Stars(0, 4), "11011");
  race::RaceHooks::MissionSetPosition(4);  // a worse finish never takes stars
  EXPECT_EQ(Stars(0, 4), "11011");

  // Back on the map: four stars fly to the line and level 1 (3 stars) unlocks on the way.
  page->Hide();
  pages.story->Show();
  EXPECT_FALSE(pages.story->canOpenGame);
  EXPECT_FALSE(Node(1)->isUnlock);  // opened by the new stars: locked until the flight reaches it
  pages.story->ShowLevel("0");      // taps are refused during the flight
  EXPECT_FALSE(pages.level->rootView->activeSelf());
  Frames(12.0);
  EXPECT_TRUE(pages.story->canOpenGame);
  EXPECT_EQ(pages.story->earnedStarsList.size(), 4u);
  EXPECT_EQ(pages.story->mapProgressLine->value, 4);
  EXPECT_TRUE(Node(1)->isUnlock);
  EXPECT_FALSE(Node(2)->isUnlock);  // 6 stars
  EXPECT_EQ(StoryMenu::returning().stars, 0);
  EXPECT_TRUE(Node(0)->focusArrow->activeSelf());  // level 0 is still without stars
  EXPECT_FALSE(Node(1)->focusArrow->activeSelf());

  // Out of fuel: the fuel page opens over the level page and nothing starts.
  pages.story->ShowLevel("1");
  ASSERT_TRUE(page->rootView->activeSelf());
  race::UniversalGameMnager::_gameProperty().reset();
  page->StartGame();
  EXPECT_TRUE(fuelPage->visible || ui::Page::currentPage() == fuelPage);
  EXPECT_FALSE(race::UniversalGameMnager::_gameProperty());
}

TEST_F(StoryPages, TheRatingPromptOpensOnceAtEachOfItsLevels) {
  auto* rate = engine::Object::Create("Rate")->AddComponent<ui::Page>();
  pages.story->rateStarMenu = rate;
  int shown = 0;
  // The level just raced, and which prompt flag that return sets (none: no prompt).
  const std::vector<std::pair<int, std::string>> returns = {
      {0, ""}, {1, ""}, {5, "CafeBazar5StarShow2"}, {5, ""}, {23, "CafeBazar5StarShow10"},
      {23, "CafeBazar5StarShow23"}, {23, ""}};
  for (const auto& [level, flag] : returns) {
    const bool before = !flag.empty() && GameNetwork::GetBoolean(flag, false);
    StoryMenu::SetLevelEarnedStars(0, level, 1);
    frontend::FirstMenu::returninFromGame() = true;
    rate->Hide();
    pages.story->Show();
    Frames(5.0);
    ASSERT_TRUE(pages.story->canOpenGame) << level;
    shown += ui::Page::currentPage() == rate;
    EXPECT_EQ(ui::Page::currentPage() == rate, !flag.empty()) << "after level " << level;
    if (!flag.empty()) {
      EXPECT_FALSE(before) << flag;
      EXPECT_TRUE(GameNetwork::GetBoolean(flag, false)) << flag;
    }
  }
  EXPECT_EQ(shown, 3);
}

TEST_F(StoryPages, APendingLevelUpShowsOverTheMapBeforeADailyMissionJustDone) {
  InstallMenuPages();
  auto* levelUp = engine::Object::Create("LevelUp")->AddComponent<LevelUpMenu>();
  auto* rate = engine::Object::Create("Rate")->AddComponent<ui::Page>();
  pages.story->rateStarMenu = rate;
  engine::Loop::Frame(kDt);
  DailyCarMissionManager* missions = DailyCarMissionManager::Instance();
  const DailyCarMission done{DailyCarMissionType::totalDriftDistance, 500, 500, "", 0, 1000, false};
  missions->doneMission = done;
  LevelUpMenu::AddXP(LevelUpMenu::Entry(GameNetwork::GetLevel()).maxCount);

  pages.story->Show();
  EXPECT_EQ(ui::Page::currentPage(), levelUp);
  EXPECT_TRUE(missions->doneMission);  // kept for the next show
  EXPECT_TRUE(missions->missionDoneTxt.empty());

  levelUp->Hide();
  pages.story->Show();
  EXPECT_FALSE(missions->doneMission);
  EXPECT_EQ(missions->missionDoneTxt, done.ToString());

  // Back from a race with a new star and a mission just done: the banner, not the rating prompt.
  missions->doneMission = done;
  StoryMenu::SetLevelEarnedStars(0, 5, 1);
  frontend::FirstMenu::returninFromGame() = true;
  pages.story->Show();
  Frames(5.0);
  ASSERT_TRUE(pages.story->canOpenGame);
  EXPECT_FALSE(missions->doneMission);
  EXPECT_NE(ui::Page::currentPage(), rate);
  EXPECT_FALSE(GameNetwork::GetBoolean("CafeBazar5StarShow2", false));
}

TEST_F(StoryPages, TheBossGateHoldsWithItsToast) {
  pages.story->Show();
  pages.story->ShowChapter(1);
  auto& ch = *ChapterLevelManager::GetChapterByIndex(1);
  pages.story->ShowLevel("3");
  EXPECT_FALSE(pages.level->rootView->activeSelf());
  const auto toasts = Toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], "اول باید " + ch.levels[2].charachterName + " را شکست بدی");
  EXPECT_EQ(engine::Object::FindObjectOfType<MapCamera>()->zoomPos, Node(2)->dummy->transform().position());
  ch.levels[2].missionSet.SetPosition(1);
  pages.story->ShowLevel("3");
  EXPECT_TRUE(pages.level->rootView->activeSelf());
  EXPECT_EQ(pages.level->chapter, 1);  // the chapter shown, not the first
  EXPECT_EQ(pages.level->level, 3);
}

TEST_F(StoryPages, ALadderShowsAndStartsItsNextRace) {
  GameNetwork::SetInteger(garage::ServiceCarPage::FuelPref, 2);
  SecondaryGameLevel& ladder = *ChapterLevelManager::GetSecondaryGameLevelData(1, 2);
  ASSERT_EQ(ladder.laderGameDatas.size(), 4u);
  ladder.SetLaderData(1);
  pages.side->DisplaySecondaryGame(nullptr, 1, 2);
  EXPECT_EQ(pages.side->listLader->items.size(), 4u);
  // Race 1, second from the bottom, is the cell in focus.
  for (size_t i = 0; i < 4; ++i) {
    const auto* cell = pages.side->listLader->items[i]->GetComponent<LaderGameItemView>();
    EXPECT_EQ(cell->index, 3 - static_cast<int>(i));
    EXPECT_EQ(cell->focused, i == 2) << i;
    EXPECT_NE(cell->carImage->material.GetTexture("_MainTex"), nullptr) << i;  // its opponent's car
  }
  MissionManager::_missionSet() = &ChapterLevelManager::GetGameLevelData(0, 0)->missionSet;
  pages.side->StartGame();
  const auto& gp = race::UniversalGameMnager::_gameProperty();
  ASSERT_TRUE(gp && gp->others);
  EXPECT_EQ(gp->type, race::GameProperty::GameType::offlineLader);
  EXPECT_EQ((*gp->others)[0].jsonStr, ladder.laderGameDatas[1].otherPlayers[0].jsonStr);
  EXPECT_EQ(gp->targetLaps, ladder.laderGameDatas[1].targetLaps);
  EXPECT_EQ(MissionManager::_missionSet(), nullptr);  // a side game counts toward no level

  // A speed game's targets and their coins.
  pages.side->DisplaySecondaryGame(nullptr, 0, 0);
  const auto& speed = ChapterLevelManager::GetSecondaryGameLevelData(0, 0)->scoreRewards;
  EXPECT_EQ(pages.side->rewards[2]->GetText(), "+" + std::to_string(speed[2].rewardCoin));
  EXPECT_EQ(pages.side->titleTxt->GetText(), "ثبت سرعت");
}

TEST_F(StoryPages, ModesOpenAtTheirLevelsAndUnlockOnce) {
  GameModeMenu* mode = pages.mode;
  auto* online = engine::Object::Create("Online")->AddComponent<ui::Page>();
  auto* duel = engine::Object::Create("Duel")->AddComponent<ui::Page>();
  mode->onlineMenu = online;
  mode->duelMenu = duel;
  const auto lock = [](engine::Ref<engine::Object>& entry) {
    return entry->transform().Find("LockView")->gameObject().activeSelf();
  };
  const auto unlocks = [](engine::Ref<engine::Object>& entry) {
    const auto& h = entry->GetComponent<engine::Animation>()->playHistory();
    return std::count(h.begin(), h.end(), "Unlock");
  };
  mode->Show();
  mode->ShowOnline();
  EXPECT_EQ(Toasts(), std::vector<std::string>{"این قسمت در سطح 5 فعال خواهد شد"});
  EXPECT_FALSE(online->visible);
  Frames(3.0);
  EXPECT_TRUE(lock(mode->onlineObject));
  EXPECT_FALSE(GameNetwork::GetBoolean(GameModeMenu::kOnlineUnlocked, false));

  for (int i = 0; i < 8; ++i) GameNetwork::LevelUp();  // level 9: both open
  mode->Show();
  Frames(1.0);
  EXPECT_TRUE(lock(mode->onlineObject));
  Frames(0.2);
  EXPECT_EQ(unlocks(mode->onlineObject), 1);
  Frames(1.0);
  EXPECT_FALSE(lock(mode->onlineObject));
  EXPECT_TRUE(lock(mode->duelObject));
  Frames(2.2);
  EXPECT_EQ(unlocks(mode->duelObject), 1);
  EXPECT_FALSE(lock(mode->duelObject));
  EXPECT_TRUE(GameNetwork::GetBoolean(GameModeMenu::kDuelUnlocked, false));

  mode->Show();  // the next visit: no animation again
  Frames(3.0);
  EXPECT_EQ(unlocks(mode->onlineObject), 1);
  EXPECT_EQ(unlocks(mode->duelObject), 1);
  mode->ShowDuel();
  EXPECT_TRUE(duel->visible || ui::Page::currentPage() == duel);
}

}  // namespace
