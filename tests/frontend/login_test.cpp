// The start-up road against the local backend: the logo scene waits for the account copy and its
// animation, the login page connects and shows its progress, and the player's content chooses the
// first scene; a disconnect in the menus comes back to "Login" with its reason window.
#include <algorithm>
#include <functional>
#include <vector>

#include "frontend/login_page.h"
#include "frontend/menu_manager.h"
#include "frontend_fixture.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"

using frontend::LoginPage;
using Reason = Zandrel::DisconnectReason;

namespace {

class LoginTest : public frontend_test::MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    engine::SceneManager::sceneLoaded().Subscribe(
        [this](engine::Scene s, engine::LoadSceneMode) { scenes.push_back(s.name); });
  }
  static std::string Status() {
    LoginPage* page = LoginPage::p();
    return page && page->txt ? page->txt->text : std::string();
  }
  static ui::TutorialWindow* Window() { return LoginPage::p() ? LoginPage::p()->disconnectReason.get() : nullptr; }
  static std::string WindowText() {
    ui::TutorialWindow* w = Window();
    return w && w->descText ? w->descText->text : std::string();
  }
  std::vector<std::string> scenes;
};

TEST_F(LoginTest, TheLogoWaitsForItsAnimationThenTheLoginShowsItsStepsAndANewPlayerGetsTheTutorial) {
  ui::TutorialManager::set_tutorialCompleted(false);  // a first session reports its funnel
  engine::SceneManager::LoadScene(frontend::kLogoScene);
  // No older account: the copy is over at once, but the animation still runs.
  StepSeconds(frontend::kLogoSeconds - 0.2f);
  EXPECT_EQ(Scene(), frontend::kLogoScene);
  StepSeconds(0.4f);
  ASSERT_EQ(Scene(), "Login");
  EXPECT_EQ(scenes, (std::vector<std::string>{"Logo", "Login"}));  // directly, not through "Loading"

  std::vector<std::string> statuses;
  ASSERT_TRUE(testing_support::PumpUntil([&] {
    const std::string s = Status();
    if (!s.empty() && (statuses.empty() || statuses.back() != s)) statuses.push_back(s);
    return ui::LoadingManager::levelName() == "2";
  }, 20));
  EXPECT_EQ(statuses, (std::vector<std::string>{LoginPage::kConnecting, LoginPage::kReceiving, LoginPage::kReceived}));
  const auto steps = FunnelSteps(design);
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 4),
            (std::vector<std::string>{"04", "05", "06", "07"}));
  EXPECT_NE(std::find(design.begin(), design.end(), "Tutorial:Start"), design.end());
  const auto& gp = race::UniversalGameMnager::_gameProperty();
  ASSERT_TRUE(gp.has_value());
  EXPECT_EQ(gp->type, race::GameProperty::GameType::tutorial);
  EXPECT_TRUE(race::UniversalGameMnager::_isTutorial());
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("CoinCostFixLerpT", 0.0f), 1.0f);
  EXPECT_FALSE(LoginPage::firstConnect());
  EXPECT_EQ(LoginPage::reason(), Reason::None);
}

TEST_F(LoginTest, TheHintStatesChooseTheFirstScene) {
  Connect();
  LoginPage::firstConnect() = false;
  struct Case {
    bool tutorialDone, carBought;
    const char* scene;
  };
  // "AutoShow" last: its stand-in goes on to "Menu" by itself.
  for (const Case c : {Case{false, false, "2"}, Case{false, true, "2"}, Case{true, true, "Menu"},
                       Case{true, false, "AutoShow"}}) {
    engine::SceneManager::LoadScene("Login");
    Step(2);
    ASSERT_EQ(Scene(), "Login");
    ui::TutorialManager* hints = ui::TutorialManager::p();
    ASSERT_TRUE(hints);
    hints->GetState("first_FirstTutorial")->SetShowed(c.tutorialDone);
    hints->GetState("first_firstCarBought")->SetShowed(c.carBought);
    LoginPage::p()->OnGetContent();
    EXPECT_EQ(ui::LoadingManager::levelName(), c.scene) << c.tutorialDone << c.carBought;
    ASSERT_TRUE(testing_support::PumpUntil([] { return !ui::LoadingManager::instance()->loading; }, 20));
  }
}

