/*
 * Runs the club section's tabs and the player's own club page, and feeds the chat list from club
 * events. ClubMenu remembers the shown tab by its handler name, so a refresh can send that name
 * back to itself and reopen the same tab. MyClubPage::Awake installs the event handler on
 * ClubNetwork; the handler's callbacks find the page through p() and turn events into row changes,
 * header updates and badge counts. Chat rows come from MakeRow, both for new messages and for
 * older pages loaded while scrolling. The id stored under kLastSeen ties the visible list to the
 * unread count.
 */
#include "social_ui/club_menu.h"

#include <algorithm>

#include "campaign/daily_car_mission_manager.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/prefs.h"
#include "frontend/first_menu.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "race/game_property.h"
#include "race/universal_game_mnager.h"
#include "social/game_network_social.h"
#include "social_ui/club_chat_rows.h"
#include "social_ui/club_pages.h"
#include "social_ui/detail/view.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "ui/btn.h"
#include "ui/budget_count.h"
#include "ui/edit_text.h"
#include "ui/main_menu_camera.h"
#include "ui/message_window.h"
#include "ui/push_btn.h"
#include "ui/scroll_list.h"
#include "ui/tutorial_manager.h"
#include "vehicle/car.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;
using detail::Toast;
using Zandrel::Club;
using Zandrel::ClubNetwork;
using UserType = Club::ClubUser::Type;

namespace {

// Kept as Refs, so p() can yield null; the callers in this namespace test the pointer before using
// it.
struct Statics {
  engine::Ref<ClubMenu> clubMenu;
  engine::Ref<MyClubPage> myClubPage;
};
Statics& St() { return engine::State<Statics>(); }

// A player without an entry in the club counts as not admin, because me() is then empty.
bool IsAdmin(const Club& club) {
  const auto me = club.me();
  return me && me->type() == UserType::Admin;
}
// Counts join requests still waiting, for the admin's badge and the unread total.
int PendingCount(const Club& club) {
  const auto members = club.members();
  return static_cast<int>(
      std::count_if(members.begin(), members.end(), [](const Club::ClubUser& u) { return u.type() == UserType::Pending; }));
}
// The order decides how the tab buttons overlap: Tab's callers give the shown tab 10 and its
// neighbours 9 or 8.
void SetButtonSprite(const engine::Ref<ui::BTN>& b, const std::shared_ptr<const engine::Sprite>& sprite, int order) {
  if (ui::BTN* btn = b.get()) {
    btn->SetTexture(sprite);
    btn->SetTextureOrder(order);
  }
}

}  // namespace

// --- ClubMenu ----------------------------------------------------------------------------------

ClubMenu* ClubMenu::p() { return St().clubMenu.get(); }

// The page's Awake is called here so that its event handler is installed along with the menu.
// Should it run again for the page itself, the handler_ test makes that second call do nothing.
void ClubMenu::Awake() {
  St().clubMenu = this;
  if (MyClubPage* page = myClubPage.get()) page->Awake();
}

// Entry work for the menu: camera, current tab, then the prompts that depend on how the player got
// here.
void ClubMenu::Init() {
  ui::Page::Init();
  if (engine::Camera* c = camera.get()) ui::MainMenuCamera::SetCamera(c, 10.0f);
  UpdateView();
  // The daily mission window is offered just after a race. The flag is cleared below, otherwise
  // each later opening of this menu would offer it again.
  if (frontend::FirstMenu::returninFromGame())
    if (campaign::DailyCarMissionManager* missions = campaign::DailyCarMissionManager::p()) missions->ShowIfNeed();
  frontend::FirstMenu::returninFromGame() = false;
  // Opening the menu is what the unlock hint asks for, so it is marked as shown here if it was
  // still open.
  if (ui::TutorialManager* hints = ui::TutorialManager::p())
    if (auto* hint = hints->GetState("clubUnlock_FirstNenu"); hint && !hint->shown) hint->SetShowed(true);
}

