// The pause page: offline it holds the cars and the race clock, online it does not; the back key;
// restarting for one fuel; the story level's missions; the page camera riding with the car.
#include "engine/camera.h"
#include "engine/object_template.h"
#include "engine/scene.h"
#include "race/main_camera.h"
#include "race/pause_menu.h"
#include "race/race_hooks.h"
#include "screen_fixture.h"
#include "ui/loading_manager.h"
#include "ui/push_btn.h"

using race::PauseMenu;
using race_test::Child;
using race_test::CustomTextAt;
using Type = race::GameProperty::GameType;

namespace {

// Each test starts in a race that is already running: SetUp wires a main camera, a pause page and
// a HUD into the director and releases the cars. A test then pauses through the director, the page
// or the back key, and mostly runs a frame before checking, because visibility, cars and camera
// are compared after the loop has had its turn.
class PauseTest : public race_test::ScreenWorld {
 protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    engine::Object* camObj = engine::Object::Create("Main Camera");
    camObj->AddComponent<engine::Camera>();
    main = camObj->AddComponent<race::MainCamera>();
    engine::Object* chase = engine::Object::Create("Chase");
    director->followCamera = chase->AddComponent<engine::Camera>();
    // The main camera starts out on the chase camera, so a test can tell the swing to the page's
    // camera, and the return, by comparing targetCamera.
    main->SetCamera(director->followCamera.get());

    engine::Object* o = engine::Object::Create("PauseMenu");
    menu = o->AddComponent<PauseMenu>();
    menu->rootView = Child(o, "Root");
    menu->viewOnline = Child(menu->rootView.get(), "Online");
    menu->viewOffline = Child(menu->rootView.get(), "Offline");
    // The camera's parent hangs off the menu object and not off rootView, so it does not depend on
    // the page's root being active. The last test needs it to go on moving after Continue().
    menu->camParent = Child(o, "CamParent");
    menu->camera = Child(menu->camParent.get(), "Camera")->AddComponent<engine::Camera>();
    director->pauseMenu = menu;
    hud = engine::Object::Create("HUD")->AddComponent<ui::Page>();
    director->hud = hud;
    Step();
    // The race is put into its running state by hand: both cars are released and the mode is
    // marked running. Without that mark the back key would not pause.
    for (vehicle::Car* car : {me, other}) car->UnPause();
    mode->isGameRunning = true;
    race::UniversalGameMnager::StartGamePlayers();
    Step();
  }
  // One full key press takes two frames: down in the first, up in the second. The release matters,
  // since a second call must count as a new press and not as the same key still held.
  static void PressBack() {
    engine::Input::SetKey("escape", true);
    Step();
    engine::Input::SetKey("escape", false);
    Step();
  }

  race::MainCamera* main = nullptr;
  PauseMenu* menu = nullptr;
  ui::Page* hud = nullptr;
};

TEST_F(PauseTest, OfflineThePauseHoldsTheCarsAndTheClock) {
  director->Pause();
  Step();
  EXPECT_TRUE(menu->visible);
  EXPECT_TRUE(menu->viewOffline->activeSelf());
  EXPECT_FALSE(menu->viewOnline->activeSelf());
  EXPECT_FALSE(hud->visible);
  // The opponent must stop as well as the player's car, or it would gain ground during the pause.
  EXPECT_TRUE(me->paused && other->paused);
  EXPECT_EQ(main->targetCamera.get(), menu->camera.get());  // the camera swings onto the car
  EXPECT_FLOAT_EQ(main->lerpSpeed, PauseMenu::kBlendIn);
  // The reading is taken once the pause has taken effect. Fifty frames, a second of game time,
  // must then leave it unchanged.
  const float clock = Racer(0).time;
  Step(50);
  EXPECT_FLOAT_EQ(Racer(0).time, clock);

  menu->Continue();
  Step();
  EXPECT_FALSE(menu->visible);
  EXPECT_TRUE(hud->visible);
  EXPECT_FALSE(me->paused || other->paused);
  EXPECT_EQ(main->targetCamera.get(), director->followCamera.get());
  // Continuing restores the race's own blend speed too; with kBlendIn left in place the chase
  // camera would go on following at the page's pace.
  EXPECT_FLOAT_EQ(main->lerpSpeed, 8.0f);
  Step(10);
  EXPECT_GT(Racer(0).time, clock);
}

