#pragma once
// A story level's stars (three for the finishing place, one per mission, stored as a text in
// the player's prefs) and the in-race tracker that completes missions from the car's events the
// moment their threshold is met, saving each at once.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"

namespace engine {
struct Collision;
}
namespace vehicle {
class Car;
struct CustomCollisionData;
}  // namespace vehicle

namespace campaign {

class MissionManager : public engine::Component {
 public:
  enum class MissionType : int32_t {
    totalNitroTime = 0,
    reachNitro1 = 1,
    reachNitro2 = 2,
    totalDriftDistance = 3,
    totalAirTime = 4,
    destroyObjects = 5,
    lapTimeLessThan = 6,
    perfectLaunch = 7,
    completeSafe = 8,
    speedRecord = 9,
    dontJarime = 10,
  };
  static constexpr int32_t kMissionTypes = 11;

  struct Mission {
    bool isDone = false;
    bool inTotal = false;
    MissionType type = MissionType::totalNitroTime;
    float value = 0.0f;
    // The mission's description, built from its type and value.
    std::string ToString() const;
  };

  class MissionSet {
   public:
    int32_t positionStars = 0;
    std::vector<Mission> missions;
    // The level whose stars text this is; a negative chapter is a set that is never stored.
    int32_t chapter = 0, level = 0;

    // "Stars.Chapter<c>.level<l>"
    static std::string Key(int32_t chapter, int32_t level);
    void Init(int32_t chapter, int32_t level);
    // A stored text shorter than the set, or with other characters than digits, counts the
    // stars it lacks as not earned.
    void Load();
    void Save() const;
    void Clear();
    int32_t GetTotalStarsCount() const { return 3 + static_cast<int32_t>(missions.size()); }
    int32_t GetEarnedStarsCount() const;
    std::vector<bool> GetStarsArray() const;
    // Place 1 gives 3 stars, 4 and below none; a worse finish never takes stars away.
    void SetPosition(int32_t place);
    // Only for a mission of this set whose flag differs: sets it and saves.
    void SetMissionDone(const Mission& mission, bool state);
    void FullMissions(bool save);
    std::string StarsText() const;
  };

  // The daily missions' share of the race's events; unset members count nothing.
  struct DailyProgress {
    std::function<void()> addReachedNitro1, addReachedNitro2, addPerfectLaunch;
    std::function<void(float seconds)> addNitroTime;
    std::function<void(float metres)> addDrift;
    std::function<void(int count)> addDestroyObject;
    std::function<void(float kmh)> addSpeedRecord;
  };
  static DailyProgress& daily();  // the current run's

  // The tracker of the loaded race scene.
  static MissionManager* p();
  // The set of the story level about to be raced; none before a side game or an online race.
  static MissionSet*& _missionSet();
  // The scene's tracker, made on an object of its own when the scene has none.
  static MissionManager* Ensure();

  engine::Ref<vehicle::Car> currentCar;
  // The set this race counts toward: the story level's, else the scene's own (none is kept).
  MissionSet* missionSet = nullptr;
  MissionSet ownSet{0, {}, -1, 0};
  int32_t befroreEarnedStars = 0;
  std::vector<bool> beforeStars;
  std::unordered_set<const engine::Object*> destroyedObjects;
  float totalNitroTime = 0.0f, totalDriftDistance = 0.0f, totalAirTime = 0.0f;
  int32_t position = 0;

  void Init(vehicle::Car& car);
  void SetPosition(int32_t place);
  void OnPerfectLaunch();
  int32_t GetNewAddedStar() const;
  int32_t GetTotalDestroyObjectsCount() const { return static_cast<int32_t>(destroyedObjects.size()); }
  float GetTotalNitroTime() const { return totalNitroTime; }
  float GetTotalDriftDistance() const { return totalDriftDistance; }
  float GetTotalAirTime() const { return totalAirTime; }
  int32_t GetPosition() const { return position; }
  void OnMissionDone(const Mission& mission);

  void OnNitroStart(int level);
  void OnNitroEnd(float seconds);
  void OnDriftEnd(float metres);
  void OnAirEnd(float seconds);
  void OnCollision(const vehicle::CustomCollisionData& contact);
  void CarCollidPhysics_onCollisionEnter(const engine::Collision& collision);
  void OnLapFinished(float seconds);
  void OnSpeedCamCaptured(float kmh);

  void Awake() override;
  void OnDestroy() override;

 private:
  // Completes every open mission of that type whose condition holds now.
  void Complete(MissionType type, const std::function<bool(float value)>& holds);
  void Hit(const engine::Object* other);
  void Unsubscribe();

  struct Subscription {
    std::function<void()> drop;
  };
  std::vector<Subscription> subscriptions_;
};

}  // namespace campaign