// Brings buttons and tab in line with membership. The create and my-club buttons exclude each
// other: one is shown without a club, the other with one.
void ClubMenu::UpdateView() {
  const auto club = ClubNetwork::GetClub();
  if (club) {
    if (createClubBTN) createClubBTN->gameObject().SetActive(false);
    if (myClubBTN) myClubBTN->gameObject().SetActive(true);
    // A pending player whose remembered tab is my-club goes to search instead. Sending
    // ShowMyClubTab would hide this menu and open the club details, since that handler treats
    // pending players so.
    const auto me = club->me();
    if (me && me->type() == UserType::Pending && showingTabFun == "ShowMyClubTab")
      ShowSearchTab();
    else
      gameObject().SendMessage(showingTabFun);
  } else {
    // Without a club there is no own page to show. Tab also overwrites showingTabFun here, so the
    // menu stays on search at later refreshes until another tab is chosen.
    if (createClubBTN) createClubBTN->gameObject().SetActive(true);
    if (myClubBTN) myClubBTN->gameObject().SetActive(false);
    ShowSearchTab();
  }
}

// Common path of the three tab handlers. The name is stored first for UpdateView; it must be one
// registered in methods(), as it is sent as a message later. The three numbers are button orders
// and shown picks the page: 0 search, 1 my club, 2 leaderboard. ShowLeaderboardTap, for example,
// passes 8, 9, 10 and 2, so its button gets the highest order and the active sprite while the
// other two pages are hidden.
void ClubMenu::Tab(const std::string& name, int search, int myClub, int leaderboard, int shown) {
  showingTabFun = name;
  SetButtonSprite(searchBTN, shown == 0 ? activeBtn : inactiveBtn, search);
  SetButtonSprite(myClubBTN, shown == 1 ? activeBtn : inactiveBtn, myClub);
  // The create button follows the my-club state because it stands in for that button when the
  // player has no club.
  SetButtonSprite(createClubBTN, shown == 1 ? activeBtn : inactiveBtn, 9);
  SetButtonSprite(leaderboardBTN, shown == 2 ? activeBtn : inactiveBtn, leaderboard);
  if (SearchClubPage* s = searchClubPage.get()) shown == 0 ? s->Show() : s->Hide();
  if (MyClubPage* m = myClubPage.get()) shown == 1 ? m->Show() : m->Hide();
  if (ClubLeaderboardPage* l = clubLeaderboardPage.get()) shown == 2 ? l->Show() : l->Hide();
}

void ClubMenu::ShowSearchTab() { Tab("ShowSearchTab", 10, 9, 8, 0); }

// A pending player sees the club's details page in place of the chat. Tab is skipped then, so
// showingTabFun keeps its former value.
void ClubMenu::ShowMyClubTab() {
  if (const auto club = ClubNetwork::GetClub()) {
    if (const auto me = club->me(); me && me->type() == UserType::Pending) {
      ShowClubDetails(club->id());
      return;
    }
  }
  Tab("ShowMyClubTab", 9, 10, 8, 1);
}

void ClubMenu::ShowLeaderboardTap() { Tab("ShowLeaderboardTap", 8, 9, 10, 2); }

// Hides this menu first and passes itself on as the page to return to; ShowProfile and CreateClub
// do the same.
void ClubMenu::ShowClubDetails(std::string id) {
  Hide();
  if (ShowClubDetailsMenu* details = showClubDetailsMenu.get()) details->ShowClub(this, id);
}

void ClubMenu::ShowProfile(std::string id) {
  Hide();
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
}

void ClubMenu::CreateClub() {
  Hide();
  if (CreateClubMenu* create = createClubMenu.get()) create->Show(this);
}

// Recounts on closing, so the badge in the first menu shows the current number.
void ClubMenu::OnHideMenu() {
  if (MyClubPage* page = myClubPage.get()) page->UpdateBudgest();
}

// Peels off one layer at a time: an open settings view closes first, then a waiting friendly race
// refuses to leave, and after those the page goes back as usual.
void ClubMenu::Back() {
  MyClubPage* page = myClubPage.get();
  if (page && page->notifSettingsView && page->notifSettingsView->visible) {
    page->notifSettingsView->Hide();
    return;
  }
  // Leaving is refused until HideFriendlyMatchDarker clears this flag.
  if (page && page->friendlyMatchRequested) {
    Toast(kWaitingToast);
    return;
  }
  ui::Page::Back();
}

