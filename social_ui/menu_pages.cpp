/*
 * Builds the social pages of the menu scene in code: objects, components and the references
 * between them. Each builder creates its pages asleep, fills in their fields and only then wakes
 * them, so start-up code finds the references in place. Rows that a list makes again and again are
 * given as templates holding a function that builds one. Profiles are built first because the
 * club, chat and leaderboard builders link to that page; the finished pages are then hung on the
 * hub and other menus found in the scene. InstallSocialMenuPages ties all this to the loading of
 * the menu scene.
 */
#include "social_ui/menu_pages.h"

#include <string>

#include "engine/animation.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/match_online_menu.h"
#include "frontend/online_league_manager.h"
#include "garage/car_logo_name_viewer.h"
#include "garage/car_shop_menu.h"
#include "social_ui/club_chat_rows.h"
#include "social_ui/club_menu.h"
#include "social_ui/club_pages.h"
#include "social_ui/global_chat_box.h"
#include "social_ui/inbox_menus.h"
#include "social_ui/invite_menu.h"
#include "social_ui/leaderboard_menus.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "ui/btn.h"
#include "ui/budget_count.h"
#include "ui/custom_text_mesh.h"
#include "ui/edit_text.h"
#include "ui/scene_build.h"
#include "ui/scroll_list.h"
#include "ui/seek_bar.h"
#include "ui/shadow_text.h"
#include "ui/push_btn.h"
#include "ui/step_list.h"

namespace social_ui {

namespace {

using ui::build::Box;
using ui::build::Child;
using ui::build::Clips;
using ui::build::Mesh;
using ui::build::Shadow;
using ui::build::SleepingPage;
using ui::build::Sprite;
using ui::build::Text;
using ui::build::Wake;

// The text child is made before the EditText component is added, so it already exists when the
// component is created.
ui::EditText* Edit(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  Text(o, "Text");
  return o->AddComponent<ui::EditText>();
}
ui::ListVertical* VList(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  auto* list = o->AddComponent<ui::ListVertical>();
  // Items go under a child of their own, so the list's object and its contents can be moved
  // separately.
  list->rootView = Child(o, "Items");
  list->width = 10.0f;
  return list;
}
ui::SimpleBudget* Badge(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  auto* badge = o->AddComponent<ui::SimpleBudget>();
  badge->txt = Shadow(o, "Count");
  return badge;
}
// The renderer is put on the same object before the viewer, so the viewer has one beside it from
// its creation.
ProfileImageViewer* Avatar(engine::Object* parent, const std::string& name = "Avatar") {
  engine::Object* o = Child(parent, name);
  o->AddComponent<engine::Renderer>();
  return o->AddComponent<ProfileImageViewer>();
}
// A car picture and its badge under the parent.
engine::Renderer* CarPicture(engine::Object* parent, const std::string& name) {
  return Child(parent, name)->AddComponent<engine::Renderer>();
}
garage::CarLogoNameViewer* CarLogo(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  auto* logo = o->AddComponent<garage::CarLogoNameViewer>();
  logo->logoRenderer = Sprite(o, "Logo");
  logo->nameText = Shadow(o, "Name");
  logo->scoreTxt = Shadow(o, "Score");
  // Both effects start switched off, which is what the false passed to Child means throughout
  // these builders.
  logo->InfinityFuelProgress = Child(o, "InfinityFuel", false);
  logo->upgradeEffect = Child(o, "UpgradeEffect", false);
  return logo;
}
// A gift's icon: its count and, for the car, the picture on the child "image".
engine::Object* GiftRoot(engine::Object* parent, const std::string& name, ui::CustomTextMesh** count) {
  // The icon starts off and is lit by the view that knows the gift. A null `count` marks the car,
  // which gets a picture in place of a number.
  engine::Object* o = Child(parent, name, false);
  if (count) *count = Text(o, "Count");
  else
    Child(o, "image")->AddComponent<engine::Renderer>();
  return o;
}
// The gem, coin and car gifts of a message or prize and the pluses between them.
template <class T>
void Gifts(T* view, engine::Object* parent) {
  // GiftRoot writes its new text into this one variable, so it has to be read before the next call
  // overwrites it. T needs the same gift fields as LeaguePrizeRow, whose Init lights the roots and
  // the pluses.
  ui::CustomTextMesh* count = nullptr;
  view->gemRoot = GiftRoot(parent, "Gem", &count);
  view->gemCount = count;
  view->coinRoot = GiftRoot(parent, "Coin", &count);
  view->coinCount = count;
  view->carRoot = GiftRoot(parent, "Car", nullptr);
  view->plus0 = Child(parent, "Plus0", false);
  view->plus1 = Child(parent, "Plus1", false);
}

// The won-car pop-up; it removes itself after its time.
engine::ObjectTemplate UnlockCarPopup() {
  return engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("UnlockCar");
    o->AddComponent<garage::UnlockCarView>()->carPlane = Child(o, "Plane")->AddComponent<engine::Renderer>();
    return o;
  });
}

