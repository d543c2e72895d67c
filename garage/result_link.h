#pragma once
// Fills the result pages' hooks with the garage's part: the fuel an "again" takes or the fuel
// page it opens instead (made in the race scene when it has none), and XP through the
// garage's progression seam. Call once after each engine start, with InstallRaceHooks.
namespace garage {
void InstallResultHooks();
}
