/*
 * Shows the backend's messages as a list, opens one on a detail page and hands out its gift.
 * InboxMenu::Init makes a PublicInboxItem for a message; a tap on it goes through Do, which marks
 * the message read and, after a short delay, has the list page pass it to InboxDetailMenu. The
 * InboxPtr is shared all the way, so the row and the detail page see the same read and done state.
 * Collect asks the server first, then presents coins, gems and car one after the other before
 * going back.
 */
#include "social_ui/inbox_menus.h"

#include <sstream>

#include "core/util_old.h"
#include "engine/json_reader.h"
#include "engine/utf8.h"
#include "engine/animation.h"
#include "engine/routine.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "platform/android_bridge.h"
#include "social/game_network_social.h"
#include "social_ui/club_pages.h"
#include "social_ui/detail/reward_car.h"
#include "social_ui/detail/view.h"
#include "ui/menu_sound_manager.h"
#include "ui/scroll_list.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;
using Zandrel::GameNetwork;

namespace {
void Place(const engine::Ref<engine::Object>& o, const engine::Vector3& at) {
  if (engine::Object* obj = o.get()) obj->transform().set_localPosition(at);
}
}  // namespace

// --- the list --------------------------------------------------------------------------------------

void InboxMenu::Init() {
  ui::Page::Init();
  const auto messages = GameNetwork::GetInboxMessages();
  if (list) list->Clear();
  int i = 0;
  for (const auto& message : messages) {
    engine::Object* o = inboxItemTemplate.Instantiate();
    PublicInboxItem* row = o ? o->GetComponent<PublicInboxItem>() : nullptr;
    if (!row) continue;
    // The index grows only for rows that were created, so a failed one leaves no gap in the
    // staggered animation.
    row->Init(message, &gameObject(), i++);
    if (list) list->AddItem(o);
  }
  SetActive(noItem, messages.empty());
}

void InboxMenu::ViewInboxItem(const InboxPtr& message) {
  Hide();
  if (InboxDetailMenu* detail = inboxDetail.get()) detail->ShowDetail(message, this);
}

void InboxMenu::ShowChat() { detail::Toast("این قسمت بزودی ..."); }

const engine::MethodTable& InboxMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowNews", &InboxMenu::ShowNews);
    t.Add("ShowChat", &InboxMenu::ShowChat);
    return t;
  }();
  return table;
}

// Wraps by whole words. A word costs its UTF-16 length plus 1 for the space, so "car" costs 4, and
// a Persian letter counts as one rather than as its UTF-8 bytes. Line breaks in the text use up
// lines too, and the text is cut, with no ellipsis, where a break would go past `lines`.
std::string PublicInboxItem::FixString(int width, int lines, const std::string& text) {
  std::string out;
  int count = 1;
  std::istringstream input(text);
  std::string line;
  while (std::getline(input, line, '\n')) {
    int running = 0;
    std::istringstream words(line);
    std::string word;
    while (std::getline(words, word, ' ')) {
      running += static_cast<int>(engine::Utf::ToUtf16(word).size()) + 1;
      if (running > width) {
        if (count >= lines) return out;
        out += "\n  ";
        ++count;
        running = 0;
      }
      out += word + " ";
    }
    if (count >= lines) return out;
    out += "\n  ";
    ++count;
  }
  return out;
}