// Keeps the pointer, not a copy of the text, so the name must outlive the template; string
// literals do.
engine::ObjectTemplate Named(const char* name) {
  return engine::ObjectTemplate([name] { return engine::Object::Create(name); });
}

// --- the chat rows -------------------------------------------------------------------------

void FillBubble(ClubChatItemView* row, engine::Object* o) {
  // Shared by the club chat, the match requests and the global chat, whose row types all convert
  // to ClubChatItemView. Parents are stored first, because the later lines read them back from the
  // row to attach their children.
  row->rootView = Child(o, "Root");
  engine::Object* root = row->rootView.get();
  row->textMessageView = Child(root, "Text");
  // A bubble starts as a plain text message: the text half is on and the friendly-match half off.
  // The car, the second bubble and both buttons hang under the match half and so appear and vanish
  // with it.
  row->requestFriendlyMatchView = Child(root, "Request", false);
  row->carDataArea = Child(row->requestFriendlyMatchView.get(), "Car");
  row->userNameTxt = Text(root, "Name");
  row->messageTxt = Text(row->textMessageView.get(), "Message");
  row->timeTxt = Text(root, "Time");
  row->dialougBg = Sprite(root, "Bubble");
  row->friendlyMatchDialougeBg = Sprite(row->requestFriendlyMatchView.get(), "Bubble");
  row->imageViewer = Avatar(root);
  row->otherDialougeBg = engine::Color(0.85f, 0.9f, 1.0f, 1.0f);
  // Cancel and accept both start hidden, so a request shows neither button until one is switched
  // on.
  row->cancelFriendlyMatchRequestBTN = Child(row->requestFriendlyMatchView.get(), "Cancel", false);
  row->acceptFriendlyMatchRequestBTN = Child(row->requestFriendlyMatchView.get(), "Accept", false);
  row->carImge = CarPicture(row->carDataArea.get(), "CarImage");
  row->carLogo = CarLogo(row->carDataArea.get(), "CarLogo");
}

engine::ObjectTemplate ChatRow() {
  return engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("ChatRow");
    // The component is added first and then given its own object as the place to build the bubble
    // in.
    FillBubble(o->AddComponent<ClubChatItemView>(), o);
    return o;
  });
}

engine::ObjectTemplate MatchRow() {
  return engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("MatchRow");
    auto* row = o->AddComponent<MatchResultChatMessage>();
    // The row has two faces, the open request and the finished result, and starts on the request.
    row->requestMatch = Child(o, "Request");
    row->resultMatch = Child(o, "Result", false);
    engine::Object* result = row->resultMatch.get();
    // One pass per player: slot 0 and slot 1 get the same set of parts, told apart by the number
    // at the end of the child's name, such as "Car0" and "Car1".
    for (int i = 0; i < 2; ++i) {
      const std::string slot = std::to_string(i);
      row->carImges[i] = CarPicture(result, "Car" + slot);
      row->recordTxts[i] = Shadow(result, "Outcome" + slot);
      row->nameTxts[i] = Text(result, "Name" + slot);
      row->profileImages[i] = Avatar(result, "Avatar" + slot);
      row->WinMedals[i] = Child(result, "Medal" + slot, false);
      row->carLogoes[i] = CarLogo(result, "CarLogo" + slot);
    }
    row->timeTxt = Text(result, "Time");
    // The request face holds a complete chat bubble on an object of its own, so the match row
    // reuses the chat layout and only keeps a reference to it.
    engine::Object* bubbleObj = Child(row->requestMatch.get(), "Bubble");
    auto* bubble = bubbleObj->AddComponent<MatchRequestChatItemView>();
    FillBubble(bubble, bubbleObj);
    row->_matchRequestChatItemView = bubble;
    return o;
  });
}

