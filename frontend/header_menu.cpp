/*
 * Drives the header bar from GameNetwork's change events. Start subscribes to them and then lets
 * RefreshHeader write the current values at once; later changes of coins, gems or XP start a
 * routine that counts from the last settled number to the new one. The fields coinLerp, lerpGem
 * and lerpedXp link the two paths: RefreshHeader sets them too, so the next count starts from what
 * the screen shows. The profile strip is separate: the static SetProfileView finds the bar that
 * Awake registered and changes it if its state differs.
 */
#include "frontend/header_menu.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/text_mesh.h"
#include "engine/time.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"
#include "ui/page.h"
#include "ui/seek_bar.h"
#include "ui/shadow_text.h"

namespace frontend {

using Zandrel::GameNetwork;

HeaderMenu* HeaderMenu::instance() { return ui::detail::StaticRef<HeaderMenu>().get(); }

std::string HeaderMenu::Grouped(int64_t value) {
  const bool negative = value < 0;
  // Negating after the cast to unsigned keeps the lowest int64_t valid, whose positive counterpart
  // does not fit in int64_t.
  std::string digits = std::to_string(negative ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come, this one included, are a multiple of three:
    // for 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test i
    // > 0 keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

void HeaderMenu::Awake() {
  ui::detail::StaticRef<HeaderMenu>() = this;
  if (engine::Object* strip = profileView.get()) anim = strip->GetComponent<engine::Animation>();
}

void HeaderMenu::Start() {
  // Without a facade there is nothing to listen to; subscribed_ stays false, so OnDestroy skips
  // the unsubscribing.
  if (!GameNetwork::HasInstance()) return;
  // The callbacks hold a Ref instead of a bare this and test it on each call, as an event may come
  // when the bar is gone.
  const engine::Ref<HeaderMenu> self(this);
  subscriptions_[0] = GameNetwork::onChangeNickname().Subscribe([self] {
    if (HeaderMenu* h = self.get())
      if (auto* t = h->nameText.get()) t->SetText(GameNetwork::GetNickname());
  });
  subscriptions_[1] = GameNetwork::onChangeLevel().Subscribe([self] {
    if (HeaderMenu* h = self.get())
      if (auto* t = h->levelText.get()) t->SetText(std::to_string(GameNetwork::GetLevel()));
  });
  subscriptions_[2] = GameNetwork::onChangeExperience().Subscribe([self] {
    HeaderMenu* h = self.get();
    if (!h || !h->levelBar) return;
    // The bar takes the new level's maximum at once, while the count itself starts only after
    // CountXp's wait.
    h->levelBar->SetMax(static_cast<float>(MenuHooks::MaxXp(GameNetwork::GetLevel())));
    h->StartRoutine(h->CountXp());
  });
  subscriptions_[3] = GameNetwork::onChangeGems().Subscribe([self] {
    if (HeaderMenu* h = self.get()) h->StartRoutine(h->CountCoins(true));
  });
  subscriptions_[4] = GameNetwork::onChangeCoins().Subscribe([self] {
    if (HeaderMenu* h = self.get()) h->StartRoutine(h->CountCoins(false));
  });
  subscribed_ = true;
  RefreshHeader();
}

void HeaderMenu::OnDestroy() {
  // The indices below must match those in Start, since each id belongs to the event that issued
  // it.
  if (!subscribed_ || !GameNetwork::HasInstance()) return;
  GameNetwork::onChangeNickname().Unsubscribe(subscriptions_[0]);
  GameNetwork::onChangeLevel().Unsubscribe(subscriptions_[1]);
  GameNetwork::onChangeExperience().Unsubscribe(subscriptions_[2]);
  GameNetwork::onChangeGems().Unsubscribe(subscriptions_[3]);
  GameNetwork::onChangeCoins().Unsubscribe(subscriptions_[4]);
  subscribed_ = false;
}

void HeaderMenu::SetXpText(int value, int max) {
  if (auto* t = xpTxt.get()) t->SetText(std::to_string(value) + "/" + std::to_string(max));
}

void HeaderMenu::RefreshHeader() {
  // The values jump here without counting.
  lerpGem = static_cast<double>(GameNetwork::GetGems());
  if (auto* t = goldText.get()) t->text = Grouped(std::llround(lerpGem));
  coinLerp = static_cast<double>(GameNetwork::GetCoins());
  if (auto* t = coinText.get()) t->text = Grouped(std::llround(coinLerp));
  lerpedXp = static_cast<float>(GameNetwork::GetExperience());
  if (auto* t = nameText.get()) {
    const std::string name = GameNetwork::GetNickname();
    if (t->text != name) t->SetText(name);
  }
  if (auto* t = levelText.get()) t->SetText(std::to_string(GameNetwork::GetLevel()));
  if (engine::Object* viewer = profileImageViewer.get()) MenuHooks::SetAvatar(*viewer, GameNetwork::GetAvatar());
  if (auto* bar = levelBar.get()) {
    const int max = MenuHooks::MaxXp(GameNetwork::GetLevel());
    bar->SetMax(static_cast<float>(max));
    SetXpText(static_cast<int>(std::lround(lerpedXp)), max);
    bar->Set(lerpedXp);
  }
}

// Counts over one second from the last settled value to the balance read when the routine starts.
// The settled value is replaced only at the end of the count.
engine::Routine HeaderMenu::CountCoins(bool gems) {
  const double from = gems ? lerpGem : coinLerp;
  const double to = static_cast<double>(gems ? GameNetwork::GetGems() : GameNetwork::GetCoins());
  engine::Ref<engine::TextMesh> text = gems ? goldText : coinText;
  for (double t = 0.0; t < 1.0;) {
    t += engine::Time::deltaTime();
    const double v = from + (to - from) * t;
    if (text) text->text = Grouped(static_cast<int64_t>(v));
    // The last step usually overshoots: from 100 to 200, t = 1.03 gives 203. Leaving the loop
    // before the wait lets the exact 200 below overwrite it in the same frame.
    if (t >= 1.0) break;
    co_await engine::NextFrame();
  }
  (gems ? lerpGem : coinLerp) = to;
  if (text) text->text = Grouped(static_cast<int64_t>(to));
}

engine::Routine HeaderMenu::CountXp() {
  co_await engine::WaitSeconds(1.5);
  // Maximum, start and target are read after the wait, so a level or XP change during those 1.5
  // seconds is already included.
  const int max = MenuHooks::MaxXp(GameNetwork::GetLevel());
  const float from = lerpedXp;
  const float to = static_cast<float>(GameNetwork::GetExperience());
  for (float t = 0.0f; t < 1.0f;) {
    t += engine::Time::deltaTime();
    const float v = from + (to - from) * t;
    SetXpText(static_cast<int>(v), max);
    if (auto* bar = levelBar.get()) bar->Set(v);
    if (t >= 1.0f) break;
    co_await engine::NextFrame();
  }
  lerpedXp = to;
  // Writes the exact target over the last step, which may have gone past it.
  SetXpText(static_cast<int>(std::lround(to)), max);
  if (auto* bar = levelBar.get()) bar->Set(lerpedXp);
}

// Does nothing without a registered bar or when strip and background are already as asked, so
// repeated calls do not restart the clip. A missing strip or background counts as off.
void HeaderMenu::SetProfileView(bool show, bool darkBg, bool animate) {
  HeaderMenu* h = instance();
  if (!h) return;
  const bool stripOn = h->profileView && h->profileView->activeSelf();
  const bool bgOn = h->darkProfileBg && h->darkProfileBg->activeSelf();
  if (show != stripOn || darkBg != bgOn) h->ChangeProfileView(show, darkBg, animate);
}

engine::Routine HeaderMenu::HideStripLater(bool darkBg) {
  // The strip stays active for this half second so that the hide clip can be seen; the background
  // changes together with it, not at the start.
  co_await engine::WaitSeconds(0.5);
  if (engine::Object* strip = profileView.get()) strip->SetActive(false);
  if (engine::Object* bg = darkProfileBg.get()) bg->SetActive(darkBg);
}

void HeaderMenu::ChangeProfileView(bool show, bool darkBg, bool animate) {
  engine::Object* strip = profileView.get();
  // Three cases: an animated hide switches the strip off later, an animated show switches it on
  // before its clip plays, and without animation everything is set at once.
  if (animate && !show) {
    if (auto* a = anim.get()) a->Play(kHideClip);
    StartRoutine(HideStripLater(darkBg));
    return;
  }
  if (animate) {
    if (strip) strip->SetActive(true);
    if (auto* a = anim.get()) a->Play(kShowClip);
    if (engine::Object* bg = darkProfileBg.get()) bg->SetActive(darkBg);
    return;
  }
  activeMode = show;
  if (auto* a = anim.get()) {
    a->Rewind(kHideClip);
    a->Stop();
  }
  // Root is put back at the origin, so a strip set without animation does not depend on where a
  // stopped clip left it.
  if (strip)
    if (engine::Transform* root = strip->transform().Find("Root")) root->set_localPosition({0.0f, 0.0f, 0.0f});
  if (strip) strip->SetActive(show);
  if (engine::Object* bg = darkProfileBg.get()) bg->SetActive(darkBg);
}

void HeaderMenu::ShowHeader() {
  if (engine::Transform* root = gameObject().transform().Find("Root")) root->gameObject().SetActive(true);
  if (auto* a = anim.get()) a->Play();
}

void HeaderMenu::ShowStore() {
  ui::Page* store = storeMenu.get();
  // Nothing happens when IsIR is false, no store page is set or the store is already open.
  if (!MenuManager::IsIR() || !store || ui::Page::currentPage() == store) return;
  // Read before Hide, so that Show receives the page that was open whatever Hide does to
  // currentPage.
  ui::Page* current = ui::Page::currentPage();
  if (current) current->Hide();
  store->Show(current);
}

const engine::MethodTable& HeaderMenu::methods() const {
  // Built on the first call and shared by all instances; the base table is passed in as its
  // parent. A renamed method must keep its string here for callers that use the name.
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("ShowStore", &HeaderMenu::ShowStore)
                                               .Add("ShowHeader", &HeaderMenu::ShowHeader)
                                               .Add("RefreshHeader", &HeaderMenu::RefreshHeader);
  return table;
}

}  // namespace frontend