void ClubMenu::OnFrame() {
  ui::Page::OnFrame();
  // The leave key asks first, as the details page's leave button does.
  if (!visible || !engine::Input::GetKeyUp("l") || !ClubNetwork::HasClub()) return;
  if (ui::MessageWindow* window = ui::MessageWindow::p()) {
    window->Show(ui::MessageWindow::MessageWindowType::yes_no, kLeaveQuestion);
    // The two answers are handler names looked up in methods(), so they must match the entries
    // there.
    window->SetYesNoBtn("", "", &gameObject(), "Leave_Yes", "Leave_No");
  }
}

// The club is fetched again, since membership may have changed while the question was open. The
// callbacks capture nothing and so do not depend on this menu still existing.
void ClubMenu::Leave_Yes() {
  const auto club = ClubNetwork::GetClub();
  if (!club) return;
  club->Leave([] { Toast("کلوب ترک شد"); }, [](Zandrel::ClubErrors) { Toast("خطا در ترک کلوب"); });
}

void ClubMenu::Leave_No() { Toast("لغو در ترک کلوب"); }

// Names that messages and dialog buttons can call. The table is built once, on the first call, on
// top of the page's own.
const engine::MethodTable& ClubMenu::methods() const {
  static const engine::MethodTable table = [this] {
    // The qualified call runs the base version. A plain methods() would dispatch back into this
    // function while its static is still being initialised.
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowSearchTab", &ClubMenu::ShowSearchTab);
    t.Add("ShowMyClubTab", &ClubMenu::ShowMyClubTab);
    t.Add("ShowLeaderboardTap", &ClubMenu::ShowLeaderboardTap);
    t.Add("CreateClub", &ClubMenu::CreateClub);
    t.Add("ShowClubDetails", &ClubMenu::ShowClubDetails);
    t.Add("ShowProfile", &ClubMenu::ShowProfile);
    t.Add("Leave_Yes", &ClubMenu::Leave_Yes);
    t.Add("Leave_No", &ClubMenu::Leave_No);
    return t;
  }();
  return table;
}

// --- NotificationSettingsView ------------------------------------------------------------------

void NotificationSettingsView::Show() {
  visible = true;
  SetActive(View, true);
  UpdateView();
}

// Clearing visible matters beyond this view: ClubMenu::Back tests it to decide what to close.
void NotificationSettingsView::Hide() {
  visible = false;
  SetActive(View, false);
}

// Reads the switches from the club and leaves them as they are when there is none.
void NotificationSettingsView::UpdateView() {
  const auto club = ClubNetwork::GetClub();
  if (!club) return;
  if (cbNewMessage) cbNewMessage->SetValue(club->newMessageNotif_enable());
  if (cbNewFriendlyMatch) cbNewFriendlyMatch->SetValue(club->newFriendlyMatchNotif_enable());
  if (cbNewMember) cbNewMember->SetValue(club->admin_newPendingNotif_enable());
  // The cover over the new-member switch is lifted for admins, matching the test in
  // ToggleNewMember.
  SetActive(newMemberHider, !IsAdmin(*club));
}

// Flips the club's value, then reads it back, so the check box shows what the club holds and not
// merely what was tapped.
void NotificationSettingsView::ToggleNewMessage() {
  if (const auto club = ClubNetwork::GetClub()) club->newMessageNotif_enable(!club->newMessageNotif_enable());
  UpdateView();
}

void NotificationSettingsView::ToggleNewFriendlyMatch() {
  if (const auto club = ClubNetwork::GetClub())
    club->newFriendlyMatchNotif_enable(!club->newFriendlyMatchNotif_enable());
  UpdateView();
}

// Checks for admin here as well, so the rule does not depend on the cover alone.
void NotificationSettingsView::ToggleNewMember() {
  const auto club = ClubNetwork::GetClub();
  if (!club || !IsAdmin(*club)) return;
  club->admin_newPendingNotif_enable(!club->admin_newPendingNotif_enable());
  UpdateView();
}