engine::ObjectTemplate MemberRow() {
  return engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("MemberRow");
    auto* row = o->AddComponent<ClubMemberItemView>();
    row->view = Child(o, "View");
    // The parts hang under View rather than on the row itself, so the clip added below moves them
    // all together.
    engine::Object* v = row->view.get();
    row->rankTxt = Text(v, "Rank");
    row->trophyTxt = Text(v, "Trophy");
    row->nameText = Text(v, "Name");
    row->levelTxt = Text(v, "Level");
    row->memberTypeTxt = Text(v, "Type");
    row->onlineCB = Box(v, "Online");
    row->rowBG = Sprite(v, "Background");
    row->myColor = engine::Color(1.0f, 0.85f, 0.4f, 1.0f);
    row->profileImageViewer = Avatar(v);
    // Remove and the admin sign start off, so a freshly made row looks like that of an ordinary
    // member.
    row->removeBTN = Child(v, "Remove", false);
    row->adminSign = Child(v, "Admin", false);
    row->adminColor = engine::Color(1.0f, 0.8f, 0.2f, 1.0f);
    row->pendingColor = engine::Color(0.6f, 0.6f, 0.6f, 1.0f);
    Clips(v, {"ShowRow"}, 0.5f);
    return o;
  });
}

engine::ObjectTemplate ClubRow() {
  return engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("ClubRow");
    auto* row = o->AddComponent<ClubItemViewRow>();
    row->nameTxt = Text(o, "Name");
    row->membersCountTxt = Text(o, "Members");
    row->trophySumTxt = Text(o, "Trophies");
    row->rankTxt = Mesh(o, "Rank");
    row->imageViewer = Avatar(o);
    return o;
  });
}

// --- the club section ----------------------------------------------------------------------

StateSelector* Selector(engine::Object* parent, const std::string& name, std::vector<std::string> states) {
  // The states are kept in the order given, so the position in the list is the choice.
  engine::Object* o = Child(parent, name);
  auto* s = o->AddComponent<StateSelector>();
  s->states = std::move(states);
  s->text = Text(o, "Value");
  s->next = Sprite(o, "Next");
  s->prev = Sprite(o, "Prev");
  return s;
}

template <class T>
T* Tab(engine::Object* parent, const std::string& name) {
  // Serves both the search and the club leaderboard pages; T must have the view, list,
  // clubRowTemplate and state fields set here. The concrete type is returned so that the caller
  // can add what only one page has.
  engine::Object* o = Child(parent, name);
  auto* tab = o->AddComponent<T>();
  // The view starts off and holds everything else, so switching it shows or hides the tab as a
  // whole while the component's object stays active.
  tab->view = Child(o, "View", false);
  engine::Object* v = tab->view.get();
  tab->list = VList(v, "List");
  tab->clubRowTemplate = ClubRow();
  tab->searching = Child(v, "Searching", false);
  tab->content = Child(v, "Content", false);
  tab->notFound = Child(v, "NotFound", false);
  return tab;
}

