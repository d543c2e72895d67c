/*
 * Builds the club section of the menu out of bare engine objects and wires its pages to each
 * other, so that tests can call a page's methods and read its widgets without a scene asset. The
 * menu and the player's own club page are kept inactive while their fields are filled and are
 * woken at the very end, menu first. Pages that lead to one another share instances: the details
 * page opens the same create menu and profile menu as the club menu. The static builders supply
 * the rows and selectors that the pages need.
 */
#pragma once
// The club section as the menu scene holds it, with the widgets the tests read.
#include "social_ui/club_chat_rows.h"
#include "social_ui/club_menu.h"
#include "social_ui/club_pages.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "social_ui_fixture.h"
#include "ui/btn.h"
#include "ui/push_btn.h"

namespace social_ui_test {

// Holds plain pointers and deletes nothing; the objects are created through the engine and the
// fixture's helpers. A widget that is not wired below keeps its component's default, and the tests
// for a null create button count on that.
struct ClubScene {
  social_ui::ClubMenu* menu = nullptr;
  social_ui::MyClubPage* page = nullptr;
  social_ui::SearchClubPage* search = nullptr;
  social_ui::ShowClubDetailsMenu* details = nullptr;
  social_ui::ShowPendingUsersMenu* pending = nullptr;
  social_ui::CreateClubMenu* create = nullptr;
  social_ui::ProfileViewMenu* profile = nullptr;
  ui::BudgetCount* hubBadge = nullptr;

