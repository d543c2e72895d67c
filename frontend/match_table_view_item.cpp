/*
 * Fills one table's texts and lock from its item, then eases its size each frame towards the scale
 * chosen by the focus flag, which the list switches by method name.
 */
#include "frontend/match_table_view_item.h"

#include "engine/math.h"
#include "engine/time.h"
#include "frontend/duel_online_menu.h"
#include "network/shop_items.h"
#include "ui/shadow_text.h"

namespace frontend {

void MatchTableViewItem::SetItem(std::shared_ptr<Zandrel::GameNetwork::GambleItem> entry, int at) {
  item = std::move(entry);
  index = at;
  // An empty entry still replaces the item and index, but leaves the texts and lock as they were.
  if (!item) return;
  const int stake = item->coins.GetValue();
  if (auto* t = costTxt.get()) t->SetText(DuelOnlineMenu::StakeText(stake));
  if (auto* t = prizeTxt.get()) t->SetText(DuelOnlineMenu::StakeText(2 * stake));
  if (auto* t = unlockLevelText.get()) t->SetText(std::to_string(item->level.GetValue()));
  // Reaching the level is enough: a level 5 table is locked at level 4 and open at 5.
  locked = Zandrel::GameNetwork::GetLevel() < item->level.GetValue();
  if (engine::Object* lock = lockView.get()) lock->SetActive(locked);
}

void MatchTableViewItem::SetBG(std::shared_ptr<const engine::Sprite> sprite) {
  if (auto* r = bg.get()) r->sprite = std::move(sprite);
}

void MatchTableViewItem::Update() {
  engine::Object* body = rootView.get();
  if (!body) return;
  const float target = focused ? kFocusedScale : kUnfocusedScale;
  const engine::Vector3 now = body->transform().localScale();
  // At 0.02 s a frame covers a tenth of the gap, so 0.9 grows to 0.92 on its way to 1.1. From 0.2
  // s on the clamp lands it on the target without overshooting.
  const float t = engine::Mathf::Clamp01(engine::Time::deltaTime() * 5.0f);
  body->transform().set_localScale(now + (engine::Vector3(target) - now) * t);
}

const engine::MethodTable& MatchTableViewItem::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("SetFocused", &MatchTableViewItem::SetFocused)
                                               .Add("SetUnFocused", &MatchTableViewItem::SetUnFocused);
  return table;
}

}  // namespace frontend
