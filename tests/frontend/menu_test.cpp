// The menu scene's controller with the player's published cars, the header's count-ups and the
// settings page, against the local backend.
#include "engine/camera.h"
#include "engine/prefs.h"
#include "engine/quality_settings.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/login_page.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "frontend/settings_menu.h"
#include "frontend_fixture.h"
#include "network/settings_menu.h"
#include "race/input_manager.h"
#include "race/main_camera.h"
#include "ui/custom_text_mesh.h"
#include "ui/push_btn.h"
#include "ui/seek_bar.h"
#include "ui/small_components.h"

using frontend::MenuManager;
using Zandrel::GameNetwork;

namespace {

// Only connects: the scene is left to each test, because cars and stored values must be in place
// before the menu loads, and the race test does without the menu altogether.
class MenuTest : public frontend_test::MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    Connect();
  }
  // The model name serves as both the object's key and the "name" in its record. Needs the
  // connection made in SetUp.
  static void GiveCars(std::initializer_list<const char*> models) {
    for (const char* m : models) GameNetwork::SetPublicObject(MenuManager::kCarTag, m, nlohmann::json{{"name", m}});
  }
  static MenuManager* Menu() { return MenuManager::p(); }
};

TEST_F(MenuTest, TheShowroomStepsThroughTheCarsWithoutWrappingAndRebuildsOnlyWhenItMust) {
  GiveCars({"pejvak", "tondar", "simorgh"});
  // With three cars the valid indices are 0 to 2, so 7 must come back as 2, both on screen and in
  // the stored value.
  GameNetwork::SetInteger(MenuManager::kSelectedCar, 7);  // stale: a car the player no longer has
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  MenuManager* m = Menu();
  ASSERT_TRUE(m);
  ASSERT_EQ(m->myCarsData.size(), 3u);
  // The hub showed the stale index clamped to the last car.
  ASSERT_TRUE(m->currentCar);
  EXPECT_EQ(m->currentCarIndex, 2);
  EXPECT_EQ(GameNetwork::GetInteger(MenuManager::kSelectedCar, -1), 2);
  EXPECT_EQ(MenuManager::currentCarCodeName(), MenuManager::CodeName(m->myCarsData[2]));
  EXPECT_FLOAT_EQ(m->currentCar->GetInputSteer(), MenuManager::kShowroomSteer);
  auto* hub = frontend::FirstMenu::p();
  ASSERT_TRUE(hub);
  // The last car has no next one, so only the way back is offered.
  EXPECT_FALSE(hub->nextBtn->activeSelf());
  EXPECT_TRUE(hub->prevBtn->activeSelf());

  // Kept to compare identity: a rebuilt car would be another object even if it looked the same.
  engine::Object* shown = m->currentCarObj.get();
  m->NextMyCars();  // on the last car: nothing
  EXPECT_EQ(m->currentCarObj.get(), shown);
  m->ShowMyCar(2);  // the index already shown: nothing
  EXPECT_EQ(m->currentCarObj.get(), shown);
  m->PrevMyCars();
  Step();
  EXPECT_EQ(m->currentCarIndex, 1);
  EXPECT_EQ(GameNetwork::GetInteger(MenuManager::kSelectedCar, -1), 1);
  // From index 1 the first call reaches 0 and the other three must stay there; wrapping would end
  // on another car.
  for (int i = 0; i < 4; ++i) m->PrevMyCars();
  EXPECT_EQ(m->currentCarIndex, 0);

  // A preview replaces the shown car without selecting it; the same index then rebuilds.
  engine::Object* preview = m->ShowCar(R"({"name":"tondar"})");
  ASSERT_TRUE(preview);
  Step();
  EXPECT_EQ(GameNetwork::GetInteger(MenuManager::kSelectedCar, -1), 0);
  // Index 0 is still the current one, and asking for the shown index normally does nothing. Here
  // the preview stands in its place, so the call has to build the player's car again.
  m->ShowMyCar(0);
  EXPECT_NE(m->currentCarObj.get(), preview);
  EXPECT_EQ(m->currentCarIndex, 0);
  EXPECT_EQ(m->ShowCar("not json"), nullptr);  // a damaged preview record is refused
}

