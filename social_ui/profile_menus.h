/*
 * Declares three pages built on ui::Page and the list-item component that one of them, the editor,
 * collects in choices_. ProfileViewMenu is the hub: it holds references to the edit, invite and
 * report pages and to the image viewer. ShowProfile takes an account id while ProfileLoaded takes
 * a finished ProfileData, so opening the page and filling it are separate steps. Entry points with
 * a `back` argument are told which page the player came from.
 */
#pragma once
// A player's profile page (the player's own or another's), the editor of the player's nickname
// and avatar, the report page, and one avatar choice of the editor.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/text_mesh.h"
#include "network/profile_request.h"
#include "ui/page.h"

namespace ui {
// Forward declarations are enough because the classes below hold these types only through
// engine::Ref; a source file that calls into them has to include their full headers.
class CustomTextMesh;
class EditText;
class List;
class SimpleBudget;
class StepList;
}  // namespace ui

namespace social_ui {

class InviteToGameMenu;
class ProfileImageViewer;

class EditProfileImageItem : public engine::Component {
 public:
  engine::Ref<ProfileImageViewer> profileViewer;
  engine::Ref<engine::Object> root;
  bool focuesd = true;
  std::string avatar;

  // The avatar is a text id, not a picture. SetFocused and SetUnFocused below only write the flag,
  // so they redraw nothing themselves.
  void SetAvatar(const std::string& text);
  void SetFocused() { focuesd = true; }
  void SetUnFocused() { focuesd = false; }
  void Delete();

  void Update() override;
  const engine::MethodTable& methods() const override;
};

class ProfileReportMenu : public ui::Page {
 public:
  engine::Ref<ui::EditText> editTextNickName;  // the reason
  std::string userId;

  void OpenForAccount(const std::string& accountId, ui::Page* back);
  void Init() override;
  void Back() override { ui::Page::Back(); }
  void Send();

  const engine::MethodTable& methods() const override;
};

class ProfileEditMenu : public ui::Page {
 public:
  static constexpr int kPictures = 16;
  // Longest nickname the backend stores, in bytes.
  static constexpr size_t kMaxNicknameBytes = 64;
  // Persian for "Please enter your name correctly". It is UTF-8 text, so the file must keep that
  // encoding.
  static constexpr const char* kBadNickname = "لطفا نام خود را بصورت صحیح وارد کنید";

  engine::Ref<ui::StepList> list;
  engine::ObjectTemplate profileViewerItem;
  engine::Ref<ui::EditText> editTextNickName;
  engine::Ref<engine::Object> uploadWait, logg, firstTutroial;
  int uploadProfileUnlockLvl = 3;
  bool canExit = true;

  void RequestSubmit(ui::Page* back);
  void Init() override;
  // The empty body replaces the base page's handler, so whatever the base does on hiding is not
  // done for the editor.
  void OnHideMenu() override {}
  void Back() override;
  std::string GetAvatar() const;
  void AddDefaultPicsToList();
  void AddProfileImagesToList();
  // Static, so an image id can be added without an editor object at hand.
  static void AddImageToProfile(const std::string& imageId);
  void LoadImage(std::string path);
  void Save();
  void OnPressShowPicker();
  // Empty, blank, too long or holding the guest name.
  static bool IsValidNickname(const std::string& nickname);

  const engine::MethodTable& methods() const override;

 private:
  std::vector<engine::Ref<EditProfileImageItem>> choices_;
};

class ProfileViewMenu : public ui::Page {
 public:
  Zandrel::classes::ProfileData pdata;
  engine::Ref<engine::Object> loading, content, googleLoading;
  engine::Ref<ui::CustomTextMesh> nickname, level, trophy, wins, loses, totalDriveTime, totalDriveDistance, maxTrophy,
      idText;
  engine::Ref<engine::TextMesh> gmailTxt;
  engine::Ref<ui::List> carImagesList;
  engine::ObjectTemplate carImageTemplate;
  engine::Ref<engine::Object> editProfileBtn, googleBtn, disconnectGoogleBtn, inviteFriendsBTN, reportBtn;
  engine::Ref<ProfileEditMenu> profileEditMenu;
  engine::Ref<ProfileImageViewer> profileImageViewer;
  engine::Ref<InviteToGameMenu> inviteMenu;
  engine::Ref<ui::SimpleBudget> inviteBudgetBtn, inviteBudgetFirstMenu;
  engine::Ref<ProfileReportMenu> reportMenu;
  std::string userId;
  std::string gmail;
  int carCount = 0;  // cars shown by the last profile

  // The installed menu hooks test this result for null before they use it; new callers should do
  // the same.
  static ProfileViewMenu* p();
  // "###,###": whole number with the device's separators, nothing for 0.
  static std::string Grouped(double value);

  void ShowProfile(const std::string& accountId, ui::Page* back);
  void Init() override;
  void ProfileLoaded(const Zandrel::classes::ProfileData& profile);
  // Also reached from outside through the updateInviteBadges hook, which does not call ShowProfile
  // first.
  void UpdateInviteToGameBudgets();
  void ShowEditProfile();
  void ShowInvitePage();
  void ShowReportProfile();

  void Awake() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace social_ui