TEST_F(PauseTest, OnlineThePauseOnlyOffersToLeaveAndTheCarsKeepRunning) {
  // The type changes only after SetUp has started the race, so the page has to read it when the
  // pause opens and not at the start.
  director->gameProperty.type = Type::onlineLeague;
  director->Pause();
  Step();
  EXPECT_TRUE(menu->visible);
  EXPECT_TRUE(menu->viewOnline->activeSelf());
  EXPECT_FALSE(menu->viewOffline->activeSelf());
  EXPECT_FALSE(me->paused || other->paused);
  EXPECT_EQ(main->targetCamera.get(), director->followCamera.get());  // the view stays on the race
}

TEST_F(PauseTest, TheBackKeyPausesOnlyARunningRaceOutsideTheTutorial) {
  // Each bar is tried alone: first a race not running, then a running race in the tutorial. A
  // check that looked at only one of them would fail here.
  mode->isGameRunning = false;
  PressBack();
  EXPECT_FALSE(director->paused);
  mode->isGameRunning = true;
  director->isTutorial = true;
  PressBack();
  EXPECT_FALSE(director->paused);
  director->isTutorial = false;
  // The flag is static and so outlives a single page. The test sets it itself instead of relying
  // on what earlier pages left behind.
  ui::Page::set_backWork(true);  // as the menus leave it
  PressBack();
  EXPECT_TRUE(director->paused);
  EXPECT_TRUE(menu->visible);
  // On the page the back key continues the race a tenth of a second later.
  PressBack();
  // The press itself ran two frames, 0.04 s, which is short of the tenth of a second. Six more
  // frames bring it to 0.16 s, and the race goes on.
  EXPECT_TRUE(director->paused);
  Step(6);
  EXPECT_FALSE(director->paused);
  EXPECT_FALSE(menu->visible);
  EXPECT_FALSE(me->paused);
}

TEST_F(PauseTest, RestartTakesOneFuelOrOpensTheFuelPageAndTakesNothing) {
  // The restart brings up the loading screen from this template, so a bare one is registered for
  // the test to find through instance().
  engine::Templates::Register(ui::LoadingManager::kTemplatePath, engine::ObjectTemplate([] {
                                engine::Object* o = engine::Object::Create("LoadingObj");
                                o->AddComponent<ui::LoadingManager>();
                                return o;
                              }));
  // The hooks read and write these locals by reference, so setting fuel between the two restarts
  // changes what the page sees.
  int fuel = 0, taken = 0;
  ui::Page* fuelPageBack = nullptr;
  auto& hooks = race::RaceHooks::Get();
  hooks.getFuel = [&] { return fuel; };
  hooks.decreaseFuel = [&](int units) {
    taken += units;
    fuel -= units;
    return true;
  };
  hooks.showCarService = [&](ui::Page* back) { fuelPageBack = back; };
  director->Pause();
  Step();

  menu->Restart();
  Step();
  // The pause page hands itself over as the page to go back to. The race stays paused underneath
  // and no loading begins.
  EXPECT_EQ(fuelPageBack, menu);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(mode->ends, 0);
  EXPECT_TRUE(director->paused && me->paused);
  EXPECT_EQ(ui::LoadingManager::instance(), nullptr);

  fuel = 1;
  fuelPageBack = nullptr;
  menu->Restart();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(fuelPageBack, nullptr);
  EXPECT_EQ(mode->ends, 1);
  ASSERT_NE(ui::LoadingManager::instance(), nullptr);
  // A restart loads the scene that is already active, not a fixed level name.
  EXPECT_EQ(ui::LoadingManager::levelName(), engine::SceneManager::GetActiveScene().name);
}

