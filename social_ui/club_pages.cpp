/*
 * Fills the pages around a club: search and leaderboard lists, the details page, join requests,
 * and the form that creates or edits a club. A page first shows a waiting state, asks ClubNetwork
 * or the club for the work, and finishes in a callback that holds a Ref to the page and tests it,
 * since the page may be gone by then. Rows report taps by sending a handler name with an id, or by
 * calling the current page through its p(). Pages open one another by hiding themselves and
 * passing themselves on as the page to return to. Membership and admin rights are read from
 * ClubNetwork when needed rather than stored.
 */
#include "social_ui/club_pages.h"

#include <cmath>

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/utf8.h"
#include "frontend/menu_hooks.h"
#include "network/game_network.h"
#include "social_ui/club_menu.h"
#include "social_ui/detail/view.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "ui/btn.h"
#include "ui/edit_text.h"
#include "ui/message_window.h"
#include "ui/push_btn.h"
#include "ui/scroll_list.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;
using detail::Toast;
using Zandrel::Club;
using Zandrel::ClubData;
using Zandrel::ClubErrors;
using Zandrel::ClubNetwork;
using UserType = Club::ClubUser::Type;

namespace {

// Set in each menu's Awake. Member rows reach the details and pending pages through these, as a
// row holds no pointer to its page.
struct Statics {
  engine::Ref<ShowClubDetailsMenu> details;
  engine::Ref<ShowPendingUsersMenu> pending;
  engine::Ref<CreateClubMenu> create;
};
Statics& St() { return engine::State<Statics>(); }

// Concerns the player's own club, not the one on screen; callers that need both compare the ids
// themselves. False without a club.
bool IsMyAdmin() {
  const auto club = ClubNetwork::GetClub();
  const auto me = club ? club->me() : std::nullopt;
  return me && me->type() == UserType::Admin;
}

}  // namespace

// --- taps ---------------------------------------------------------------------------------------

void TapTracker::Press(const engine::Vector3& at) {
  // Starts a new gesture at this point with no distance covered. The dragged flag is left to
  // Release, which consumes it.
  oldDragPos = dragPos = at;
  dis = 0.0f;
}

// Adds up vertical movement regardless of direction, so moving up by 2 and back down by 2 counts
// as 4 even though the pointer ends where it began. Sideways movement adds nothing.
void TapTracker::Drag(const engine::Vector3& at) {
  dis += std::fabs(at.y - oldDragPos.y);
  if (dis > kDragDistance) dragged = true;
  oldDragPos = at;
}

// True means the gesture was a tap. A drag answers false once and clears the flag, so the next
// press starts fresh.
bool TapTracker::Release() {
  if (dragged) {
    dragged = false;
    return false;
  }
  return true;
}

// Without a UI camera the screen position is returned unchanged.
engine::Vector3 TapTracker::PointerWorld() {
  engine::Object* o = engine::Object::FindWithTag("UICamera");
  engine::Camera* cam = o ? o->GetComponent<engine::Camera>() : nullptr;
  const engine::Vector3 screen = engine::Input::mousePosition();
  return cam ? cam->ScreenToWorldPoint(screen) : screen;
}

// --- search and club leaderboard tabs --------------------------------------------------------

namespace {
// Shared end of search and leaderboard requests. Row types differ, so the caller passes fill to
// write one row; the rest is common. Content and the not-found note exclude each other, depending
// on whether rows came back.
template <class Row, class Fill>
void ShowRows(const engine::Ref<ui::ListVertical>& list, const engine::ObjectTemplate& rowTemplate,
              const engine::Ref<engine::Object>& searching, const engine::Ref<engine::Object>& content,
              const engine::Ref<engine::Object>& notFound, const std::vector<Row>& rows, Fill fill) {
  SetActive(searching, false);
  if (list) list->Clear();
  SetActive(notFound, rows.empty());
  SetActive(content, !rows.empty());
  for (const Row& row : rows) {
    engine::Object* o = rowTemplate.Instantiate();
    ClubItemViewRow* view = o ? o->GetComponent<ClubItemViewRow>() : nullptr;
    // An instance without the row component is left out of the list.
    if (!view) continue;
    fill(*view, row);
    // A tap sends ShowClubDetails with the club id to the menu. If there is no menu the target is
    // null and ShowClubDetail ignores the tap.
    view->SetClick(ClubMenu::p() ? &ClubMenu::p()->gameObject() : nullptr, "ShowClubDetails");
    if (list) list->AddItem(o);
  }
}
}  // namespace

void SearchClubPage::Show() {
  SetActive(view, true);
  Init();
}

// Drops the subscription, so text edits cannot start a search while the tab is hidden.
void SearchClubPage::Hide() {
  SetActive(view, false);
  Unsubscribe();
}

