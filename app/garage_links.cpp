/*
 * Both hooks ask the campaign's level-up menu when called, so no level-up state is kept here.
 */
#include "app/garage_links.h"

#include "campaign/level_up_menu.h"
#include "garage/garage_hooks.h"

namespace korvask::app {

void InstallGarageHooks() {
  auto& hooks = garage::GarageHooks::Get();
  hooks.levelUpWaiting = [] { return campaign::LevelUpMenu::showNeed(); };
  hooks.showLevelUp = [] { return campaign::LevelUpMenu::ShowIfNeed(); };
}

}  // namespace korvask::app
