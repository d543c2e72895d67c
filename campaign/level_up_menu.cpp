/*
 * Keeps the level table and the pending level-ups in run-wide state, turns XP into levels, and
 * drives the page that pays for them. AddXP spends XP against the thresholds, notes the levels
 * left in levelsLeft and raises showNeed. ShowIfNeed then opens the page, Init clears showNeed and
 * brings in the claim button, and ClaimPrizes starts ClaimSequence, which takes the whole list and
 * pays it in timed steps. Showing the page needs Awake to have run first.
 */
#include "campaign/level_up_menu.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "campaign/asset_adder.h"
#include "campaign/owned_cars.h"
#include "campaign/promotion_bundle_list.h"
#include "campaign/promotion_bundle_menu.h"
#include "core/util_old.h"
#include "engine/curve.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "frontend/menu_manager.h"
#include "garage/car_shop_menu.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "ui/menu_sound_manager.h"
#include "ui/tutorial_manager.h"

namespace campaign {

using Zandrel::GameNetwork;
using nlohmann::json;

namespace {

struct LevelState {
  std::vector<LevelProperty> levels;
  bool loaded = false;
  bool instanted = false;
  bool showNeed = false;
  std::vector<int> levelsLeft;
  LevelUpMenu* page = nullptr;
};
LevelState& State() { return engine::State<LevelState>(); }

// The clamp comes before the cast because casting a double outside the int range is undefined;
// 1e12 gives 2147483647 and 2.9 gives 2.
int ReadInt(const json& j, const char* key, int alter) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return alter;
  const double v = it->get<double>();
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Toward zero, held to the int range.
int Truncated(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp<double>(v, -2147483648.0, 2147483647.0)));
}

// The flag is set before the read, so missing content is tried once and not again on every lookup.
// After a failed load the table stays empty and Entry hands out its default.
void EnsureLoaded() {
  if (State().loaded) return;
  State().loaded = true;
  const auto table = engine::Resources::LoadJson(LevelUpMenu::kContent);
  if (!table || !LevelUpMenu::LoadTable(*table)) engine::Log::Error("Level table: the content is missing or unreadable");
}

}  // namespace

LevelUpMenu* LevelUpMenu::p() { return State().page; }
bool LevelUpMenu::instanted() { return State().instanted; }
bool LevelUpMenu::showNeed() { return State().showNeed; }
const std::vector<int>& LevelUpMenu::levelsLeft() { return State().levelsLeft; }

// Builds the new table in a local list and swaps it in at the end, so a bad entry halfway leaves
// the current table as it was.
bool LevelUpMenu::LoadTable(const json& table) {
  const auto list = table.is_object() ? table.find("levels") : table.end();
  if (list == table.end() || !list->is_array() || list->empty() || list->size() > kMaxLevels) {
    engine::Log::Error("Level table: no list of 1.." + std::to_string(kMaxLevels) + " levels");
    return false;
  }
  // The thresholds and coin prizes follow two curves by level number (entry k at k + 1) when
  // the table has them; otherwise each entry's own values hold.
  std::optional<engine::AnimationCurve> xpCurve, coinCurve;
  // One curve name is enough to require both: a table with just one of them is refused.
  if (table.contains("xpCountCurve") || table.contains("coinCurve")) {
    xpCurve.emplace();
    coinCurve.emplace();
    const auto read = [&table](const char* key, engine::AnimationCurve& curve) {
      const auto it = table.find(key);
      return it != table.end() && it->is_object() && it->contains("keys") && (*it)["keys"].is_array() &&
             (*it)["keys"].size() <= kMaxCurveKeys && curve.FromJson(*it) && curve.length() > 0;
    };
    if (!read("xpCountCurve", *xpCurve) || !read("coinCurve", *coinCurve)) {
      engine::Log::Error("Level table: the XP and coin curves must both be lists of 1.." +
                         std::to_string(kMaxCurveKeys) + " keys");
      return false;
    }
  }
  std::vector<LevelProperty> levels;
  for (const auto& e : *list) {
    if (!e.is_object()) {
      engine::Log::Error("Level table: an entry is no object");
      return false;
    }
    LevelProperty level;
    // At least 1, so each round of the loop in AddXP uses up some XP.
    level.maxCount = std::max(1, ReadInt(e, "maxCount", 100));
    level.coinCount = std::max(0, ReadInt(e, "coinCount", 0));
    level.gemCount = std::max(0, ReadInt(e, "gemCount", 0));
    if (const auto cars = e.find("cars"); cars != e.end() && cars->is_array())
      for (const auto& c : *cars)
        if (c.is_string() && level.cars.size() < kMaxCarsPerLevel) level.cars.push_back(c.get<std::string>());
    if (const auto number = e.find("numberSprite"); number != e.end() && number->is_string())
      level.numberSprite = number->get<std::string>();
    // The curves replace only the threshold and the coins; gems, cars and the sprite still come
    // from the entry. The size is read before the push, so the first entry is evaluated at 1.
    if (xpCurve) {
      const float x = static_cast<float>(levels.size() + 1);
      level.maxCount = std::max(1, Truncated(xpCurve->Evaluate(x)));
      level.coinCount = std::max(0, Velmo::Core::Util_old::ReoundCost(Truncated(coinCurve->Evaluate(x)), 50));
    }
    levels.push_back(std::move(level));
  }
  State().levels = std::move(levels);
  // Keeps EnsureLoaded from replacing a table handed in before the first lookup.
  State().loaded = true;
  return true;
}