ClubMenu* BuildClub(frontend::FirstMenu* hub, ProfileViewMenu* profile) {
  // The menu is created first because its tab buttons and root are needed as parents below, but it
  // is woken last, when its linked pages are ready.
  auto* menu = SleepingPage<ClubMenu>("ClubMenu");
  engine::Object* root = menu->rootView.get();
  menu->searchBTN = Child(root, "SearchTab")->AddComponent<ui::BTN>();
  menu->myClubBTN = Child(root, "MyClubTab")->AddComponent<ui::BTN>();
  menu->createClubBTN = Child(root, "CreateTab")->AddComponent<ui::BTN>();
  menu->leaderboardBTN = Child(root, "LeaderboardTab")->AddComponent<ui::BTN>();
  menu->profileMenu = profile;

  // The my-club tab wakes with the menu (its creation step runs from the menu's).
  engine::Object* mine = Child(root, "MyClub", false);
  auto* page = mine->AddComponent<MyClubPage>();
  page->view = Child(mine, "View", false);
  engine::Object* v = page->view.get();
  page->textInput = Edit(v, "ChatInput");
  page->chatItemTemplate = ChatRow();
  page->matchResultItemTemplate = MatchRow();
  page->chatList = VList(v, "Chat");
  page->nameTxt = Text(v, "Name");
  page->membersCountTxt = Text(v, "Members");
  page->trophySumTxt = Text(v, "Trophies");
  page->imageViewer = Avatar(v, "ClubPicture");
  page->pendingUsersBTN = Child(v, "PendingButton", false);
  page->pendingUsersBudget = Badge(page->pendingUsersBTN.get(), "Badge");
  // Hangs on the tab button, not on the page, so it can be seen while another tab is open. The
  // button must therefore exist by now.
  page->unreadCountInMyClub = Badge(&menu->myClubBTN->gameObject(), "Unread");
  // The hub's badge of unread club lines.
  engine::Object* hubBadge = Child(hub ? hub->rootView.get() : root, "ClubBadge");
  // The counter sits on an object that stays active, and only its Root child is hidden when there
  // is nothing to show.
  auto* budget = hubBadge->AddComponent<ui::BudgetCount>();
  budget->root = Child(hubBadge, "Root", false);
  budget->txt = Text(budget->root.get(), "Count");
  page->unreadCountInFirstMenu = budget;
  page->friendlyMatchDarker = Child(v, "FriendlyMatchWait", false);
  engine::Object* notifObj = Child(v, "Notifications");
  auto* notif = notifObj->AddComponent<NotificationSettingsView>();
  // The settings panel is closed at first; its boxes are children of the view and open with it.
  notif->View = Child(notifObj, "View", false);
  notif->cbNewMessage = Box(notif->View.get(), "NewMessage");
  notif->cbNewFriendlyMatch = Box(notif->View.get(), "NewFriendlyMatch");
  notif->cbNewMember = Box(notif->View.get(), "NewMember");
  notif->newMemberHider = Child(notif->View.get(), "NewMemberHider", false);
  page->notifSettingsView = notif;
  menu->myClubPage = page;
  menu->searchClubPage = Tab<SearchClubPage>(root, "Search");
  // The search field is added here because the club leaderboard, made by the same helper, has
  // none.
  menu->searchClubPage->searchET = Edit(menu->searchClubPage->view.get(), "SearchInput");
  menu->clubLeaderboardPage = Tab<ClubLeaderboardPage>(root, "ClubLeaderboard");

  auto* details = SleepingPage<ShowClubDetailsMenu>("ShowClubDetailsMenu");
  engine::Object* d = details->rootView.get();
  details->nameTxt = Text(d, "Name");
  details->descTxt = Text(d, "Description");
  details->clubTypeTXT = Text(d, "Type");
  details->membersCountTXT = Text(d, "Members");
  details->trophySumTxt = Text(d, "Trophies");
  details->minTrophyTxt = Mesh(d, "MinTrophy");
  details->imageView = Avatar(d, "ClubPicture");
  details->list = VList(d, "Members");
  details->memberTemplate = MemberRow();
  details->profileMenu = profile;
  // The actions and the content, loading and empty views start hidden, so nothing is offered
  // before the page has decided what applies.
  details->leaveBTN = Child(d, "Leave", false);
  details->joinBTN = Child(d, "Join", false);
  details->adminBroadcastBTN = Child(d, "Broadcast", false);
  details->settingBTN = Child(d, "Setting", false);
  details->enableDeleteBTN = Child(d, "EnableDelete", false)->AddComponent<ui::BTN>();
  details->content = Child(d, "Content", false);
  details->loading = Child(d, "Loading", false);
  details->noMembers = Child(d, "NoMembers", false);
  details->waiting = Child(d, "Waiting", false);
  menu->showClubDetailsMenu = details;

  auto* pending = SleepingPage<ShowPendingUsersMenu>("ShowPendingUsersMenu");
  pending->list = VList(pending->rootView.get(), "Members");
  pending->memberTemplate = MemberRow();
  pending->profileMenu = profile;
  pending->noMembers = Child(pending->rootView.get(), "NoMembers", false);
  pending->waitObj = Child(pending->rootView.get(), "Waiting", false);
  // Opened from the my-club page, so the link is kept there and not on the menu.
  page->showPendingusersMenu = pending;

  auto* create = SleepingPage<CreateClubMenu>("CreateClubMenu");
  engine::Object* c = create->rootView.get();
  create->nameText = Edit(c, "NameInput");
  create->descText = Edit(c, "DescriptionInput");
  create->nameFixedText = Text(c, "Name");
  create->titlePageTxt = Text(c, "Title");
  create->loadingTxt = Text(c, "Loading");
  // Persian for public, private and closed. The order counts, because the selector works on
  // positions in this list.
  create->clubTypeSelector = Selector(c, "Type", {"عمومی", "خصوصی", "بسته"});
  create->minMemberTrophySelector = Selector(c, "MinTrophy", {"0", "100", "200", "500", "1000", "2000"});
  create->createBtn = Child(c, "Create")->AddComponent<ui::BTN>();
  create->uploadWait = Child(c, "UploadWait", false);
  create->editBtn = Child(c, "Edit", false);
  create->clubImageViewer = Avatar(c, "ClubPicture");
  menu->createClubMenu = create;
  // One page serves for both founding and editing a club, so the menu and the details page point
  // at the same object.
  details->editClubMenu = create;

  // The casts give the braced list a single element type. These pages wake before the menu that
  // links to them.
  for (ui::Page* p : {static_cast<ui::Page*>(details), static_cast<ui::Page*>(pending), static_cast<ui::Page*>(create)})
    Wake(p);
  Wake(menu);
  // Switched off while it was being filled, and turned on only after the menu has woken and the
  // page has its fields and links.
  mine->SetActive(true);
  return menu;
}

