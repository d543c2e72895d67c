#pragma once
// The first two scenes: the logo scene, which waits for the one-time account copy and its logo
// animation before it loads "Login"; and the login page, which connects (or, on a later visit,
// shows why the connection was lost), shows the login's progress in one status line and chooses
// the first scene once the player's content has arrived: "Menu", the tutorial race "2" or the
// first-car scene "AutoShow".
#include <array>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "network/game_network.h"
#include "ui/page.h"

namespace Zandrel {
class ConvertorUtil;
}

namespace ui {
class CustomTextMesh;
class TutorialWindow;
}  // namespace ui

namespace frontend {

class LogoScene : public engine::Component {
 public:
  bool isEndAnim = false;
  engine::Ref<Zandrel::ConvertorUtil> _convertorUtil;  // scene data
  bool isFinishedSync = false;

  void LoadGame() { isEndAnim = true; }  // the logo animation's last event
  void SetTutorialStep(int) {}

  void Start() override;
  const engine::MethodTable& methods() const override;

 private:
  engine::Routine LoadScene();
};

class LoginPage : public engine::Component, public Zandrel::GameNetworkEventHandler {
 public:
  using DisconnectReason = Zandrel::DisconnectReason;

  static constexpr const char* kConnecting = "در حال اتصال ...";
  static constexpr const char* kReceiving = "در حال دریافت اطلاعات ...";
  static constexpr const char* kReceived = "اطلاعات دریافت شد";
  static constexpr const char* kLost = "ارتباط قطع شد";
  static constexpr const char* kUpdate = "بروزرسانی";
  static constexpr const char* kFunnel = "FirstSession";
  static constexpr const char* kPackage = "com.velmogames.korvask";
  static constexpr float kReconnectAfter = 1.0f;

  // Scene data.
  engine::Ref<ui::CustomTextMesh> txt;
  bool resetGame = false;
  engine::Ref<ui::TutorialWindow> disconnectReason;
  bool forceUpdate = false;

  // Statics of the run. `reason` is None until someone stores a loss.
  static DisconnectReason& reason();
  static bool& resChanged();
  static bool& firstConnect();
  static LoginPage* p();

  static void SetOnGameDisconnectedReason(DisconnectReason r) { reason() = r; }
  // The reason window's text index for a reason; -1 for the two that reconnect by themselves
  // and for values outside the enumeration.
  static int WindowIndex(DisconnectReason r);
  // True when the account's id hashes to an even number.
  static bool IsA();
  // The resolution the page caps a screen to (height 720 at most).
  static std::array<int, 2> CappedResolution(int width, int height);

  void Connect();
  void Reconnect();
  void ManageAverageFPS();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

  // The facade's events.
  void OnLoginToServer(const Zandrel::LoginData& data) override;
  void OnDisconnect(DisconnectReason r) override;
  void OnMatched(const std::shared_ptr<Zandrel::GameNetwork::GameSession>&) override {}
  void OnRematchRequest(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&) override {}
  void OnMatching() override {}
  void OnPlayerFinishedGame(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&) override {}
  void OnLeftPlayer(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&) override {}
  void OnFinishedGameResult(const Zandrel::SessionResult&) override {}
  void OnSessionMessage(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&, const std::string&) override {}
  void OnConnected() override;
  void OnGetContent() override;
  void OnLowConnection() override {}
  void OnOpenGlobalChat(const std::vector<Zandrel::ChatMessage>&) override {}
  void OnRecievedGlobalMessage(const Zandrel::ChatMessage&) override {}
  void OnRecievedInboxMessage(const std::shared_ptr<Zandrel::GameNetwork::InboxMessage>&) override {}

 private:
  void Status(const std::string& text);
  engine::Routine ShowStoredReason();
  engine::Routine ReconnectLater();
};

// The credits page, opened from the settings page; its content is scene data.
class CreditPage : public ui::Page {};

}  // namespace frontend
