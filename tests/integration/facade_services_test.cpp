// The toolkit's and the platform adapters' services filled from the real facade, against the
// local backend: hints remembered as the player's prefs, the push token sent to the backend,
// design events written by the analytics service.
#include "../network/facade_fixture.h"
#include "platform/analytics.h"
#include "platform/push_messaging.h"
#include "app/facade_services.h"
#include "ui/firebase_init.h"
#include "ui/tutorial_manager.h"

using backend::VelmoServer;

using namespace facade_test;
using namespace ui;
using nlohmann::json;

namespace {

// Installs the facade's services after the base set-up and again after a restart, so the toolkit's
// hints, push and analytics calls go through the real facade in both sessions of a test.
class FacadeServicesTest : public FacadeTest {
 protected:
  void SetUp() override {
    FacadeTest::SetUp();
    InstallFacadeServices();
  }
  void RestartGame() {
    Restart();
    InstallFacadeServices();
  }
  static TutorialManager* MakeHints() {
    engine::Object* o = engine::Object::Create("TutorialManager");
    // The object stays inactive until its hint list is filled, so activation finds the two hints
    // in place.
    o->SetActive(false);
    auto* m = o->AddComponent<TutorialManager>();
    m->tutorials = {{"Garage", false}, {"Upgrade", false}};
    o->SetActive(true);
    return m;
  }
  // The "Tutorial" prefs of the logged-in account as the server stores them.
  json StoredHints() {
    const auto account = service().AccountById(VelmoServer::AccountId());
    if (!account) return json();
    // Each missing level falls back to an empty object, so the test can poll here before the first
    // pref has been stored.
    return account->value("Client", json::object()).value("Prefs", json::object()).value("Tutorial", json::object());
  }
};

TEST_F(FacadeServicesTest, AHintIsShownOnceAndNotAgainAfterARestart) {
  TutorialManager* hints = MakeHints();
  EXPECT_EQ(hints->GetState("Garage"), &hints->tutorials[0]);
  EXPECT_FALSE(hints->inited);  // not connected: nothing read yet
  ASSERT_TRUE(Login());
  TutorialManager::TutorialState* garage = hints->GetState("Garage");
  ASSERT_NE(garage, nullptr);
  EXPECT_FALSE(garage->shown);
  // The pref reaches the server some time after this call, hence the pumping; it is stored as the
  // text "True", not as a JSON boolean.
  garage->SetShowed(true);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return StoredHints().value("Garage", "") == "True"; }))
      << StoredHints().dump();
  EXPECT_FALSE(StoredHints().contains("Upgrade"));

  RestartGame();
  ASSERT_TRUE(Login());
  // A new manager after the restart begins with both hints unshown, so a shown "Garage" can only
  // come from the stored prefs.
  TutorialManager* again = MakeHints();
  EXPECT_TRUE(again->GetState("Garage")->shown);
  EXPECT_FALSE(again->GetState("Upgrade")->shown);
}

TEST_F(FacadeServicesTest, ThePushTokenReachesTheBackendAndIsKeptAsAPref) {
  platform::PushMessaging::behaviour().tokenDelay = 0.05;
  ASSERT_TRUE(Login());
  engine::Object::Create("FirebaseInit")->AddComponent<FirebaseInit>();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return service().MessageCount("Firebase.SetToken") == 1; }));
  const std::string token = platform::PushMessaging::Token();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(service().LastMessage("Firebase.SetToken")["Data"]["Token"], token);
  EXPECT_EQ(GameNetwork::GetString("FirebaseId", ""), token);

  // The refresh makes a second message with another token; comparing it with both the old and the
  // current one shows that the new token was sent, not the first one again.
  platform::PushMessaging::RefreshToken();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return service().MessageCount("Firebase.SetToken") == 2; }));
  EXPECT_NE(service().LastMessage("Firebase.SetToken")["Data"]["Token"], token);
  EXPECT_EQ(service().LastMessage("Firebase.SetToken")["Data"]["Token"], platform::PushMessaging::Token());
}

TEST_F(FacadeServicesTest, TheToolkitsDesignEventsReachTheAnalyticsFile) {
  platform::Analytics::Initialize();
  TutorialManager::TutorialStart("FirstSession");
  TutorialManager::TutorialStep(2, "FirstSession");
  std::vector<std::string> ids;
  // The file may hold other kinds of events, so only the design ones are kept, in file order; step
  // 2 is written with two digits, as "02".
  for (const json& e : testing_support::JsonLines(platform::Analytics::kFile))
    if (e.value("kind", "") == "design") ids.push_back(e.value("id", ""));
  EXPECT_EQ(ids, (std::vector<std::string>{"Tutorial:Start", "Tutorial:StepNew:02"}));
}

}  // namespace
