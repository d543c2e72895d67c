#pragma once
// The story page of the menu scene: one chapter of the campaign over the story map, a node per
// level and side game, and the star flight played when the player comes back with new stars.
#include <cstdint>

#include "ui/page.h"

namespace campaign {

class StoryMenu : public ui::Page {
 public:
  // The story race just finished and the stars it added; they outlive the race scene.
  struct Returning {
    int32_t chapter = 0, level = 0, stars = 0;
  };
  static Returning& returning();
  static void SetLevelEarnedStars(int32_t chapter, int32_t level, int32_t earned);
};

}  // namespace campaign