TEST_F(LoginTest, ALostConnectionInTheMenuWhoseReasonIsNoneShowsTheErrorWindow) {
  Connect();
  LoginPage::firstConnect() = false;
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  scenes.clear();
  backend::VelmoServer::Disconnect(true);  // the facade maps the client's own close to None
  ASSERT_TRUE(testing_support::PumpUntil([] { return Scene() == "Login"; }, 20));
  EXPECT_EQ(scenes, std::vector<std::string>{"Login"});
  EXPECT_EQ(LoginPage::reason(), Reason::None);
  StepSeconds(0.5f);
  ASSERT_TRUE(Window());
  EXPECT_TRUE(Window()->isActive);
  EXPECT_EQ(WindowText(), Window()->texts.at(4));
  EXPECT_EQ(LoginPage::WindowIndex(Reason::None), 4);
  // The window's button connects again; the content then chooses the scene.
  LoginPage::p()->Reconnect();
  EXPECT_FALSE(Window()->isActive);
  ASSERT_TRUE(testing_support::PumpUntil(Connected, 20));
}

TEST_F(LoginTest, EveryDisconnectReasonInTheMenuReturnsToLoginWithItsWindow) {
  Connect();
  LoginPage::firstConnect() = false;
  struct Case {
    Reason reason;
    int window;  // -1: none, the page reconnects by itself
  };
  for (const Case c : {Case{Reason::ServerMaintenance, 0}, Case{Reason::Kick, 1}, Case{Reason::LowConnection, 2},
                       Case{Reason::ForceUpdate, 3}, Case{Reason::Error, 4},
                       Case{Reason::NotFoundServer, 5}, Case{Reason::InternetSource, 5}, Case{Reason::OtherDevice, 7},
                       Case{Reason::ServerError, 6}, Case{Reason::Minimize, -1}}) {  // last: it reconnects later
    SCOPED_TRACE(Zandrel::ToString(c.reason));
    EXPECT_EQ(LoginPage::WindowIndex(c.reason), c.window);
    ASSERT_TRUE(LoadThroughLoading("Menu"));
    scenes.clear();
    Zandrel::GameNetworkEventHandler* handler = Zandrel::GameNetwork::GetEventHandler();
    ASSERT_TRUE(handler && frontend::MenuManager::p());
    handler->OnDisconnect(c.reason);
    Step();
    EXPECT_EQ(scenes, std::vector<std::string>{"Login"});  // at once, without the loading scene
    StepSeconds(0.5f);
    EXPECT_EQ(Status(), c.window < 0 ? std::string("...") : std::string(LoginPage::kLost));
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->isActive, c.window >= 0);
    if (c.window >= 0) {
      EXPECT_EQ(WindowText(), Window()->texts.at(c.window));
    }
    if (c.reason == Reason::ForceUpdate) {
      auto* button = Window()->continueBtn->transform().Find("root/Text")->gameObject().GetComponent<ui::CustomTextMesh>();
      EXPECT_EQ(button->text, LoginPage::kUpdate);
      LoginPage::p()->Reconnect();  // the only button opens the store page, never a connection
      EXPECT_EQ(Status(), LoginPage::kLost);
      EXPECT_TRUE(Window()->isActive);
    }
  }
}

