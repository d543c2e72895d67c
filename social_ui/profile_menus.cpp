/*
 * Runs the profile page and its editing and reporting pages, plus the picture choices the editor
 * lists. ShowProfile stores the account id, opens the page and requests the data; the reply fills
 * the page in ProfileLoaded unless another account has been asked for since. The editor rebuilds
 * its choices on each Init, and Save reads the chosen one back by its index in the list. The
 * tables returned by methods() tie names to handlers on top of the base class's table.
 */
#include "social_ui/profile_menus.h"

#include <cmath>
#include <set>

#include "core/culture.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "social_ui/detail/view.h"
#include "social_ui/invite_menu.h"
#include "social_ui/profile_image_viewer.h"
#include "ui/budget_count.h"
#include "ui/edit_text.h"
#include "ui/main_menu_camera.h"
#include "ui/scroll_list.h"
#include "ui/step_list.h"
#include "ui/tutorial_manager.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;
using detail::Toast;
using Zandrel::GameNetwork;

namespace {
// Holds the page that p() returns. Each Awake overwrites it, so the last page to wake is the one
// found.
struct Statics {
  engine::Ref<ProfileViewMenu> view;
};
Statics& St() { return engine::State<Statics>(); }
constexpr const char* kFunnel = "FirstSession";
}  // namespace

// --- one avatar choice ---------------------------------------------------------------------------

void EditProfileImageItem::SetAvatar(const std::string& text) {
  avatar = text;
  if (ProfileImageViewer* v = profileViewer.get()) v->SetAvatar(text);
}

void EditProfileImageItem::Delete() { engine::Log::Info("delete"); }

// Eases the scale towards 1.0 when focused and 0.7 otherwise, covering a share of the remaining
// gap each frame. With a deltaTime of 0.02 the share is 0.2, so 0.7 moves to 0.76. The cap at 1
// makes a frame longer than 0.1 land on the target instead of overshooting it.
void EditProfileImageItem::Update() {
  engine::Object* r = root.get();
  if (!r) return;
  const float target = focuesd ? 1.0f : 0.7f;
  const float scale = r->transform().localScale().x;
  const float next = scale + (target - scale) * std::min(1.0f, 10.0f * engine::Time::deltaTime());
  r->transform().set_localScale(engine::Vector3(next));
}

const engine::MethodTable& EditProfileImageItem::methods() const {
  // Built on the first call and then shared by every instance, so it may hold only member pointers
  // and nothing taken from one object. The captured this serves just to reach the base table.
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("SetFocused", &EditProfileImageItem::SetFocused);
    t.Add("SetUnFocused", &EditProfileImageItem::SetUnFocused);
    t.Add("Delete", &EditProfileImageItem::Delete);
    return t;
  }();
  return table;
}

// --- report ----------------------------------------------------------------------------------------

void ProfileReportMenu::OpenForAccount(const std::string& accountId, ui::Page* back) {
  userId = accountId;
  Show(back);
}

void ProfileReportMenu::Init() {
  ui::Page::Init();
  if (editTextNickName) editTextNickName->SetText("");
}

void ProfileReportMenu::Send() {
  GameNetwork::ReportAccount(userId, editTextNickName ? editTextNickName->inputText : std::string());
  Toast("گزارش شما ارسال شد");
  Back();
}

const engine::MethodTable& ProfileReportMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("Send", &ProfileReportMenu::Send);
    return t;
  }();
  return table;
}

// --- the editor ------------------------------------------------------------------------------------

bool ProfileEditMenu::IsValidNickname(const std::string& nickname) {
  // The limit counts bytes of the untrimmed text: a Persian letter takes two in UTF-8, and
  // surrounding spaces count too. The word refused below means "guest" and is rejected anywhere in
  // the name.
  if (detail::Blank(nickname) || nickname.size() > kMaxNicknameBytes) return false;
  return nickname.find("میهمان") == std::string::npos;
}

void ProfileEditMenu::RequestSubmit(ui::Page* back) {
  Show(back);
  ui::TutorialManager::TutorialStep(42, kFunnel);
  // Set after Show because Init sets canExit to true and would lift a lock made earlier. From here
  // Back does nothing until Save succeeds.
  canExit = false;
  SetActive(firstTutroial, true);
}

void ProfileEditMenu::Init() {
  ui::Page::Init();
  canExit = true;
  if (engine::Camera* c = camera.get()) c->set_aspect(5.0f);
  if (editTextNickName) editTextNickName->SetText(GameNetwork::GetNickname());
  AddDefaultPicsToList();
  const std::string mine = GameNetwork::GetAvatar();
  // The search goes by avatar text, not by the number in it, since a choice that could not be made
  // shifts the later indexes. An avatar that matches no choice leaves the first one showing.
  int shown = 0;
  for (size_t i = 0; i < choices_.size(); ++i)
    if (choices_[i] && choices_[i]->avatar == mine) {
      shown = static_cast<int>(i);
      break;
    }
  if (list) list->ShowIndex(shown, false);
}

