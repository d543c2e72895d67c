/*
 * Counts friends who joined, hands out the reward tiers and handles invite links in both
 * directions. Init runs UpdateProgress, which fills the bar and lights the next claimable tier;
 * ClaimPrizes on a tier reaches ClaimPrizeOfInvite through the shared page reference set by Awake,
 * and that ends in UpdateProgress again to light the following one. Stored keys carry the state
 * between visits: a claim flag per tier, the last count and the player's own code, which Invite
 * saves and SetInvite compares against.
 */
#include "social_ui/invite_menu.h"

#include <algorithm>

#include "core/car_record.h"
#include "campaign/promotion_bundle_menu.h"
#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "garage/car_catalog.h"
#include "network/account_link.h"
#include "network/game_network.h"
#include "social/velmo_server_invite.h"
#include "social_ui/detail/reward_car.h"
#include "social_ui/detail/view.h"
#include "ui/android_bridge.h"
#include "ui/menu_sound_manager.h"
#include "ui/seek_bar.h"

namespace social_ui {

using backend::VelmoServer;
using detail::SetActive;
using detail::Toast;
using Zandrel::GameNetwork;

namespace {

struct Statics {
  engine::Ref<InviteToGameMenu> page;
};
Statics& St() { return engine::State<Statics>(); }

// Count 5 gives "ClaimPrizeOfInvite5". Claims are remembered under this key, so changing its form
// would make claimed tiers claimable again.
std::string ClaimKey(int count) { return "ClaimPrizeOfInvite" + std::to_string(count); }

}  // namespace

// --- a tier --------------------------------------------------------------------------------------

void InviteRewardItem::SetAvailable() {
  available = true;
  if (engine::Animation* anim = GetComponent<engine::Animation>()) anim->Play();
}

void InviteRewardItem::SetUnAvailable() {
  available = false;
  if (engine::Animation* anim = GetComponent<engine::Animation>()) {
    if (engine::AnimationState* state = anim->GetState("InviteItemActivate")) state->speed = -1.0f;
    anim->Play("InviteItemActivate");
  }
}

void InviteRewardItem::ClaimPrizes() {
  if (InviteToGameMenu* page = InviteToGameMenu::p()) page->ClaimPrizeOfInvite(count);
}

const engine::MethodTable& InviteRewardItem::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("ClaimPrizes", &InviteRewardItem::ClaimPrizes);
    return t;
  }();
  return table;
}

// --- the page ------------------------------------------------------------------------------------

InviteToGameMenu* InviteToGameMenu::p() { return St().page.get(); }
void InviteToGameMenu::Awake() { St().page = this; }

int InviteToGameMenu::InviteCount() {
  const int joined = static_cast<int>(VelmoServer::Invite::InvitedMembers().size());
  return std::max(joined, GameNetwork::invite().inviteCount());
}

// Compares with the count UpdateProgress stored: 3 stored and 5 now gives 2.
int InviteToGameMenu::GetAddedFriends() { return InviteCount() - GameNetwork::GetInteger("LastInviteCount", -1); }

void InviteToGameMenu::Init() {
  ui::Page::Init();
  detail::Design("ScreenVisit:Invite");
  UpdateProgress();
}

void InviteToGameMenu::UpdateProgress() {
  const int c = InviteCount();
  const int m = std::min(c, kFullCount);
  GameNetwork::SetInteger("LastInviteCount", m);
  if (ui::ProgressBar* bar = progressBar.get()) bar->Set(static_cast<float>(m));
  for (const auto& ref : inviteRewardItems) {
    InviteRewardItem* tier = ref.get();
    // Only the first tier in list order that is reached and unclaimed is lit, so the order of the
    // list decides which comes next. With tiers 1, 3 and 5, four friends and tier 1 claimed, tier
    // 3 lights up.
    if (tier && tier->count <= m && !GameNetwork::GetBoolean(ClaimKey(tier->count), false)) {
      tier->SetAvailable();
      break;
    }
  }
  const bool full = c > 9 && GameNetwork::GetBoolean(ClaimKey(kFullCount), false);
  SetActive(content, !full);
  SetActive(fullView, full);
}