// Can be called twice in a row: the flag lets the second call pass without touching the field.
void SearchClubPage::Unsubscribe() {
  if (subscribed_ && searchET) searchET->onTextEditEnd.Unsubscribe(subscription_);
  subscribed_ = false;
}

// Runs on each Show and begins with an empty query.
void SearchClubPage::Init() {
  if (ui::EditText* field = searchET.get()) {
    field->SetText("");
    // Removes an earlier subscription first; otherwise showing the tab twice would run two
    // searches for one edit.
    Unsubscribe();
    engine::Ref<SearchClubPage> self(this);
    subscription_ = field->onTextEditEnd.Subscribe([self](const std::string& text) {
      if (SearchClubPage* page = self.get()) page->SearchET_onTextEditEnd(text);
    });
    subscribed_ = true;
  }
  Search();
}

// Switches to the searching state, then lets ShowRows replace it when the answer arrives.
void SearchClubPage::Search() {
  SetActive(content, false);
  SetActive(notFound, false);
  SetActive(searching, true);
  // The answer may come after the page is destroyed, so the callback keeps a Ref and gives up if
  // it is empty.
  engine::Ref<SearchClubPage> self(this);
  ClubNetwork::SearchClub(searchET ? searchET->inputText : std::string(), [self](const std::vector<ClubData>& clubs) {
    SearchClubPage* page = self.get();
    if (!page) return;
    ShowRows(page->list, page->clubRowTemplate, page->searching, page->content, page->notFound, clubs,
             [](ClubItemViewRow& row, const ClubData& club) { row.SetItem(club); });
  });
}

// The text passed in is ignored, as Search reads the field itself.
void SearchClubPage::SearchET_onTextEditEnd(std::string) { Search(); }

void ClubLeaderboardPage::Show() {
  SetActive(view, true);
  Init();
}

void ClubLeaderboardPage::Hide() { SetActive(view, false); }

// Asks for the table again on each Show, so ranks are not kept from an earlier visit.
void ClubLeaderboardPage::Init() {
  SetActive(content, false);
  SetActive(notFound, false);
  SetActive(searching, true);
  engine::Ref<ClubLeaderboardPage> self(this);
  ClubNetwork::GetClubLeaderboard([self](const std::vector<Club::LeaderboardRowData>& rows) {
    ClubLeaderboardPage* page = self.get();
    if (!page) return;
    ShowRows(page->list, page->clubRowTemplate, page->searching, page->content, page->notFound, rows,
             [](ClubItemViewRow& row, const Club::LeaderboardRowData& r) { row.SetLeaderBoardItem(r); });
  });
}

// clubId is stored apart from item because leaderboard rows fill a different record, and
// ShowClubDetail must work for both.
void ClubItemViewRow::SetItem(const ClubData& club) {
  item = club;
  clubId = club.id;
  SetText(nameTxt, club.name);
  SetText(membersCountTxt, std::to_string(club.membersCount) + "/" + std::to_string(club.maxClubMembers));
  SetText(trophySumTxt, std::to_string(club.trophy));
  if (ProfileImageViewer* v = imageViewer.get()) v->SetAvatar(club.avatar);
}

// The leaderboard counterpart of SetItem, with the rank added.
void ClubItemViewRow::SetLeaderBoardItem(const Club::LeaderboardRowData& row) {
  leaderBoardItem = row;
  clubId = row.clubId;
  SetText(nameTxt, row.name);
  SetText(membersCountTxt, std::to_string(row.memebrs) + "/" + std::to_string(row.maxClubMembers));
  SetText(trophySumTxt, std::to_string(row.trophy));
  if (ProfileImageViewer* v = imageViewer.get()) v->SetAvatar(row.avatar);
  SetText(rankTxt, std::to_string(row.rank));
}

// Target and handler name are kept for the tap; the handler must accept the club id as its
// argument.
void ClubItemViewRow::SetClick(engine::Object* target, const std::string& handler) {
  clickObj = target;
  func = handler;
}

void ClubItemViewRow::ShowClubDetail() {
  if (engine::Object* target = clickObj.get()) target->SendMessage(func, clubId);
}

// --- member rows -------------------------------------------------------------------------------

std::string ClubMemberItemView::GetMemberTypeStr(UserType type) {
  switch (type) {
    case UserType::Admin:
      return "مدیر کلوب";
    case UserType::Pending:
      return "منتظر پذیرش";
    case UserType::Member:
      return "عضو کلوب";
  }
  // Reached by a value outside the three cases, which is then shown as its number.
  return std::to_string(static_cast<int>(type));
}

// Members and unknown types share the last colour.
engine::Color ClubMemberItemView::GetMemberTypeColor(UserType type) const {
  if (type == UserType::Admin) return adminColor;
  if (type == UserType::Pending) return pendingColor;
  return memberColor;
}

