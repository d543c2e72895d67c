// Records the progression reads back from the player's synced preferences: a car's daily
// mission set, the promotion bundles and the dates kept beside them.
#include <string_view>

#include "campaign/daily_car_mission.h"
#include "campaign/pref_dates.h"
#include "campaign/promotion_bundle_list.h"
#include "engine/json_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)campaign::ReadPrefDate(text);
  const auto j = engine::ReadJson(text);
  if (auto set = campaign::DailyCarMissionSet::FromJson(j)) {
    (void)set->ToJson().dump();
    (void)set->Day();
    for (auto& m : set->missions) {
      (void)m.ToString();
      (void)m.AddValue(1.0f);
    }
  }
  if (auto bundle = campaign::PromotionBundle::FromJson(j)) {
    (void)bundle->ToJson().dump();
    (void)bundle->End();
  }
  if (j.is_object())
    if (const auto list = j.find("list"); list != j.end() && list->is_array())
      for (const auto& e : *list) (void)campaign::PromotionBundle::FromJson(e);
  return 0;
}