// --- profiles ------------------------------------------------------------------------------

ProfileViewMenu* BuildProfiles() {
  // The report, edit and invite pages come first because the profile page takes references to all
  // three.
  auto* report = SleepingPage<ProfileReportMenu>("ProfileReportMenu");
  report->editTextNickName = Edit(report->rootView.get(), "Reason");

  auto* editor = SleepingPage<ProfileEditMenu>("ProfileEditMenu");
  engine::Object* e = editor->rootView.get();
  editor->editTextNickName = Edit(e, "NicknameInput");
  engine::Object* choices = Child(e, "Choices");
  auto* steps = choices->AddComponent<ui::StepList>();
  steps->rootView = Child(choices, "Items");
  editor->list = steps;
  // One avatar choice per object, with the picture under Root so that the item can be moved or
  // scaled without touching the object the list places.
  editor->profileViewerItem = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("AvatarChoice");
    auto* item = o->AddComponent<EditProfileImageItem>();
    item->root = Child(o, "Root");
    item->profileViewer = Avatar(item->root.get());
    return o;
  });
  editor->uploadWait = Child(e, "UploadWait", false);
  editor->logg = Child(e, "Log", false);
  editor->firstTutroial = Child(e, "FirstSubmitHint", false);

  auto* invite = SleepingPage<InviteToGameMenu>("InviteToGameMenu");
  engine::Object* i = invite->rootView.get();
  invite->content = Child(i, "Content");
  invite->fullView = Child(i, "Full", false);
  invite->loadingView = Child(i, "Loading", false);
  engine::Object* bar = Child(invite->content.get(), "Progress");
  auto* progress = bar->AddComponent<ui::ProgressBar>();
  // The fill is a separate child, so the bar can change it without affecting its own object.
  progress->progressView = Child(bar, "Fill");
  invite->progressBar = progress;
  invite->inviteTxt = "با این کد به بازی بیا: ";
  invite->unlockCarTemplate = UnlockCarPopup();
  // One step of the invite rewards: the count that earns it and what it gives.
  struct Tier {
    int count, coins, gems;
    bool car;
  };
  // Listed in rising order of count: the step at 3 gives 20 gems and no coins, the one at 5 gives
  // both, and the one at 10 the car alone.
  for (const Tier t : {Tier{1, 1000, 0, false}, Tier{3, 0, 20, false}, Tier{5, 3000, 30, false}, Tier{10, 0, 0, true}}) {
    // The count is part of the name, so "Tier1" and "Tier10" stay distinct as long as no two steps
    // share a count.
    engine::Object* o = Child(invite->content.get(), "Tier" + std::to_string(t.count));
    Clips(o, {"InviteItemAvailable", "InviteItemActivate"}, 0.5f);
    auto* tier = o->AddComponent<InviteRewardItem>();
    tier->count = t.count;
    tier->cointCount = t.coins;
    tier->gemCount = t.gems;
    tier->carJson = t.car ? "car" : "";
    invite->inviteRewardItems.emplace_back(tier);
  }

  auto* profile = SleepingPage<ProfileViewMenu>("ProfileViewMenu");
  engine::Object* p = profile->rootView.get();
  profile->loading = Child(p, "Loading", false);
  profile->content = Child(p, "Content", false);
  profile->googleLoading = Child(p, "GoogleLoading", false);
  // What follows hangs under Content, so hiding that one object hides the whole profile while it
  // loads.
  engine::Object* c = profile->content.get();
  profile->nickname = Text(c, "Nickname");
  profile->level = Text(c, "Level");
  profile->trophy = Text(c, "Trophy");
  profile->wins = Text(c, "Wins");
  profile->loses = Text(c, "Loses");
  profile->totalDriveTime = Text(c, "DriveTime");
  profile->totalDriveDistance = Text(c, "DriveDistance");
  profile->maxTrophy = Text(c, "MaxTrophy");
  profile->idText = Text(c, "Id");
  profile->gmailTxt = Mesh(c, "Gmail");
  engine::Object* cars = Child(c, "Cars");
  auto* carList = cars->AddComponent<ui::List>();
  carList->rootView = Child(cars, "Items");
  profile->carImagesList = carList;
  // The picture sits on a child called "image", the same arrangement GiftRoot uses for a car.
  profile->carImageTemplate = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("CarImage");
    Child(o, "image")->AddComponent<engine::Renderer>();
    return o;
  });
  // The buttons start hidden, since the same page shows the player's own profile and those of
  // others.
  profile->editProfileBtn = Child(c, "Edit", false);
  profile->googleBtn = Child(c, "Google", false);
  profile->disconnectGoogleBtn = Child(c, "DisconnectGoogle", false);
  profile->inviteFriendsBTN = Child(c, "Invite", false);
  profile->reportBtn = Child(c, "Report", false);
  profile->profileImageViewer = Avatar(c);
  profile->profileEditMenu = editor;
  profile->inviteMenu = invite;
  // A child of the invite button, so the badge is hidden whenever the button is.
  profile->inviteBudgetBtn = Badge(profile->inviteFriendsBTN.get(), "Badge");
  profile->reportMenu = report;
  // The profile wakes last, after the pages it links to.
  for (ui::Page* page : {static_cast<ui::Page*>(report), static_cast<ui::Page*>(editor), static_cast<ui::Page*>(invite),
                         static_cast<ui::Page*>(profile)})
    Wake(page);
  return profile;
}