// Keeps the member record as well as showing it, because ShowProfile, Accept, Ignore and Remove
// later take the account id from it.
void ClubMemberItemView::SetData(const Club::ClubUser& member) {
  row = member;
  SetText(levelTxt, std::to_string(member.level()));
  SetText(nameText, detail::Trim(member.nickname()));
  SetText(trophyTxt, std::to_string(member.trophy()));
  if (ProfileImageViewer* v = profileImageViewer.get()) v->SetAvatar(member.avatar());
  if (ui::CheckBox* cb = onlineCB.get()) cb->SetValue(member.isOnline());
  SetText(memberTypeTxt, GetMemberTypeStr(member.type()));
  if (ui::CustomTextMesh* t = memberTypeTxt.get()) t->SetColor(GetMemberTypeColor(member.type()));
  SetActive(adminSign, member.type() == UserType::Admin);
}

void ClubMemberItemView::SetRowId(int i) { SetText(rankTxt, std::to_string(i)); }

void ClubMemberItemView::SetLeaderboardPage(engine::Object* target, const std::string& handler) {
  clickObj = target;
  func = handler;
}

// Hides the row by scaling it to zero at once, then restores it after the delay and plays its
// animation.
void ClubMemberItemView::ShowInTime(float seconds) {
  if (engine::Object* v = view.get()) v->transform().set_localScale(engine::Vector3(0.0f));
  engine::Ref<ClubMemberItemView> self(this);
  // The lambda captures nothing and takes its data as parameters. Parameters are copied into the
  // coroutine's frame, whereas captures would belong to the temporary lambda and be gone after the
  // first wait.
  StartRoutine([](engine::Ref<ClubMemberItemView> row, float wait) -> engine::Routine {
    co_await engine::WaitSeconds(wait);
    // Row and view are looked up again after the wait, since the list may have been cleared in
    // between.
    ClubMemberItemView* r = row.get();
    engine::Object* v = r ? r->view.get() : nullptr;
    if (!v) co_return;
    v->transform().set_localScale(engine::Vector3(1.0f));
    if (engine::Animation* anim = v->GetComponent<engine::Animation>()) anim->Play();
  }(self, seconds));
}

void ClubMemberItemView::Update() {
  if (!isMe) return;
  colorPingPong = engine::Mathf::PingPong(engine::Time::time() * 2.0f, 1.0f);
  if (engine::SpriteRenderer* bg = rowBG.get()) bg->color = engine::Color::Lerp(engine::Color::white(), myColor, colorPingPong);
}

// Players get no remove button on their own row; leaving goes through Leave instead.
void ClubMemberItemView::ShowRemoveBTN() { SetActive(removeBTN, !isMe); }
void ClubMemberItemView::HideRemoveBTN() { SetActive(removeBTN, false); }

// The page receiving this was named by SetLeaderboardPage, so the same row works on both the
// details and the pending page.
void ClubMemberItemView::ShowProfile() {
  if (engine::Object* target = clickObj.get()) target->SendMessage(func, row.account_id());
}

// Accept and Ignore go to the pending-users page, Remove to the details page; without that page
// the tap does nothing.
void ClubMemberItemView::Accept() {
  if (ShowPendingUsersMenu* page = ShowPendingUsersMenu::p()) page->Accept(row.account_id());
}
void ClubMemberItemView::Ignore() {
  if (ShowPendingUsersMenu* page = ShowPendingUsersMenu::p()) page->Ignore(row.account_id());
}
void ClubMemberItemView::Remove() {
  if (ShowClubDetailsMenu* page = ShowClubDetailsMenu::p()) page->RemoveMember(row.account_id());
}

// Buttons inside a row reach it by these names.
const engine::MethodTable& ClubMemberItemView::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("ShowRemoveBTN", &ClubMemberItemView::ShowRemoveBTN);
    t.Add("HideRemoveBTN", &ClubMemberItemView::HideRemoveBTN);
    t.Add("ShowProfile", &ClubMemberItemView::ShowProfile);
    t.Add("Accept", &ClubMemberItemView::Accept);
    t.Add("Ignore", &ClubMemberItemView::Ignore);
    t.Add("Remove", &ClubMemberItemView::Remove);
    return t;
  }();
  return table;
}

// --- club details ------------------------------------------------------------------------------

ShowClubDetailsMenu* ShowClubDetailsMenu::p() { return St().details.get(); }
void ShowClubDetailsMenu::Awake() { St().details = this; }

std::string ShowClubDetailsMenu::GetClubTypeStr(ClubData::Type type) {
  switch (type) {
    case ClubData::Type::Public:
      return "عمومی";
    case ClubData::Type::Private:
      return "خصوصی";
    case ClubData::Type::Closed:
      return "بسته";
  }
  // As with member types, a value outside the cases is shown as its number.
  return std::to_string(static_cast<int>(type));
}