void PublicInboxItem::Init(const InboxPtr& message, engine::Object* menu, int index) {
  menuObj = menu;
  item = message;
  if (!message) return;
  SetText(title, message->title);
  SetActive(readView, message->isRead);
  icons = 0;
  const int gems = message->gift.gem;
  const int coins = static_cast<int>(message->gift.coin);
  SetActive(gemRoot, gems > 0);
  if (gems > 0) {
    Place(gemRoot, {0, 0, 0});
    SetText(gemCount, std::to_string(gems));
    ++icons;
  }
  SetActive(coinRoot, coins > 0);
  if (coins > 0) {
    Place(coinRoot, {gems > 0 ? 1.7f : 0.0f, 0, 0});
    SetText(coinCount, std::to_string(coins));
    ++icons;
  }
  SetActive(carRoot, !message->gift.car.empty());
  if (!message->gift.car.empty()) {
    // Each icon before the car takes 1.7 units: gems and coins put it at 3.4, one of them at 1.7,
    // and a car alone sits at 0.
    Place(carRoot, {1.7f * static_cast<float>(icons), 0, 0});
    carData = message->gift.car;
    detail::ShowGiftCar(carRoot.get(), carData, 200);
    ++icons;
  }
  SetActive(plus0, icons > 1);
  SetActive(plus1, icons > 2);
  // Indexed by the number of icons, 0 to 3: more icons leave the preview fewer characters a line,
  // from 103 down to 55. A fourth kind of gift would need a fifth entry.
  static constexpr int kWidths[] = {103, 85, 80, 55};
  SetText(line1, FixString(kWidths[icons], 2, message->description));
  PlayShowAnim(index);
}

void PublicInboxItem::PlayShowAnim(int index) {
  if (engine::Object* r = root.get()) r->transform().set_localScale(engine::Vector3(0.0f));
  // The lambda captures nothing and takes its data as parameters, which are copied into the
  // coroutine's frame; captures would be gone with the temporary lambda while the routine still
  // waits. The row may disappear during the wait, so it is looked up again afterwards. Index 3
  // appears after 0.6 s.
  StartRoutine([](engine::Ref<PublicInboxItem> self, float wait) -> engine::Routine {
    co_await engine::WaitSeconds(wait);
    PublicInboxItem* row = self.get();
    engine::Object* r = row ? row->root.get() : nullptr;
    if (!r) co_return;
    r->transform().set_localScale(engine::Vector3(1.0f));
    if (engine::Animation* anim = row->GetComponent<engine::Animation>()) anim->Play();
  }(engine::Ref<PublicInboxItem>(this), static_cast<float>(index) / 5.0f));
}

void PublicInboxItem::Do() {
  if (engine::Animation* anim = GetComponent<engine::Animation>()) anim->Play("ClickBtn");
  // Marking the message read does not wait for the detail page; it stands even if the row is gone
  // before the delay ends.
  if (item) item->Read();
  StartRoutine([](engine::Ref<PublicInboxItem> self) -> engine::Routine {
    co_await engine::WaitSeconds(0.3);
    PublicInboxItem* row = self.get();
    engine::Object* menu = row ? row->menuObj.get() : nullptr;
    if (InboxMenu* inbox = menu ? menu->GetComponent<InboxMenu>() : nullptr) inbox->ViewInboxItem(row->item);
  }(engine::Ref<PublicInboxItem>(this)));
}

void PublicInboxItem::OnMouseDown() {
  oldDragPos = dragPos = TapTracker::PointerWorld();
  dis = 0;
}

void PublicInboxItem::OnMouseDrag() {
  const engine::Vector3 at = TapTracker::PointerWorld();
  // Adds up the path travelled, not the distance from the start: 0.15 out and 0.15 back make 0.3,
  // which passes 0.2 and counts as a drag. The flag then holds until the release, which clears it
  // and opens nothing.
  dis += glm::length(at - oldDragPos);
  if (dis > kDragDistance) dragged = true;
  oldDragPos = at;
}

void PublicInboxItem::OnMouseUp() {
  dis = 0;
  if (dragged) {
    dragged = false;
    return;
  }
  if (ui::MenuSoundManager* sound = ui::MenuSoundManager::p()) sound->PlayClick(-1);
  Do();
}

// --- the detail page -------------------------------------------------------------------------------

void InboxDetailMenu::ShowDetail(const InboxPtr& message, ui::Page* back) {
  // Stored before Show because Init fills the page from it.
  inboxMessage = message;
  Show(back);
  if (engine::Animation* anim = GetComponent<engine::Animation>()) anim->Play();
}

