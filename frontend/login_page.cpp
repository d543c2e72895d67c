/*
 * Takes the player from the logo to the first scene of play. LogoScene loads "Login" once its two
 * flags are set. LoginPage then registers as GameNetwork's event handler and either connects or
 * shows the stored loss. From there the events drive it: OnConnected, OnLoginToServer and
 * OnGetContent lead to the choice of scene, OnDisconnect to a window or an automatic reconnect.
 * The loss reason and the two first-time flags are kept outside the page, so a later visit knows
 * what came before.
 */
#include "frontend/login_page.h"

#include "core/util.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "legacy/convertor_util.h"
#include "network/settings_menu.h"
#include "race/game_property.h"
#include "race/universal_game_mnager.h"
#include "ui/android_bridge.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"
#include "ui/loading_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "vehicle/share_resource.h"

namespace frontend {

namespace {

// Held through engine::State and not in the page, because each visit to the login scene has a new
// page object.
struct LoginStatics {
  Zandrel::DisconnectReason reason = Zandrel::DisconnectReason::None;
  bool resChanged = false;
  bool firstConnect = true;
};

LoginStatics& Statics() { return engine::State<LoginStatics>(); }

bool HintShown(ui::TutorialManager* tm, const char* name) {
  // No manager or no stored state counts as not shown, which sends the player to the tutorial in
  // OnGetContent.
  if (!tm) return false;
  const auto* state = tm->GetState(name);
  return state && state->shown;
}

}  // namespace

// --- the logo scene ---

void LogoScene::Start() {
  // Subscribed before LoadScene calls OnStartConvert, so a copy that finishes at once is not
  // missed.
  if (auto* migration = _convertorUtil.get()) {
    engine::Ref<LogoScene> self(this);
    migration->OnFinishedSync.Subscribe([self] {
      if (LogoScene* logo = self.get()) logo->isFinishedSync = true;
    });
  }
  StartRoutine(LoadScene(), "IELoadScene");
}

engine::Routine LogoScene::LoadScene() {
  if (auto* migration = _convertorUtil.get())
    migration->OnStartConvert();
  else
    isFinishedSync = true;
  engine::Log::Info("IELoadScene");
  const engine::Ref<LogoScene> self(this);
  // The two flags may come in either order: isFinishedSync from the copy, or directly when there
  // is none, and isEndAnim from LoadGame. If either never comes, the scene stays on the logo.
  const auto done = [self] { return self && self->isFinishedSync && self->isEndAnim; };
  co_await engine::WaitUntil(done);
  engine::SceneManager::LoadScene("Login");
}

const engine::MethodTable& LogoScene::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("LoadGame", &LogoScene::LoadGame)
                                               .Add("SetTutorialStep", &LogoScene::SetTutorialStep);
  return table;
}

// --- the login page ---

Zandrel::DisconnectReason& LoginPage::reason() { return Statics().reason; }
bool& LoginPage::resChanged() { return Statics().resChanged; }
bool& LoginPage::firstConnect() { return Statics().firstConnect; }
LoginPage* LoginPage::p() { return ui::detail::StaticRef<LoginPage>().get(); }

// The numbers are positions in the reason window's scene data, so the two must be changed
// together. None shares the text of Error, because a lost connection without a stored reason still
// needs a window.
int LoginPage::WindowIndex(DisconnectReason r) {
  switch (r) {
    case DisconnectReason::ServerMaintenance: return 0;
    case DisconnectReason::Kick: return 1;
    case DisconnectReason::LowConnection: return 2;
    case DisconnectReason::ForceUpdate: return 3;
    case DisconnectReason::Error:
    case DisconnectReason::None: return 4;
    case DisconnectReason::NotFoundServer:
    case DisconnectReason::InternetSource: return 5;
    case DisconnectReason::ServerError: return 6;
    case DisconnectReason::OtherDevice: return 7;
    case DisconnectReason::Minimize:
    case DisconnectReason::RestoreAccount: return -1;
  }
  // Reached by values outside the enumeration; the switch has no default, so a compiler can warn
  // when a new reason is not handled.
  return -1;
}