TEST_F(MenuTest, AnOnlineRaceLeftWithoutItsEndCountsAsLostOnceAndAFacadeNotLoggedInGoesToLogin) {
  GiveCars({"pejvak"});
  int lost = 0;
  frontend::MenuHooks::Get().loseOnline = [&](const nlohmann::json& car) {
    ++lost;
    EXPECT_EQ(MenuManager::CodeName(car), "pejvak");
  };
  // The mark of a race that never reached its end. It must be stored before the menu loads, since
  // loading is what counts the loss and changes the mark to "End".
  engine::PlayerPrefs::SetString("LastOnlineGameMode", "OnGame");
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastOnlineGameMode", ""), "End");
  // The mark now reads "End", so loading the data again must not charge the same race twice.
  Menu()->LoadData();
  EXPECT_EQ(lost, 1);

  frontend::LoginPage::firstConnect() = false;
  backend::VelmoServer::Disconnect(true);
  // Waits until the first trip to "Login" is over, so that the list below records only the second
  // one.
  ASSERT_TRUE(testing_support::PumpUntil([] { return !Connected() && Scene() == "Login"; }, 20));
  std::vector<std::string> scenes;
  engine::SceneManager::sceneLoaded().Subscribe(
      [&](engine::Scene s, engine::LoadSceneMode) { scenes.push_back(s.name); });
  ui::LoadingManager::LoadScene("Menu");
  // The scene is already "Login" when this wait begins, so the name alone would prove nothing; the
  // loader must also have finished.
  ASSERT_TRUE(testing_support::PumpUntil(
      [] { return Scene() == "Login" && !ui::LoadingManager::instance()->loading; }, 20));
  // The menu scene does load before it finds there is no login, and it leaves through the loading
  // scene.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Loading", "Menu", "Loading", "Login"}));
}

TEST(MenuManagerTest, TheStoreIsOpenOnOtherStoresAndOnGooglePlayOnlyInIransTimeZone) {
  struct Case {
    int market;
    const char* id;
    const char* name;
    bool open;
  };
  // Markets 0 and 2 are open in any zone listed. Market 1 needs a sign of Iran in either string:
  // "IRAN" passes by its id with an empty name, "Custom" by the +03:30 in its name, while Dubai's
  // +04:00 fails.
  for (const Case c : {Case{0, "Europe/Berlin", "(GMT+01:00) Europe/Berlin", true},
                       Case{2, "UTC", "(GMT+00:00) UTC", true}, Case{1, "Asia/Tehran", "(GMT+03:30) Asia/Tehran", true},
                       Case{1, "IRAN", "", true}, Case{1, "Asia/Dubai", "(GMT+04:00) Asia/Dubai", false},
                       Case{1, "Custom", "(GMT+03:30) Custom", true}})
    EXPECT_EQ(MenuManager::StoreAllowed(c.market, c.id, c.name), c.open) << c.market << " " << c.id;
}

TEST_F(MenuTest, TheHeaderCountsCoinsAndXpToTheirNewValues) {
  GiveCars({"pejvak"});
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  frontend::HeaderMenu* header = frontend::HeaderMenu::instance();
  ASSERT_TRUE(header);
  const int64_t coins = GameNetwork::GetCoins();
  EXPECT_EQ(header->coinText->text, frontend::HeaderMenu::Grouped(coins));
  GameNetwork::EarnCoins(500);
  // Halfway through the count the text must be neither the old nor the new amount; 1.1 s after the
  // coins were earned it must have arrived.
  StepSeconds(0.5f, 0.05f);
  const std::string middle = header->coinText->text;
  EXPECT_NE(middle, frontend::HeaderMenu::Grouped(coins));
  EXPECT_NE(middle, frontend::HeaderMenu::Grouped(coins + 500));
  StepSeconds(0.6f, 0.05f);
  EXPECT_EQ(header->coinText->text, frontend::HeaderMenu::Grouped(coins + 500));

  GameNetwork::SetExperience(40);
  // Lets the first change to 40 settle, so that the next one counts from a known value.
  StepSeconds(1.7f, 0.05f);
  GameNetwork::SetExperience(90);
  StepSeconds(1.4f, 0.05f);
  // The experience count waits before it moves: 1.4 s after the change the old value still stands,
  // and by 2.6 s the new one is complete.
  EXPECT_EQ(header->xpTxt->text, "40/100");
  StepSeconds(1.2f, 0.05f);
  EXPECT_EQ(header->xpTxt->text, "90/100");
  EXPECT_FLOAT_EQ(header->levelBar->progress, 90.0f);

  // The strip is already shown: asking again, even animated, starts nothing.
  frontend::HeaderMenu::SetProfileView(true, false, true);
  EXPECT_FALSE(header->anim->IsPlaying(frontend::HeaderMenu::kShowClip));
  frontend::HeaderMenu::SetProfileView(false, false, true);
  EXPECT_TRUE(header->anim->IsPlaying(frontend::HeaderMenu::kHideClip));
  // The strip is switched off only in the course of hiding, so the test gives the clip time before
  // it looks.
  StepSeconds(0.6f);
  EXPECT_FALSE(header->profileView->activeSelf());
}

TEST(HeaderMenuTest, NumbersAreGroupedByThousands) {
  struct Case {
    int64_t value;
    const char* text;
  };
  // Groups are counted from the right and the sign is no digit: 999 gets no comma, and -1500
  // becomes "-1,500".
  for (const Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1500, "1,500"},
                       Case{1234567, "1,234,567"}, Case{-1500, "-1,500"}})
    EXPECT_EQ(frontend::HeaderMenu::Grouped(c.value), c.text);
}

