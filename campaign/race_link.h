#pragma once
// Fills the race's and the result pages' hooks with the campaign's part: the story level and
// side-game records, the side games' progress, the in-race mission tracker and the dialogues.
// Call once after each engine start, before the first race.
namespace campaign {
void InstallRaceHooks();
}
