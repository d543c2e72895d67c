#pragma once
// The social pages in the menu scene built in code: the club section with its pages, profiles
// with the editor, report and invitation pages, the global chat page, the inbox, the
// leaderboards and the level time boards, linked to the hub's buttons and the league page's
// leaderboard button. Installed once per engine run.
namespace frontend {
class FirstMenu;
}

namespace social_ui {

class ClubMenu;
class GlobalChatBox;
class InboxMenu;
class LeaderBoardMenu;
class LevelLeaderBoardMenu1;
class ProfileViewMenu;

struct SocialPages {
  ClubMenu* club = nullptr;
  LeaderBoardMenu* leaderboards = nullptr;
  LevelLeaderBoardMenu1* timeBoards = nullptr;
  InboxMenu* inbox = nullptr;
  GlobalChatBox* globalChat = nullptr;
  ProfileViewMenu* profile = nullptr;
};

void InstallSocialMenuPages();
// The pages made in the scene being built, linked to the hub (nothing without a hub).
SocialPages BuildSocialMenuPages();

}  // namespace social_ui
