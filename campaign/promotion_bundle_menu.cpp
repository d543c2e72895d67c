#include "campaign/promotion_bundle_menu.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "campaign/asset_adder.h"
#include "campaign/owned_cars.h"
#include "campaign/pref_dates.h"
#include "campaign/store_menu.h"
#include "campaign/store_purchase.h"
#include "core/car_record.h"
#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "frontend/menu_manager.h"
#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "network/game_network.h"
#include "network/shop_items.h"
#include "platform/analytics.h"
#include "ui/main_menu_camera.h"
#include "ui/toast_manager.h"

namespace campaign {

using nlohmann::json;
using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Zandrel::GameNetwork;

namespace {

struct PromotionState {
  std::vector<PromotionBundleMenu::Tier> tiers;
  bool loaded = false;
  PromotionBundleMenu* page = nullptr;
  int showingIndex = 0;
};
PromotionState& State() { return engine::State<PromotionState>(); }

DateTime Now() { return GameNetwork::GetServerDateTime(); }

class JsonRecord : public Velmo::Core::ICarRecord {
 public:
  explicit JsonRecord(json& j) : j_(j) {}
  void SetString(std::string_view key, std::string_view value) override { j_[std::string(key)] = std::string(value); }
  void SetInteger(std::string_view key, int32_t value) override { j_[std::string(key)] = value; }