// The id is stored before Show, because FillView reads it when the page opens.
void ShowClubDetailsMenu::ShowClub(ui::Page* back, const std::string& id) {
  showingClubId = id;
  Show(back);
}

void ShowClubDetailsMenu::Init() {
  ui::Page::Init();
  FillView();
}

// Resets the page completely and loads it again. It runs on opening and after a join or a removal,
// so it also ends the waiting state and the remove mode.
void ShowClubDetailsMenu::FillView() {
  SetActive(waiting, false);
  if (list) list->Clear();
  // Goes together with clearing the list: these Refs point at the rows just dropped.
  rows_.clear();
  removing = false;
  if (enableDeleteBTN) enableDeleteBTN->SetTextureColor(engine::Color::white());
  const auto club = ClubNetwork::GetClub();
  // The leave button needs this to be the player's own club, and the admin buttons need the admin
  // role on top. An admin looking at another club therefore gets neither.
  const bool mine = club && club->id() == showingClubId;
  const bool admin = mine && IsMyAdmin();
  // Joining is offered to players with no club at all. A pending request already counts as a club,
  // so it hides the button too.
  SetActive(joinBTN, !club);
  SetActive(leaveBTN, mine);
  for (const auto* b : {&adminBroadcastBTN, &settingBTN}) SetActive(*b, admin);
  if (enableDeleteBTN) enableDeleteBTN->gameObject().SetActive(admin);
  SetActive(content, false);
  SetActive(loading, true);
  engine::Ref<ShowClubDetailsMenu> self(this);
  ClubNetwork::GetClubDetail(showingClubId, [self](const Zandrel::ClubDetail& result) {
    ShowClubDetailsMenu* page = self.get();
    if (!page) return;
    SetActive(page->content, true);
    SetActive(page->loading, false);
    // RequestJoin checks its conditions against this copy, so joining is possible once a detail
    // answer has been stored.
    page->showingClub = result;
    const ClubData& d = result.data;
    SetText(page->nameTxt, d.name);
    SetText(page->descTxt, Velmo::Core::Util_old::FixMultiLineString(90, d.desc));
    SetText(page->membersCountTXT, std::to_string(d.membersCount) + "/50");
    SetText(page->trophySumTxt, std::to_string(d.trophy));
    if (ProfileImageViewer* v = page->imageView.get()) v->SetAvatar(d.avatar);
    SetText(page->clubTypeTXT, "کلوب " + GetClubTypeStr(d.type));
    SetText(page->minTrophyTxt, std::to_string(d.minTrophy));
    SetActive(page->noMembers, result.members.empty());
    // Numbers start at 1 and count rows actually made, so a skipped member leaves no gap.
    int i = 0;
    for (const auto& member : result.members) {
      engine::Object* o = page->memberTemplate.Instantiate();
      ClubMemberItemView* row = o ? o->GetComponent<ClubMemberItemView>() : nullptr;
      if (!row) continue;
      row->SetData(member);
      // A tap on the row comes back to this page's ShowProfile with the account id.
      row->SetLeaderboardPage(&page->gameObject(), "ShowProfile");
      if (page->list) page->list->AddItem(o);
      row->SetRowId(++i);
      if (member.account_id() == Zandrel::GameNetwork::GetAccountId()) row->SetMe();
      // Kept so EnableRemoveMembers can switch the buttons without going through the list.
      page->rows_.emplace_back(row);
    }
  });
}

void ShowClubDetailsMenu::ShowProfile(std::string id) {
  Hide();
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
}

// An admin gets a second line, saying that the title passes to the next member on leaving.
void ShowClubDetailsMenu::Leave() {
  std::string text = ClubMenu::kLeaveQuestion;
  if (IsMyAdmin()) text += "\nشما مدیر کلوب هستین و در صورت خروج این عنوان به نفر دوم انتقال پیدا میکند";
  if (ui::MessageWindow* window = ui::MessageWindow::p()) {
    window->Show(ui::MessageWindow::MessageWindowType::yes_no, text);
    window->SetYesNoBtn("", "", &gameObject(), "Leave_Yes", "Leave_No");
  }
}

// Checks that the club on screen is still the player's own, as it may have changed while the
// question was open.
void ShowClubDetailsMenu::Leave_Yes() {
  const auto club = ClubNetwork::GetClub();
  if (!club || club->id() != showingClubId) return;
  // Stays up until one of the two callbacks below takes it down.
  SetActive(waiting, true);
  engine::Ref<ShowClubDetailsMenu> self(this);
  club->Leave(
      [self] {
        Toast("کلوب ترک شد");
        detail::Design("Club:Leave");
        // Toast comes outside this test, so the player is told the result even if the page has
        // gone.
        if (ShowClubDetailsMenu* page = self.get()) {
          SetActive(page->waiting, false);
          page->Back();
        }
      },
      [self](ClubErrors) {
        Toast("خطا در ترک کلوب");
        if (ShowClubDetailsMenu* page = self.get()) SetActive(page->waiting, false);
      });
}

