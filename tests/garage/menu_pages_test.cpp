// The garage's pages in the real menu scene against the local backend: the hub opens the
// customisation pages and the photo mode, a purchase there reaches the server, and back
// returns to the hub.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "frontend/first_menu.h"
#include "frontend/menu_manager.h"
#include "frontend/menu_scenes.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/customize_menu.h"
#include "garage/garage_hooks.h"
#include "garage/menu_pages.h"
#include "garage/orbit_menu.h"
#include "garage/timer_manager.h"
#include "garage/upgrade_menu.h"
#include "ui/step_list.h"
#include "ui/tutorial_window.h"
#include "garage_fixture.h"
#include "ui/loading_manager.h"
#include "ui/ui_services.h"
#include "vehicle/path_curve.h"

using frontend::FirstMenu;
using nlohmann::json;
using namespace garage_test;

namespace {

// Loads the real menu scene for each test, in a fixed order: the ui hooks first, then the
// account's cars and money, then the scene itself. `owned` is read inside SetUp, so a derived
// fixture has to fill it before SetUp runs.
class MenuPagesTest : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    // A fatal assertion returns from the function it stands in and no further, so a failed base
    // SetUp has to be noticed here before its login and design table are used.
    if (HasFatalFailure()) return;
    auto& services = ui::UiServices::Get();
    // The pages reach the account through these function slots, so a flag read or written by a
    // page is the account's own.
    services.facadeConnected = [] { return GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; };
    services.getBoolean = [](const std::string& key, bool def) { return GameNetwork::GetBoolean(key, def); };
    services.setBoolean = [](const std::string& key, bool value) { GameNetwork::SetBoolean(key, value); };
    // Written before the scene loads, so a page that asks for the flag while it starts already
    // finds it true.
    GameNetwork::SetBoolean("Tutorial.first_FirstMenu", true);
    // A record holds nothing but the car's name at first; the missing level and look keys read as
    // 0 in the tests.
    for (const std::string& car : owned) GameNetwork::SetPublicObject("CAR", car, json{{"name", car}});
    GameNetwork::EarnCoins(100000);
    GameNetwork::EarnGems(500);
    ASSERT_TRUE(Settle());
    frontend::RegisterMenuScenes();
    garage::InstallMenuPages();
    ui::LoadingManager::LoadScene("Menu");
    ASSERT_TRUE(testing_support::PumpUntil(
        [] {
          // Loading runs over many frames. The scene name alone is not enough: the overlay must
          // have finished too, and p() is tested for null before the hub's state is read.
          const auto* m = ui::LoadingManager::instance();
          return engine::SceneManager::GetActiveScene().name == "Menu" && m && !m->loading && FirstMenu::p() &&
                 FirstMenu::p()->isActive;
        },
        20));
    hub = FirstMenu::p();
    Frames(0.2);
  }
  // The condition never holds, so frames run until the time is up and the result means nothing.
  static void Frames(double seconds) { testing_support::PumpUntil([] { return false; }, seconds); }
  std::vector<std::string> owned = {"pejvak"};
  // Borrowed from the loaded scene; null until SetUp has got past the load.
  FirstMenu* hub = nullptr;
};

// Goes down two pages and back up, checking both neighbours at each step: the page just opened
// must be visible and the one it came from hidden. Pages are opened by method name through
// SendMessage, so the strings have to match the methods.
TEST_F(MenuPagesTest, TheHubOpensTheCustomisationPagesAPaintIsBoughtAndBackReturnsToTheHub) {
  ASSERT_TRUE(hub->customizeMenu);
  auto* customize = dynamic_cast<garage::CustomizeMenu*>(hub->customizeMenu.get());
  ASSERT_NE(customize, nullptr);
  ASSERT_TRUE(hub->gameObject().SendMessage("ShowCustomize"));
  Frames(0.1);
  EXPECT_TRUE(customize->visible);
  EXPECT_FALSE(hub->visible);

  ASSERT_TRUE(customize->gameObject().SendMessage("ShowCarPaint"));
  Frames(0.1);
  auto* paint = dynamic_cast<garage::CustomizeChoicePage*>(customize->carPaintPage.get());
  ASSERT_NE(paint, nullptr);
  EXPECT_TRUE(paint->visible);
  EXPECT_FALSE(customize->visible);
  // The page works on the car the menu shows, with one button per paint.
  frontend::MenuManager* menu = frontend::MenuManager::p();
  ASSERT_TRUE(menu && menu->currentCarObj);
  garage::CarCustomize* car = menu->currentCarObj->GetComponent<garage::CarCustomize>();
  ASSERT_EQ(paint->car.get(), car);
  // Index 2 is bought below, so at least three paints have to exist.
  ASSERT_GE(car->carColor.count(), 3);
  EXPECT_EQ(paint->btns.size(), static_cast<size_t>(car->carColor.count()));

  // The index travels as text. Preview has to come before BuyWithCoin, because the purchase takes
  // the look that is being previewed.
  ASSERT_TRUE(paint->gameObject().SendMessage("Preview", std::string("2")));
  // Price and balance are read before the purchase, so the check holds whatever the catalogue
  // charges.
  const int price = car->carColor.items[2].cost.coin;
  const int64_t coins = GameNetwork::GetCoins();
  ASSERT_TRUE(paint->gameObject().SendMessage("BuyWithCoin"));
  EXPECT_EQ(GameNetwork::GetCoins(), coins - price);
  // Polls the backend's stored record rather than the client's copy, which would show the new
  // paint even if nothing had been sent.
  EXPECT_TRUE(ServerHas("pejvak", "baseMaterial", 2));

  paint->Back();
  Frames(0.1);
  EXPECT_TRUE(customize->visible);
  EXPECT_FALSE(paint->visible);
  customize->Back();
  Frames(0.1);
  EXPECT_TRUE(hub->visible);
  EXPECT_FALSE(customize->visible);
  EXPECT_TRUE(hub->isActive);
}

