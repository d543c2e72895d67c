#pragma once
// The stored promotion bundles: the record, its JSON under the synced preference
// "PromotionBundles", and the questions other screens ask of it.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

namespace campaign {

struct PromotionBundle {
  std::string id;
  std::string sku;
  std::string carCodeName;
  int costRials = 0;
  int discountCostRials = 0;
  int coinCount = 0;
  int gemCount = 0;
  std::string carDataJson;
  std::string endDate;
  bool bought = false;

  // The end; the earliest date when unreadable.
  Velmo::Core::DateTime End() const;
  nlohmann::ordered_json ToJson() const;
  // None when the value is not a bundle object.
  static std::optional<PromotionBundle> FromJson(const nlohmann::json& j);
};

struct PromotionBundleList {
  static constexpr const char* kPref = "PromotionBundles";
  static constexpr size_t kMaxBundles = 64;
  static constexpr size_t kMaxText = 256 * 1024;

  std::vector<PromotionBundle> list;

  // The stored list. Unreadable text is logged and read as an empty list, which the next save
  // replaces.
  static PromotionBundleList Load();
  void Save() const;
  // Drops bundles whose end lies more than 3 days before `now`.
  void Optimize(Velmo::Core::DateTime now);
  std::vector<PromotionBundle> Running(Velmo::Core::DateTime now) const;
  std::string ToText() const;
};

// Some stored bundle, bought or not, offers that car.
bool IsDuplicatePromote(const std::string& codeName);
// Some running bundle (not bought, not ended) offers that car.
bool IsOfferedByRunningBundle(const std::string& codeName);

}  // namespace campaign