 private:
  json& j_;
};

int Draw(int a, int b) { return engine::Random::Range(a, b); }

void SetLastCheck(DateTime when) { GameNetwork::SetString(PromotionBundleMenu::kLastCheck, WritePrefDate(when)); }

std::string DesignId(const char* prefix, const PromotionBundle& b) { return prefix + b.sku + ":" + b.carCodeName; }

}  // namespace

PromotionBundleMenu* PromotionBundleMenu::p() { return State().page; }

bool PromotionBundleMenu::LoadTiers(const json& tiers) {
  const auto list = tiers.is_object() ? tiers.find("tiers") : tiers.end();
  if (list == tiers.end() || !list->is_array() || list->size() < 5 || list->size() > 32) {
    engine::Log::Error("Promotion tiers: no list of 5..32 tiers");
    return false;
  }
  std::vector<Tier> out;
  for (const auto& t : *list) {
    if (!t.is_object()) return false;
    out.push_back({std::max(0, t.value("coinCount", 0)), std::max(0, t.value("gemCount", 0)),
                   std::max(0, t.value("costRials", 0)), std::max(0, t.value("discountCostRials", 0))});
  }
  State().tiers = std::move(out);
  State().loaded = true;
  return true;
}

const std::vector<PromotionBundleMenu::Tier>& PromotionBundleMenu::defaultPromotionBundles() {
  if (!State().loaded) {
    State().loaded = true;
    const auto j = engine::Resources::LoadJson(kContent);
    if (!j || !LoadTiers(*j)) engine::Log::Error("Promotion tiers: the content is missing or unreadable");
  }
  return State().tiers;
}

std::vector<PromotionBundle> PromotionBundleMenu::LoadPromotions() {
  auto all = PromotionBundleList::Load();
  all.Optimize(Now());
  if (GameNetwork::GetString(kLastCheck, "").empty()) SetLastCheck(Now().AddDays(-1).Date());
  return all.Running(Now());
}

DateTime PromotionBundleMenu::LastPromotionCheckDate() {
  return ReadPrefDate(GameNetwork::GetString(kLastCheck, "")).value_or(Now().AddDays(-1).Date());
}

std::optional<PromotionBundle> PromotionBundleMenu::GetLastPromotionBundle() {
  const auto running = LoadPromotions();
  if (!running.empty()) {
    State().showingIndex = Draw(0, static_cast<int>(running.size()));
    return running[static_cast<size_t>(State().showingIndex)];
  }
  if (GameNetwork::GetLevel() < 6) return std::nullopt;
  const double hours = (Now() - LastPromotionCheckDate()).TotalHours();
  if (hours < GameNetwork::RemoteKeyValueInt("PromotionDelayH")) return std::nullopt;
  const double days = hours / 24.0;
  SetLastCheck(Now());
  if (!(days * 15.0 + GameNetwork::RemoteKeyValueInt("PromotionPercent") > Draw(0, 100))) return std::nullopt;
  auto bundle = CreatePromotionBundleRandom();
  if (!bundle) return std::nullopt;
  platform::Analytics::DesignEvent(DesignId("Promotion:Create:Random", *bundle));
  if (!AddPromotionBundle(bundle)) return std::nullopt;
  return bundle;
}

std::optional<PromotionBundle> PromotionBundleMenu::CreatePromotionBundleRandom() {
  const int level = GameNetwork::GetLevel();
  const auto& cars = garage::CarCatalog::Get().cars();
  auto candidates = [&](bool lowerBound) {
    std::vector<std::string> names;
    for (const auto& c : cars)
      if ((!lowerBound || c.unlockLevel >= level - 2) && c.unlockLevel <= level + 1 && !IsDuplicatePromote(c.codeName) &&
          !OwnsCar(c.codeName))
        names.push_back(c.codeName);
    return names;
  };
  auto names = candidates(true);
  if (names.empty()) names = candidates(false);
  if (names.empty()) return std::nullopt;
  return CreatePromotionBundleOf(names[static_cast<size_t>(Draw(0, static_cast<int>(names.size())))]);
}

std::optional<PromotionBundle> PromotionBundleMenu::CreatePromotionBundleOfLevelUp(int i) {
  std::vector<std::string> names;
  for (const auto& c : garage::CarCatalog::Get().cars())
    if (c.unlockLevel == i && !OwnsCar(c.codeName)) names.push_back(c.codeName);
  if (names.empty()) return CreatePromotionBundleRandom();
  return CreatePromotionBundleOf(names[static_cast<size_t>(Draw(0, static_cast<int>(names.size())))]);
}

std::optional<PromotionBundle> PromotionBundleMenu::CreatePromotionBundleOf(const std::string& codeName) {
  const auto& tiers = defaultPromotionBundles();
  if (tiers.size() < 5) return std::nullopt;
  PromotionBundle b;
  b.carCodeName = codeName;
  // A record of that model with a random look (paint, parts, wheels and a plate).
  json car = garage::CarData::GetRandomCarDataOf(codeName)->GetJson();
  if (!car.is_object()) car = json::object();
  car["name"] = codeName;
  b.carDataJson = car.dump();
  int64_t spent = 0;
  for (const auto& purchase : GameNetwork::GetPurchases()) spent += purchase.priceRials;
  int tier = 0;
  if (spent < 50000)
    tier = Draw(0, 2);
  else if (spent < 150000)
    tier = Draw(1, 4);
  else if (spent < 300000)
    tier = Draw(1, 5);
  else
    tier = Draw(2, 5);
  const Tier& t = tiers[static_cast<size_t>(tier)];
  for (const auto& product : GameNetwork::GetPromotionItems())
    if (product->costRials.GetValue() == t.discountCostRials) {
      b.sku = product->sku;
      break;
    }
  b.id = std::to_string(static_cast<int32_t>(engine::Random::shared().NextUInt()));
  b.coinCount = t.coinCount;
  b.gemCount = t.gemCount;
  b.discountCostRials = t.discountCostRials;
  b.endDate = WritePrefDate(Now().AddHours(GameNetwork::RemoteKeyValueInt("PromotionLengthH")));
  int64_t perCoin = 0, perGem = 0;
  if (auto coin = GameNetwork::GetStoreItemBySku("coin1"); coin && coin->count.GetValue() > 0)
    perCoin = coin->costRials.GetValue() / coin->count.GetValue();
  if (auto gem = GameNetwork::GetStoreItemBySku("gem1"); gem && gem->count.GetValue() > 0)
    perGem = gem->costRials.GetValue() / gem->count.GetValue();
  int64_t cost = t.costRials;
  if (const auto* detail = garage::CarCatalog::Get().Find(codeName))
    cost += perCoin * detail->cost.coin + perGem * detail->cost.gold;
  b.costRials = static_cast<int>(std::min<int64_t>(cost, INT32_MAX));
  return b;
}

bool PromotionBundleMenu::AddPromotionBundle(const std::optional<PromotionBundle>& bundle) {
  if (!bundle) return false;
  auto all = PromotionBundleList::Load();
  if (std::any_of(all.list.begin(), all.list.end(), [&](const auto& b) { return b.carCodeName == bundle->carCodeName; }))
    return false;
  if (all.list.size() >= PromotionBundleList::kMaxBundles) all.list.erase(all.list.begin());
  all.list.push_back(*bundle);
  all.Save();
  GameNetwork::SetString(kLastCheck, bundle->endDate);
  const auto running = all.Running(Now());
  for (size_t i = 0; i < running.size(); ++i)
    if (running[i].id == bundle->id) State().showingIndex = static_cast<int>(i);
  return true;
}

void PromotionBundleMenu::BundleBought(const std::string& id) {
  auto all = PromotionBundleList::Load();
  for (auto& b : all.list)
    if (b.id == id && !b.bought) {
      b.bought = true;
      platform::Analytics::DesignEvent(DesignId("Promotion:Buy:", b));
    }
  all.Save();
  const auto running = all.Running(Now());
  State().showingIndex = running.empty() ? 0 : Draw(0, static_cast<int>(running.size()));
  SetLastCheck(Now());
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) {
    menu->LoadData();
    menu->ShowMyCar(static_cast<int>(GameNetwork::GetPublicObjectsByTag("CAR").size()) - 1);
  }
  if (PromotionBundleMenu* page = p(); page && page->visible) page->Back();
}

