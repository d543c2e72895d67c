#pragma once
// Fills the result pages' hooks with the garage's part: XP through the garage's progression
// seam. Call once after each engine start, with InstallRaceHooks.
namespace garage {
void InstallResultHooks();
}
