#include "frontend/menu_hooks.h"

#include "engine/runtime.h"
#include "ui/loading_manager.h"

namespace frontend {

MenuHooks& MenuHooks::Get() { return engine::State<MenuHooks>(); }

void MenuHooks::EnableFuelTimer() {
  if (Get().enableFuelTimer) Get().enableFuelTimer();
}

int MenuHooks::MaxXp(int level) {
  if (Get().maxXp) return Get().maxXp(level);
  return 100;
}

nlohmann::json MenuHooks::FirstCatalogueCar() {
  if (Get().firstCatalogueCar) return Get().firstCatalogueCar();
  return nlohmann::json();
}

void MenuHooks::AddGlobalChatMessage(const Zandrel::ChatMessage& message) {
  if (Get().addGlobalChatMessage) Get().addGlobalChatMessage(message);
}

void MenuHooks::UpdateInviteBadges() {
  if (Get().updateInviteBadges) Get().updateInviteBadges();
}

void MenuHooks::OpenGlobalChat() {
  if (Get().openGlobalChat) Get().openGlobalChat();
}

void MenuHooks::CloseGlobalChat() {
  if (Get().closeGlobalChat) Get().closeGlobalChat();
}

void MenuHooks::LoseOnline(const nlohmann::json& car) {
  if (Get().loseOnline) Get().loseOnline(car);
}

engine::Routine LoadSceneAfterLoading(std::string name) {
  const auto free = [] {
    const ui::LoadingManager* m = ui::LoadingManager::instance();
    return !m || !m->loading;
  };
  co_await engine::WaitUntil(free);
  ui::LoadingManager::LoadScene(name);
}

}  // namespace frontend
