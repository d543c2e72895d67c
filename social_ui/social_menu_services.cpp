/*
 * Calls InstallSocialMenuPages and then stores lambdas in the menu and race hooks. The page and
 * component lambdas look their target up when they are called, not when they are installed, and do
 * nothing if it is absent. setInvite differs: it forwards to a static function and hands back its
 * result.
 */
#include "social_ui/social_menu_services.h"

#include "engine/object.h"
#include "frontend/menu_hooks.h"
#include "race/race_hooks.h"
#include "social_ui/global_chat_box.h"
#include "social_ui/invite_menu.h"
#include "social_ui/menu_pages.h"
#include "social_ui/profile_image_viewer.h"
#include "social_ui/profile_menus.h"

namespace social_ui {

void InstallSocialMenuServices() {
  InstallSocialMenuPages();
  auto& menu = frontend::MenuHooks::Get();
  menu.addGlobalChatMessage = [](const Zandrel::ChatMessage& message) {
    if (GlobalChatBox* box = GlobalChatBox::p()) box->AddMessage(message);
  };
  menu.updateInviteBadges = [] {
    if (ProfileViewMenu* profile = ProfileViewMenu::p()) profile->UpdateInviteToGameBudgets();
  };
  menu.requestSubmit = [](ui::Page* back) {
    if (auto* editor = engine::Object::FindObjectOfType<ProfileEditMenu>(true)) editor->RequestSubmit(back);
  };
  menu.showProfile = [](const std::string& accountId, ui::Page* back) {
    if (ProfileViewMenu* profile = ProfileViewMenu::p()) profile->ShowProfile(accountId, back);
  };
  // One lambda fills both the menu and the race hook, so an avatar is set the same way in both. It
  // captures nothing, so its copies share no state.
  const auto setAvatar = [](engine::Object& viewer, const std::string& avatar) {
    if (ProfileImageViewer* v = viewer.GetComponent<ProfileImageViewer>()) v->SetAvatar(avatar);
  };
  menu.setAvatar = setAvatar;
  menu.setInvite = [](const std::string& link) { return InviteToGameMenu::SetInvite(link); };
  race::RaceHooks::Get().setAvatar = setAvatar;
}

}  // namespace social_ui