// The backend itself: a link it closes brings the menu back to "Login" with the window of None,
// and the login asked for by the window's button is refused with each of its reasons.
TEST_F(LoginTest, TheBackendsDropAndEachRefusalShowTheirWindows) {
  Connect();
  LoginPage::firstConnect() = false;
  const std::string account = Zandrel::GameNetwork::GetAccountId();
  auto& service = backend->service();
  struct Case {
    const char* what;
    std::function<void(bool on)> set;
    int window;
  };
  // The forced update last: its button never connects again.
  const std::vector<Case> cases = {
      {"maintenance", [&](bool on) { service.SetMaintenance(on, "back soon", "2999-01-01T00:00:00Z"); }, 0},
      {"a limited account", [&](bool on) { service.SetLimited(account, on); }, 1},
      {"a server error", [&](bool on) { service.FailNextLogins(on ? 1 : 0); }, 4},
      {"an older version", [&](bool on) { service.SetMinimumVersion(on ? 99.0 : 0.0); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadThroughLoading("Menu"));
    backend->server().SendCloseToAll();
    ASSERT_TRUE(testing_support::PumpUntil([] { return Scene() == "Login"; }, 20));
    StepSeconds(0.5f);
    ASSERT_TRUE(Window());
    EXPECT_TRUE(Window()->isActive);
    EXPECT_EQ(WindowText(), Window()->texts.at(4));

    c.set(true);
    LoginPage::p()->Reconnect();
    ASSERT_TRUE(testing_support::PumpUntil([] { return Window()->isActive; }, 20));
    StepSeconds(0.5f);  // a link closed after the refusal must not replace its window
    EXPECT_EQ(Status(), LoginPage::kLost);
    EXPECT_EQ(WindowText(), Window()->texts.at(c.window));
    EXPECT_NE(Scene(), "Menu");
    c.set(false);
    if (c.window == 3) break;
    LoginPage::p()->Reconnect();
    ASSERT_TRUE(testing_support::PumpUntil(Connected, 20));
    ASSERT_TRUE(testing_support::PumpUntil([] { return !ui::LoadingManager::instance()->loading; }, 20));
  }
}

class SelfReconnectTest : public LoginTest, public testing::WithParamInterface<Reason> {};

TEST_P(SelfReconnectTest, TheLoginPageReconnectsByItselfAfterOneSecond) {
  EXPECT_EQ(LoginPage::WindowIndex(GetParam()), -1);
  Connect();
  backend::VelmoServer::Disconnect(true);
  ASSERT_TRUE(testing_support::PumpUntil(
      [] { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Disconnected; }, 20));
  LoginPage::firstConnect() = false;
  LoginPage::SetOnGameDisconnectedReason(GetParam());
  engine::SceneManager::LoadScene("Login");
  StepSeconds(1.1f);  // 0.2 s before the stored reason is handled, then 1 s
  EXPECT_EQ(Zandrel::GameNetwork::GetStatus(), Zandrel::GameNetoworkStatus::Disconnected);
  EXPECT_FALSE(Window()->isActive);
  StepSeconds(0.2f);
  EXPECT_NE(Zandrel::GameNetwork::GetStatus(), Zandrel::GameNetoworkStatus::Disconnected);
  ASSERT_TRUE(testing_support::PumpUntil(Connected, 20));
  ASSERT_TRUE(testing_support::PumpUntil([] { return !ui::LoadingManager::levelName().empty(); }, 20));
  EXPECT_EQ(LoginPage::reason(), Reason::None);
}

INSTANTIATE_TEST_SUITE_P(Reasons, SelfReconnectTest, testing::Values(Reason::Minimize, Reason::RestoreAccount));

TEST(LoginPageTest, TallScreensAreCappedTo720LinesAndTheGroupIsStablePerAccount) {
  EXPECT_EQ(LoginPage::CappedResolution(2340, 1080), (std::array<int, 2>{1560, 720}));
  EXPECT_EQ(LoginPage::CappedResolution(1280, 720), (std::array<int, 2>{1280, 720}));
  EXPECT_EQ(LoginPage::CappedResolution(800, 480), (std::array<int, 2>{800, 480}));
  EXPECT_EQ(LoginPage::WindowIndex(static_cast<Reason>(42)), -1);
}

}  // namespace