const std::vector<LevelProperty>& LevelUpMenu::levels() {
  EnsureLoaded();
  return State().levels;
}

// With ten entries, level 12 gives entry 9 and level -1 gives entry 0. The reference points into
// the table, so it must not be kept across a LoadTable call.
const LevelProperty& LevelUpMenu::Entry(int level) {
  static const LevelProperty kNone;
  const auto& table = levels();
  if (table.empty()) return kNone;
  const int last = static_cast<int>(table.size()) - 1;
  return table[static_cast<size_t>(std::clamp(level, 0, last))];
}

// Say levels 1 and 2 need 100 and 150 XP and the player is at level 1 with 80. AddXP(200) makes
// 280, leaves level 1 with 180 left over, leaves level 2 with 30, and stops if level 3 needs more
// than 30. levelsLeft then gains 1 and 2.
void LevelUpMenu::AddXP(int amount) {
  if (amount < 0) {
    engine::Log::Error("AddXP: a negative amount is ignored");
    amount = 0;
  }
  int64_t total = static_cast<int64_t>(GameNetwork::GetExperience()) + amount;
  auto& state = State();
  for (int raised = 0; raised < kMaxLevelUpsPerCall; ++raised) {
    const int level = GameNetwork::GetLevel();
    const int need = Entry(level).maxCount;
    if (total < need) break;
    state.showNeed = true;
    total -= need;
    GameNetwork::LevelUp();
    // The level just left is the new level minus one. Past the end of the table the last entry is
    // recorded, so high levels go on paying its prizes.
    state.levelsLeft.push_back(std::clamp(GameNetwork::GetLevel() - 1, 0, static_cast<int>(levels().size()) - 1));
  }
  GameNetwork::SetExperience(static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)));
}

// The flag is cleared in Init, not here, so a call that finds no page leaves the level-up pending.
bool LevelUpMenu::ShowIfNeed() {
  LevelUpMenu* page = p();
  if (!State().showNeed || !page) return false;
  page->Show(ui::Page::currentPage());
  return true;
}

int LevelUpMenu::GetMaxXp() {
  if (!instanted()) return 1;
  return Entry(GameNetwork::GetLevel()).maxCount;
}

void LevelUpMenu::Awake() {
  State().page = this;
  State().instanted = true;
  EnsureLoaded();
}

void LevelUpMenu::Init() {
  const int level = GameNetwork::GetLevel();
  if (level == 3) ui::TutorialManager::TutorialStep(39, "FirstSession");
  const int shown = std::clamp(level, 0, std::max(0, static_cast<int>(levels().size()) - 1));
  if (engine::SpriteRenderer* number = levelNumber.get()) {
    const std::string& path = Entry(shown).numberSprite;
    number->sprite = path.empty() ? nullptr : engine::Sprites::Load(path);
  }
  SetParticles(true);
  State().showNeed = false;
  if (engine::Object* button = showPrizesBtn.get()) button->SetActive(false);
  StartRoutine(ShowClaimButtonLater(), "ShowClaimButtonLater");
  if (auto* sound = ui::MenuSoundManager::p()) sound->PlayFx(7);
  char id[32];
  std::snprintf(id, sizeof id, "LevelUp:Level%02d", shown);
  platform::Analytics::DesignEvent(id);
}

engine::Routine LevelUpMenu::ShowClaimButtonLater() {
  co_await engine::WaitSeconds(1.7f);
  // A claim started during the wait must not have its button brought back.
  if (claiming_) co_return;
  if (engine::Object* button = showPrizesBtn.get()) button->SetActive(true);
  if (auto* sound = ui::MenuSoundManager::p()) sound->PlayClick(4);
}

// The back key does not close the page: the claim button is the way out.
void LevelUpMenu::OnFrame() {
  if (!visible) return;
  if (engine::SpriteRenderer* bg = bg2.get()) {
    const float target = fade ? 0.8f : 0.0f;
    // Moves a share of the remaining gap each frame: at 0.02 s a tenth, so from 0 toward 0.8 the
    // first step gives 0.08. The clamp makes a long frame land on the target instead of passing
    // it.
    bg->color.a += (target - bg->color.a) * std::clamp(5.0f * engine::Time::deltaTime(), 0.0f, 1.0f);
  }
}

