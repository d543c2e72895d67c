#pragma once
// What the campaign's pages need of the layers above them (the level time boards of the social
// menus), filled once at start-up from app/. Unset hooks leave the board closed (logged), so
// the detail pages keep working without those layers. Each engine run has its own.
#include <functional>

namespace ui {
class Page;
}

namespace campaign {

struct CampaignHooks {
  // Opens the time board of a story level or of a side game with `back` as its back page;
  // false when there is no board to open.
  std::function<bool(ui::Page* back, int chapter, int level)> showLevelLeaderboard, showSecondaryLeaderboard;

  static CampaignHooks& Get();  // the current run's

  // False when no board opened.
  static bool ShowLevelLeaderboard(ui::Page* back, int chapter, int level);
  static bool ShowSecondaryLeaderboard(ui::Page* back, int chapter, int index);
};

}  // namespace campaign
