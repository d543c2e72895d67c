#pragma once
// The leaderboards page (total trophies, the monthly trophy league, the daily flag league) with
// the player's own row pinned to the bottom while it is scrolled below, the leagues' count-down
// banner, the previous season and the prize table; and the time boards of story levels and side
// games. Rows are shared: LeaderBoardRow for the leaderboards, LevelLeaderBoardRow for times.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "engine/color.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/pointer.h"
#include "engine/renderer.h"
#include "engine/texture2d.h"
#include "engine/sprite.h"
#include "network/leaderboard_request.h"
#include "social_ui/club_pages.h"
#include "ui/page.h"

namespace ui {
class BTN;
class CheckBox;
class CustomTextMesh;
class ListVertical;
class ShadowText;
}  // namespace ui

namespace social_ui {

class ProfileImageViewer;
class ProfileViewMenu;
using Zandrel::classes::LeaderboardData;
using Zandrel::classes::LeaderboardRowData;

// What the leaderboard and time-board rows share: the rank change, names, the pulse of the
// player's own row, the entrance and the tap that opens a profile.
class BoardRowBase : public engine::Component, public engine::PointerHandler {
 public:
  LeaderboardRowData row;
  engine::Ref<ui::ShadowText> rankTxt, deltaRankTxt, trophyTxt;
  engine::Ref<ui::CustomTextMesh> levelTxt, nameText;
  engine::Ref<ui::CheckBox> deltaChangeCB, onlineCB;
  engine::Ref<engine::Object> view;
  engine::Ref<engine::SpriteRenderer> rowBG;
  engine::Color myColor = engine::Color::white();
  engine::Ref<ProfileImageViewer> profileImageViewer;
  engine::Ref<engine::Renderer> avatar;  // shows a picture downloaded by SetAvatar
  std::shared_ptr<engine::Texture2D> picture;
  bool isMe = false;
  float colorPingPong = 1.0f;
  engine::Ref<engine::Object> leaderboardMenu;
  TapTracker touch;
  // The rank change as written last ("" when hidden) and its colour.
  std::string deltaText;
  engine::Color deltaColor = engine::Color::white();

  void SetMe() { isMe = true; }
  void ShowInTime(float seconds);
  void SetLeaderboardPage(engine::Object* page) { leaderboardMenu = page; }
  void ShowProfile();
  // Downloads the picture at the link and shows it on `avatar`; a failed download changes
  // nothing. Only links into the image server's files are followed.
  void SetAvatar(const std::string& link);
  // The image id of a link into the image server's files; none for any other link.
  static std::optional<std::string> ImageIdOfLink(const std::string& link);

  void Update() override;
  void OnMouseDown() override { touch.Press(TapTracker::PointerWorld()); }
  void OnMouseDrag() override { touch.Drag(TapTracker::PointerWorld()); }
  void OnMouseUp() override {
    if (touch.Release()) ShowProfile();
  }

 protected:
  void FillCommon(const LeaderboardRowData& data);
};

class LeaderBoardRow : public BoardRowBase {
 public:
  engine::Ref<ui::ShadowText> flagTxt;
  engine::Ref<engine::SpriteRenderer> cupSp;
  std::vector<std::shared_ptr<const engine::Sprite>> cupsIcon;
  engine::Ref<engine::Object> trophyIcon, flagIcon;
  float rankScale = 1.0f;  // the rank text's scale

  void SetData(const LeaderboardRowData& data);
  void SetTrophy();
  void SetFlag();
};

class LeaderboardLeagueBanner : public engine::Component {
 public:
  engine::Ref<ui::CustomTextMesh> remainTimeText;
  double totalSeconds = 0;
  float opF = 0;

  void SetRemainTime(Velmo::Core::TimeSpan span);
  void ShowPrevLeaderboard();
  void ShowPrizeList();
  void Update() override;
  const engine::MethodTable& methods() const override;

