#pragma once
// The daily car missions of the run: one persistent object that keeps every owned car's set of
// today (by the server date), counts progress for the current car, announces a completed
// mission by a banner and pays a claim.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/daily_car_mission.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace garage {
class CarData;
}

namespace campaign {

class DailyCarMissionManager : public engine::Component {
 public:
  std::vector<DailyCarMissionSet> dailyMissionSet;
  std::optional<size_t> current;  // index of the current car's set
  bool inGame = false;
  std::optional<DailyCarMission> doneMission;

  // The banner (scene data; may be none) and what it shows.
  engine::Ref<engine::Object> missionDoneObj;
  std::string missionDoneTxt;

  static DailyCarMissionManager* p();
  // The run's manager, made (persistent) when there is none.
  static DailyCarMissionManager* Instance();

  void Init(const std::vector<std::shared_ptr<garage::CarData>>& cars);
  void SetCurrentCar(garage::CarData& car);
  DailyCarMissionSet* GetDailyCarMissionOfCar(const std::string& codeName);
  DailyCarMissionSet* currentCarDailyMissionSet();
  static int GetTodayCarIndex();
  int GetCarNotifCount();

  void AddNitroTime(float seconds);
  void AddReachedNitro1();
  void AddReachedNitro2();
  void AddDrift(float metres);
  void AddDestroyObject(int count);
  void AddPerfectLaunch();
  void AddSpeedRecord(float speed);
  void AddPlayOnline();
  void AddWinOnline();
  void AddWinCar(const std::string& codeName);
  void AddWinStranger();
  void AddWinRepeatedly();
  void AddPlayFriendly();
  void AddUpgradeCar(const std::string& groupKey);
  void AddCustomizeCar(const std::string& kind);
  void LoseOnline();

  bool ShowIfNeed();
  // Claims a mission of a stored set (matched by car, type and parameter); pays coins or gems,
  // then XP. False when no set holds it or it was claimed before.
  bool ClaimAndDoneMission(const std::string& carCodeName, DailyCarMissionType type, const std::string& param);
  void GeneateNewMissions() {}
  // The banner's tap: the missions page over the page that was current.
  void GotoDailyCarMenu();
  static constexpr const char* kShowHideClip = "CarDailyMissionDoneNotifShowHide";
  static constexpr const char* kShowClip = "CarDailyMissionDoneNotifShow";

  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  void Progress(DailyCarMissionType type, float amount, bool banner, const std::string* param = nullptr);
  engine::Routine PayClaim(DailyCarMission mission);
  engine::Routine HideBannerAfter(float seconds);
};

}  // namespace campaign