const engine::MethodTable& NotificationSettingsView::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("ToggleNewMessage", &NotificationSettingsView::ToggleNewMessage);
    t.Add("ToggleNewFriendlyMatch", &NotificationSettingsView::ToggleNewFriendlyMatch);
    t.Add("ToggleNewMember", &NotificationSettingsView::ToggleNewMember);
    return t;
  }();
  return table;
}

// --- MyClubPage --------------------------------------------------------------------------------

MyClubPage* MyClubPage::p() { return St().myClubPage.get(); }

// handler_ doubles as the mark that this already ran, so the call from ClubMenu::Awake and another
// one install a single handler.
void MyClubPage::Awake() {
  if (handler_) return;
  St().myClubPage = this;
  handler_ = std::make_unique<MyClubEventsHandler>();
  // ClubNetwork gets a raw pointer while handler_ keeps ownership, so OnDestroy has to take it
  // back before the handler dies.
  ClubNetwork::SetClubEventHandler(handler_.get());
  UpdateBudgest();
}

void MyClubPage::OnDestroy() {
  // Clears the slot just when it still holds this page's handler; one installed later by another
  // page stays in place.
  if (handler_ && ClubNetwork::GetClubEventHandler() == handler_.get()) ClubNetwork::SetClubEventHandler(nullptr);
  if (subscribed_ && textInput) textInput->onTextEditEnd.Unsubscribe(editSubscription_);
}

// The view is activated before the list is filled because AddMessage makes rows for an active view
// and nothing else.
void MyClubPage::Show() {
  SetActive(view, true);
  if (ui::EditText* input = textInput.get(); input && !subscribed_) {
    // The callback holds a Ref and tests it, as the text field may fire after the page is gone.
    engine::Ref<MyClubPage> self(this);
    editSubscription_ = static_cast<int>(input->onTextEditEnd.Subscribe([self](const std::string& text) {
      if (MyClubPage* page = self.get()) page->TextInput_onTextEditEnd(text);
    }));
    subscribed_ = true;
  }
  UpdateView();
  // Page 1 is what FillChatList loads, so paging back has to restart from there.
  lazyLoadPage = 1;
  FillChatList();
  // The stored value defaults to true, so the notification switches open by themselves on the
  // first visit and later by button.
  if (Zandrel::GameNetwork::GetBoolean("FirstShowClub", true)) {
    ShowNotifSettingsView();
    Zandrel::GameNetwork::SetBoolean("FirstShowClub", false);
  }
}

// Ends the subscription too, and resets the flag so that the next Show can subscribe again.
void MyClubPage::Hide() {
  SetActive(view, false);
  if (subscribed_ && textInput) textInput->onTextEditEnd.Unsubscribe(editSubscription_);
  subscribed_ = false;
}

void MyClubPage::UpdateView() {
  const auto club = ClubNetwork::GetClub();
  if (!club || !p()) return;
  SetText(nameTxt, club->name());
  SetText(membersCountTxt, std::to_string(club->membersCount()) + "/" + std::to_string(Club::maxClubMembers));
  SetText(trophySumTxt, std::to_string(club->trophy()));
  if (ProfileImageViewer* v = imageViewer.get()) v->SetAvatar(club->avatar());
  // Join requests concern private clubs, where a new player waits for acceptance, and an admin
  // decides on them.
  if (IsAdmin(*club) && club->type() == Zandrel::ClubData::Type::Private) {
    SetActive(pendingUsersBTN, true);
    if (ui::SimpleBudget* b = pendingUsersBudget.get()) b->SetCount(PendingCount(*club));
  } else {
    SetActive(pendingUsersBTN, false);
  }
  UpdateBudgest();
}

