#pragma once
// Fills the hooks through which the menus and the race reach the social pages: the hub's global
// chat bubbles and invite badges, the invite link that opened the app, and the avatar picture of
// the race's badges and chat balloons. Called once at start-up.
namespace social_ui {

void InstallSocialMenuServices();

}  // namespace social_ui
