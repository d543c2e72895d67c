/*
 * Holds the scene's tuning table and answers price, score and time-skip questions from it. Awake
 * only registers the instance; LoadContent fills it separately by parsing JSON through FromJson.
 * The static getters read the registered instance and fall back to fixed values when there is
 * none, so callers need no check of their own.
 */
#include "garage/design_manager.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "network/online_timer.h"
#include "ui/detail/scene_static.h"

namespace garage {

namespace {

int32_t Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  const float t = std::trunc(v);
  // As a float, 2147483647 rounds up to 2^31, so >= also catches that value, which would overflow
  // in the cast.
  return t >= 2147483647.0f ? INT32_MAX : t <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(t);
}

// A positive whole setting of the table, kept when absent or out of range.
bool ReadPositive(const nlohmann::json& j, const char* key, int32_t& out) {
  const auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 1000000) return false;
  out = it->get<int32_t>();
  return true;
}

}  // namespace

DesignManager* DesignManager::p() { return ui::detail::StaticRef<DesignManager>().get(); }

void DesignManager::Awake() { ui::detail::StaticRef<DesignManager>() = this; }

void DesignManager::OnDestroy() {
  // Clears the reference only if it is still this instance, so a later one that has registered
  // itself stays reachable.
  if (p() == this) ui::detail::StaticRef<DesignManager>() = nullptr;
}

bool DesignManager::LoadContent(const std::string& name) {
  const auto j = engine::Resources::LoadJson(name);
  if (!j || !FromJson(*j)) {
    engine::Log::Error("DesignManager: the design table \"" + name + "\" is missing or unreadable");
    return false;
  }
  return true;
}

bool DesignManager::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return false;
  // Everything is read into copies that start from the current values: absent keys keep their
  // setting, and a bad entry returns before any member has changed.
  int32_t perGem = Timefor1gemInMinute, videoMinutes = reduceTimeForVideoInMinute, x = baseX, y = baseY;
  if (!ReadPositive(j, "Timefor1gemInMinute", perGem) || !ReadPositive(j, "reduceTimeForVideoInMinute", videoMinutes) ||
      !ReadPositive(j, "baseX", x) || !ReadPositive(j, "baseY", y))
    return false;
  engine::AnimationCurve read[6] = {star2RecomndScre, star2X, star2Y, ladderIndex2Y, scoreReward2Y, upgradeCostNormal};
  const char* keys[6] = {"star2RecomndScre", "star2X", "star2Y", "ladderIndex2Y", "scoreReward2Y", "upgradeCostNormal"};
  for (int i = 0; i < 6; ++i) {
    const auto it = j.find(keys[i]);
    if (it != j.end() && !read[i].FromJson(*it)) return false;
  }
  Timefor1gemInMinute = perGem;
  reduceTimeForVideoInMinute = videoMinutes;
  baseX = x;
  baseY = y;
  star2RecomndScre = read[0];
  star2X = read[1];
  star2Y = read[2];
  ladderIndex2Y = read[3];
  scoreReward2Y = read[4];
  upgradeCostNormal = read[5];
  return true;
}

int32_t DesignManager::GetRecomendedByStar(int32_t star) {
  const DesignManager* d = p();
  return d ? Truncate(d->star2RecomndScre.Evaluate(static_cast<float>(star))) : 0;
}

int32_t DesignManager::GetXByStar(int32_t star) {
  const DesignManager* d = p();
  // The curve is a multiplier of baseX: 1.5 with a base of 1000 gives 1500.
  return d ? Truncate(d->star2X.Evaluate(static_cast<float>(star)) * static_cast<float>(d->baseX)) : 1000;
}

int32_t DesignManager::GetYByStar(int32_t star) {
  const DesignManager* d = p();
  return d ? Truncate(d->star2Y.Evaluate(static_cast<float>(star)) * static_cast<float>(d->baseY)) : 0;
}

int32_t DesignManager::GetGemCountByTimeLeft(const Velmo::Core::CTime& remain) {
  const DesignManager* d = p();
  const int64_t perGem = d ? d->Timefor1gemInMinute : 15;
  const int64_t s = remain.TotalSecondes();
  int64_t minutes = s / 60;
  if (s > -60 && s < 60) minutes = 1;
  if (minutes < 1) minutes = 1;  // an overdue delivery still costs its one gem
  // Rounds up to whole gems: at 15 minutes per gem, 30 minutes cost 2 and 31 cost 3.
  const int64_t gems = minutes / perGem + (minutes % perGem != 0 ? 1 : 0);
  return static_cast<int32_t>(std::min<int64_t>(gems, INT32_MAX));
}

int64_t DesignManager::GetVideoreduceTimeForVideoInSeconds(const Zandrel::OnlineTimer& timer) {
  // A sixth of the timer, but at least 60 seconds; at 360 both rules give 60, so the cut has no
  // jump, and 3600 gives 600.
  return timer.time < 360 ? 60 : timer.time / 6;
}

}  // namespace garage