// Messages after the last seen one, plus waiting join requests if the player is admin. Although it
// is a getter, it may write kLastSeen.
int MyClubPage::GetBoudgetCount() {
  const auto club = ClubNetwork::GetClub();
  if (!club || !club->me()) return 0;
  const std::string last = engine::PlayerPrefs::GetString(kLastSeen, "");
  auto chats = club->chats();
  std::reverse(chats.begin(), chats.end());  // oldest first
  int count = 0;
  const auto seen = std::find_if(chats.begin(), chats.end(), [&](const Club::ChatPtr& c) { return c->id() == last; });
  // The stored id is unknown on a first run or when that message is gone from the list. The newest
  // message then becomes the last seen one and the count starts at 0, rather than counting the
  // whole history as unread.
  if (seen == chats.end()) {
    if (!chats.empty()) engine::PlayerPrefs::SetString(kLastSeen, chats.back()->id());
  } else {
    // With five chats and the last seen at index 2, this is 5 - 2 - 1 = 2, the messages at 3 and
    // 4.
    count = static_cast<int>(chats.end() - seen) - 1;
  }
  if (IsAdmin(*club)) count += PendingCount(*club);
  return count;
}

void MyClubPage::UpdateBudgest() {
  const int count = GetBoudgetCount();
  if (ui::SimpleBudget* b = unreadCountInMyClub.get()) b->SetCount(count);
  // 99 is written as it is and 100 becomes "99+"; the badge inside the club gets the plain number.
  if (ui::BudgetCount* b = unreadCountInFirstMenu.get()) b->Set(count < 100 ? std::to_string(count) : "99+");
}

// Returns null and leaves height untouched for kinds without a row. LazyLoad passes withResultRows
// as false, so MatchResult messages get rows through AddMessage alone.
engine::Object* MyClubPage::MakeRow(const Club::ChatPtr& message, float& height, bool withResultRows) {
  using Type = Club::ChatMessage::Type;
  const Type type = message->type();
  if (type == Type::Text) {
    engine::Object* o = chatItemTemplate.Instantiate();
    ClubChatItemView* row = o ? o->GetComponent<ClubChatItemView>() : nullptr;
    if (!row) return o;
    // Own messages are told apart by account id, which sets the side of the bubble.
    if (message->accountId() == Zandrel::GameNetwork::GetAccountId())
      row->SetMine();
    else
      row->SetOther();
    row->SetMessage(message);
    height = row->GetHeight();
    return o;
  }
  if (type == Type::RequestMatch || (withResultRows && type == Type::MatchResult)) {
    engine::Object* o = matchResultItemTemplate.Instantiate();
    if (MatchResultChatMessage* row = o ? o->GetComponent<MatchResultChatMessage>() : nullptr)
      row->SetMessage(type, message);
    height = kMatchRowHeight;
    return o;
  }
  return nullptr;
}

// With the view active, the message gets its row and counts as seen at once. With it hidden,
// kLastSeen stays put, so the recount below shows the message as unread.
void MyClubPage::AddMessage(const Club::ChatPtr& message, bool gotoEnd) {
  if (message && view && view->activeInHierarchy()) {
    float height = 0;
    if (engine::Object* row = MakeRow(message, height, true); row && chatList) chatList->AddItem(row, height);
    if (gotoEnd && chatList) chatList->SetScrollEnd(true);
    engine::PlayerPrefs::SetString(kLastSeen, message->id());
  }
  UpdateBudgest();
}

// Rebuilds the list from the newest page. That page runs from oldest to newest, so the last
// AddMessage leaves the newest id in kLastSeen.
void MyClubPage::FillChatList() {
  if (chatList) chatList->Clear();
  const auto club = ClubNetwork::GetClub();
  if (club)
    for (const auto& message : club->GetChats(1, kPerPage)) AddMessage(message, false);
  if (chatList) chatList->SetScrollEnd(false);
  // Lets Update page back again, even if an earlier LazyLoad had reached the start of the history.
  readMoreOnChat = true;
}

