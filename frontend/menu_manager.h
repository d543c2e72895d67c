#pragma once
// The controller of the "Menu" scene: on entry it checks that the facade is still logged in
// (else back to "Login"), starts the menu music and the fuel timer, installs the scene's facade
// handler and loads the player's cars from their published records; it keeps the one car that
// stands in the showroom, and decides whether the store pages may be opened.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "network/game_network.h"

namespace ui {
class Page;
}

namespace vehicle {
class Car;
}

namespace frontend {

class MenuManager : public engine::Component {
 public:
  // The scene's facade handler: a disconnect stores its reason and loads "Login" at once.
  class MenuEventHandler : public Zandrel::GameNetworkEventHandler {
   public:
    void OnLoginToServer(const Zandrel::LoginData&) override {}
    void OnDisconnect(Zandrel::DisconnectReason reason) override;
    void OnMatched(const std::shared_ptr<Zandrel::GameNetwork::GameSession>& session) override;
    void OnRematchRequest(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&) override {}
    void OnMatching() override {}
    void OnPlayerFinishedGame(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&) override {}
    void OnLeftPlayer(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&) override {}
    void OnFinishedGameResult(const Zandrel::SessionResult&) override {}
    void OnSessionMessage(const std::shared_ptr<Zandrel::GameNetwork::ZandrelPlayer>&, const std::string&) override {}
    void OnConnected() override {}
    void OnGetContent() override;
    void OnLowConnection() override {}
    void OnOpenGlobalChat(const std::vector<Zandrel::ChatMessage>& messages) override;
    void OnRecievedGlobalMessage(const Zandrel::ChatMessage& message) override;
    void OnRecievedInboxMessage(const std::shared_ptr<Zandrel::GameNetwork::InboxMessage>&) override;
  };

  static constexpr const char* kCarTag = "CAR";
  static constexpr const char* kSelectedCar = "selectedCar";
  static constexpr float kShowroomSteer = -0.4f;

  // Scene data.
  engine::Ref<ui::Page> firstPage;
  int fps = 40;

  engine::Ref<vehicle::Car> currentCar;
  engine::Ref<engine::Object> currentCarObj;
  int currentCarIndex = -1;
  std::vector<nlohmann::json> myCarsData;
  int lastCarIndex = -1;
  bool changeFade = false;

  // Statics of the run.
  static MenuManager* p();
  static std::string& currentCarCodeName();
  static bool& CheckIR();
  static bool IsIR();
  static bool& dataLoaded();
  // A build for another store than Google Play may always open store pages; a Google Play
  // build only on a device in Iran's time zone.
  static bool StoreAllowed(int marketType, const std::string& zoneId, const std::string& zoneName);
  // A record's code name: its "name", empty when it has none.
  static std::string CodeName(const nlohmann::json& record);

  void LoadData();
  void ShowMyCar(int index);
  void ShowMyCar();
  void NextMyCars() { ShowMyCar(currentCarIndex + 1); }
  void PrevMyCars() { ShowMyCar(currentCarIndex - 1); }
  // The shown car's record; none while no car is shown.
  const nlohmann::json* GetCurrentCarData() const;
  engine::Object* ShowCar(const std::string& carRecordText);
  void UpdateMyCarData(const nlohmann::json& record);
  bool CanChange() const { return !changeFade; }
  void OpenGlobalChat();
  void CloseGlobalChat();
  void OnGlobalChatMessage(const Zandrel::ChatMessage& message);
  void OnRecievedInboxMessage();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  engine::Object* Build(const nlohmann::json& record);
  engine::Routine CheckTimeZone();
  std::unique_ptr<MenuEventHandler> handler_;
};

}  // namespace frontend
