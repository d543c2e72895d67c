#pragma once
// The daily missions page: today's car (the car of the day among the owned ones) and its four
// missions, one row each, with the time left until the server's next midnight.
#include <string>
#include <vector>

#include "campaign/daily_car_mission.h"
#include "ui/page.h"

namespace campaign {

class DailyCarMissionRowItem {
 public:
  std::string titleTxt, progressTxt, prizeTxt;
  float progressMax = 1, progressValue = 0;
  bool doneTik = false, claimButton = false, completed = false, gemIcon = false, prizeShown = false;
  std::string carCodeName;
  DailyCarMission mission;

  void Init(const std::string& car, const DailyCarMission& m);
  // The claim button: nothing when claimed already.
  bool ClaimPrize();
};

class CarMissionsMenu : public ui::Page {
 public:
  std::vector<DailyCarMissionRowItem> dailyMissionRows;
  std::string carShown;
  std::string timeRemainTxt;
  int optmz = 0;

  static CarMissionsMenu* p();

  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void OnHideMenu() override;
  void OnFrame() override;
  void NextCar();
  void PrevCar();
  void Refresh();
  const engine::MethodTable& methods() const override;
};

}  // namespace campaign