// Called each frame by Update while readMoreOnChat holds; it loads one page per call and waits
// while the scroll value is 1 or more.
void MyClubPage::LazyLoad() {
  ui::ListVertical* list = chatList.get();
  if (!list || list->GetScroll() >= 1.0f) return;
  const auto club = ClubNetwork::GetClub();
  if (!club) return;
  // After FillChatList the value is 1, so the first load asks for page 2, the 30 messages before
  // those on screen.
  lazyLoadPage += 1;
  const auto older = club->GetChats(lazyLoadPage, kPerPage);
  // An empty page means the history is used up, so polling stops until the list is filled anew.
  if (older.empty()) {
    readMoreOnChat = false;
    return;
  }
  // Inserted newest first at the top, so the whole list stays oldest first.
  for (auto it = older.rbegin(); it != older.rend(); ++it) {
    float height = 0;
    if (engine::Object* row = MakeRow(*it, height, false)) list->InsertItem(row, height, 0);
  }
}

void MyClubPage::Update() {
  if (readMoreOnChat && view && view->activeInHierarchy()) LazyLoad();
}

// Rows are found by message id, in either kind of row.
void MyClubPage::RemoveChatItem(const Club::ChatPtr& message) {
  ui::ListVertical* list = chatList.get();
  if (!list || !message) return;
  for (size_t i = 0; i < list->items.size(); ++i) {
    engine::Object* o = list->items[i].item.get();
    if (!o) continue;
    const ClubChatItemView* text = o->GetComponent<ClubChatItemView>();
    const MatchResultChatMessage* match = o->GetComponent<MatchResultChatMessage>();
    const bool shows = (text && text->item && text->item->id() == message->id()) ||
                       (match && match->chatItem && match->chatItem->id() == message->id());
    if (shows) {
      // Removing shifts the later entries, so the loop must end here.
      list->RemoveItemIndex(static_cast<int>(i));
      return;
    }
  }
}

// Applies to race rows. Setting the message again with its new type lets the same row change from
// the waiting request to the players' outcome, without losing its place.
void MyClubPage::EditMessage(const Club::ChatPtr& message) {
  ui::ListVertical* list = chatList.get();
  if (!list || !message) return;
  for (const auto& entry : list->items) {
    engine::Object* o = entry.item.get();
    MatchResultChatMessage* match = o ? o->GetComponent<MatchResultChatMessage>() : nullptr;
    if (match && match->chatItem && match->chatItem->id() == message->id()) {
      match->SetMessage(message->type(), message);
      return;
    }
  }
}

// The passed text is ignored; SendChatMessage reads the field itself, so finishing an edit and
// pressing send share one path.
void MyClubPage::TextInput_onTextEditEnd(std::string) { SendChatMessage(); }

void MyClubPage::SendChatMessage() {
  ui::EditText* input = textInput.get();
  if (!input) return;
  const auto club = ClubNetwork::GetClub();
  if (club && !input->inputText.empty()) {
    club->SendChatMessage(input->inputText);
    detail::Design("Club:Message");
  }
  // The field is emptied even when nothing was sent.
  input->SetText("");
}

// Blocks the page first, then prepares the race and sends the request. The wait ends when
// HideFriendlyMatchDarker is called.
void MyClubPage::SendFriendlyMatchRequest() {
  ShowFriendlyMatchDarker();
  frontend::MenuManager* menu = frontend::MenuManager::p();
  const nlohmann::json* record = menu ? menu->GetCurrentCarData() : nullptr;
  // A copy, so the score added below goes into the request and not into the menu's own car record.
  // With no car data an empty object is sent.
  nlohmann::json car = record ? *record : nlohmann::json::object();
  if (menu && menu->currentCar) car["score"] = static_cast<int>(menu->currentCar->score);
  race::GameProperty gp;
  gp.type = race::GameProperty::GameType::onlineFriendly;
  gp.targetLaps = 1;
  // The race settings are stored before the request goes out, so they are in place when a match
  // answers it.
  race::UniversalGameMnager::_gameProperty() = gp;
  detail::Design("Club:FriendlyMatch");
  if (textInput) textInput->SetText("");
  Zandrel::SocialNetwork::MatchClan(0, 0, car, {}, Zandrel::MatchType::MatchRequest);
}

// Flag and overlay change together here and in HideFriendlyMatchDarker; ClubMenu::Back relies on
// the flag.
void MyClubPage::ShowFriendlyMatchDarker() {
  friendlyMatchRequested = true;
  SetActive(friendlyMatchDarker, true);
}

