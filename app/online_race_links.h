#pragma once
// Fills the online race's hooks with the menus' and the garage's parts: the login page's reason
// for a lost link, the online result page's refresh, the opponent's rematch request and the two
// car pictures, and a bot car's look drawn from the session's seed. Call once after each engine
// start.
namespace korvask::app {
void InstallOnlineRaceHooks();
}
