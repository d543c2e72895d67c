/*
 * Rows and pages are loosely tied here. A page holds a list and a row template, while a row keeps
 * its own copy of the club or member it shows, plus a target object and a handler name given to it
 * by the page. Both row types pass mouse events to a TapTracker, and only a release that counts as
 * a tap opens the club's detail or the member's profile. The details page also refers to the
 * create page, which serves for editing an existing club as well.
 */
#pragma once
// The pages around the club section: the search and club-leaderboard tabs with their club rows,
// one club's details with its members and the join, leave, edit and remove actions, the members
// waiting for acceptance, and the page that creates or edits a club with its value selectors.
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/pointer.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "social/game_network_club.h"
#include "ui/page.h"

namespace ui {
class BTN;
class CheckBox;
class CustomTextMesh;
class EditText;
class ListVertical;
}  // namespace ui

namespace social_ui {

class ProfileImageViewer;
class ProfileViewMenu;
// Declared ahead because ShowClubDetailsMenu holds a Ref to it before the class is defined further
// down.
class CreateClubMenu;

// A press, drag and release told apart by the vertical distance moved (a drag beyond 0.3).
struct TapTracker {
  // In world units, as the points come from PointerWorld. A pointer going straight from y 1.0 to
  // 1.2 has moved 0.2 and still taps; from 1.0 to 1.4 it has moved 0.4 and drags.
  static constexpr float kDragDistance = 0.3f;
  bool dragged = false;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float dis = 0.0f;
  // One gesture is Press, then any number of Drag calls, then one Release. The row handlers below
  // keep this order.
  void Press(const engine::Vector3& at);
  void Drag(const engine::Vector3& at);
  // True for a tap; a drag only clears its mark.
  bool Release();
  // The pointer in the world of the camera tagged "UICamera".
  static engine::Vector3 PointerWorld();
};

class SearchClubPage : public engine::Component {
 public:
  engine::Ref<engine::Object> view;
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate clubRowTemplate;
  engine::Ref<engine::Object> searching, content, notFound;
  engine::Ref<ui::EditText> searchET;

  void Show();
  void Hide();
  void Init();
  void Search();
  void SearchET_onTextEditEnd(std::string text);

 private:
  // Goes with subscribed_, which tells whether this id is in use, so zero needs no special
  // meaning.
  uint64_t subscription_ = 0;
  bool subscribed_ = false;
  void Unsubscribe();
};

// Laid out like SearchClubPage, but with no text field and no subscription to give up.
class ClubLeaderboardPage : public engine::Component {
 public:
  engine::Ref<engine::Object> view;
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate clubRowTemplate;
  engine::Ref<engine::Object> searching, content, notFound;

  void Show();
  void Hide();
  void Init();
};

class ClubItemViewRow : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<ui::CustomTextMesh> nameTxt, membersCountTxt, trophySumTxt;
  engine::Ref<engine::TextMesh> rankTxt;
  engine::Ref<ProfileImageViewer> imageViewer;
  // Kept apart from the two records below, since a row can be filled from either a ClubData or a
  // leaderboard row.
  std::string clubId;
  Zandrel::ClubData item;
  Zandrel::Club::LeaderboardRowData leaderBoardItem;
  engine::Ref<engine::Object> clickObj;
  std::string func;
  TapTracker touch;

  void SetItem(const Zandrel::ClubData& club);
  void SetLeaderBoardItem(const Zandrel::Club::LeaderboardRowData& row);
  void SetClick(engine::Object* target, const std::string& handler);
  void ShowClubDetail();

  void OnMouseDown() override { touch.Press(TapTracker::PointerWorld()); }
  void OnMouseDrag() override { touch.Drag(TapTracker::PointerWorld()); }
  // Opening waits for the release, because at the press a tap can't yet be told from a scroll that
  // starts on this row.
  void OnMouseUp() override {
    // Release both answers and resets, so call it once per gesture: after a drag the first call
    // gives false and clears the mark, and a second would report a tap.
    if (touch.Release()) ShowClubDetail();
  }
};

class ClubMemberItemView : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<ui::CustomTextMesh> rankTxt, trophyTxt, nameText, levelTxt, memberTypeTxt;
  engine::Ref<ui::CheckBox> onlineCB;
  engine::Ref<engine::SpriteRenderer> rowBG;
  engine::Color myColor = engine::Color::white();
  float textsAlpha = 0.0f;
  engine::Ref<ProfileImageViewer> profileImageViewer;
  engine::Ref<engine::Object> view, removeBTN, adminSign;
  engine::Color adminColor = engine::Color::white(), memberColor = engine::Color::white(),
                pendingColor = engine::Color::white();
  float colorPingPong = 1.0f;
  Zandrel::Club::ClubUser row;
  engine::Ref<engine::Object> clickObj;
  std::string func;
  // SetMe takes no value and only raises this flag; a row that is to stand for someone else needs
  // the field itself written back to false.
  bool isMe = false;
  TapTracker touch;

  static std::string GetMemberTypeStr(Zandrel::Club::ClubUser::Type type);
  // Not static, unlike GetMemberTypeStr, because the colours are fields of each row view.
  engine::Color GetMemberTypeColor(Zandrel::Club::ClubUser::Type type) const;

  void SetData(const Zandrel::Club::ClubUser& member);
  void SetRowId(int i);
  void SetLeaderboardPage(engine::Object* target, const std::string& handler);
  void SetMe() { isMe = true; }
  void ShowInTime(float seconds);
  void ShowRemoveBTN();
  void HideRemoveBTN();
  void ShowProfile();
  // Accept, Ignore and Remove take no id, as the row already holds its member in `row`; the
  // matching page methods are given the id instead. SetData therefore has to come before them.
  void Accept();
  void Ignore();
  void Remove();

  // Starts the text alpha from zero at every enable, not just the first, so a row that is hidden
  // and shown again doesn't keep its old value.
  void OnEnable() override { textsAlpha = 0.0f; }
  void Update() override;
  void OnMouseDown() override { touch.Press(TapTracker::PointerWorld()); }
  void OnMouseDrag() override { touch.Drag(TapTracker::PointerWorld()); }
  void OnMouseUp() override {
    if (touch.Release()) ShowProfile();
  }
  const engine::MethodTable& methods() const override;
};