void ProfileEditMenu::Back() {
  if (canExit) ui::Page::Back();
}

// The list and choices_ are cleared and filled together, so an index in one is valid in the other.
// GetAvatar depends on this; an item without the component is left out of both.
void ProfileEditMenu::AddDefaultPicsToList() {
  if (list) list->Clear();
  choices_.clear();
  for (int i = 0; i < kPictures; ++i) {
    engine::Object* o = profileViewerItem.Instantiate();
    EditProfileImageItem* choice = o ? o->GetComponent<EditProfileImageItem>() : nullptr;
    if (!choice) continue;
    choice->SetAvatar("default:" + std::to_string(i));
    if (list) list->AddItem(o);
    choices_.emplace_back(choice);
  }
}

void ProfileEditMenu::AddProfileImagesToList() {
  // With exceptions turned off, text that is not JSON parses to a discarded value, which fails the
  // array test and adds nothing.
  const nlohmann::json ids = nlohmann::json::parse(GameNetwork::GetString("profileImages", ""), nullptr, false);
  if (!ids.is_array()) return;
  // AddImageToProfile appends at the end, so walking backwards lists the newest picture first.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    if (!it->is_string()) continue;
    engine::Object* o = profileViewerItem.Instantiate();
    EditProfileImageItem* choice = o ? o->GetComponent<EditProfileImageItem>() : nullptr;
    if (!choice) continue;
    choice->SetAvatar("url:" + it->get<std::string>());
    if (list) list->AddItem(o);
    choices_.emplace_back(choice);
  }
}

void ProfileEditMenu::AddImageToProfile(const std::string& imageId) {
  nlohmann::json ids = nlohmann::json::parse(GameNetwork::GetString("profileImages", ""), nullptr, false);
  // A stored value that is not an array is replaced by a fresh one, because push_back would throw
  // on a text or a number.
  if (!ids.is_array()) ids = nlohmann::json::array();
  ids.push_back(imageId);
  GameNetwork::SetString("profileImages", ids.dump());
}

void ProfileEditMenu::LoadImage(std::string path) { engine::Log::Warning("Failed to load texture url:file://" + path); }

std::string ProfileEditMenu::GetAvatar() const {
  // The index comes from the list widget, so it is checked against choices_ before use; anything
  // out of range falls back to the first built-in picture.
  const int i = list ? list->GetShowingIndex() : 0;
  if (i >= 0 && i < static_cast<int>(choices_.size()) && choices_[static_cast<size_t>(i)])
    return choices_[static_cast<size_t>(i)]->avatar;
  return "default:0";
}

void ProfileEditMenu::Save() {
  const std::string name = editTextNickName ? editTextNickName->inputText : std::string();
  // A refused name returns before anything is stored, so the page stays open and a lock set by
  // RequestSubmit stays on.
  if (!IsValidNickname(name)) return Toast(kBadNickname);
  GameNetwork::SetNickname(detail::Trim(name));
  GameNetwork::SetAvatar(GetAvatar());
  GameNetwork::SetBoolean("FirstSubmit", true);
  ui::TutorialManager::TutorialStep(43, kFunnel);
  SetActive(firstTutroial, false);
  // Must come before Back, which ignores the call while canExit is false.
  canExit = true;
  Back();
}

void ProfileEditMenu::OnPressShowPicker() {
  if (GameNetwork::GetLevel() < uploadProfileUnlockLvl) {
    Toast("امکان آپلود عکس از گوشی در سطح " + std::to_string(uploadProfileUnlockLvl) + " فعال می شود");
    return;
  }
  engine::Log::Warning("ProfileEditMenu: no image picker on this platform");
}

const engine::MethodTable& ProfileEditMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("Save", &ProfileEditMenu::Save);
    t.Add("OnPressShowPicker", &ProfileEditMenu::OnPressShowPicker);
    return t;
  }();
  return table;
}

// --- the profile page ------------------------------------------------------------------------------

ProfileViewMenu* ProfileViewMenu::p() { return St().view.get(); }
void ProfileViewMenu::Awake() { St().view = this; }

// Rounds to a whole number and puts the device's separator before each remaining group of three
// digits. For 1234567 the separators fall before indexes 1 and 4, giving 1,234,567 with a comma.
// The sign is taken off first so that it is not counted as a digit. A value that rounds to zero
// gives an empty text.
std::string ProfileViewMenu::Grouped(double value) {
  const long long whole = std::llround(value);
  if (whole == 0) return "";
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  const std::string& sep = Velmo::Core::Culture::Device().groupSeparator;
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return whole < 0 ? "-" + out : out;
}

