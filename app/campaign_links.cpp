/*
 * Both hooks look the board up in the scene at each call and keep no pointer, so one from a scene
 * that has gone is not reused.
 */
#include "app/campaign_links.h"

#include "campaign/campaign_hooks.h"
#include "engine/object.h"
#include "social_ui/leaderboard_menus.h"

namespace korvask::app {

namespace {

// The scene's time board page; none when the scene has none.
social_ui::LevelLeaderBoardMenu1* Board() {
  return engine::Object::FindObjectOfType<social_ui::LevelLeaderBoardMenu1>(true);
}

}  // namespace

void InstallCampaignHooks() {
  auto& hooks = campaign::CampaignHooks::Get();
  // Returns false when the scene has no board, which tells the caller that nothing was opened.
  hooks.showLevelLeaderboard = [](ui::Page* back, int chapter, int level) {
    auto* board = Board();
    if (board) board->DisplayLeaderboard(back, chapter, level);
    return board != nullptr;
  };
  hooks.showSecondaryLeaderboard = [](ui::Page* back, int chapter, int index) {
    auto* board = Board();
    if (board) board->DisplaySecondaryLeaderboard(back, chapter, index);
    return board != nullptr;
  };
}

}  // namespace korvask::app