  // The function captures nothing and builds a whole row each time it runs, so no two rows share a
  // label or a bubble.
  static engine::ObjectTemplate TextRow() {
    return engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("TextRow");
      auto* row = o->AddComponent<social_ui::ClubChatItemView>();
      row->messageTxt = SocialUiTest::Text(o);
      row->userNameTxt = SocialUiTest::Text(o);
      row->timeTxt = SocialUiTest::Text(o);
      row->dialougBg = SocialUiTest::Obj("Bubble")->AddComponent<engine::SpriteRenderer>();
      return o;
    });
  }
  static engine::ObjectTemplate MatchRow() {
    return engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("MatchRow");
      auto* row = o->AddComponent<social_ui::MatchResultChatMessage>();
      row->requestMatch = SocialUiTest::Obj("Request");
      row->resultMatch = SocialUiTest::Obj("Result");
      // One entry for each side of the match: record, name and medal at the same index belong to
      // the same player.
      for (int i = 0; i < 2; ++i) {
        row->recordTxts[i] = SocialUiTest::Shadow();
        row->nameTxts[i] = SocialUiTest::Text(o);
        row->WinMedals[i] = SocialUiTest::Obj("Medal");
      }
      // The friendly match request is a view of its own on a separate object, and the row reaches
      // it through the field set below.
      auto* bubble = SocialUiTest::Obj("RequestBubble")->AddComponent<social_ui::MatchRequestChatItemView>();
      bubble->cancelFriendlyMatchRequestBTN = SocialUiTest::Obj("Cancel");
      bubble->acceptFriendlyMatchRequestBTN = SocialUiTest::Obj("Accept");
      bubble->userNameTxt = SocialUiTest::Text(o);
      row->_matchRequestChatItemView = bubble;
      return o;
    });
  }
  static engine::ObjectTemplate MemberRow() {
    return engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("MemberRow");
      auto* row = o->AddComponent<social_ui::ClubMemberItemView>();
      row->nameText = SocialUiTest::Text(o);
      row->memberTypeTxt = SocialUiTest::Text(o);
      row->removeBTN = SocialUiTest::Obj("Remove");
      // Off from the start, so a remove button seen active was switched on by the page that filled
      // the row.
      row->removeBTN->SetActive(false);
      return o;
    });
  }
  static engine::ObjectTemplate ClubRow() {
    return engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("ClubRow");
      auto* row = o->AddComponent<social_ui::ClubItemViewRow>();
      row->nameTxt = SocialUiTest::Text(o);
      return o;
    });
  }
  // The order of the states is part of the contract, because tests and pages choose by index: in
  // {"0", "100", "500"} index 2 means 500.
  static social_ui::StateSelector* Selector(std::vector<std::string> states) {
    auto* s = SocialUiTest::Obj("Selector")->AddComponent<social_ui::StateSelector>();
    s->states = std::move(states);
    return s;
  }

  ClubScene() {
    engine::Object* root = SocialUiTest::Obj("ClubMenu");
    root->SetActive(false);  // wired before it wakes
    menu = root->AddComponent<social_ui::ClubMenu>();
    menu->rootView = SocialUiTest::Obj("ClubMenuView");
    menu->createClubBTN = SocialUiTest::Obj("CreateTab")->AddComponent<ui::BTN>();
    menu->myClubBTN = SocialUiTest::Obj("MyClubTab")->AddComponent<ui::BTN>();

    // Kept asleep like the menu, because its fields are filled over many lines and some of them
    // much later.
    engine::Object* mine = SocialUiTest::Obj("MyClub");
    mine->SetActive(false);
    page = mine->AddComponent<social_ui::MyClubPage>();
    page->view = SocialUiTest::Obj("MyClubView");
    // The page's view starts hidden, so it being visible later means that a tab showed it.
    page->view->SetActive(false);
    page->textInput = SocialUiTest::Edit();
    page->chatItemTemplate = TextRow();
    page->matchResultItemTemplate = MatchRow();
    page->chatList = SocialUiTest::List();
    page->nameTxt = SocialUiTest::Text();
    page->membersCountTxt = SocialUiTest::Text();
    page->pendingUsersBTN = SocialUiTest::Obj("PendingBtn");
    page->pendingUsersBudget = SocialUiTest::Badge();
    page->unreadCountInMyClub = SocialUiTest::Badge();
    // Kept in a field of the scene besides the page's own, so a test can read the unread count
    // shown on the hub.
    hubBadge = SocialUiTest::Obj("HubBadge")->AddComponent<ui::BudgetCount>();
    hubBadge->txt = SocialUiTest::Text();
    page->unreadCountInFirstMenu = hubBadge;
    page->friendlyMatchDarker = SocialUiTest::Obj("Darker");
    auto* notif = SocialUiTest::Obj("Notif")->AddComponent<social_ui::NotificationSettingsView>();
    notif->View = SocialUiTest::Obj("NotifView");
    page->notifSettingsView = notif;
    menu->myClubPage = page;

    engine::Object* searchObj = SocialUiTest::Obj("Search");
    search = searchObj->AddComponent<social_ui::SearchClubPage>();
    search->view = SocialUiTest::Obj("SearchView");
    search->list = SocialUiTest::List();
    search->clubRowTemplate = ClubRow();
    search->searching = SocialUiTest::Obj("Searching");
    search->content = SocialUiTest::Obj("Content");
    search->notFound = SocialUiTest::Obj("NotFound");
    search->searchET = SocialUiTest::Edit();
    menu->searchClubPage = search;

    // Made before the details page, since both the club menu and that page point to this one
    // instance.
    profile = SocialUiTest::Obj("Profile")->AddComponent<social_ui::ProfileViewMenu>();
    profile->rootView = SocialUiTest::Obj("ProfileView");
    menu->profileMenu = profile;

    // Not switched off during wiring, unlike the menu and the club page, so its fields must be
    // complete before the first frame runs.
    details = SocialUiTest::Obj("Details")->AddComponent<social_ui::ShowClubDetailsMenu>();
    details->rootView = SocialUiTest::Obj("DetailsView");
    details->list = SocialUiTest::List();
    details->memberTemplate = MemberRow();
    details->waiting = SocialUiTest::Obj("Waiting");
    details->joinBTN = SocialUiTest::Obj("Join");
    details->leaveBTN = SocialUiTest::Obj("Leave");
    details->settingBTN = SocialUiTest::Obj("Setting");
    details->profileMenu = profile;
    menu->showClubDetailsMenu = details;

    pending = SocialUiTest::Obj("Pending")->AddComponent<social_ui::ShowPendingUsersMenu>();
    pending->rootView = SocialUiTest::Obj("PendingView");
    pending->list = SocialUiTest::List();
    // Pending users and club members use the same kind of row, each list with a template of its
    // own.
    pending->memberTemplate = MemberRow();
    pending->noMembers = SocialUiTest::Obj("NoMembers");
    // The club page was made long before this menu, but it is still inactive here, so it wakes
    // with the field filled.
    page->showPendingusersMenu = pending;

    engine::Object* createObj = SocialUiTest::Obj("Create");
    create = createObj->AddComponent<social_ui::CreateClubMenu>();
    create->rootView = SocialUiTest::Obj("CreateView");
    create->nameText = SocialUiTest::Edit();
    create->descText = SocialUiTest::Edit();
    create->nameFixedText = SocialUiTest::Text();
    create->uploadWait = SocialUiTest::Obj("UploadWait");
    // Listed in the order of the server's ClanType numbers: 0 open, 1 by request, 2 closed.
    // Changing the order would change what an index saves.
    create->clubTypeSelector = Selector({"Public", "Private", "Closed"});
    create->minMemberTrophySelector = Selector({"0", "100", "500"});
    menu->createClubMenu = create;
    // One menu serves for creating and for editing, so after an edit is opened the tests find the
    // club's values in create.
    details->editClubMenu = create;

    // From here on the components may use their fields. The menu wakes before the club page it
    // refers to.
    root->SetActive(true);
    mine->SetActive(true);
  }
};

}  // namespace social_ui_test