void ShowClubDetailsMenu::Leave_No() { Toast("لغو در ترک کلوب"); }

// Checks the conditions in order and reports the first that fails: full club, closed club, too few
// trophies. With a minimum of 500, a player with 500 passes and one with 499 is refused. These
// tests spare a request; the answer still decides.
void ShowClubDetailsMenu::RequestJoin() {
  if (ClubNetwork::HasClub() || !showingClub) return;
  const ClubData& d = showingClub->data;
  if (d.membersCount >= d.maxClubMembers) return Toast("ظرفیت کلوب تکمیل است");
  if (d.type == ClubData::Type::Closed) return Toast("کلوب بسته شده است");
  if (Zandrel::GameNetwork::GetTrophy() < d.minTrophy) return Toast("میزان مدالهای شما کمتر از حداقل کلوب است");
  SetActive(waiting, true);
  engine::Ref<ShowClubDetailsMenu> self(this);
  // Copied because d refers into showingClub, which a later detail answer may replace before the
  // callback runs.
  const ClubData::Type type = d.type;
  ClubNetwork::JoinToClub(
      showingClubId,
      [self, type] {
        // A private club puts the player on its waiting list, a public one makes a member at once,
        // so the messages differ and the join is recorded just for the latter.
        if (type == ClubData::Type::Private) {
          Toast("شما به لیست پذیرش کلوب اضافه شدید");
        } else if (type == ClubData::Type::Public) {
          Toast("شما عضو کلوب شدید");
          detail::Design("Club:Joined");
        }
        if (ShowClubDetailsMenu* page = self.get()) {
          SetActive(page->waiting, false);
          // Loads the page again so the buttons match the new membership.
          page->FillView();
        }
      },
      [self](ClubErrors error) {
        if (ShowClubDetailsMenu* page = self.get()) SetActive(page->waiting, false);
        // A message is given for a missing response; other errors merely end the waiting state
        // here.
        if (error == ClubErrors::NotResponse) Toast("خطا در عضویت");
      });
}

void ShowClubDetailsMenu::EditClub() {
  Hide();
  if (CreateClubMenu* edit = editClubMenu.get()) edit->EditClub(this);
}

// Switches remove mode on or off for the rows loaded, and greys the button while it is on.
// FillView turns the mode off again.
void ShowClubDetailsMenu::EnableRemoveMembers() {
  if (!IsMyAdmin()) return;
  removing = !removing;
  for (const auto& r : rows_)
    if (ClubMemberItemView* row = r.get()) removing ? row->ShowRemoveBTN() : row->HideRemoveBTN();
  if (enableDeleteBTN)
    enableDeleteBTN->SetTextureColor(removing ? engine::Color(0.5f, 0.5f, 0.5f, 1.0f) : engine::Color::white());
}

void ShowClubDetailsMenu::AdminBroadcast() { Toast("این امکان بزودی ... "); }

// Looks the account up in the player's own club and does nothing if it is not there.
void ShowClubDetailsMenu::RemoveMember(std::string accountId) {
  const auto club = ClubNetwork::GetClub();
  if (!club || !IsMyAdmin()) return;
  const auto user = club->GetClubUserById(accountId);
  if (!user) return;
  SetActive(waiting, true);
  engine::Ref<ShowClubDetailsMenu> self(this);
  club->RemoveUser(
      *user,
      [self] {
        // Success and failure both reload the page, which also clears the waiting state and brings
        // the rows back in line with the club.
        if (ShowClubDetailsMenu* page = self.get()) page->FillView();
        Toast("کاربر از کلوب حذف شد");
      },
      [self](ClubErrors) {
        Toast("خطا");
        if (ShowClubDetailsMenu* page = self.get()) page->FillView();
      });
}

// Includes the names used by the leave question and by the member rows.
const engine::MethodTable& ShowClubDetailsMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowProfile", &ShowClubDetailsMenu::ShowProfile);
    t.Add("Leave", &ShowClubDetailsMenu::Leave);
    t.Add("Leave_Yes", &ShowClubDetailsMenu::Leave_Yes);
    t.Add("Leave_No", &ShowClubDetailsMenu::Leave_No);
    t.Add("RequestJoin", &ShowClubDetailsMenu::RequestJoin);
    t.Add("EditClub", &ShowClubDetailsMenu::EditClub);
    t.Add("EnableRemoveMembers", &ShowClubDetailsMenu::EnableRemoveMembers);
    t.Add("AdminBroadcast", &ShowClubDetailsMenu::AdminBroadcast);
    t.Add("RemoveMember", &ShowClubDetailsMenu::RemoveMember);
    return t;
  }();
  return table;
}

