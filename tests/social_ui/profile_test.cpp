// Profiles against the local backend: the avatar widget, the required first submit with its
// nickname checks, the nickname and avatar seen by another player, the profile page's totals,
// and a report that reaches the backend.
#include <gtest/gtest.h>

#include "engine/renderer.h"
#include "network/game_network.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"
#include "social_ui_fixture.h"
#include "ui/step_list.h"

using social_ui::ProfileEditMenu;
using social_ui::ProfileImageViewer;
using social_ui::ProfileViewMenu;
using Zandrel::GameNetwork;
using namespace social_ui_test;

namespace {

// Builds the avatar widget, the editor and the profile page with the widgets these tests read. The
// two page builders run one frame before returning, so a test gets a page that has already been
// through the engine loop.
class ProfileTest : public SocialUiTest {
 protected:
  // The renderer is added first so that it is already on the object when the viewer joins it.
  static ProfileImageViewer* Viewer() {
    engine::Object* o = Obj("Avatar");
    o->AddComponent<engine::Renderer>();
    return o->AddComponent<ProfileImageViewer>();
  }
  // Gives the name of the picture on show, or an empty string when there is none, so a missing
  // picture fails a comparison and does not crash the test.
  static std::string Shown(const ProfileImageViewer& v) {
    const auto picture = v.picture();
    return picture ? picture->name : "";
  }
  ProfileEditMenu* Editor() {
    auto* page = Obj("Editor")->AddComponent<ProfileEditMenu>();
    page->rootView = Obj("EditorView");
    page->editTextNickName = Edit();
    page->firstTutroial = Obj("Hint");
    auto* list = Obj("Choices")->AddComponent<ui::StepList>();
    list->rootView = Obj("ChoicesRoot");
    page->list = list;
    // The template runs for each choice the list creates, so every choice has its own viewer.
    page->profileViewerItem = engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("Choice");
      auto* item = o->AddComponent<social_ui::EditProfileImageItem>();
      item->profileViewer = Viewer();
      return o;
    });
    Frames(1);
    return page;
  }
  ProfileViewMenu* View() {
    auto* page = Obj("Profile")->AddComponent<ProfileViewMenu>();
    page->rootView = Obj("ProfileView");
    page->loading = Obj("Loading");
    page->content = Obj("Content");
    page->nickname = Text();
    page->idText = Text();
    page->totalDriveTime = Text();
    page->totalDriveDistance = Text();
    page->reportBtn = Obj("Report");
    page->editProfileBtn = Obj("Edit");
    page->profileImageViewer = Viewer();
    auto* report = Obj("ReportPage")->AddComponent<social_ui::ProfileReportMenu>();
    report->rootView = Obj("ReportView");
    report->editTextNickName = Edit();
    page->reportMenu = report;
    Frames(1);
    return page;
  }
};

// The part after "default:" must match a known picture name exactly: "7" is found, but "07" is
// not, though the number is the same. These cases run before the login, so they need no backend.
TEST_F(ProfileTest, AnAvatarOfAnUnknownFormOrAFailedDownloadShowsTheFirstPicture) {
  ProfileImageViewer* v = Viewer();
  struct Case {
    const char* avatar;
    const char* picture;
  } cases[] = {
      {"default:7", "ProfileDefaults/7"},      {"default:15", "ProfileDefaults/15"},
      {"default:clubIcon", "ProfileDefaults/clubIcon"}, {"default:16", "ProfileDefaults/0"},
      {"default:../../x", "ProfileDefaults/0"}, {"default:07", "ProfileDefaults/0"},
      {"url:4f2a", "ProfileDefaults/0"},       {"", "ProfileDefaults/0"},
      {"nonsense", "ProfileDefaults/0"},
  };
  for (const Case& c : cases) {
    v->SetAvatar(c.avatar);
    EXPECT_EQ(Shown(*v), c.picture) << c.avatar;
    // The requested text is kept even when the first picture is shown in its place.
    EXPECT_EQ(v->avatar, c.avatar);
  }
  ASSERT_TRUE(Login());
  v->SetAvatar("default:3");
  v->SetTexture(std::string("no-such-image"));
  // The warning marks the end of the failed download; comparing the picture earlier would pass
  // simply because nothing had happened yet.
  ASSERT_TRUE(PumpUntil([&] { return Warned("Image Download :"); }, 10));
  EXPECT_EQ(Shown(*v), "ProfileDefaults/3") << "a failed download keeps the picture";
}