std::optional<std::string> InviteToGameMenu::GetRewardRandomCar() {
  const int level = GameNetwork::GetLevel();
  const auto& cars = garage::CarCatalog::Get().cars();
  // The first pass takes cars unlocking within two levels of the player's; the second, run only if
  // that finds none, takes those up to one level above. At level 10 that means 8 to 12, then 11
  // and below. Owned and promoted cars are left out of both.
  for (const bool near : {true, false}) {
    std::vector<std::string> candidates;
    for (const auto& car : cars) {
      const bool levelOk = near ? car.unlockLevel >= level - 2 && car.unlockLevel <= level + 2 : car.unlockLevel <= level + 1;
      if (levelOk && !detail::OwnsCar(car.codeName) && !campaign::PromotionBundleMenu::IsInAvailabePromoteList(car.codeName))
        candidates.push_back(car.codeName);
    }
    if (!candidates.empty())
      return candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
  }
  return std::nullopt;
}

void InviteToGameMenu::ClaimPrizeOfInvite(int number) {
  const std::string key = ClaimKey(number);
  if (!GameNetwork::GetBoolean(key, false)) {
    InviteRewardItem* tier = nullptr;
    for (const auto& ref : inviteRewardItems)
      if (ref && ref->count == number) {
        tier = ref.get();
        break;
      }
    if (tier) {
      if (tier->cointCount > 0) {
        GameNetwork::EarnCoins(tier->cointCount);
        frontend::MenuHooks::AddAsset("coin", tier->cointCount);
      }
      if (tier->gemCount > 0) {
        GameNetwork::EarnGems(tier->gemCount);
        frontend::MenuHooks::AddAsset("gem", tier->gemCount);
      }
      // carJson only tells that the tier has a car; its content is not used and the car is drawn
      // at random. With none left to draw, the player gets a message and the tier still counts as
      // claimed.
      if (!tier->carJson.empty()) {
        if (const auto codeName = GetRewardRandomCar()) {
          if (ui::MenuSoundManager* sound = ui::MenuSoundManager::p()) sound->PlayFx(4);
          detail::ShowUnlockCar(unlockCarTemplate, gameObject(), *codeName);
          detail::GiveCar(*codeName);
        } else {
          Toast("شما همه ماشین ها را دارید");
        }
      }
      tier->SetUnAvailable();
      GameNetwork::SetBoolean(key, true);
    }
  }
  UpdateProgress();
}

void InviteToGameMenu::Invite() {
  SetActive(loadingView, true);
  detail::Design("Share:InviteLink:SendLink");
  // Copied so that the callback, which gets the server's reply, needs nothing from the page.
  const std::string text = inviteTxt;
  VelmoServer::Invite::GenerateInviteLink([text](const VelmoServer::Invite::GenerateInviteResponse& r) {
    // The code is the link's last part, the player's public id.
    const size_t slash = r.link.find_last_of('/');
    const std::string code = slash == std::string::npos ? r.link : r.link.substr(slash + 1);
    if (code.empty()) return;
    GameNetwork::SetString("MyInviteCode", code);
    ui::AndroidBridge::ShareText(text + code);
  });
}

void InviteToGameMenu::OnApplicationPause(bool paused) {
  if (paused) SetActive(loadingView, false);
}

std::optional<std::string> InviteToGameMenu::CodeOf(const std::string& link) {
  const size_t eq = link.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const size_t end = link.find('=', eq + 1);
  // In "?id=ab12=x" the signs stand at 3 and 8, so 4 characters from position 4 are kept: "ab12".
  // Without a second sign the rest of the link is the code.
  return link.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
}

// True does not mean the invite was accepted: it is returned for a link without a code too, and
// does not reflect the server's answer. That arrives in the callback, which sets the "Invited"
// flag or shows a toast.
bool InviteToGameMenu::SetInvite(const std::string& link) {
  const auto code = CodeOf(link);
  detail::Design("Share:InviteLink:ClickLink");
  if (!code) return true;
  const bool own = *code == GameNetwork::GetString("MyInviteCode", "") || *code == VelmoServer::UniqueId();
  if (own) return false;
  VelmoServer::Invite::SetMyInviter(*code, [](const VelmoServer::Invite::SetInviteResult& r) {
    if (r.Success)
      GameNetwork::SetBoolean("Invited", true);
    else
      Toast("خطا");
  });
  return true;
}

const engine::MethodTable& InviteToGameMenu::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&ui::Page::methods());
    t.Add("Invite", &InviteToGameMenu::Invite);
    return t;
  }();
  return table;
}

}  // namespace social_ui