TEST_F(MenuPagesTest, ThePhotoModeOpensOverTheHubOnTheFreeCameraAndGoesBack) {
  auto* orbit = dynamic_cast<garage::OrbitMenu*>(hub->orbitMenu.get());
  ASSERT_NE(orbit, nullptr);
  ASSERT_TRUE(orbit->camera);
  auto* free = orbit->camera->gameObject().GetComponent<garage::MenuOrbitCurve>();
  ASSERT_NE(free, nullptr);
  ASSERT_TRUE(free->mainCurve && free->targetCurve && free->realTimeCurve);
  // A real ring is long: a circle of radius 2 already measures about 12.6.
  EXPECT_GT(free->mainCurve->lenght, 10.0f);

  ASSERT_TRUE(hub->gameObject().SendMessage("GotoOrbitCameraMenu"));
  Frames(0.1);
  EXPECT_TRUE(orbit->visible);
  EXPECT_FALSE(hub->visible);
  // The camera stays on its ring around the car, looking at it.
  free->Locate(false);
  // The origin is taken as the car's place, so the position itself gives the distance; y is left
  // out to measure along the ground.
  const engine::Vector3 at = orbit->camera->transform().position();
  const float flat = std::sqrt(at.x * at.x + at.z * at.z);
  EXPECT_GT(flat, 2.0f);
  EXPECT_LT(flat, 10.0f);
  const engine::Vector3 toCar = glm::normalize(-at);
  // For unit vectors a dot product above 0.8 puts the car within about 37 degrees of the view
  // direction.
  EXPECT_GT(glm::dot(orbit->camera->transform().forward(), toCar), 0.8f);

  orbit->Back();
  Frames(0.1);
  EXPECT_TRUE(hub->visible);
  EXPECT_FALSE(orbit->visible);
}

// Two owned cars in the menu, with the upgrade page and its delivery watcher as the game makes
// them; the garage pages work on the menu's current car.
class MenuCarRecordTest : public MenuPagesTest {
 protected:
  // The constructor runs before SetUp, which writes one record per name in this list; set any
  // later, tondar would not be on the account.
  MenuCarRecordTest() { owned = {"pejvak", "tondar"}; }
  void SetUp() override {
    // The code name is looked up on each call, so the hook follows Select() from one car to the
    // next.
    garage::GarageHooks::Get().currentCar = [] {
      return garage::CarData::LoadPlayerCar(frontend::MenuManager::currentCarCodeName());
    };
    MenuPagesTest::SetUp();
    if (HasFatalFailure()) return;
    menu = frontend::MenuManager::p();
    ASSERT_NE(menu, nullptr);
    // The page is put together by hand: the list and both icon arrays, with slots 0 to 4, are
    // filled before it is first shown.
    upgrade = engine::Object::Create("Upgrade")->AddComponent<garage::UpgradeMenu>();
    upgrade->list = engine::Object::Create("List")->AddComponent<ui::StepList>();
    for (size_t g = 0; g < 5; ++g) {
      upgrade->timingIcons[g] = engine::Object::Create("Timing");
      upgrade->deliverIcons[g] = engine::Object::Create("Delivered");
    }
    auto* watcher = engine::Object::Create("Watcher")->AddComponent<garage::TimerManager>();
    watcher->upgradeMenu = upgrade;
    watcher->messageUpgradeArrived = engine::Object::Create("Arrived")->AddComponent<ui::TutorialWindow>();
    customize = dynamic_cast<garage::CustomizeMenu*>(hub->customizeMenu.get());
    ASSERT_NE(customize, nullptr);
    Select("pejvak");
  }