void InboxDetailMenu::Init() {
  ui::Page::Init();
  const InboxPtr& m = inboxMessage;
  if (!m) return;
  SetText(title, m->title);
  SetText(desc, Velmo::Core::Util_old::FixMultiLineString(60, m->description));
  int n = 0;
  const int gems = m->gift.gem;
  const int coins = static_cast<int>(m->gift.coin);
  SetActive(gemRoot, gems > 0);
  if (gems > 0) {
    Place(gemRoot, {0, 0, 0});
    SetText(gemCount, std::to_string(gems));
    ++n;
  }
  SetActive(coinRoot, coins > 0);
  if (coins > 0) {
    Place(coinRoot, {0, gems > 0 ? -2.0f : 0.0f, 0});
    SetText(coinCount, std::to_string(coins));
    ++n;
  }
  SetActive(carRoot, !m->gift.car.empty());
  if (!m->gift.car.empty()) {
    Place(carRoot, {0, -2.0f * static_cast<float>(n), 0});
    detail::ShowGiftCar(carRoot.get(), m->gift.car, 300);
    ++n;
  }
  SetActive(plus0, n > 1);
  SetActive(plus1, n > 2);
  hasGift = n > 0;
  // The two buttons exclude each other: an uncollected gift shows collect, while a message without
  // a gift or already done shows ok.
  const bool offer = hasGift && !m->isDone;
  SetActive(okBtn, !offer);
  SetActive(collectBtn, offer);
  SetActive(openLinkBtn, !m->link.empty());
}

void InboxDetailMenu::Collect() {
  if (!inboxMessage || inboxMessage->isDone || collecting) return;
  // Stays set through the server call and the waits, so further taps return at the check above
  // until the routine clears it at its end.
  collecting = true;
  engine::Ref<InboxDetailMenu> self(this);
  Zandrel::SocialNetwork::CollectGift(inboxMessage, [self](const Zandrel::SocialNetwork::GiftOutcome& outcome) {
    InboxDetailMenu* page = self.get();
    if (!page) return;
    page->StartRoutine([](engine::Ref<InboxDetailMenu> me, Zandrel::SocialNetwork::GiftOutcome got) -> engine::Routine {
      if (got.coins > 0) {
        frontend::MenuHooks::AddAsset("coin", got.coins);
        co_await engine::WaitSeconds(kGiftWait);
      }
      if (got.gems > 0) {
        frontend::MenuHooks::AddAsset("gem", got.gems);
        co_await engine::WaitSeconds(kGiftWait);
      }
      if (got.granted && !got.car.empty()) {
        if (ui::MenuSoundManager* sound = ui::MenuSoundManager::p()) sound->PlayFx(4);
        if (InboxDetailMenu* p = me.get()) detail::ShowUnlockCar(p->unlockCarTemplate, p->gameObject(), got.car);
        // A short text is a code name, a longer one a whole car record.
        const nlohmann::json car = got.car.size() < 20 ? nlohmann::json(got.car) : engine::ReadJson(got.car);
        detail::GiveCar(car);
        co_await engine::WaitSeconds(kGiftWait);
      }
      if (InboxDetailMenu* p = me.get()) {
        p->collecting = false;
        p->Back();
      }
    }(self, outcome));
  });
}

void InboxDetailMenu::Read() {
  if (inboxMessage) inboxMessage->Done();
  Back();
}

void InboxDetailMenu::OpenLink() {
  if (!inboxMessage) return;
  // hasGift was set by Init. A message with a gift is not marked done here, because Collect
  // refuses a done one and the gift could no longer be taken.
  if (!hasGift) inboxMessage->Done();
  platform::AndroidBridge::CallActivity("OpenUrl", {inboxMessage->link});
}

const engine::MethodTable& InboxDetailMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("Collect", &InboxDetailMenu::Collect);
    t.Add("Read", &InboxDetailMenu::Read);
    t.Add("OpenLink", &InboxDetailMenu::OpenLink);
    return t;
  }();
  return table;
}

}  // namespace social_ui