void StoreMenu::GrantBundle(const PromotionBundle& bundle) {
  const json car = engine::ReadJson(bundle.carDataJson);
  json record = car.is_object() ? car : json::object();
  record["name"] = bundle.carCodeName;
  if (!OwnsCar(bundle.carCodeName)) GameNetwork::SetPublicObject("CAR", bundle.carCodeName, record);
  const std::pair<const char*, const char*> parts[] = {{"wheels.selectedWheel", ".wheels.wheel."},
                                                       {"baseMaterial.sticker", ".baseMaterial.sticker."},
                                                       {"hood", ".hood."},
                                                       {"spoiler", ".spoiler."},
                                                       {"bodyKitFront", ".bodyKitFront."},
                                                       {"bodyKitBack", ".bodyKitBack."},
                                                       {"baseMaterial", ".baseMaterial."}};
  for (const auto& [key, infix] : parts) {
    std::string value;
    if (const auto it = record.find(key); it != record.end())
      value = it->is_string() ? it->get<std::string>() : it->dump();
    GameNetwork::SetBoolean(bundle.carCodeName + infix + value, true);
  }
  GameNetwork::EarnCoins(bundle.coinCount);
  GameNetwork::EarnGems(bundle.gemCount);
  GameNetwork::SetInteger("selectedCar", static_cast<int>(GameNetwork::GetPublicObjectsByTag("CAR").size()) - 1);
  PromotionBundleMenu::BundleBought(bundle.id);
  ui::ToastManager::Show("خرید با موفقیت انجام شد");
  AssetAdder::Play(AssetAdder::AddingAssetType::coin, bundle.coinCount, 0.5f);
  AssetAdder::Play(AssetAdder::AddingAssetType::gem, bundle.gemCount, 2.0f);
}

void PromotionBundleMenu::Awake() {
  State().page = this;
  LoadPromotions();
}

void PromotionBundleMenu::OnDestroy() {
  if (State().page == this) State().page = nullptr;
}

void PromotionBundleMenu::Init() {
  ui::MainMenuCamera::SetActive(true);
  ui::MainMenuCamera::SetCarCamera(true);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 5.0f, 10.0f);
  ShowBundle();
}

void PromotionBundleMenu::OnHideMenu() { ui::MainMenuCamera::SetCarCamera(false); }

void PromotionBundleMenu::OnFrame() {
  Page::OnFrame();
  if (!visible || !showingPromotionBundle) return;
  const int64_t s = static_cast<int64_t>((endDateTime - Now()).TotalSeconds());
  remainTimeTxt = Velmo::Core::Util_old::RemainTimeToText(Velmo::Core::CTime(
      static_cast<int32_t>(s / 86400), static_cast<int32_t>(s % 86400 / 3600), static_cast<int32_t>(s % 3600 / 60),
      static_cast<int32_t>(s % 60)));
}

void PromotionBundleMenu::ShowBundle() {
  const auto running = LoadPromotions();
  showingPromotionBundle.reset();
  if (running.empty()) return;
  showingPromotionIndex = std::clamp(State().showingIndex, 0, static_cast<int>(running.size()) - 1);
  State().showingIndex = showingPromotionIndex;
  const PromotionBundle& b = running[static_cast<size_t>(showingPromotionIndex)];
  platform::Analytics::DesignEvent(DesignId("Promotion:Show:", b));
  showingPromotionBundle = b;
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) menu->ShowCar(b.carDataJson);
  coinTxt = " " + GroupedOrEmpty(b.coinCount) + " سکه";
  gemTxt = " " + std::to_string(b.gemCount) + " الماس";
  costTxt = " " + GroupedOrEmpty(b.costRials / 10) + " تومان";
  discountCostTxt = " " + GroupedOrEmpty(b.discountCostRials / 10) + " تومان";
  endDateTime = b.End();
  prevShown = showingPromotionIndex > 0;
  nextShown = showingPromotionIndex < static_cast<int>(running.size()) - 1;
}

void PromotionBundleMenu::Next() {
  ++State().showingIndex;
  ShowBundle();
}

void PromotionBundleMenu::Prev() {
  State().showingIndex = std::max(0, State().showingIndex - 1);
  ShowBundle();
}

void PromotionBundleMenu::BuyItem() {
  if (!showingPromotionBundle) return;
  engine::PlayerPrefs::SetString(kBuying, showingPromotionBundle->ToJson().dump());
  StorePurchase::Buy(showingPromotionBundle->sku, {{"kind", "bundle"}, {"id", showingPromotionBundle->id}});
}

const engine::MethodTable& PromotionBundleMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("Next", &PromotionBundleMenu::Next)
                                               .Add("Prev", &PromotionBundleMenu::Prev)
                                               .Add("BuyItem", &PromotionBundleMenu::BuyItem);
  return table;
}

}  // namespace campaign
