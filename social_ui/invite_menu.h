#pragma once
// The invitation page: the player's invite code to share, a progress bar up to 10 friends who
// joined with it and reward tiers each claimed once; it also redeems an invite link that opened
// the app and tells the profile page how many friends joined since the page was last opened.
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/object_template.h"
#include "ui/page.h"

namespace ui {
class ProgressBar;
}

namespace social_ui {

class InviteRewardItem : public engine::Component {
 public:
  int count = 1;
  int gemCount = 0;
  int cointCount = 0;
  std::string carJson;
  bool available = false;  // its available animation plays

  void SetAvailable();
  void SetUnAvailable();
  void ClaimPrizes();

  const engine::MethodTable& methods() const override;
};

class InviteToGameMenu : public ui::Page {
 public:
  static constexpr int kFullCount = 10;

  std::vector<engine::Ref<InviteRewardItem>> inviteRewardItems;
  engine::Ref<ui::ProgressBar> progressBar;
  std::string inviteTxt;
  engine::Ref<engine::Object> loadingView, content, fullView;
  engine::ObjectTemplate unlockCarTemplate;  // the won-car pop-up

  static InviteToGameMenu* p();
  // Friends who joined with the player's code: the backend's list (or the facade's count when
  // that is higher).
  static int InviteCount();
  static int GetAddedFriends();
  // The code of an invite link: after its first "=", up to a second one.
  static std::optional<std::string> CodeOf(const std::string& link);
  // Redeems the link's code; false for the player's own code (which is not sent).
  static bool SetInvite(const std::string& link);
  // A car of the shop for a reward: not owned, its unlock level near the player's; none when
  // every such car is owned.
  static std::optional<std::string> GetRewardRandomCar();

  void Init() override;
  void UpdateProgress();
  void ClaimPrizeOfInvite(int number);
  void Invite();
  void OnApplicationPause(bool paused) override;

  void Awake() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace social_ui
