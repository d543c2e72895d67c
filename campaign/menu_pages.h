#pragma once
// The campaign's pages in the scenes built in code: the game-mode page, the story page over
// its map with its chapter buttons and their level lists, the level and side-game pages with
// the current car's header and the dialogue page join the menu scene (linked to
// the hub's "ShowStory" and return page); the race scenes get the dialogue page their result
// pages play win and loss dialogues on; the level-up page or the daily-mission banner may show
// over the story page. Call once after each engine start, after the menu and race scenes are
// registered.
namespace campaign {

class GameModeMenu;
class StoryMenu;
class LevelDetailMenu;
class SecondaryGameDetailMenu;

struct CampaignPages {
  GameModeMenu* mode = nullptr;
  StoryMenu* story = nullptr;
  LevelDetailMenu* level = nullptr;
  SecondaryGameDetailMenu* side = nullptr;
};

void InstallMenuPages();
// The pages and the story map, made in the scene being built; linked to each other only.
CampaignPages BuildCampaignPages();
// The pages added to the menu scene and linked to its hub (nothing without a hub).
void BuildMenuPages();
void BuildDialoguePage();

}  // namespace campaign
