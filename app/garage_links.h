#pragma once
// Fills the garage's hooks with the progression's part: the level-up page its purchases may
// open. Call once after each engine start.
namespace korvask::app {
void InstallGarageHooks();
}