// --- pending members ---------------------------------------------------------------------------

ShowPendingUsersMenu* ShowPendingUsersMenu::p() { return St().pending.get(); }
void ShowPendingUsersMenu::Awake() { St().pending = this; }

void ShowPendingUsersMenu::Init() {
  ui::Page::Init();
  FillList();
}

// Built from the club data already held, so no request is needed and the list is filled within the
// call.
void ShowPendingUsersMenu::FillList() {
  // Accept and Ignore raise this overlay; refilling the list is what takes it down.
  SetActive(waitObj, false);
  if (list) list->Clear();
  std::vector<Club::ClubUser> pending;
  if (const auto club = ClubNetwork::GetClub())
    for (const auto& m : club->members())
      if (m.type() == UserType::Pending) pending.push_back(m);
  // Without a club the list is empty as well, so the same note appears.
  SetActive(noMembers, pending.empty());
  int i = 0;
  for (const auto& member : pending) {
    engine::Object* o = memberTemplate.Instantiate();
    ClubMemberItemView* row = o ? o->GetComponent<ClubMemberItemView>() : nullptr;
    if (!row) continue;
    row->SetData(member);
    // Row taps open the profile from here, so closing it returns to the requests.
    row->SetLeaderboardPage(&gameObject(), "ShowProfile");
    if (list) list->AddItem(o);
    row->SetRowId(++i);
  }
}

void ShowPendingUsersMenu::ShowProfile(std::string id) {
  Hide();
  if (ProfileViewMenu* profile = profileMenu.get()) profile->ShowProfile(id, this);
}

// Finds the user in the club again by id; a request withdrawn meanwhile makes this return without
// effect.
void ShowPendingUsersMenu::Accept(std::string id) {
  const auto club = ClubNetwork::GetClub();
  const auto user = club ? club->GetClubUserById(id) : std::nullopt;
  if (!user) return;
  SetActive(waitObj, true);
  engine::Ref<ShowPendingUsersMenu> self(this);
  club->AcceptUser(
      *user,
      [self] {
        // The list is refilled on success and on failure alike, which removes handled rows and
        // ends the wait.
        if (ShowPendingUsersMenu* page = self.get()) page->FillList();
        Toast("کاربر به گروه اضافه شد");
        detail::Design("Club:Joined");
      },
      [self](ClubErrors) {
        Toast("خطا");
        if (ShowPendingUsersMenu* page = self.get()) page->FillList();
      });
}

// Same course as Accept, but the request is turned down.
void ShowPendingUsersMenu::Ignore(std::string id) {
  const auto club = ClubNetwork::GetClub();
  const auto user = club ? club->GetClubUserById(id) : std::nullopt;
  if (!user) return;
  SetActive(waitObj, true);
  engine::Ref<ShowPendingUsersMenu> self(this);
  club->IgnoreUser(
      *user,
      [self] {
        if (ShowPendingUsersMenu* page = self.get()) page->FillList();
        Toast("کاربر حذف شد");
      },
      [self](ClubErrors) {
        Toast("خطا");
        if (ShowPendingUsersMenu* page = self.get()) page->FillList();
      });
}

const engine::MethodTable& ShowPendingUsersMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowProfile", &ShowPendingUsersMenu::ShowProfile);
    t.Add("Accept", &ShowPendingUsersMenu::Accept);
    t.Add("Ignore", &ShowPendingUsersMenu::Ignore);
    return t;
  }();
  return table;
}

// --- selector ------------------------------------------------------------------------------------

void StateSelector::SetIndex(int index) {
  // std::clamp needs its lower bound not above the upper one, so an empty list gives 0 here
  // instead of -1. With three states, index 5 becomes 2 and -1 becomes 0.
  const int last = std::max(0, static_cast<int>(states.size()) - 1);
  selectedIndex = std::clamp(index, 0, last);
  UpdateUI();
}

// Falls back to the first state when the text is not found, which is also what the edit form gets
// for a minimum trophy value not on offer.
int StateSelector::GetIndexOf(const std::string& state) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i] == state) return static_cast<int>(i);
  return 0;
}

// Empty when there are no states; callers that turn the text into a number have to handle that.
std::string StateSelector::GetSelectedIndexValue() const {
  return selectedIndex >= 0 && selectedIndex < static_cast<int>(states.size()) ? states[static_cast<size_t>(selectedIndex)]
                                                                               : std::string();
}

// Greys an arrow at its end of the range. With a single state, index 0 is both first and last, so
// both are grey.
void StateSelector::UpdateUI() {
  SetText(text, GetSelectedIndexValue());
  const engine::Color grey(0.5f, 0.5f, 0.5f, 0.5f);
  if (engine::SpriteRenderer* s = prev.get()) s->color = selectedIndex == 0 ? grey : engine::Color::white();
  if (engine::SpriteRenderer* s = next.get())
    s->color = selectedIndex >= static_cast<int>(states.size()) - 1 ? grey : engine::Color::white();
}

