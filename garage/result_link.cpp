/*
 * Routes the result pages' XP to GarageHooks::AddXP, where the hook or its fallback applies.
 */
#include "garage/result_link.h"

#include "frontend/result_hooks.h"
#include "garage/garage_hooks.h"

namespace garage {

void InstallResultHooks() {
  auto& hooks = frontend::ResultHooks::Get();
  hooks.addXP = [](int xp) { GarageHooks::AddXP(xp); };
}

}  // namespace garage