TEST_F(MenuTest, TheSettingsPageWritesEveryChangeToThePlayersPrefs) {
  GiveCars({"pejvak"});
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  auto* page = engine::Object::FindObjectOfType<frontend::SettingsMenu>(true);
  ASSERT_TRUE(page);
  page->Init();
  // No stored control mode: touch is the chosen one.
  EXPECT_FLOAT_EQ(page->touchModeCb->color.a, 1.0f);
  EXPECT_FLOAT_EQ(page->tiltModeCb->color.a, 0.5f);

  // This is the object the page itself changes, so its fields can be read again after every
  // toggle.
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  ASSERT_TRUE(settings);
  const int start = settings->graphicLevel;
  std::vector<int> fps;
  for (int i = 0; i < 4; ++i) {
    page->ToggleGraphicLevel();
    fps.push_back(settings->fps);
    // The default of -1 is no valid level, so a key that was never written fails the comparison.
    EXPECT_EQ(GameNetwork::GetInteger("Settings.graphicLevel", -1), settings->graphicLevel);
    EXPECT_EQ(page->graphicLevelStatusTxt->text, frontend::SettingsMenu::kGraphicNames[settings->graphicLevel]);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), settings->graphicLevel);
  }
  EXPECT_EQ(settings->graphicLevel, start);
  // Four toggles pass through all four levels and return to the start; only level 0 runs at 60.
  // Starting at 2, the levels are 3, 0, 1, 2 and the rates 30, 60, 30, 30.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fps[i], (start + i + 1) % 4 == 0 ? 60 : 30) << i;

  page->SetTiltMode();  // no race: only the choice is stored
  EXPECT_EQ(GameNetwork::GetInteger("Settings.inputType", -1), 0);
  EXPECT_FLOAT_EQ(page->tiltModeCb->color.a, 1.0f);
  const bool music = settings->musicStatus;
  page->ToggleMusicStatus();
  // The old value is given as the default, so a missing key reads as unchanged and fails.
  EXPECT_EQ(GameNetwork::GetBoolean("Settings.musicStatus", music), !music);
  EXPECT_EQ(page->musicStatusCB->value, !music);
  for (int i = 0; i < 4; ++i) page->ToggleResoulationStatus();
  EXPECT_EQ(GameNetwork::GetInteger("Settings.resoulationStatus", -1), 0);
}

TEST_F(MenuTest, InARaceTheSettingsPageReinitialisesTheControlsAndTheRaceCameras) {
  // No menu scene: the race's camera and controls are the ones to follow a change.
  auto* page = engine::Object::Create("Settings")->AddComponent<frontend::SettingsMenu>();
  // The page is built by hand here, so the parts it works with are attached by hand too.
  page->screenView = engine::Object::Create("Screen")->AddComponent<ui::MatchScreenSize>();
  auto* main = engine::Object::Create("Main Camera")->AddComponent<race::MainCamera>();
  main->myCamera = main->gameObject().AddComponent<engine::Camera>();
  main->farCamera = engine::Object::Create("Far")->AddComponent<engine::Camera>();
  main->flareCamera = engine::Object::Create("Flare")->AddComponent<engine::Camera>();
  auto* input = engine::Object::Create("Input")->AddComponent<race::InputManager>();
  input->tiltModeView = engine::Object::Create("Tilt");
  input->touchModeView = engine::Object::Create("Touch");
  Step();
  // The page is handed neither component, so p() must return these two before its calls can be
  // expected to reach them.
  ASSERT_EQ(race::InputManager::p(), input);
  ASSERT_EQ(race::MainCamera::p(), main);

  page->SetTiltMode();
  EXPECT_EQ(input->inputType, race::InputManager::InputType::tilt);
  EXPECT_TRUE(input->tiltModeView->activeSelf());
  EXPECT_FALSE(input->touchModeView->activeSelf());
  page->SetTouchMode();
  EXPECT_EQ(input->inputType, race::InputManager::InputType::touch);
  EXPECT_TRUE(input->touchModeView->activeSelf());

  // Cleared first, so that a texture found afterwards can only come from the toggle. All three
  // cameras must then share it, or they would draw into different targets.
  main->myCamera->targetTexture = nullptr;
  page->ToggleGraphicLevel();
  const auto texture = main->myCamera->targetTexture;
  ASSERT_TRUE(texture);
  EXPECT_EQ(main->farCamera->targetTexture, texture);
  EXPECT_EQ(main->flareCamera->targetTexture, texture);
  page->ToggleResoulationStatus();
  EXPECT_NE(main->myCamera->targetTexture, texture);  // a new texture, shared again
  EXPECT_EQ(main->farCamera->targetTexture, main->myCamera->targetTexture);
}

}  // namespace
