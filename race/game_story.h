#pragma once
// The story cut-scene: the player's car plays a recorded drive under the cut camera with the
// cinematic bars on, held from moving; when the cut-scene's animation ends it hands the car to
// the player and the story race starts with a good launch.
#include "engine/object.h"

namespace engine {
class Animation;
class Camera;
}  // namespace engine

namespace race {

class Craft;
class CraftDataHolder;

// A cut-scene's pair: the craft that drives and the drive it plays.
struct StoryCar {
  engine::Ref<Craft> craft;
  engine::Ref<CraftDataHolder> craftDataHolder;
};

class GameStory : public engine::Component {
 public:
  static constexpr const char* kPlayClip = "Play";

  StoryCar player;
  bool inited = false;

  void Awake() override;
  const engine::MethodTable& methods() const override;

  void Init();
  void Play();
  void GotoPlayMode();

  engine::Camera* cutCamera() const { return cutCam.get(); }

 private:
  engine::Ref<engine::Camera> cutCam;
  engine::Ref<engine::Animation> animator;
};

}  // namespace race
