/*
 * Declares a menu that shows one of three pages at a time, and the own-club page that outlives tab
 * switches so that badges keep counting while it is hidden. Tab choice flows through Tab, which
 * records the handler name for UpdateView. Club events reach MyClubPage through its nested
 * handler, and Awake must run before they can arrive. Show and Hide come in pairs, since they also
 * open and close the text field's subscription.
 */
#pragma once
// The club section of the menu scene: ClubMenu with its search, my-club and leaderboard tabs,
// and MyClubPage, the player's own club (header, chat with friendly-race rows, unread badges,
// notification switches). MyClubPage installs the one club event handler on the facade.
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/object_template.h"
#include "social/game_network_club.h"
#include "ui/page.h"

namespace ui {
class BudgetCount;
class BTN;
class CheckBox;
class CustomTextMesh;
class EditText;
class ListVertical;
class SimpleBudget;
}  // namespace ui

namespace social_ui {

class ClubLeaderboardPage;
class CreateClubMenu;
class MyClubPage;
class ProfileImageViewer;
class ProfileViewMenu;
class SearchClubPage;
class ShowClubDetailsMenu;
class ShowPendingUsersMenu;

class ClubMenu : public ui::Page {
 public:
  // Used by Back and by MyClubPage::ShowOnFriendlyMatch, so both refusals read alike.
  static constexpr const char* kWaitingToast = "منتظر درخواست بازی دوستانه... ";
  // Also the first line of the question on the club details page.
  static constexpr const char* kLeaveQuestion = "آیا مطمئنی می خواهی از کلوب خارج شوی؟";

  engine::Ref<ui::BTN> searchBTN, myClubBTN, createClubBTN, leaderboardBTN;
  std::shared_ptr<const engine::Sprite> activeBtn, inactiveBtn;
  engine::Ref<CreateClubMenu> createClubMenu;
  engine::Ref<ShowClubDetailsMenu> showClubDetailsMenu;
  engine::Ref<ProfileViewMenu> profileMenu;
  engine::Ref<SearchClubPage> searchClubPage;
  engine::Ref<MyClubPage> myClubPage;
  engine::Ref<ClubLeaderboardPage> clubLeaderboardPage;
  // Must name a handler registered in methods(), because UpdateView sends it as a message.
  std::string showingTabFun = "ShowMyClubTab";

  static ClubMenu* p();

  void Init() override;
  void OnHideMenu() override;
  void Back() override;
  void OnFrame() override;

  void ShowSearchTab();
  void ShowMyClubTab();
  void ShowLeaderboardTap();
  void CreateClub();
  void ShowClubDetails(std::string id);
  void ShowProfile(std::string id);
  void UpdateView();
  // The leave key's confirmation.
  void Leave_Yes();
  void Leave_No();

  void Awake() override;
  const engine::MethodTable& methods() const override;

 private:
  // search, myClub and leaderboard are button orders; shown is the page index from 0 to 2.
  void Tab(const std::string& name, int search, int myClub, int leaderboard, int shown);
};

// The club's notification switches. It keeps no values of its own: toggles write to the club and
// UpdateView reads them back.
class NotificationSettingsView : public engine::Component {
 public:
  engine::Ref<engine::Object> View;
  engine::Ref<ui::CheckBox> cbNewMessage, cbNewFriendlyMatch, cbNewMember;
  engine::Ref<engine::Object> newMemberHider;
  // Kept by Show and Hide, and read by ClubMenu::Back and the toggle button.
  bool visible = false;

  void Show();
  void Hide();
  void Init() { UpdateView(); }
  void UpdateView();
  void ToggleNewMessage();
  void ToggleNewFriendlyMatch();
  void ToggleNewMember();

  const engine::MethodTable& methods() const override;
};

class MyClubPage : public engine::Component {
 public:
  // FillChatList and LazyLoad must use the same size, otherwise page 2 would overlap the rows
  // shown or leave a gap.
  static constexpr int kPerPage = 30;
  // Same value as MatchResultChatMessage::kHeight; change the two together so rows keep their
  // spacing.
  static constexpr float kMatchRowHeight = 5.3f;
  // Preference key of the last message id seen; GetBoudgetCount counts from it.
  static constexpr const char* kLastSeen = "LastClubChatId";

  // Holds no state and looks the page up per event, so an event without a page does nothing.
  class MyClubEventsHandler : public Zandrel::ClubEventHandler {
   public:
    void OnAddMember(const Zandrel::Club::ClubUser& user) override;
    void OnAcceptMember(const Zandrel::Club::ClubUser& user) override;
    void OnLeftMember(const Zandrel::Club::ClubUser& user) override;
    void OnIgnoreMember(const Zandrel::Club::ClubUser& user) override;
    void OnChangeMemberData(const Zandrel::Club::ClubUser& user) override;
    void OnChangeClubInfo(const Zandrel::Club& club) override;
    void OnRemoveMember(const Zandrel::Club::ClubUser& user) override;
    void OnReceivedChatMessage(const Zandrel::Club::ChatPtr& message) override;
    void OnRemoveChatMessage(const Zandrel::Club::ChatPtr& message) override;
    void OnEditMessage(const Zandrel::Club::ChatPtr& message) override;
  };

  engine::Ref<engine::Object> view;
  engine::Ref<ui::EditText> textInput;
  engine::ObjectTemplate chatItemTemplate, matchResultItemTemplate;
  engine::Ref<ui::ListVertical> chatList;
  engine::Ref<ui::CustomTextMesh> nameTxt, membersCountTxt, trophySumTxt;
  engine::Ref<ProfileImageViewer> imageViewer;
  engine::Ref<ShowPendingUsersMenu> showPendingusersMenu;
  engine::Ref<engine::Object> pendingUsersBTN;
  engine::Ref<ui::SimpleBudget> pendingUsersBudget, unreadCountInMyClub;
  engine::Ref<ui::BudgetCount> unreadCountInFirstMenu;
  engine::Ref<NotificationSettingsView> notifSettingsView;
  // True from sending a friendly-race request until HideFriendlyMatchDarker; blocks Back
  // meanwhile.
  bool friendlyMatchRequested = false;
  engine::Ref<engine::Object> friendlyMatchDarker;
  // Cleared by LazyLoad at the start of the history, set again by FillChatList.
  bool readMoreOnChat = false;
  // Last page loaded, counted from 1.
  int lazyLoadPage = 1;

  static MyClubPage* p();

  void Show();
  void Hide();
  void UpdateView();
  void UpdateBudgest();
  int GetBoudgetCount();
  void FillChatList();
  void LazyLoad();
  void AddMessage(const Zandrel::Club::ChatPtr& message, bool gotoEnd);
  void RemoveChatItem(const Zandrel::Club::ChatPtr& message);
  void EditMessage(const Zandrel::Club::ChatPtr& message);
  void TextInput_onTextEditEnd(std::string text);

  void SendChatMessage();
  void SendFriendlyMatchRequest();
  void ShowOnFriendlyMatch();
  void ShowMyClubDetails();
  void ShowPendings();
  void ShowNotifSettingsView();
  void ShowFriendlyMatchDarker();
  void HideFriendlyMatchDarker();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  // The row made for a message (none for kinds without a row) and its height.
  engine::Object* MakeRow(const Zandrel::Club::ChatPtr& message, float& height, bool withResultRows);
  // Owned here while ClubNetwork holds a raw pointer to it; non-null also means Awake has run.
  std::unique_ptr<MyClubEventsHandler> handler_;
  // Valid while subscribed_ is true.
  int editSubscription_ = 0;
  bool subscribed_ = false;
};

}  // namespace social_ui
