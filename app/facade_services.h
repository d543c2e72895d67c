#pragma once
// Fills the services the toolkit and the platform adapters ask of the network facade (its
// status, prefs, remote parameters, timers, push token and account id, and the player's
// settings), and sends the toolkit's design events to the analytics service. Call once after
// each engine start, before the first scene runs.
void InstallFacadeServices();
