#include "campaign/story_menu.h"

#include "engine/runtime.h"

namespace campaign {

StoryMenu::Returning& StoryMenu::returning() { return engine::State<Returning>(); }

void StoryMenu::SetLevelEarnedStars(int32_t chapter, int32_t level, int32_t earned) {
  returning() = {chapter, level, earned};
}

}  // namespace campaign
