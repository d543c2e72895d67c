// Another try from a result page spends fuel by the garage's rules against the local backend.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "frontend/end_game_page.h"
#include "frontend/result_pages.h"
#include "garage/result_link.h"
#include "garage/service_car_page.h"
#include "garage_fixture.h"
#include "race/universal_game_mnager.h"
#include "ui/loading_manager.h"

using garage::ServiceCarPage;
using namespace garage_test;

namespace {

class ResultFuelTest : public GarageWorld {
 protected:
  // Opens the result page of an offline race won in first place. The game property is set before
  // the page opens and has the same type as the result. Returns null when the page that opens is
  // not an EndGamePage.
  frontend::EndGamePage* Open() {
    engine::Templates::Register(ui::LoadingManager::kTemplatePath, engine::ObjectTemplate([] {
                                  engine::Object* o = engine::Object::Create("LoadingObj");
                                  o->AddComponent<ui::LoadingManager>();
                                  return o;
                                }));
    garage::InstallResultHooks();
    race::GameProperty gp;
    gp.type = race::GameProperty::GameType::offlineRace;
    race::UniversalGameMnager::_gameProperty() = gp;
    race::RaceResult r;
    r.mode = gp.type;
    r.win = true;
    r.place = 1;
    return dynamic_cast<frontend::EndGamePage*>(frontend::ResultPages::Open(r));
  }
};

// Again() is pressed twice on the same page. With 0 units the fuel page opens, with the result as
// its back page, and nothing is taken. With 3 units one is spent, leaving 2, and the active scene
// is loaded again.
TEST_F(ResultFuelTest, AnEmptyTankOpensTheFuelPageOverTheResultAndAFullOneTakesOne) {
  GameNetwork::SetInteger("Fuel", 0);
  frontend::EndGamePage* page = Open();
  ASSERT_NE(page, nullptr);
  page->Again();
  ASSERT_NE(ServiceCarPage::p(), nullptr);
  EXPECT_EQ(ServiceCarPage::p()->backPage.get(), page);
  EXPECT_EQ(ServiceCarPage::GetFuel(), 0);
  EXPECT_EQ(ui::LoadingManager::levelName(), "");

  GameNetwork::SetInteger("Fuel", 3);
  page->Again();
  EXPECT_EQ(ServiceCarPage::GetFuel(), 2);
  EXPECT_EQ(ui::LoadingManager::levelName(), engine::SceneManager::GetActiveScene().name);
}

}  // namespace
