/*
 * Runs the menu scene around the player's car list and the car on show. Start needs a connection;
 * it then registers the event handler and loads the list, which ShowMyCar, GetCurrentCarData and
 * UpdateMyCarData work on. Both the player's cars and previews are made by Build, and lastCarIndex
 * tells them apart: it holds the index of the player's car last shown, or -1 after a preview.
 * Facade events come in through MenuEventHandler, which passes them to the current page or manager
 * if there is one.
 */
#include "frontend/menu_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/time_zone.h"
#include "frontend/first_menu.h"
#include "frontend/login_page.h"
#include "frontend/match_online_menu.h"
#include "frontend/menu_hooks.h"
#include "network/settings_menu.h"
#include "race/race_hooks.h"
#include "ui/detail/scene_static.h"
#include "ui/loading_manager.h"
#include "ui/menu_sound_manager.h"
#include "vehicle/car.h"
#include "vehicle/share_resource.h"

namespace frontend {

namespace {

// Kept in the engine run's state and not in MenuManager, so the values do not depend on one
// manager object's lifetime.
struct MenuStatics {
  std::string currentCarCodeName;
  bool CheckIR = false;
  bool IsIR = false;
  bool dataLoaded = false;
};

MenuStatics& Statics() { return engine::State<MenuStatics>(); }

constexpr const char* kLastOnlineGameMode = "LastOnlineGameMode";

}  // namespace

// --- the scene's facade handler ---

void MenuManager::MenuEventHandler::OnDisconnect(Zandrel::DisconnectReason reason) {
  // The reason is handed over before the scene change, so it is already set when the login scene
  // starts.
  LoginPage::SetOnGameDisconnectedReason(reason);
  engine::SceneManager::LoadScene("Login");
}

void MenuManager::MenuEventHandler::OnMatched(const std::shared_ptr<Zandrel::GameNetwork::GameSession>& session) {
  // Without a match screen in the scene the event is dropped.
  if (MatchOnlineMenu* match = MatchOnlineMenu::p()) match->OnMathed(session);
}

void MenuManager::MenuEventHandler::OnGetContent() {
  // New content replaces the whole list, so pointers from GetCurrentCarData must not be kept
  // across this event.
  if (MenuManager* m = MenuManager::p()) m->LoadData();
}

void MenuManager::MenuEventHandler::OnOpenGlobalChat(const std::vector<Zandrel::ChatMessage>& messages) {
  if (MenuManager* m = MenuManager::p())
    for (const auto& message : messages) m->OnGlobalChatMessage(message);
}

void MenuManager::MenuEventHandler::OnRecievedGlobalMessage(const Zandrel::ChatMessage& message) {
  engine::Log::Info(message.nickName + " : " + message.data);
  if (MenuManager* m = MenuManager::p()) m->OnGlobalChatMessage(message);
}

void MenuManager::MenuEventHandler::OnRecievedInboxMessage(const std::shared_ptr<Zandrel::GameNetwork::InboxMessage>&) {
  if (MenuManager* m = MenuManager::p()) m->OnRecievedInboxMessage();
}

// --- statics ---

MenuManager* MenuManager::p() { return ui::detail::StaticRef<MenuManager>().get(); }
std::string& MenuManager::currentCarCodeName() { return Statics().currentCarCodeName; }
bool& MenuManager::CheckIR() { return Statics().CheckIR; }
bool MenuManager::IsIR() { return Statics().IsIR; }
bool& MenuManager::dataLoaded() { return Statics().dataLoaded; }

// Markets other than GooglePlay pass at once. For GooglePlay the zone's id must contain "iran" in
// any letter case, or its name must contain "GMT+03:30" exactly as written. "Iran Standard Time"
// passes by its id.
bool MenuManager::StoreAllowed(int marketType, const std::string& zoneId, const std::string& zoneName) {
  if (marketType != static_cast<int>(vehicle::ShareResource::MarketType::GooglePlay)) return true;
  std::string lower = zoneId;
  // Taking each character as unsigned char matters: tolower is undefined for negative values,
  // which bytes outside ASCII can give.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("iran") != std::string::npos || zoneName.find("GMT+03:30") != std::string::npos;
}

// Gives an empty string when the name is missing or not a string, and also when the record is not
// an object, since find then returns end. UpdateMyCarData relies on this to refuse such records.
std::string MenuManager::CodeName(const nlohmann::json& record) {
  const auto it = record.find("name");
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// --- life cycle ---

void MenuManager::Awake() { ui::detail::StaticRef<MenuManager>() = this; }

void MenuManager::Start() {
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  // This rate, 60 if the settings ask for it and 40 otherwise, lasts when the player is sent to
  // login; with a connection, fps replaces it below.
  engine::Application::targetFrameRate() = settings && settings->fps == 60 ? 60 : 40;
  if (Zandrel::GameNetwork::GetStatus() != Zandrel::GameNetoworkStatus::Connected) {
    // This may run while the load that brought the menu is still under way, so the login scene has
    // to wait for it. The return leaves handler_ empty and the car list unloaded.
    StartRoutine(LoadSceneAfterLoading("Login"));
    return;
  }
  if (auto* sound = ui::MenuSoundManager::p()) sound->PlayMenuMusic();
  MenuHooks::EnableFuelTimer();
  engine::Application::targetFrameRate() = fps;
  handler_ = std::make_unique<MenuEventHandler>();
  // The facade gets a raw pointer while this object keeps ownership, which is why OnDestroy has to
  // take it back.
  Zandrel::GameNetwork::SetEventHandler(handler_.get());
  LoadData();
  const int market = static_cast<int>(vehicle::ShareResource::instance().marketType);
  if (market != static_cast<int>(vehicle::ShareResource::MarketType::GooglePlay)) {
    CheckIR() = true;
    Statics().IsIR = true;
  } else if (!CheckIR()) {
    StartRoutine(CheckTimeZone(), "CheckTimeZone");
  }
}

// The handler is cleared just when it is still this one, so a handler set by someone else in the
// meantime is left in place. handler_ is empty if Start left early.
void MenuManager::OnDestroy() {
  if (handler_ && Zandrel::GameNetwork::HasInstance() && Zandrel::GameNetwork::GetEventHandler() == handler_.get())
    Zandrel::GameNetwork::SetEventHandler(nullptr);
}

engine::Routine MenuManager::CheckTimeZone() {
  const auto& zone = engine::TimeZoneInfo::Local();
  engine::Log::Info("Local:" + zone.id + ":" + zone.displayName);
  Statics().IsIR = StoreAllowed(static_cast<int>(vehicle::ShareResource::MarketType::GooglePlay), zone.id,
                                zone.displayName);
  co_await engine::WaitSeconds(1.0);
}

// --- the car list ---

void MenuManager::LoadData() {
  myCarsData = Zandrel::GameNetwork::GetPublicObjectsByTag(kCarTag);
  // The stored index is not checked against the new list; it may lie outside it, so code that
  // indexes the list checks or clamps first.
  currentCarIndex = Zandrel::GameNetwork::GetInteger(kSelectedCar, 0);
  // Until this is set, ShowMyCar without an index does nothing.
  dataLoaded() = true;
  MenuHooks::DailyMissionsInit(myCarsData, currentCarIndex);
  race::RaceHooks::SetDailyMissionsInGame(false);
  // A race left without its end counts once as lost; the mark is cleared so the next load
  // does not count it again.
  if (engine::PlayerPrefs::GetString(kLastOnlineGameMode, "End") == "OnGame") {
    // With an index outside the list there is no car to count the loss for, but the mark is still
    // cleared.
    if (currentCarIndex >= 0 && currentCarIndex < static_cast<int>(myCarsData.size()))
      MenuHooks::LoseOnline(myCarsData[currentCarIndex]);
    engine::PlayerPrefs::SetString(kLastOnlineGameMode, "End");
  }
}

// Replaces the car on show, whether the player's or a preview. The old object goes first and both
// references are emptied, so if the new car cannot be made, currentCar is null and does not point
// to the destroyed one.
engine::Object* MenuManager::Build(const nlohmann::json& record) {
  if (engine::Object* old = currentCarObj.get()) engine::Object::Destroy(old);
  currentCarObj = nullptr;
  currentCar = nullptr;
  vehicle::Car* car = race::RaceHooks::CreateCar(record, engine::Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
  if (!car) {
    engine::Log::Error("Menu: the car " + CodeName(record) + " cannot be made");
    return nullptr;
  }
  currentCar = car;
  currentCarObj = &car->gameObject();
  car->SetInputSteer(kShowroomSteer);
  car->SetFrontLights(vehicle::OptimizeFlare::State::High);
  return currentCarObj.get();
}

void MenuManager::ShowMyCar(int index) {
  if (myCarsData.empty()) return;
  // With three cars, 7 becomes 2 and -1 becomes 0. The empty list has to be ruled out first, as
  // the upper bound would then be -1.
  index = std::clamp(index, 0, static_cast<int>(myCarsData.size()) - 1);
  // Asking again for the car already shown does not rebuild it. After a preview lastCarIndex is
  // -1, which no clamped index equals, so the player's car is built again.
  if (index == lastCarIndex) return;
  lastCarIndex = index;
  // The player's own car: what the pages change on it is stored.
  if (Build(myCarsData[index])) MenuHooks::BindMyCar(*currentCarObj);
  currentCarIndex = index;
  // LoadData reads this key back, so the selection is restored when the list is next loaded.
  Zandrel::GameNetwork::SetInteger(kSelectedCar, index);
  currentCarCodeName() = CodeName(myCarsData[index]);
  MenuHooks::DailyMissionsSetCurrent(myCarsData[index]);  // its missions count from now on
}

void MenuManager::ShowMyCar() {
  if (dataLoaded()) ShowMyCar(currentCarIndex);
}

// The pointer leads into myCarsData and is good until the list is replaced; copy the record to
// keep it longer, as OnMathed does. Null means that the index is outside the list.
const nlohmann::json* MenuManager::GetCurrentCarData() const {
  if (currentCarIndex < 0 || currentCarIndex >= static_cast<int>(myCarsData.size())) return nullptr;
  return &myCarsData[currentCarIndex];
}

engine::Object* MenuManager::ShowCar(const std::string& carRecordText) {
  // Set before parsing, so even a preview that fails makes the next ShowMyCar build the player's
  // car.
  lastCarIndex = -1;
  // The last argument turns exceptions off; bad text comes back as a discarded value, tested next.
  auto record = nlohmann::json::parse(carRecordText, nullptr, false);
  if (record.is_discarded() || !record.is_object()) {
    engine::Log::Error("Menu: a preview car record is not a JSON object");
    return nullptr;
  }
  // BindMyCar is not called here, so a preview does not become the player's own car.
  return Build(record);
}

// Takes a changed record into the list, the car on show and the stored data. The name is the key
// for all three, so a record without one is refused before anything changes.
void MenuManager::UpdateMyCarData(const nlohmann::json& record) {
  const std::string name = CodeName(record);
  if (name.empty()) {
    engine::Log::Error("Menu: a car record without a name is not stored");
    return;
  }
  // The list is updated first, so GetCurrentCarData below already returns the new record if the
  // current car is the one changed.
  for (auto& car : myCarsData)
    if (CodeName(car) == name) car = record;
  // Only the player's car is rebound, never a preview (which leaves lastCarIndex at -1).
  const nlohmann::json* current = GetCurrentCarData();
  if (current && CodeName(*current) == name && currentCarObj && lastCarIndex == currentCarIndex)
    MenuHooks::RebindMyCar(*currentCarObj, record);
  // The record is stored even when no car in the list has its name.
  Zandrel::GameNetwork::SetPublicObject(kCarTag, name, record);
  engine::Log::Info("Upgraded");
}

void MenuManager::OpenGlobalChat() { MenuHooks::OpenGlobalChat(); }
void MenuManager::CloseGlobalChat() { MenuHooks::CloseGlobalChat(); }
void MenuManager::OnGlobalChatMessage(const Zandrel::ChatMessage& message) { MenuHooks::AddGlobalChatMessage(message); }
void MenuManager::OnRecievedInboxMessage() {
  // The cast gives null when there is no first page or it is of another type, and the badges are
  // then left alone.
  if (auto* hub = dynamic_cast<FirstMenu*>(firstPage.get())) hub->UpdateBadgets();
}

const engine::MethodTable& MenuManager::methods() const {
  // Built once, on the first call, on top of the base component's table, so the base's names can
  // still be found.
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("NextMyCars", &MenuManager::NextMyCars)
                                               .Add("PrevMyCars", &MenuManager::PrevMyCars)
                                               .Add("LoadData", &MenuManager::LoadData)
                                               .Add("OpenGlobalChat", &MenuManager::OpenGlobalChat)
                                               .Add("CloseGlobalChat", &MenuManager::CloseGlobalChat);
  return table;
}

}  // namespace frontend
