#pragma once
// The menu scene's design table: tuning curves by star class, the relative upgrade price by
// level index and the two time-skip rules (gems for the rest of a delivery, the cut of one
// rewarded video). A scene may lack it; the garage menus that show prices need it.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/ctime.h"
#include "engine/curve.h"
#include "engine/object.h"

namespace Zandrel {
class OnlineTimer;
}

namespace garage {

class DesignManager : public engine::Component {
 public:
  static constexpr const char* kContent = "garage/design";

  int32_t Timefor1gemInMinute = 15;
  int32_t reduceTimeForVideoInMinute = 2;
  int32_t baseX = 1000;
  int32_t baseY = 1000;
  engine::AnimationCurve star2RecomndScre, star2X, star2Y, ladderIndex2Y, scoreReward2Y, upgradeCostNormal;

  static DesignManager* p();
  void Awake() override;
  void OnDestroy() override;
  // The table from the content; false (table unchanged, logged) when it is unreadable.
  bool LoadContent(const std::string& name = kContent);
  bool FromJson(const nlohmann::json& j);

  static int32_t GetRecomendedByStar(int32_t star);
  static int32_t GetXByStar(int32_t star);
  static int32_t GetYByStar(int32_t star);
  // Gems that finish a delivery with this much left: one per started `Timefor1gemInMinute`
  // minutes, at least one.
  static int32_t GetGemCountByTimeLeft(const Velmo::Core::CTime& remain);
  // Seconds that one rewarded video takes off a delivery of this timer.
  static int64_t GetVideoreduceTimeForVideoInSeconds(const Zandrel::OnlineTimer& timer);
};

}  // namespace garage