const engine::MethodTable& StateSelector::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("Next", &StateSelector::Next);
    t.Add("Prev", &StateSelector::Prev);
    return t;
  }();
  return table;
}

// --- create and edit ---------------------------------------------------------------------------

CreateClubMenu* CreateClubMenu::p() { return St().create.get(); }
void CreateClubMenu::Awake() { St().create = this; }

// Works byte by byte, so any letter outside ASCII fails, its UTF-8 bytes being outside these
// ranges. Empty text passes, which is why CreateClub tests for blank separately.
bool CreateClubMenu::is_only_eng_letters_and_digits(const std::string& text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return false;
  }
  return true;
}

// Counterpart of the mapping in Init: 0 public, 1 private, 2 closed. Other values count as public.
// The order of the selector's states must match.
ClubData::Type CreateClubMenu::TypeOfIndex(int index) {
  if (index == 2) return ClubData::Type::Closed;
  if (index == 1) return ClubData::Type::Private;
  return ClubData::Type::Public;
}

// The flag goes up before Show, since Init chooses the form by it.
void CreateClubMenu::EditClub(ui::Page* back) {
  editPage = true;
  Show(back);
}

// One page serves both uses. Edit mode needs the flag and an existing club; otherwise the form for
// a new club appears.
void CreateClubMenu::Init() {
  ui::Page::Init();
  const auto club = ClubNetwork::GetClub();
  if (editPage && club) {
    SetText(titlePageTxt, "ویرایش کلوب");
    // A club's name cannot be edited: the input gives way to a fixed text, and EditClubDate does
    // not send a name.
    if (nameText) nameText->gameObject().SetActive(false);
    if (nameFixedText) {
      nameFixedText->gameObject().SetActive(true);
      nameFixedText->SetText(club->name());
    }
    if (descText) descText->SetText(club->desc());
    const ClubData::Type type = club->type();
    if (clubTypeSelector)
      clubTypeSelector->SetIndex(type == ClubData::Type::Closed ? 2 : type == ClubData::Type::Private ? 1 : 0);
    // The stored number is matched as text against the selector's states, so they have to be plain
    // decimal numbers.
    if (minMemberTrophySelector)
      minMemberTrophySelector->SetIndex(minMemberTrophySelector->GetIndexOf(std::to_string(club->minTrophy())));
    clubImageURL = club->avatar();
    if (createBtn) createBtn->gameObject().SetActive(false);
    SetActive(editBtn, true);
  } else {
    SetText(titlePageTxt, "ایجاد کلوب جدید");
    if (nameText) {
      nameText->gameObject().SetActive(true);
      nameText->SetText("");
    }
    if (nameFixedText) nameFixedText->gameObject().SetActive(false);
    if (descText) descText->SetText("");
    clubImageURL = "default:clubIcon";
    if (ui::BTN* b = createBtn.get()) {
      b->gameObject().SetActive(true);
      b->SetText(std::to_string(createClubCostGem));
      // The price turns red when the player has too few gems; CreateClub makes the actual check.
      b->SetTextColor(Zandrel::GameNetwork::HasGems(createClubCostGem) ? engine::Color::white()
                                                                        : engine::Color(1, 0, 0, 1));
    }
    SetActive(editBtn, false);
  }
  if (ProfileImageViewer* v = clubImageViewer.get()) v->SetAvatar(clubImageURL);
  SetActive(uploadWait, false);
}

// Resets the mode on closing, so the next plain Show opens the form for a new club.
void CreateClubMenu::OnHideMenu() {
  editPage = false;
  ui::Page::OnHideMenu();
}

// Does nothing but log, so clubImageURL keeps the value set by Init.
void CreateClubMenu::OnPressShowPicker() {
  engine::Log::Warning("CreateClubMenu: no image picker on this platform");
}

void CreateClubMenu::LoadImage(std::string path) {
  engine::Log::Warning("Failed to load texture url:file://" + path);
}