 private:
  void Write();
};

class LeaguePrizeRow : public engine::Component {
 public:
  static constexpr float kSpacing = 1.7f;
  std::shared_ptr<Zandrel::GameNetwork::LeagueGiftClass> item;
  engine::Ref<engine::Object> cups[3];
  engine::Ref<ui::CustomTextMesh> rankTxt, gemCount, coinCount, carNameTxt;
  engine::Ref<engine::Object> gemRoot, coinRoot, carRoot, plus0, plus1;

  void Init(const std::shared_ptr<Zandrel::GameNetwork::LeagueGiftClass>& gift);
};

class LeaderboardPrizesMenu : public ui::Page {
 public:
  engine::Ref<ui::CustomTextMesh> titleTxt;
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate prizeRowTemplate;

  void ShowPrizes(const std::vector<std::shared_ptr<Zandrel::GameNetwork::LeagueGiftClass>>& gifts, ui::Page* back);
  void SetTitle(const std::string& text);
};


class PrevLeaderBoardMenu : public ui::Page {
 public:
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate row, spacer;
  std::vector<LeaderboardRowData> response;
  engine::Ref<ProfileViewMenu> profileMenu;

  void ShowPrevLeaderboard(const std::vector<LeaderboardRowData>& rows, ui::Page* back);
  void Init() override;
  void onLeaderBoard(const std::vector<LeaderboardRowData>& rows);
  void ShowProfile(std::string id);
  const engine::MethodTable& methods() const override;
};

class LeaderBoardMenu : public ui::Page {
 public:
  static constexpr float kEntrance = 0.075f;
  static constexpr float kBannerHeight = 3.0f;

  std::string showingTabFun = "ShowLeagueTab";
  std::optional<LeaderboardData> leaderboardData;
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate row, spacer, bannerTemplate, dailyBannerTemplate;
  engine::Ref<LeaderBoardRow> myRow;
  engine::Ref<engine::Object> myRowTransform;
  float buttomMyRowY = 0.0f;
  engine::Ref<engine::Object> loading, content;
  engine::Ref<ui::BTN> totalLeaderBTN, leagueBTN, dailyBTN;
  std::shared_ptr<const engine::Sprite> activeBtn, inactiveBtn;
  engine::Ref<PrevLeaderBoardMenu> prevLeaderboardMenu;
  engine::Ref<LeaderboardPrizesMenu> prizesMenu;
  engine::Ref<ProfileViewMenu> profileMenu;

  static LeaderBoardMenu* p();
  static std::string GetTimeString(double seconds);

  void Init() override;
  void ShowTotalLeaderTab();
  void ShowLeagueTab();
  void ShowDailyFlagTab();
  void ShowProfile(std::string id);
  void ShowPrevLeaderboard();
  void ShowPrizes();
  void OnResult(const LeaderboardData& data);

  void Awake() override;
  void LateUpdate() override;
  const engine::MethodTable& methods() const override;

 private:
  void Tab(const std::string& name, const char* event, int shown);
  int request_ = 0;  // the tab's request; replies of an older one are dropped
};

class LevelLeaderBoardRow : public BoardRowBase {
 public:
  static std::string GetTimeString(float seconds);
  void SetData(const LeaderboardRowData& data);
};

class LevelLeaderBoardMenu1 : public ui::Page {
 public:
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate row, spacer;
  engine::Ref<engine::Object> loading, content;
  engine::Ref<ProfileViewMenu> profileMenu;

  static std::string LevelTag(int chapter, int level);
  static std::string SideGameTag(int chapter, int index);

  void DisplayLeaderboard(ui::Page* back, int chapter, int level);
  void DisplaySecondaryLeaderboard(ui::Page* back, int chapter, int index);
  void ShowProfile(std::string id);
  void FollowMyRow() {}
  void OnResult(const LeaderboardData& data);
  const engine::MethodTable& methods() const override;

 private:
  void Display(ui::Page* back, const std::string& tag);
  int request_ = 0;
};

}  // namespace social_ui