// --- the global chat, the inbox ------------------------------------------------------------

GlobalChatBox* BuildGlobalChat(ProfileViewMenu* profile) {
  auto* box = SleepingPage<GlobalChatBox>("GlobalChatBox");
  engine::Object* r = box->rootView.get();
  box->locker = Child(r, "Locker", false);
  // Lies under the locker, so the message appears and disappears with the lock.
  box->lockTxt = Text(box->locker.get(), "Text");
  box->editText = Edit(r, "Input");
  box->list = VList(r, "Messages");
  box->profileMenu = profile;
  box->chatMessageViewTemplate = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("GlobalChatRow");
    // Global chat lines use the same bubble as the club chat, under their own component type.
    FillBubble(o->AddComponent<GlobalChatItemView>(), o);
    return o;
  });
  Wake(box);
  return box;
}

InboxMenu* BuildInbox() {
  // The detail page is built first because the inbox keeps a reference to it.
  auto* detail = SleepingPage<InboxDetailMenu>("InboxDetailMenu");
  engine::Object* d = detail->rootView.get();
  detail->title = Text(d, "Title");
  detail->desc = Text(d, "Description");
  // The same gift icons are built here and in the list rows, so a message looks alike in both
  // places.
  Gifts(detail, d);
  detail->okBtn = Child(d, "Ok", false);
  detail->collectBtn = Child(d, "Collect", false);
  detail->openLinkBtn = Child(d, "OpenLink", false);
  detail->unlockCarTemplate = UnlockCarPopup();

  auto* inbox = SleepingPage<InboxMenu>("InboxMenu");
  inbox->list = VList(inbox->rootView.get(), "Messages");
  inbox->noItem = Child(inbox->rootView.get(), "NoItem", false);
  inbox->inboxDetail = detail;
  inbox->inboxItemTemplate = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("InboxRow");
    auto* row = o->AddComponent<PublicInboxItem>();
    row->root = Child(o, "Root");
    engine::Object* r = row->root.get();
    // The clip goes on Root, which holds the texts and gifts, so the whole message moves in
    // together.
    Clips(r, {"InboxItemShow"}, 0.5f);
    row->readView = Child(r, "Read", false);
    row->title = Text(r, "Title");
    row->line1 = Text(r, "Preview");
    Gifts(row, r);
    return o;
  });
  Wake(detail);
  Wake(inbox);
  return inbox;
}

// --- leaderboards --------------------------------------------------------------------------

