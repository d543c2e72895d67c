#pragma once
// Fills the online race's hooks with the menus' parts: the login page's reason for a lost link,
// and the online result page's refresh and the opponent's rematch request. Call once after each
// engine start.
namespace korvask::app {
void InstallOnlineRaceHooks();
}
