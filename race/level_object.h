#pragma once
// The pieces a race scene is built from: a track layout with its grid, starter, finish line
// and end animation; the lighting presets; the end-of-race animation; the league flags; and
// the traffic lights that blink out of step.
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "vehicle/track_builder.h"

namespace engine {
class Camera;
}  // namespace engine

namespace vehicle {
class PathCurve;
}  // namespace vehicle

namespace race {

class GamePlayer;
class GameStarter;
class EndAnim;

// A grid position: where a car stands and its heading (degrees).
struct Placement {
  engine::Vector3 position{0.0f};
  float heading = 0.0f;
};

class LevelObject : public engine::Component {
 public:
  static constexpr int kGridSlots = 8;

  vehicle::PathCurve* mainWay = nullptr;
  std::vector<Placement> startPoses;  // slot 0 first
  engine::Ref<GameStarter> gameStarter;
  engine::Ref<engine::Object> finishLine;
  engine::Ref<EndAnim> endAnim;

  // Where the layout's speed cameras stand; they are made with the track.
  struct SpeedCamSpot {
    float progress = 0.0f;  // metres along the centre line
    float side = 0.0f;      // metres to the right of it
    float radius = 10.0f;
    float maxSpeed = 80.0f;  // km/h
  };
  std::vector<SpeedCamSpot> speedCams;

  // The track record the layout is built from when it is first raced (a scene keeps all its
  // layouts but builds only the one it races); none for a layout placed by hand.
  std::optional<vehicle::TrackLayout> layout;
  // Builds the track of `layout` once: centre line, walls, ground, pickups, the grid and a
  // marker at every checkpoint. A layout without a record is left as it is.
  void Build();
  const vehicle::Track* track() const { return track_ ? &*track_ : nullptr; }

 private:
  std::optional<vehicle::Track> track_;
};

// The scene's rendering settings a lighting preset writes (what the screen would show).
struct RaceRenderSettings {
  std::string skybox;
  engine::Color ambientLight{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static RaceRenderSettings& Get();  // the current run's
};

class LevelInit : public engine::Component {
 public:
  std::string skyBox;  // the sky material; none leaves the settings alone
  engine::Color ambientColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};

  void Init();
};

class EndAnim : public engine::Component {
 public:
  engine::Ref<engine::Camera> camera;
  float cameraNearDis = 180.0f;
  float cameraFarDis = 1000.0f;
  static constexpr float kCloseMetres = 150.0f;

  void StartAnim(GamePlayer* winnerCar, GamePlayer* loserCar);
  const std::string& playedClip() const { return played_; }

 private:
  std::string played_;
};

class FlagCheckPoint : public engine::Component {
 public:
  GamePlayer* owner = nullptr;
  float posTotalProgress = 0.1f;
  engine::Ref<engine::Object> view;
  engine::Ref<engine::Object> root;
  float wayLength = 0.0f;
  bool owned = false;
  bool Canwork = false;

  void Start() override;
  void Update() override;
  void Work() { Canwork = true; }
  void Pick(GamePlayer* gp);
};

class YellowTerrafic : public engine::Component {
 public:
  engine::Ref<engine::Object> light;

  void Start() override;

 private:
  engine::Routine Blink();
};

// The heading (degrees) that faces along the main camera's view; none without a camera.
bool MainCameraHeading(float& heading);

}  // namespace race