template <class Row>
void FillBoardRow(Row* row, engine::Object* o) {
  // Fills what both board rows inherit from BoardRowBase, so one layout serves ranks and times.
  // All parts must hang under View: ShowInTime scales only the view to zero, and anything outside
  // it would be seen before the row's entrance.
  row->view = Child(o, "View");
  engine::Object* v = row->view.get();
  // Placed on the view itself, because ShowInTime looks for the animation there.
  Clips(v, {"ShowRow"}, 0.5f);
  row->rankTxt = Shadow(v, "Rank");
  row->deltaRankTxt = Shadow(v, "DeltaRank");
  row->trophyTxt = Shadow(v, "Trophy");
  row->levelTxt = Text(v, "Level");
  row->nameText = Text(v, "Name");
  row->deltaChangeCB = Box(v, "DeltaUp");
  row->onlineCB = Box(v, "Online");
  row->rowBG = Sprite(v, "Background");
  // The colour the player's own row pulses towards from white.
  row->myColor = engine::Color(1.0f, 0.85f, 0.4f, 1.0f);
  row->profileImageViewer = Avatar(v);
  // A renderer apart from the profile viewer, used by SetAvatar for a downloaded picture.
  row->avatar = Child(v, "Picture")->AddComponent<engine::Renderer>();
}

// Makes a complete row and returns its component. Both the list's template and the pinned row come
// from here, so the two look the same.
LeaderBoardRow* LeaderRow(const std::string& name) {
  engine::Object* o = engine::Object::Create(name);
  auto* row = o->AddComponent<LeaderBoardRow>();
  FillBoardRow(row, o);
  engine::Object* v = row->view.get();
  row->flagTxt = Shadow(v, "Flag");
  row->cupSp = Sprite(v, "Cup");
  // SetData picks the icon at rank - 1, so "Cup1" must go in first, at index 0.
  for (int i = 1; i <= 3; ++i) row->cupsIcon.push_back(std::make_shared<const engine::Sprite>(engine::Sprite{"Cup" + std::to_string(i)}));
  // Trophies are the starting state of the icons. The previous-season page calls neither SetTrophy
  // nor SetFlag and keeps it.
  row->trophyIcon = Child(v, "TrophyIcon");
  row->flagIcon = Child(v, "FlagIcon", false);
  return row;
}

// A board page's loading and content views and its list of rows.
template <class Board>
void BoardBody(Board* board, engine::ObjectTemplate row) {
  // Board must have the loading, content, list, row and spacer fields. The list hangs under
  // Content, so the rows are hidden while the loading view is up.
  engine::Object* r = board->rootView.get();
  board->loading = Child(r, "Loading", false);
  board->content = Child(r, "Content", false);
  board->list = VList(board->content.get(), "Rows");
  board->row = std::move(row);
  // An empty object is enough, since a spacer only has to take up a place between ranks that do
  // not follow each other.
  board->spacer = Named("Spacer");
}

engine::ObjectTemplate BannerTemplate(const char* name) {
  // Like Named, this keeps only the pointer to the name, so callers pass a literal.
  return engine::ObjectTemplate([name] {
    engine::Object* o = engine::Object::Create(name);
    o->AddComponent<LeaderboardLeagueBanner>()->remainTimeText = Text(o, "RemainTime");
    return o;
  });
}

LeaderBoardMenu* BuildLeaderboards(ProfileViewMenu* profile) {
  auto* prizes = SleepingPage<LeaderboardPrizesMenu>("LeaderboardPrizesMenu");
  prizes->titleTxt = Text(prizes->rootView.get(), "Title");
  prizes->list = VList(prizes->rootView.get(), "Prizes");
  prizes->prizeRowTemplate = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("PrizeRow");
    auto* row = o->AddComponent<LeaguePrizeRow>();
    // cups[0] is "Cup1": LeaguePrizeRow::Init lights the cup at index rank - 1.
    for (int i = 0; i < 3; ++i) row->cups[i] = Child(o, "Cup" + std::to_string(i + 1), false);
    row->rankTxt = Text(o, "Rank");
    // Has to run before the car name is added, because it creates the carRoot that the name hangs
    // under.
    Gifts(row, o);
    row->carNameTxt = Text(row->carRoot.get(), "CarName");
    return o;
  });

  // Shared by the current boards and the previous season, so their rows are built alike.
  const auto rowTemplate = engine::ObjectTemplate([] { return &LeaderRow("LeaderboardRow")->gameObject(); });
  auto* prev = SleepingPage<PrevLeaderBoardMenu>("PrevLeaderBoardMenu");
  prev->list = VList(prev->rootView.get(), "Rows");
  prev->row = rowTemplate;
  prev->spacer = Named("Spacer");
  prev->profileMenu = profile;

  auto* board = SleepingPage<LeaderBoardMenu>("LeaderBoardMenu");
  engine::Object* r = board->rootView.get();
  BoardBody(board, rowTemplate);
  board->bannerTemplate = BannerTemplate("MonthlyBanner");
  board->dailyBannerTemplate = BannerTemplate("DailyBanner");
  LeaderBoardRow* pinned = LeaderRow("MyRow");
  // The pinned row is a child of the content, not of the list, so clearing the list leaves it
  // alone, yet it still hides with the content during loading.
  pinned->transform().SetParent(&board->content->transform(), false);
  // This is the resting place: OnResult records the height it gives in the world, and LateUpdate
  // does not let the row go below it.
  pinned->transform().set_localPosition({0.0f, -12.0f, 0.0f});
  // Stays off until a reply contains the player's own row.
  pinned->gameObject().SetActive(false);
  board->myRow = pinned;
  board->totalLeaderBTN = Child(r, "TotalTab")->AddComponent<ui::BTN>();
  board->leagueBTN = Child(r, "LeagueTab")->AddComponent<ui::BTN>();
  board->dailyBTN = Child(r, "DailyTab")->AddComponent<ui::BTN>();
  board->prevLeaderboardMenu = prev;
  board->prizesMenu = prizes;
  board->profileMenu = profile;
  // The prizes and the previous season wake before the board that opens them.
  Wake(prizes);
  Wake(prev);
  Wake(board);
  return board;
}