// RequestSubmit keeps canExit false until a save is accepted, so the test first tries to leave,
// then saves bad names, and last a good one.
TEST_F(ProfileTest, TheFirstSubmitHoldsThePageUntilAGoodNicknameAndTheOtherPlayerSeesIt) {
  ASSERT_TRUE(Login());
  auto* back = Obj("Back")->AddComponent<ui::Page>();
  back->rootView = Obj("BackView");
  ProfileEditMenu* editor = Editor();
  editor->RequestSubmit(back);
  EXPECT_FALSE(editor->canExit);
  editor->Back();
  Frames(2);
  EXPECT_TRUE(editor->rootView->activeSelf()) << "no way out before a save";

  struct Case {
    // The refused names are empty, only spaces, the Persian word for guest alone and inside a
    // longer name, and 65 letters.
    std::string name;
  } bad[] = {{""}, {"   "}, {"میهمان"}, {"Kian میهمان 42"}, {std::string(65, 'k')}};
  for (const Case& c : bad) {
    // Without this, the toast of an earlier bad name would satisfy the check for the next one.
    toasts.clear();
    editor->editTextNickName->SetText(c.name);
    editor->Save();
    EXPECT_TRUE(Toasted(ProfileEditMenu::kBadNickname)) << c.name;
    EXPECT_FALSE(GameNetwork::GetBoolean("FirstSubmit", false));
  }
  // Any request already on its way gets time to show up in the recorder, so an empty list
  // afterwards means that none was sent.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(recorder->Inputs("Profile.ChangeNickname").empty()) << "refused before any request";

  // The spaces around the name are there to be trimmed: the other player must read exactly "Kian".
  editor->editTextNickName->SetText("  Kian ");
  // The list index becomes the avatar's number, so choice 7 is saved as "default:7".
  editor->list->ShowIndex(7, false);
  EXPECT_EQ(editor->GetAvatar(), "default:7");
  editor->Save();
  EXPECT_TRUE(GameNetwork::GetBoolean("FirstSubmit", false));
  EXPECT_TRUE(editor->canExit);
  Frames(2);
  EXPECT_FALSE(editor->rootView->activeSelf());
  EXPECT_TRUE(back->rootView->activeSelf());

  RawClient& other = Other();
  // The save reaches the backend some time after the page closes, so the profile is fetched again
  // until both values match. A failed reply counts as not yet.
  ASSERT_TRUE(PumpUntil([&] {
    const json p = other.Call("Profile.Get", {{"AccountId", Zandrel::GameNetwork::GetAccountId()}});
    if (!p.is_object() || !p.value("Success", false)) return false;
    // The avatar is itself JSON text inside the profile. Parsing without exceptions turns bad text
    // into a value that is not an object, which the next condition rejects.
    const json avatar = json::parse(p["ProfileData"].value("Avatar", "{}"), nullptr, false);
    return p["ProfileData"].value("Nickname", "") == "Kian" && avatar.is_object() &&
           avatar.value("data", "") == "default:7";
  }, 10));

  // Opening the editor again shows the saved picture.
  editor->Show(back);
  EXPECT_EQ(editor->list->GetShowingIndex(), 7);
  EXPECT_EQ(editor->editTextNickName->inputText, "Kian");
}

// The nickname is set before the page opens, so the loaded content has a known name to show.
TEST_F(ProfileTest, AnotherPlayersProfileLoadsAndAReportReachesTheBackend) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  ASSERT_TRUE(other.Call("Profile.ChangeNickname", {{"NewNickname", "Sara"}}).is_object());
  ProfileViewMenu* page = View();
  auto* back = Obj("Back")->AddComponent<ui::Page>();
  page->ShowProfile(other.accountId, back);
  // No frame has run since ShowProfile, so these checks cover the page as it stands before the
  // reply comes.
  EXPECT_TRUE(page->loading->activeSelf());
  EXPECT_TRUE(page->reportBtn->activeSelf());
  EXPECT_FALSE(page->editProfileBtn->activeSelf());
  ASSERT_TRUE(PumpUntil([&] { return page->content->activeSelf(); }));
  EXPECT_FALSE(page->loading->activeSelf());
  EXPECT_EQ(page->nickname->GetText(), "Sara");
  // The id shown to players is the unique id with a "#" in front, not the account id used to load
  // the profile.
  EXPECT_EQ(page->idText->GetText(), "#" + other.uniqueId);

  page->ShowReportProfile();
  auto* report = page->reportMenu.get();
  report->editTextNickName->SetText("rude words");
  toasts.clear();
  report->Send();
  EXPECT_TRUE(Toasted("گزارش شما ارسال شد"));
  // The toast appears without waiting for the backend, so the report's arrival is awaited
  // separately.
  ASSERT_TRUE(PumpUntil([&] { return !service().Reports().empty(); }));
  const json r = service().Reports().back();
  EXPECT_EQ(r.value("From", ""), GameNetwork::GetAccountId());
  EXPECT_EQ(r.value("AccountId", ""), other.accountId);
  EXPECT_EQ(r.value("Reason", ""), "rude words");

  // The player's own profile has no report button.
  page->ShowProfile(GameNetwork::GetAccountId(), back);
  // The same page is reused for the player's own account, so the two buttons must swap and not
  // keep their earlier state.
  EXPECT_FALSE(page->reportBtn->activeSelf());
  EXPECT_TRUE(page->editProfileBtn->activeSelf());
}

// Cars are told apart by the name inside their data, not by the object's key: "r8" and "r8 again"
// are one car, and the first record counts. The time is 100.4, shown as 100, and the distance
// 1000.0 + 234.6 = 1234.6, shown as 1,235. The record that is not a car adds nothing.
TEST_F(ProfileTest, CarsOfOneCodeNameCountOnceInTheDriveTotals) {
  ProfileViewMenu* page = View();
  Zandrel::classes::ProfileData profile;
  profile.publicObjects = {
      {"CAR", "r8", json{{"name", "r8"}, {"DriveTime", 100.4}, {"DriveDistance", 1000.0}}},
      {"CAR", "r8 again", json{{"name", "r8"}, {"DriveTime", 5000.0}}},
      {"CAR", "pejvak", json{{"name", "pejvak"}, {"DriveDistance", 234.6}}},
      {"OTHER", "x", json{{"name", "x"}, {"DriveTime", 7.0}}},
  };
  // The profile is handed over directly, so the totals are tested without a login or a request.
  page->ProfileLoaded(profile);
  EXPECT_EQ(page->carCount, 2);
  EXPECT_EQ(page->totalDriveTime->GetText(), " 100 ثانیه ");
  EXPECT_EQ(page->totalDriveDistance->GetText(), " 1,235 متر ");

  // A second load must replace the earlier totals, not add to them.
  profile.publicObjects.clear();
  page->ProfileLoaded(profile);
  EXPECT_EQ(page->totalDriveDistance->GetText(), "  متر ") << "0 writes no number";
}

}  // namespace