class ShowClubDetailsMenu : public ui::Page {
 public:
  engine::Ref<ui::CustomTextMesh> nameTxt, descTxt, clubTypeTXT, membersCountTXT, trophySumTxt;
  engine::Ref<engine::TextMesh> minTrophyTxt;
  engine::Ref<ProfileImageViewer> imageView;
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate memberTemplate;
  engine::Ref<ProfileViewMenu> profileMenu;
  engine::Ref<engine::Object> leaveBTN, joinBTN, adminBroadcastBTN, settingBTN;
  engine::Ref<ui::BTN> enableDeleteBTN;
  engine::Ref<engine::Object> content, loading, noMembers, waiting;
  engine::Ref<CreateClubMenu> editClubMenu;
  std::string showingClubId;
  // Separate from showingClubId because the id can be known while no detail is held. Test it
  // before use: dereferencing an empty optional is undefined behaviour.
  std::optional<Zandrel::ClubDetail> showingClub;
  bool removing = false;

  static ShowClubDetailsMenu* p();
  static std::string GetClubTypeStr(Zandrel::ClubData::Type type);

  void ShowClub(ui::Page* back, const std::string& id);
  void Init() override;
  void FillView();
  void ShowProfile(std::string id);
  void Leave();
  void Leave_Yes();
  void Leave_No();
  void RequestJoin();
  void EditClub();
  void EnableRemoveMembers();
  void AdminBroadcast();
  void RemoveMember(std::string accountId);

  void Awake() override;
  const engine::MethodTable& methods() const override;

 private:
  // Typed references to the member rows, for work that concerns the rows as a group. They have to
  // stay in step with what `list` shows.
  std::vector<engine::Ref<ClubMemberItemView>> rows_;
};

class ShowPendingUsersMenu : public ui::Page {
 public:
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate memberTemplate;
  engine::Ref<ProfileViewMenu> profileMenu;
  engine::Ref<engine::Object> noMembers, waitObj;

  static ShowPendingUsersMenu* p();

  void Init() override;
  void FillList();
  void ShowProfile(std::string id);
  void Accept(std::string id);
  void Ignore(std::string id);

  void Awake() override;
  const engine::MethodTable& methods() const override;
};

class StateSelector : public engine::Component {
 public:
  std::vector<std::string> states;
  engine::Ref<ui::CustomTextMesh> text;
  engine::Ref<engine::SpriteRenderer> next, prev;
  int selectedIndex = 0;

  // Next and Prev don't check the ends. With three states, Next at index 2 passes 3 and Prev at
  // index 0 passes -1, so SetIndex has to cope with one step beyond either end.
  void Next() { SetIndex(selectedIndex + 1); }
  void Prev() { SetIndex(selectedIndex - 1); }
  void SetIndex(int index);
  int GetIndex() const { return selectedIndex; }
  int GetIndexOf(const std::string& state) const;
  std::string GetSelectedIndexValue() const;
  void UpdateUI();

  // Shows the initial selectedIndex, which no SetIndex call has drawn yet.
  void Start() override { UpdateUI(); }
  const engine::MethodTable& methods() const override;
};

class CreateClubMenu : public ui::Page {
 public:
  static constexpr int kMaxNameLength = 20;
  static constexpr int kMaxDescLength = 200;

  engine::Ref<ui::EditText> nameText, descText;
  engine::Ref<ui::CustomTextMesh> nameFixedText, titlePageTxt, loadingTxt;
  engine::Ref<StateSelector> clubTypeSelector, minMemberTrophySelector;
  engine::Ref<ui::BTN> createBtn;
  engine::Ref<engine::Object> uploadWait, editBtn;
  engine::Ref<ProfileImageViewer> clubImageViewer;
  // A plain member, unlike the length limits above, so each instance can be given another cost at
  // run time.
  int createClubCostGem = 25;
  bool editPage = false;
  std::string clubImageURL;

  static CreateClubMenu* p();
  // ASCII letters, digits and the space only.
  static bool is_only_eng_letters_and_digits(const std::string& text);
  // A selector yields a position, not a type, so changing the order of the club type selector's
  // states changes what each index means here.
  static Zandrel::ClubData::Type TypeOfIndex(int index);

  void EditClub(ui::Page* back);
  void Init() override;
  void OnHideMenu() override;
  void OnPressShowPicker();
  // The picked picture at `path`, uploaded as the club's picture.
  void LoadImage(std::string path);
  void CreateClub();
  void EditClubDate();

  void Awake() override;
  const engine::MethodTable& methods() const override;

 private:
  bool creating_ = false;  // a create request is on its way
};

}  // namespace social_ui
