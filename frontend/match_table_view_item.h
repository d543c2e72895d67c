#pragma once
// One duel table of the duel page's list: its stake, its pot (twice the stake) and the level
// that unlocks it, a lock below that level, and a body that grows while the table is in the
// middle of the list.
#include <memory>

#include "engine/object.h"
#include "engine/sprite.h"
#include "network/game_network.h"

namespace ui {
class ShadowText;
}

namespace frontend {

class MatchTableViewItem : public engine::Component {
 public:
  static constexpr float kFocusedScale = 1.1f, kUnfocusedScale = 0.9f;

  // Scene data.
  engine::Ref<ui::ShadowText> costTxt, prizeTxt, unlockLevelText;
  engine::Ref<engine::Object> rootView, lockView;
  engine::Ref<engine::SpriteRenderer> bg;

  std::shared_ptr<Zandrel::GameNetwork::GambleItem> item;
  int index = 0;
  bool locked = false;
  bool focused = false;

  void SetItem(std::shared_ptr<Zandrel::GameNetwork::GambleItem> entry, int at);
  void SetBG(std::shared_ptr<const engine::Sprite> sprite);
  // Sent by name by the list as the table reaches or leaves its middle.
  void SetFocused() { focused = true; }
  void SetUnFocused() { focused = false; }

  void Update() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace frontend
