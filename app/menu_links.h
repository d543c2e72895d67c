#pragma once
// Fills the menus' hooks with the garage's and the social services' parts. Call once after each
// engine start, before the first menu scene.
namespace korvask::app {
void InstallMenuHooks();
}