void LevelUpMenu::SetParticles(bool on) {
  for (const auto& ref : particles)
    if (engine::ParticleSystem* effect = ref.get()) on ? effect->Play() : effect->Stop();
}

void LevelUpMenu::ClaimPrizes() {
  if (claiming_) return;
  claiming_ = true;
  StartRoutine(ClaimSequence(), "ClaimSequence");
}

engine::Routine LevelUpMenu::ClaimSequence() {
  // Every level left since the last claim pays its own prizes.
  const std::vector<int> left = std::exchange(State().levelsLeft, {});
  int coins = 0, gems = 0;
  std::vector<std::string> carsWon;
  for (const int i : left) {
    const LevelProperty& entry = Entry(i);
    coins = static_cast<int>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(coins) + entry.coinCount));
    gems = static_cast<int>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(gems) + entry.gemCount));
    for (const auto& car : entry.cars) {
      // A level gives at most one car, the first that passes. carsWon must be searched too, since
      // GiveCar runs only later: two levels that both list A then B give A and B, not A twice.
      if (OwnsCar(car) || IsOfferedByRunningBundle(car) ||
          std::find(carsWon.begin(), carsWon.end(), car) != carsWon.end())
        continue;
      carsWon.push_back(car);
      break;
    }
  }
  SetParticles(false);
  fade = true;
  using platform::Analytics;
  Analytics::ResourceEvent(Analytics::FlowType::Source, "Coin", coins, "Gift", "LevelUp");
  Analytics::ResourceEvent(Analytics::FlowType::Source, "Gem", gems, "Gift", "LevelUp");
  AssetAdder::Play(AssetAdder::AddingAssetType::coin, coins);
  GameNetwork::EarnCoins(coins);
  co_await engine::WaitSeconds(0.5f);
  if (engine::Object* button = showPrizesBtn.get()) button->SetActive(false);
  co_await engine::WaitSeconds(1.2f);
  AssetAdder::Play(AssetAdder::AddingAssetType::gem, gems);
  GameNetwork::EarnGems(gems);
  co_await engine::WaitSeconds(1.7f);
  for (const auto& car : carsWon) {
    if (auto* sound = ui::MenuSoundManager::p()) sound->PlayFx(4);
    if (unlockCarView) {
      engine::Object* popup = unlockCarView.Instantiate(transform().position(), engine::Quat::identity);
      if (auto* view = popup ? popup->GetComponent<garage::UnlockCarView>() : nullptr) view->SetCar(car);
    }
    GiveCar(car);
    co_await engine::WaitSeconds(4.8f);
  }
  if (!carsWon.empty()) {
    // The new car stands in the showroom: the way out leads to the hub.
    if (ui::Page* back = backPage.get(); back && back != firstMenu.get()) back->Hide();
    if (firstMenu) SetBackPage(firstMenu.get());
  }
  fade = false;
  if (engine::Object* root = rootView.get())
    if (auto* anim = root->GetComponent<engine::Animation>()) anim->Play(kHideClip);
  co_await engine::WaitSeconds(0.7f);
  claiming_ = false;
  // -1 when there was nothing to claim, which matches none of the cases below.
  const int i = left.empty() ? -1 : left.back();
  // Runs after the car block, so when both apply the game-mode hub wins as the way out.
  if (i == 2 && gameModeMenu) {
    if (ui::Page* back = backPage.get(); back && back != gameModeMenu.get()) back->Hide();
    if (firstMenu) gameModeMenu->SetBackPage(firstMenu.get());
    SetBackPage(gameModeMenu.get());
  }
  if (i == 3 || i == 5 || i >= 7) {
    const auto bundle = PromotionBundleMenu::CreatePromotionBundleOfLevelUp(i);
    if (bundle) {
      platform::Analytics::DesignEvent("Promotion:Create:LevelUp" + bundle->sku + ":" + bundle->carCodeName);
      PromotionBundleMenu::AddPromotionBundle(bundle);
      PromotionBundleMenu* promotion = PromotionBundleMenu::p();
      // For entry 3 the bundle is added but its page is not opened. From 5 on the bundle page
      // takes over this page's back target, and co_return skips the normal Back.
      if (i >= 4 && promotion && !PromotionBundleMenu::LoadPromotions().empty()) {
        ui::Page* back = backPage.get();
        if (back) back->Hide();
        Hide();
        promotion->Show(back);
        co_return;
      }
    }
  }
  Back();
}

// Lets these methods be found by name, on top of those of Page. ShowCoins, ShowGems and
// ShowUnlockedCar lead to Idle and do nothing; ClaimSequence does that work itself.
const engine::MethodTable& LevelUpMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("ClaimPrizes", &LevelUpMenu::ClaimPrizes)
                                               .Add("ShowCoins", &LevelUpMenu::Idle)
                                               .Add("ShowGems", &LevelUpMenu::Idle)
                                               .Add("ShowUnlockedCar", &LevelUpMenu::Idle);
  return table;
}

}  // namespace campaign