LevelLeaderBoardMenu1* BuildTimeBoards(ProfileViewMenu* profile) {
  auto* board = SleepingPage<LevelLeaderBoardMenu1>("LevelLeaderBoardMenu1");
  // Time rows get only the common parts; cups and flags belong to LeaderRow.
  BoardBody(board, engine::ObjectTemplate([] {
              engine::Object* o = engine::Object::Create("TimeRow");
              FillBoardRow(o->AddComponent<LevelLeaderBoardRow>(), o);
              return o;
            }));
  board->profileMenu = profile;
  Wake(board);
  return board;
}

}  // namespace

SocialPages BuildSocialMenuPages() {
  // The true also finds a hub that is inactive at this moment. Without a hub nothing is built, and
  // the caller gets an empty set of pages.
  frontend::FirstMenu* hub = engine::Object::FindObjectOfType<frontend::FirstMenu>(true);
  if (!hub) return {};
  SocialPages pages;
  // Must come first: the club, chat and both board builders take this page as their way to open a
  // profile.
  pages.profile = BuildProfiles();
  pages.club = BuildClub(hub, pages.profile);
  pages.globalChat = BuildGlobalChat(pages.profile);
  pages.inbox = BuildInbox();
  pages.leaderboards = BuildLeaderboards(pages.profile);
  pages.timeBoards = BuildTimeBoards(pages.profile);
  // From here on the finished pages are handed to the menus that open them.
  hub->clubMenu = pages.club;
  hub->leaderBoard = pages.leaderboards;
  hub->inboxMenu = pages.inbox;
  hub->globalChatPage = pages.globalChat;
  hub->profileImageViewer = &Avatar(hub->rootView.get(), "MyAvatar")->gameObject();
  // An avatar is added only where the header has none, so one set up elsewhere is kept. The same
  // holds for the match and league menus below, and a menu that the scene lacks is passed over.
  if (auto* header = engine::Object::FindObjectOfType<frontend::HeaderMenu>(true); header && !header->profileImageViewer)
    header->profileImageViewer = &Avatar(header->profileView.get(), "MyAvatar")->gameObject();
  if (auto* match = engine::Object::FindObjectOfType<frontend::MatchOnlineMenu>(true)) {
    if (!match->myImage) match->myImage = &Avatar(&match->gameObject(), "MyAvatar")->gameObject();
    if (!match->opponentImage) match->opponentImage = &Avatar(&match->gameObject(), "OpponentAvatar")->gameObject();
  }
  if (auto* league = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>(true)) {
    league->leaderboardMenu = pages.leaderboards;
    if (!league->myProfile) league->myProfile = &Avatar(&league->gameObject(), "MyAvatar")->gameObject();
  }
  return pages;
}

void InstallSocialMenuPages() {
  // Runs on later loads of the menu scene too, building a new set of pages for each. Call this
  // once at start-up: a second call would subscribe again and build the pages twice per load.
  engine::SceneManager::sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name == "Menu") BuildSocialMenuPages();
  });
}

}  // namespace social_ui