bool LoginPage::IsA() {
  return (Velmo::Core::Util::CalculateHashLong(Zandrel::GameNetwork::GetAccountId()) & 1) == 0;
}

std::array<int, 2> LoginPage::CappedResolution(int width, int height) {
  // Only the height decides: 1600x720 stays as it is, while 2560x1440 is scaled by 0.5 to
  // 1280x720. The width keeps the aspect ratio and loses its fraction.
  if (height <= 720) return {width, height};
  const float w = 720.0f / static_cast<float>(height) * static_cast<float>(width);
  return {static_cast<int>(w), 720};
}

void LoginPage::Awake() { ui::detail::StaticRef<LoginPage>() = this; }

void LoginPage::Start() {
  ui::TutorialManager::TutorialStep(4, kFunnel);
  // Done once per run, so returning to this page does not set the resolution again. Comparing
  // heights is enough, as the width changes only when the height does.
  if (!resChanged()) {
    const auto size = CappedResolution(engine::Screen::width(), engine::Screen::height());
    if (size[1] != engine::Screen::height()) engine::Screen::SetResolution(size[0], size[1]);
    resChanged() = true;
  }
  // Deleting every preference also deletes the login token: a developer's switch only.
  if (resetGame) {
#ifdef NDEBUG
    engine::Log::Warning("LoginPage: the preferences are reset only in debug builds");
#else
    engine::PlayerPrefs::DeleteAll();
#endif
  }
  // Must come before Connect, so that this page receives the events of the connection it starts.
  Zandrel::GameNetwork::SetEventHandler(this);
  if (firstConnect()) {
    Connect();
    return;
  }
  // A loss whose reason maps to None still leaves the player without a connection: the window
  // offers the reconnect then too.
  if (reason() != DisconnectReason::None ||
      Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Disconnected)
    StartRoutine(ShowStoredReason(), "ShowStoredReason");
}

void LoginPage::OnDestroy() {
  // Another object may have registered itself by now; the handler is cleared only if it is still
  // this page.
  if (Zandrel::GameNetwork::HasInstance() && Zandrel::GameNetwork::GetEventHandler() == this)
    Zandrel::GameNetwork::SetEventHandler(nullptr);
}

engine::Routine LoginPage::ShowStoredReason() {
  // The reason is read after the wait and goes through OnDisconnect, so a stored loss is treated
  // like a live one: Minimize and RestoreAccount reconnect by themselves, the others open the
  // window.
  co_await engine::WaitSeconds(0.2);
  co_await engine::EndOfFrame();
  OnDisconnect(reason());
}

void LoginPage::Status(const std::string& text) {
  if (auto* t = txt.get()) t->SetText(text);
}

void LoginPage::Connect() {
  Status(kConnecting);
  Zandrel::GameNetwork::Connect();
  // From now on a visit to this page shows the loss instead of connecting by itself.
  firstConnect() = false;
}

void LoginPage::Reconnect() {
  // After a ForceUpdate the button leads to the store the build was made for and no connection is
  // tried; on platforms other than Android it does nothing. The flag is not cleared by this page.
  if (forceUpdate) {
    if (engine::Application::platform != "Android") return;
    switch (vehicle::ShareResource::instance().marketType) {
      case vehicle::ShareResource::MarketType::Cafebazaar: ui::AndroidBridge::OpenCafeBazaarPage(kPackage, false); break;
      case vehicle::ShareResource::MarketType::GooglePlay: ui::AndroidBridge::OpenGooglePlayPage(kPackage, false); break;
      case vehicle::ShareResource::MarketType::Myket: ui::AndroidBridge::OpenMyket(kPackage, false); break;
    }
    return;
  }
  Status(kConnecting);
  if (auto* window = disconnectReason.get()) window->Hide(false);
  Zandrel::GameNetwork::Connect();
  firstConnect() = false;
}