  // ShowMyCar takes an index, so the car is searched by code name first. An unknown code shows
  // nothing and fails the last assertion.
  void Select(const std::string& code) {
    for (size_t i = 0; i < menu->myCarsData.size(); ++i)
      if (frontend::MenuManager::CodeName(menu->myCarsData[i]) == code) menu->ShowMyCar(static_cast<int>(i));
    Frames(0.1);
    ASSERT_EQ(frontend::MenuManager::currentCarCodeName(), code);
  }
  // A level of a group bought on the upgrade page and installed: with coins and its delivery
  // skipped with gems, or with gems.
  void BuyLevel(int group, bool withGems) {
    // The hub is hidden while the upgrade page is open and shown again at the end, so the next
    // purchase starts from a visible hub.
    hub->Hide();
    upgrade->Show(hub);
    Frames(0.1);
    ASSERT_NE(upgrade->car.get(), nullptr);
    // Were the page on another car, the level would be bought for the wrong record.
    ASSERT_EQ(upgrade->CurrentCodeName(), frontend::MenuManager::currentCarCodeName());
    if (withGems) {
      upgrade->BuyWithGold(group, "1");
    } else {
      upgrade->BuyWithCoin(group, "1");
      upgrade->BuyTimeWithGold(group, "1");  // nothing to skip when the level needs no delivery
    }
    Frames(3.5);  // the install's animation and its XP
    upgrade->Hide();
    hub->Show();
    Frames(0.1);
  }
  // The first look of a customisation page bought with coins on the menu's car.
  void BuyLook(const char* show, const engine::Ref<ui::Page>& pageRef, int index) {
    // Leaves the pages as it found them: two pages are opened from the hub, so two Back() calls
    // are needed.
    ASSERT_TRUE(hub->gameObject().SendMessage("ShowCustomize"));
    Frames(0.1);
    ASSERT_TRUE(customize->gameObject().SendMessage(show));
    Frames(0.1);
    auto* page = dynamic_cast<garage::CustomizeChoicePage*>(pageRef.get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->car.get(), menu->currentCarObj->GetComponent<garage::CarCustomize>());
    ASSERT_TRUE(page->gameObject().SendMessage("Preview", std::to_string(index)));
    ASSERT_TRUE(page->gameObject().SendMessage("BuyWithCoin"));
    page->Back();
    Frames(0.1);
    customize->Back();
    Frames(0.1);
  }
  // A missing key gives 0 and a record that is no object gives -1, so a lost record cannot pass
  // for a car at level 0.
  static int Level(const json& record, const char* key) { return record.is_object() ? record.value(key, 0) : -1; }
  // The record as the menu hands it to the races, as the showroom car holds it, and as stored.
  std::vector<json> Records() {
    // The first two copies follow the menu's current car while the stored one is fixed to pejvak,
    // so compare them with pejvak selected. A missing menu or showroom copy becomes a null value,
    // which Level() turns into -1.
    const json* current = menu->GetCurrentCarData();
    const auto* property = menu->currentCarObj ? menu->currentCarObj->GetComponent<garage::CarProperty>() : nullptr;
    return {current ? *current : json(), property && property->carData ? property->carData->GetJson() : json(),
            StoredCar("pejvak")};
  }

  frontend::MenuManager* menu = nullptr;
  garage::UpgradeMenu* upgrade = nullptr;
  garage::CustomizeMenu* customize = nullptr;
};

// After each purchase the older values are checked again, because a page that saved from a stale
// copy of the record would wipe what another page had bought.
TEST_F(MenuCarRecordTest, UpgradesAndLooksBoughtOnEitherPageSurviveACarSwitchAndLaterPurchases) {
  BuyLevel(0, false);
  // Wait for the server first: Records() reads the stored copy once, without polling.
  ASSERT_TRUE(ServerHas("pejvak", "engine", 1));
  for (const json& record : Records()) EXPECT_EQ(Level(record, "engine"), 1) << record;

  // The look goes onto the record with the engine level, not onto the one loaded before it.
  BuyLook("ShowCarPaint", customize->carPaintPage, 2);
  ASSERT_TRUE(ServerHas("pejvak", "baseMaterial", 2));
  EXPECT_EQ(Level(StoredCar("pejvak"), "engine"), 1);

  // Leaving the car and coming back shows that the purchases live in the record and not just in
  // the car on display.
  Select("tondar");
  Select("pejvak");
  for (const json& record : Records()) {
    EXPECT_EQ(Level(record, "engine"), 1) << record;
    EXPECT_EQ(Level(record, "baseMaterial"), 2) << record;
  }
  // The stored 2 must also have become the selected paint of the car now shown.
  EXPECT_EQ(menu->currentCarObj->GetComponent<garage::CarCustomize>()->carColor.selectedIndex, 2);

  BuyLevel(1, true);
  BuyLook("ShowSpoiler", customize->spoilerPage, 1);
  ASSERT_TRUE(ServerHas("pejvak", "spoiler", 1));
  for (const json& record : Records()) {
    EXPECT_EQ(Level(record, "engine"), 1) << record;
    EXPECT_EQ(Level(record, "gearbox"), 1) << record;
    EXPECT_EQ(Level(record, "baseMaterial"), 2) << record;
    EXPECT_EQ(Level(record, "spoiler"), 1) << record;
  }
  // tondar was selected in between, so this shows that no engine level went to its record. A
  // record absent from the server would read as 0 too, since StoredCar() then returns an empty
  // object.
  EXPECT_EQ(Level(StoredCar("tondar"), "engine"), 0);
}

}  // namespace