void ProfileViewMenu::ShowProfile(const std::string& accountId, ui::Page* back) {
  // Set before Show because Init compares userId with the player's own account to choose the
  // buttons.
  userId = accountId;
  Show(back);
  // Switched before the request is made, so that a reply arriving at once is not covered by the
  // loading view again.
  SetActive(loading, true);
  SetActive(content, false);
  engine::Ref<ProfileViewMenu> self(this);
  Zandrel::classes::ProfileRequest::Make(accountId, [self, accountId](const Zandrel::classes::ProfileData& profile) {
    // A reply for a profile no longer asked for is dropped.
    if (ProfileViewMenu* page = self.get(); page && page->userId == accountId) page->ProfileLoaded(profile);
  });
  ui::MainMenuCamera::SetActive(false);
}

void ProfileViewMenu::Init() {
  ui::Page::Init();
  const bool own = userId == GameNetwork::GetAccountId();
  SetActive(reportBtn, !own);
  // The player's own name and picture are filled in from local data here; ProfileLoaded later
  // overwrites both with the reply.
  if (own) {
    UpdateInviteToGameBudgets();
    SetActive(inviteFriendsBTN, true);
    SetActive(editProfileBtn, true);
    SetText(nickname, detail::Trim(GameNetwork::GetNickname()));
    if (ProfileImageViewer* v = profileImageViewer.get()) v->SetAvatar(GameNetwork::GetAvatar());
    SetActive(googleBtn, false);
  } else {
    SetActive(inviteFriendsBTN, false);
    SetActive(editProfileBtn, false);
    SetActive(googleBtn, false);
  }
  SetActive(disconnectGoogleBtn, false);
  SetText(gmailTxt, "");
}

void ProfileViewMenu::UpdateInviteToGameBudgets() {
  const int added = InviteToGameMenu::GetAddedFriends();
  if (ui::SimpleBudget* b = inviteBudgetBtn.get()) b->SetCount(added);
  if (ui::SimpleBudget* b = inviteBudgetFirstMenu.get()) b->SetCount(added);
}

void ProfileViewMenu::ProfileLoaded(const Zandrel::classes::ProfileData& profile) {
  SetActive(loading, false);
  SetActive(content, true);
  pdata = profile;
  SetText(nickname, detail::Trim(profile.nikename));
  SetText(idText, "#" + profile.uniqueId);
  SetText(level, std::to_string(profile.level));
  SetText(trophy, std::to_string(profile.trophy));
  SetText(wins, std::to_string(profile.wons));
  SetText(loses, std::to_string(profile.lose));
  if (ProfileImageViewer* v = profileImageViewer.get()) v->SetAvatar(profile.avatar);
  Zandrel::classes::ProfileDataObject analysis(profile.GetObjectByName("allProfileAnalysis"));
  if (engine::Camera* c = camera.get()) c->set_aspect(3.0f);
  if (carImagesList) carImagesList->Clear();
  // The first entry of each code name counts and later ones are skipped along with their totals.
  // Entries A with 100 seconds, A with 50 and B with 20 give two cars and 120 seconds. Entries
  // without a name share the empty one, so just the first of them counts.
  std::set<std::string> taken;
  double driveTime = 0, driveDistance = 0;
  // Reset for each reply, like the cleared list, so loading a profile again does not add to the
  // old count.
  carCount = 0;
  for (const auto& car : profile.GetObjectsByTag("CAR")) {
    if (!car.is_object()) continue;
    const std::string codeName = car.value("name", std::string());
    if (!taken.insert(codeName).second) continue;
    // A missing key or a value that is not a number counts as 0, so one odd entry does not spoil
    // the sums.
    const auto number = [&car](const char* key) {
      const auto it = car.find(key);
      return it != car.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    driveTime += number("DriveTime");
    driveDistance += number("DriveDistance");
    ++carCount;
    if (engine::Object* o = carImageTemplate.Instantiate(); o && carImagesList) carImagesList->AddItem(o);
  }
  // Grouped returns an empty text for zero, so a profile without driving shows the unit alone.
  SetText(totalDriveTime, " " + Grouped(driveTime) + " ثانیه ");
  SetText(totalDriveDistance, " " + Grouped(driveDistance) + " متر ");
  SetText(maxTrophy, std::to_string(analysis.GetMaxTrophy()));
}

void ProfileViewMenu::ShowEditProfile() {
  Hide();
  // Passing this makes the profile page the one the editor is given as its way back; the invite
  // and report pages get it likewise.
  if (ProfileEditMenu* edit = profileEditMenu.get()) edit->Show(this);
}

void ProfileViewMenu::ShowInvitePage() {
  Hide();
  if (InviteToGameMenu* invite = inviteMenu.get()) invite->Show(this);
}

void ProfileViewMenu::ShowReportProfile() {
  if (ProfileReportMenu* report = reportMenu.get()) report->OpenForAccount(userId, this);
  Hide();
}

const engine::MethodTable& ProfileViewMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("ShowEditProfile", &ProfileViewMenu::ShowEditProfile);
    t.Add("ShowInvitePage", &ProfileViewMenu::ShowInvitePage);
    t.Add("ShowReportProfile", &ProfileViewMenu::ShowReportProfile);
    return t;
  }();
  return table;
}

}  // namespace social_ui
