#pragma once
// Fills the garage's, the menus' and the result pages' hooks with the levels, the daily car
// missions, the daily reward and the fly-in. Call once after each engine start.
namespace campaign {
void InstallProgressionHooks();
}
