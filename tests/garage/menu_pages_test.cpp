// The garage's pages in the real menu scene against the local backend: the hub opens the
// customisation pages and the photo mode, a purchase there reaches the server, and back
// returns to the hub.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "frontend/first_menu.h"
#include "frontend/menu_manager.h"
#include "frontend/menu_scenes.h"
#include "garage/car_customize.h"
#include "garage/customize_menu.h"
#include "garage/garage_hooks.h"
#include "garage/menu_pages.h"
#include "garage/orbit_menu.h"
#include "garage_fixture.h"
#include "ui/loading_manager.h"
#include "ui/ui_services.h"
#include "vehicle/path_curve.h"

using frontend::FirstMenu;
using nlohmann::json;
using namespace garage_test;

namespace {

class MenuPagesTest : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    if (HasFatalFailure()) return;
    auto& services = ui::UiServices::Get();
    services.facadeConnected = [] { return GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; };
    services.getBoolean = [](const std::string& key, bool def) { return GameNetwork::GetBoolean(key, def); };
    services.setBoolean = [](const std::string& key, bool value) { GameNetwork::SetBoolean(key, value); };
    GameNetwork::SetBoolean("Tutorial.first_FirstMenu", true);
    GameNetwork::SetPublicObject("CAR", "pejvak", json{{"name", "pejvak"}});
    GameNetwork::EarnCoins(100000);
    ASSERT_TRUE(Settle());
    frontend::RegisterMenuScenes();
    garage::InstallMenuPages();
    ui::LoadingManager::LoadScene("Menu");
    ASSERT_TRUE(testing_support::PumpUntil(
        [] {
          const auto* m = ui::LoadingManager::instance();
          return engine::SceneManager::GetActiveScene().name == "Menu" && m && !m->loading && FirstMenu::p() &&
                 FirstMenu::p()->isActive;
        },
        20));
    hub = FirstMenu::p();
    Frames(0.2);
  }
  static void Frames(double seconds) { testing_support::PumpUntil([] { return false; }, seconds); }
  FirstMenu* hub = nullptr;
};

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
  ASSERT_GE(car->carColor.count(), 3);
  EXPECT_EQ(paint->btns.size(), static_cast<size_t>(car->carColor.count()));

  ASSERT_TRUE(paint->gameObject().SendMessage("Preview", std::string("2")));
  const int price = car->carColor.items[2].cost.coin;
  const int64_t coins = GameNetwork::GetCoins();
  ASSERT_TRUE(paint->gameObject().SendMessage("BuyWithCoin"));
  EXPECT_EQ(GameNetwork::GetCoins(), coins - price);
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
  EXPECT_GT(free->mainCurve->lenght, 10.0f);

  ASSERT_TRUE(hub->gameObject().SendMessage("GotoOrbitCameraMenu"));
  Frames(0.1);
  EXPECT_TRUE(orbit->visible);
  EXPECT_FALSE(hub->visible);
  // The camera stays on its ring around the car, looking at it.
  free->Locate(false);
  const engine::Vector3 at = orbit->camera->transform().position();
  const float flat = std::sqrt(at.x * at.x + at.z * at.z);
  EXPECT_GT(flat, 2.0f);
  EXPECT_LT(flat, 10.0f);
  const engine::Vector3 toCar = glm::normalize(-at);
  EXPECT_GT(glm::dot(orbit->camera->transform().forward(), toCar), 0.8f);

  orbit->Back();
  Frames(0.1);
  EXPECT_TRUE(hub->visible);
  EXPECT_FALSE(orbit->visible);
}

}  // namespace