void MyClubPage::HideFriendlyMatchDarker() {
  friendlyMatchRequested = false;
  SetActive(friendlyMatchDarker, false);
}

void MyClubPage::ShowOnFriendlyMatch() { Toast(ClubMenu::kWaitingToast); }

void MyClubPage::ShowMyClubDetails() {
  const auto club = ClubNetwork::GetClub();
  if (ClubMenu* menu = ClubMenu::p(); menu && club) menu->ShowClubDetails(club->id());
}

// The menu hides itself and is handed on as the page to return to.
void MyClubPage::ShowPendings() {
  ClubMenu* menu = ClubMenu::p();
  if (menu) menu->Hide();
  if (ShowPendingUsersMenu* pending = showPendingusersMenu.get()) pending->Show(menu);
}

void MyClubPage::ShowNotifSettingsView() {
  NotificationSettingsView* v = notifSettingsView.get();
  if (!v) return;
  // The same button opens and closes the settings.
  v->visible ? v->Hide() : v->Show();
}

// Handlers that buttons of this page reach by name.
const engine::MethodTable& MyClubPage::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("SendChatMessage", &MyClubPage::SendChatMessage);
    t.Add("SendFriendlyMatchRequest", &MyClubPage::SendFriendlyMatchRequest);
    t.Add("ShowOnFriendlyMatch", &MyClubPage::ShowOnFriendlyMatch);
    t.Add("ShowMyClubDetails", &MyClubPage::ShowMyClubDetails);
    t.Add("ShowPendings", &MyClubPage::ShowPendings);
    t.Add("ShowNotifSettingsView", &MyClubPage::ShowNotifSettingsView);
    return t;
  }();
  return table;
}

// --- club events -------------------------------------------------------------------------------

namespace {
// Events can arrive when no page exists, hence the lookup on each call.
void Refresh() {
  if (MyClubPage* page = MyClubPage::p()) page->UpdateView();
}
// When the user concerned is the player, the menu is refreshed too: with the club gone,
// ClubMenu::UpdateView drops back to search.
void RefreshAndFallBack(const Club::ClubUser& user) {
  Refresh();
  if (user.account_id() == Zandrel::GameNetwork::GetAccountId())
    if (ClubMenu* menu = ClubMenu::p()) menu->UpdateView();
}
}  // namespace

void MyClubPage::MyClubEventsHandler::OnAddMember(const Club::ClubUser&) { Refresh(); }
void MyClubPage::MyClubEventsHandler::OnAcceptMember(const Club::ClubUser&) { Refresh(); }
void MyClubPage::MyClubEventsHandler::OnLeftMember(const Club::ClubUser& user) { RefreshAndFallBack(user); }
void MyClubPage::MyClubEventsHandler::OnIgnoreMember(const Club::ClubUser& user) { RefreshAndFallBack(user); }
void MyClubPage::MyClubEventsHandler::OnChangeMemberData(const Club::ClubUser&) { Refresh(); }
void MyClubPage::MyClubEventsHandler::OnChangeClubInfo(const Club&) { Refresh(); }
void MyClubPage::MyClubEventsHandler::OnRemoveMember(const Club::ClubUser&) { Refresh(); }
// A new message also scrolls the list to its end, unlike the messages added by FillChatList.
void MyClubPage::MyClubEventsHandler::OnReceivedChatMessage(const Club::ChatPtr& message) {
  if (MyClubPage* page = MyClubPage::p()) page->AddMessage(message, true);
}
// The row goes first, then UpdateView recounts the badges, as the removed message may have been an
// unread one.
void MyClubPage::MyClubEventsHandler::OnRemoveChatMessage(const Club::ChatPtr& message) {
  if (MyClubPage* page = MyClubPage::p()) {
    page->RemoveChatItem(message);
    page->UpdateView();
  }
}
void MyClubPage::MyClubEventsHandler::OnEditMessage(const Club::ChatPtr& message) {
  if (MyClubPage* page = MyClubPage::p()) page->EditMessage(message);
}

}  // namespace social_ui
