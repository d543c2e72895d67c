/*
 * Runs the public chat page and its message rows. GlobalChatBox joins the room in Init and leaves
 * it in OnHideMenu; in between, AddMessage makes a row for a message, fills it, picks its side and
 * appends it to the list. Rows reach the page through the shared Statics reference that Awake
 * sets, so a row can open its sender's profile. The unlock level read in Init also gates
 * SendChatMessage.
 */
#include "social_ui/global_chat_box.h"

#include "engine/pointer.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "social/game_network_social.h"
#include "social_ui/detail/view.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "ui/edit_text.h"
#include "ui/scroll_list.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;

namespace {
struct Statics {
  engine::Ref<GlobalChatBox> box;
};
Statics& St() { return engine::State<Statics>(); }
}  // namespace

void GlobalChatItemView::SetMessage(const Zandrel::ChatMessage& m) {
  message = m;
  SetText(userNameTxt, detail::Trim(m.nickName));
  SetTextMessage(m);
}

void GlobalChatItemView::SetTextMessage(const Zandrel::ChatMessage& m) { LayoutText(m.data); }

void GlobalChatItemView::SetOtherSide() {
  SetOther();
  if (auto* box = GetComponent<engine::BoxCollider2D>()) box->center.x = -box->center.x;
}

float GlobalChatItemView::GetHeight() const {
  const ui::CustomTextMesh* t = messageTxt.get();
  return h * (t ? t->transform().lossyScale().x : 1.0f) + 0.3f;
}

void GlobalChatItemView::ShowProfile() {
  if (GlobalChatBox* page = GlobalChatBox::p()) page->OpenProfile(message.accountId);
}

const engine::MethodTable& GlobalChatItemView::methods() const {
  // Built once, on the first call. The base table is fetched with a qualified call, since a
  // virtual one would re-enter this function while the static is still being initialised.
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("ShowProfile", &GlobalChatItemView::ShowProfile);
    t.Add("AccpetFriendlyMatch", &GlobalChatItemView::DoNothing);
    t.Add("CancelFriendlyMatch", &GlobalChatItemView::DoNothing);
    return t;
  }();
  return table;
}

GlobalChatBox* GlobalChatBox::p() { return St().box.get(); }
void GlobalChatBox::Awake() { St().box = this; }

void GlobalChatBox::Init() {
  ui::Page::Init();
  if (list) list->Clear();
  lastMessageTime = engine::Time::time();
  Zandrel::SocialNetwork::OpenGlobalChat();
  unlockLevel = static_cast<int>(Zandrel::GameNetwork::RemoteKeyValueInt("GlobalChatUnlockLevel"));
  // With an unlock level of 10, a level 9 player gets the locker and a level 10 player does not;
  // the room is joined in either case.
  SetActive(locker, Zandrel::GameNetwork::GetLevel() < unlockLevel);
  SetText(lockTxt, "چت عمومی در سطح " + std::to_string(unlockLevel) + " فعال می شود");
  detail::Design("GlobalChat:Show");
}

void GlobalChatBox::OnHideMenu() {
  ui::Page::OnHideMenu();
  Zandrel::SocialNetwork::CloseGlobalChat();
}

void GlobalChatBox::SendChatMessage() {
  ui::EditText* input = editText.get();
  if (!input || Zandrel::GameNetwork::GetLevel() < unlockLevel || input->inputText.empty()) return;
  Zandrel::SocialNetwork::SendGlobalMessage(input->inputText);
  input->SetText("");
  if (list) list->SetScrollEnd(true);
  detail::Design("GlobalChat:SendMessage");
}

void GlobalChatBox::SendFriendlyMatchRequest() { detail::Toast("در دست تعمیر"); }

void GlobalChatBox::AddMessage(const Zandrel::ChatMessage& message) {
  engine::Object* o = chatMessageViewTemplate.Instantiate();
  GlobalChatItemView* bubble = o ? o->GetComponent<GlobalChatItemView>() : nullptr;
  if (!bubble) return;
  bubble->SetMessage(message);
  if (message.accountId == Zandrel::GameNetwork::GetAccountId())
    bubble->SetMine();
  else
    bubble->SetOtherSide();
  ui::ListVertical* l = list.get();
  if (!l) return;
  l->AddItem(o, bubble->GetHeight());
  // lastMessageTime holds the moment Init ran, so a row arriving in the first half second, 0.3 s
  // in for example, scrolls the list down. Later ones do so only when it is at its end, which
  // leaves a reader of older lines in place.
  if (l->isScrolledEnd() || engine::Time::time() - lastMessageTime < 0.5f) l->SetScrollEnd(true);
}

// The id is taken by value, so it does not depend on the row whose message it came from.
void GlobalChatBox::OpenProfile(std::string id) {
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
  Hide();
}

const engine::MethodTable& GlobalChatBox::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("SendChatMessage", &GlobalChatBox::SendChatMessage);
    t.Add("SendFriendlyMatchRequest", &GlobalChatBox::SendFriendlyMatchRequest);
    return t;
  }();
  return table;
}

}  // namespace social_ui
