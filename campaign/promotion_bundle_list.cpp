#include "campaign/promotion_bundle_list.h"

#include <algorithm>

#include "campaign/pref_dates.h"
#include "campaign/record_fields.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "network/game_network.h"

namespace campaign {

using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Zandrel::GameNetwork;

namespace {

// A missing field keeps its default; one of the wrong kind fails the bundle.
template <class T>
bool Read(const nlohmann::json& j, const char* key, T& out) {
  return ReadField(j, key, out) != FieldRead::Wrong;
}

}  // namespace

DateTime PromotionBundle::End() const { return ReadPrefDate(endDate).value_or(DateTime::MinValue()); }

nlohmann::ordered_json PromotionBundle::ToJson() const {
  return {{"id", id},
          {"sku", sku},
          {"carCodeName", carCodeName},
          {"costRials", costRials},
          {"discountCostRials", discountCostRials},
          {"coinCount", coinCount},
          {"gemCount", gemCount},
          {"carDataJson", carDataJson},
          {"endDate", endDate},
          {"bought", bought}};
}

std::optional<PromotionBundle> PromotionBundle::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  PromotionBundle b;
  if (!Read(j, "id", b.id) || !Read(j, "sku", b.sku) || !Read(j, "carCodeName", b.carCodeName) ||
      !Read(j, "costRials", b.costRials) || !Read(j, "discountCostRials", b.discountCostRials) ||
      !Read(j, "coinCount", b.coinCount) || !Read(j, "gemCount", b.gemCount) ||
      !Read(j, "carDataJson", b.carDataJson) || !Read(j, "endDate", b.endDate) || !Read(j, "bought", b.bought))
    return std::nullopt;
  if (b.carCodeName.empty()) return std::nullopt;
  return b;
}

PromotionBundleList PromotionBundleList::Load() {
  PromotionBundleList out;
  const std::string text = GameNetwork::GetString(kPref, "");
  if (text.empty()) return out;
  const auto j = text.size() <= kMaxText ? engine::ReadJson(text) : nlohmann::json();
  const auto list = j.is_object() ? j.find("list") : j.end();
  if (list == j.end() || !list->is_array()) {
    engine::Log::Error("PromotionBundles: unreadable; read as no bundles");
    return out;
  }
  for (const auto& e : *list) {
    if (out.list.size() >= kMaxBundles) break;
    if (auto b = PromotionBundle::FromJson(e))
      out.list.push_back(std::move(*b));
    else
      engine::Log::Error("PromotionBundles: an unreadable bundle was skipped");
  }
  return out;
}

std::string PromotionBundleList::ToText() const {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const auto& b : list) arr.push_back(b.ToJson());
  return nlohmann::ordered_json{{"list", arr}}.dump();
}

void PromotionBundleList::Save() const { GameNetwork::SetString(kPref, ToText()); }

void PromotionBundleList::Optimize(DateTime now) {
  std::erase_if(list, [now](const PromotionBundle& b) { return now - b.End() > TimeSpan::FromDays(3); });
}

std::vector<PromotionBundle> PromotionBundleList::Running(DateTime now) const {
  std::vector<PromotionBundle> running;
  for (const auto& b : list)
    if (!b.bought && b.End() > now) running.push_back(b);
  return running;
}

bool IsDuplicatePromote(const std::string& codeName) {
  const auto all = PromotionBundleList::Load();
  return std::any_of(all.list.begin(), all.list.end(), [&](const auto& b) { return b.carCodeName == codeName; });
}

bool IsOfferedByRunningBundle(const std::string& codeName) {
  const auto running = PromotionBundleList::Load().Running(GameNetwork::GetServerDateTime());
  return std::any_of(running.begin(), running.end(), [&](const auto& b) { return b.carCodeName == codeName; });
}

}  // namespace campaign