// Runs the cheap local checks first, then sends one request and charges for it on success.
void CreateClubMenu::CreateClub() {
  if (creating_) return;  // the first tap's request is on its way
  if (!Zandrel::GameNetwork::HasGems(createClubCostGem)) {
    // Too few gems lead to the store, with this page passed along; no form check has run by then.
    frontend::MenuHooks::ShowStoreMenu(this, "ShowGems");
    return;
  }
  detail::Design("Club:Created");
  const std::string name = nameText ? nameText->inputText : std::string();
  const std::string desc = descText ? descText->inputText : std::string();
  // Comes before the blank test, so an empty name passes here and is caught on the next line,
  // together with one made of spaces.
  if (!is_only_eng_letters_and_digits(name)) return Toast("نام کلوب باید انگلیسی باشد");
  if (detail::Blank(name)) return Toast("نام کلوب وارد نشده است");
  // Only ASCII got this far, so bytes and characters are the same. Spaces at the ends count too,
  // as trimming happens later.
  if (name.size() > static_cast<size_t>(kMaxNameLength)) return Toast("نام کلوب طولانی است");
  if (detail::Blank(desc)) return Toast("توضیحات کلوب وارد نشده است");
  int minTrophy = 0;
  // std::stoi throws on an empty or non-numeric state and on a number too large for int; the
  // minimum is then 0, as it is without a selector.
  try {
    minTrophy = minMemberTrophySelector ? std::stoi(minMemberTrophySelector->GetSelectedIndexValue()) : 0;
  } catch (const std::exception&) {
    minTrophy = 0;
  }
  SetText(loadingTxt, "در حال ساخت کلوب ... ");
  SetActive(uploadWait, true);
  // Set after the last check, so a rejected form can be sent again at once. Both callbacks clear
  // it.
  creating_ = true;
  // Decides in the callback who pays. With 100 gems and a price of 20, finding 80 afterwards means
  // the price was taken already, while finding 100 means UseGems(20) has to run.
  const int64_t gemsBefore = Zandrel::GameNetwork::GetGems();
  // Copied along with the gem count, as charging must work even if the page is gone when the
  // answer comes.
  const int cost = createClubCostGem;
  engine::Ref<CreateClubMenu> self(this);
  ClubNetwork::CreateClub(
      detail::Trim(name), desc, clubImageURL, minTrophy, TypeOfIndex(clubTypeSelector ? clubTypeSelector->GetIndex() : 0),
      [self, gemsBefore, cost] {
        // A backend that takes the price itself has lowered the gems already: charge once.
        if (Zandrel::GameNetwork::GetGems() >= gemsBefore) Zandrel::GameNetwork::UseGems(cost);
        Toast("کلوب با موفقیت ساخته شد");
        if (CreateClubMenu* page = self.get()) {
          page->creating_ = false;
          SetActive(page->uploadWait, false);
          page->Back();
        }
      },
      [self](ClubErrors error) {
        // Tested at each use, since the messages below are shown with or without the page.
        CreateClubMenu* page = self.get();
        if (page) {
          page->creating_ = false;
          SetActive(page->uploadWait, false);
        }
        // A name already in use or an existing membership closes the form. Other errors leave it
        // open, with the input kept for another try.
        if (error == ClubErrors::Dublicated) {
          Toast("خطا. نام کلوب قبلا استفاده شده است");
          if (page) page->Back();
        } else if (error == ClubErrors::YouAreJoinInClub) {
          Toast("خطا. ابتدا از کلوب فعلی خود خارج شوید");
          if (page) page->Back();
        } else {
          Toast("خطا در ساخت کلوب");
        }
      });
}

// Sends the whole set of editable values, changed or not; Init filled the form from the club so
// that untouched ones stay the same.
void CreateClubMenu::EditClubDate() {
  const std::string desc = descText ? descText->inputText : std::string();
  if (detail::Blank(desc)) return Toast("توضیحات کلوب وارد نشده است");
  const auto club = ClubNetwork::GetClub();
  if (!club) return;
  int minTrophy = 0;
  // The same fallback to 0 as in CreateClub.
  try {
    minTrophy = minMemberTrophySelector ? std::stoi(minMemberTrophySelector->GetSelectedIndexValue()) : 0;
  } catch (const std::exception&) {
    minTrophy = 0;
  }
  SetText(loadingTxt, "در حال ویرایش کلوب ... ");
  SetActive(uploadWait, true);
  engine::Ref<CreateClubMenu> self(this);
  club->ChangeClubInfo(
      desc, clubImageURL, TypeOfIndex(clubTypeSelector ? clubTypeSelector->GetIndex() : 0), minTrophy,
      [self] {
        Toast("کلوب با موفقیت ویرایش شد");
        if (CreateClubMenu* page = self.get()) {
          // Success closes the page, while the failure path below just lifts the overlay and keeps
          // the input.
          SetActive(page->uploadWait, false);
          page->Back();
        }
      },
      [self](ClubErrors) {
        Toast("خطا در ویرایش کلوب");
        if (CreateClubMenu* page = self.get()) SetActive(page->uploadWait, false);
      });
}

// Buttons of the form call these by name; createBtn and editBtn are shown one at a time by Init.
const engine::MethodTable& CreateClubMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("OnPressShowPicker", &CreateClubMenu::OnPressShowPicker);
    t.Add("CreateClub", &CreateClubMenu::CreateClub);
    t.Add("EditClubDate", &CreateClubMenu::EditClubDate);
    return t;
  }();
  return table;
}

}  // namespace social_ui
