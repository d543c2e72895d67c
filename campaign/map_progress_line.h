#pragma once
// The story map's path: markers placed along it (one per star position and per side game) and
// the progress line that turns some of them into level markers and lights the earned stars.
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/object.h"

namespace campaign {

class MapDummy : public engine::Component {
 public:
  static constexpr const char* kStarRotate = "StarRotate";

  std::string codeName;
  bool unlock = false;
  engine::Ref<engine::Object> unlockView, lockView, star, circleActive;
  int index = 0;  // place among its siblings

  // The marker of the loaded scene with that code name; none when there is none.
  static MapDummy* Find(const std::string& codeName);

  void SetMode(bool lit);
  void SetLevel(bool level);
  void ShowStar();
  void StartStarAnim();
  float GetAnimTime();
  void SetAnimTime(float t);
  engine::Animation* anim();

 private:
  engine::Ref<engine::Animation> anim_;
  bool looked_ = false;
};

class MapProgressLine : public engine::Component {
 public:
  std::vector<engine::Ref<MapDummy>> allStages;  // along the path
  std::vector<engine::Ref<MapDummy>> stages;     // the star positions: allStages less the level markers
  std::vector<engine::Ref<MapDummy>> secondaryGamesStages;
  int value = 0;
  int prevValue = -1;

  void Reset();
  void AddLevel(int unlockStars, const std::string& codeName);
  void AddSecondaryGame(int index, const std::string& codeName);
  void UpdateView();
  void AddStar();
  void StartAnims();
  void ResyncStarAnims();

  void Update() override { UpdateView(); }
};

}  // namespace campaign