engine::Routine LoginPage::ReconnectLater() {
  Status("...");
  co_await engine::WaitSeconds(kReconnectAfter);
  Reconnect();
}

// Nothing is measured here: fixed values are written to the local settings, if there are any, and
// the graphics ones also go to GameNetwork. The frame rate of 30 is set only locally.
void LoginPage::ManageAverageFPS() {
  if (auto settings = Zandrel::SettingsMenu::GetSettings()) {
    settings->motionBlurStatus = true;
    settings->lensFlareEffect = false;
    settings->fps = 30;
    settings->graphicLevel = 1;
    settings->resoulationStatus = 0;
  }
  Zandrel::GameNetwork::SetInteger("Settings.graphicLevel", 1);
  Zandrel::GameNetwork::SetInteger("Settings.resoulationStatus", 0);
  Zandrel::GameNetwork::SetBoolean("Settings.motionBlurStatus", true);
  Zandrel::GameNetwork::SetBoolean("Settings.lensFlareEffect", false);
}

void LoginPage::OnConnected() {
  ui::TutorialManager::TutorialStep(5, kFunnel);
  Status(kReceiving);
  // Clears the old loss, so that a later visit does not show a reason from before this connection.
  reason() = DisconnectReason::None;
}

void LoginPage::OnLoginToServer(const Zandrel::LoginData&) {
  ui::TutorialManager::TutorialStep(6, kFunnel);
  Status(kReceived);
}

void LoginPage::OnGetContent() {
  // The funnel steps follow the login: 4 in Start, 5 on connecting, 6 on login and 7 here.
  ui::TutorialManager::TutorialStep(7, kFunnel);
  ui::TutorialManager* tm = ui::TutorialManager::p();
  const bool tutorialDone = HintShown(tm, "first_FirstTutorial");
  const bool carBought = HintShown(tm, "first_firstCarBought");
  // Both hints shown leads to the menu. Otherwise the tutorial is tested first, so a player with a
  // car but no finished tutorial still gets the race, and "AutoShow" is left for those who lack
  // only the car.
  if (tutorialDone && carBought) {
    engine::Log::Info("Load main menu scene");
    ui::LoadingManager::LoadScene("Menu");
    return;
  }
  ui::TutorialManager::TutorialStart(kFunnel);
  if (!tutorialDone) {
    engine::PlayerPrefs::SetFloat("CoinCostFixLerpT", 1.0f);
    // The race's type and the tutorial flag are set before the load is requested, so they are in
    // place when the scene starts.
    race::GameProperty gp;
    gp.type = race::GameProperty::GameType::tutorial;
    race::UniversalGameMnager::_gameProperty() = gp;
    race::UniversalGameMnager::_isTutorial() = true;
    ui::LoadingManager::LoadScene("2");
    return;
  }
  ui::LoadingManager::LoadScene("AutoShow");
}

void LoginPage::OnDisconnect(DisconnectReason r) {
  Status(kLost);
  if (r == DisconnectReason::Minimize || r == DisconnectReason::RestoreAccount) {
    StartRoutine(ReconnectLater(), "ReconnectLater");
    return;
  }
  // There is no return here: the flag and the button text prepare the window, which is then opened
  // at index 3 like any other reason.
  if (r == DisconnectReason::ForceUpdate) {
    forceUpdate = true;
    if (auto* window = disconnectReason.get()) window->SetContinueBtnText(kUpdate);
  }
  const int index = WindowIndex(r);
  // The two reconnecting reasons have already returned, so this stops only values outside the
  // enumeration.
  if (index < 0) return;
  if (auto* window = disconnectReason.get()) window->OnlyShowIndex(index);
}

const engine::MethodTable& LoginPage::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("Connect", &LoginPage::Connect)
                                               .Add("Reconnect", &LoginPage::Reconnect)
                                               .Add("ManageAverageFPS", &LoginPage::ManageAverageFPS);
  return table;
}

}  // namespace frontend