TEST_F(PauseTest, AStoryLevelShowsItsPlaceStarsAndMissions) {
  // The hook ignores the level asked for and returns one with two place stars, the first mission
  // open and the second done.
  race::RaceHooks::Get().getGameLevelData = [](int, int) {
    race::StoryLevel level;
    level.positionStars = 2;
    level.missions = {{"بدون برخورد", false}, {"دریفت کن", true}};
    return std::optional<race::StoryLevel>(level);
  };
  director->gameProperty.type = Type::offlineRace;
  menu->missionsRoot = Child(&menu->gameObject(), "Missions");
  // The missions start hidden, so the later check proves that the page itself turned them on.
  menu->missionsRoot->SetActive(false);
  menu->missionTxt0 = CustomTextAt(menu->missionsRoot.get(), "Mission0");
  menu->missionTxt1 = CustomTextAt(menu->missionsRoot.get(), "Mission1");
  menu->missionTxt1->transform().set_localPosition({-2.0f, -1.0f, 0.0f});
  for (int i = 0; i < 5; ++i) {
    engine::Object* s = Child(menu->missionsRoot.get(), "Star");
    // The depth of 0.5 differs from the text's 0, so the last check can tell that a box keeps its
    // own depth when it is moved.
    s->transform().set_localPosition({0.0f, -1.0f, 0.5f});
    menu->stars.emplace_back(s->AddComponent<ui::CheckBox>());
  }
  director->Pause();
  std::vector<bool> lit;
  for (const auto& s : menu->stars) lit.push_back(s->value);
  // The first three boxes are for the place and the last two for the missions: two place stars
  // light 0 and 1, the open mission leaves 3 dark and the done one lights 4.
  EXPECT_EQ(lit, (std::vector<bool>{true, true, false, false, true}));
  EXPECT_TRUE(menu->missionsRoot->activeSelf());
  EXPECT_EQ(menu->missionTxt1->GetText(), "دریفت کن");
  // Each mission's box stands 0.6 past its text's right half, at its own height and depth.
  const float width = menu->missionTxt1->GetTextMesh()->bounds().size().x;
  // Box 4 belongs to the second mission. With a text 2 wide it would stand at -2 + 1 + 0.6 = -0.4.
  const engine::Vector3 box = menu->stars[4]->transform().position();
  EXPECT_NEAR(box.x, -2.0f + width / 2 + 0.6f, 1e-4f);
  EXPECT_FLOAT_EQ(box.y, -1.0f);
  EXPECT_FLOAT_EQ(box.z, 0.5f);
}

TEST_F(PauseTest, ForThreeSecondsAfterContinuingThePageCameraRidesWithTheCar) {
  director->Pause();
  Step();
  EXPECT_EQ(menu->camParent->transform().position(), me->transform().position());
  menu->Continue();
  Step();
  auto moveCar = [&](float x) {
    // A car left running could drive on during the frame, and the camera would then not stand
    // exactly at x.
    me->Pause();  // held where it is put
    me->transform().set_position({x, 10.0f, 300.0f});
    Step();
    return menu->camParent->transform().position().x;
  };
  EXPECT_FLOAT_EQ(moveCar(3.0f), 3.0f);
  Step(100);  // 2.04 s after
  EXPECT_FLOAT_EQ(moveCar(6.0f), 6.0f);
  Step(50);  // past 3 s
  // Counting the frames inside moveCar, about 3.06 s have passed since Continue(). The camera
  // stays at 6, the last place it was given, while the car stands at 9.
  EXPECT_FLOAT_EQ(moveCar(9.0f), 6.0f);
}

}  // namespace
