#pragma once
// Fills the race's hooks with the garage's part: race cars made from their records (upgrade
// levels installed, drive counters bound) and the fuel a race start takes. Call once after
// each engine start, before the first race.
namespace garage {
void InstallRaceHooks();
}
