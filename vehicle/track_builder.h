#pragma once
// Tracks from their records in the content "tracks/<name>": the centre line's nodes, the road
// width (its two edges become the walls), the ground, jump ramps, checkpoints, nitro pickups
// and the start grid; checked, then built into the scene.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/func_result.h"
#include "core/util.h"
#include "engine/math.h"

namespace engine {
class MeshCollider;
}  // namespace engine

namespace vehicle {

class PathCurve;
class LineCollider;
class NitroPickup;

struct TrackLayout {
  struct Ramp {
    float progress = 0.0f;  // where it begins, metres along the centre line
    float length = 30.0f;
    float height = 2.4f;
    float width = 8.0f;
  };
  struct Pickup {
    float progress = 0.0f;
    float side = 0.0f;  // metres to the right of the centre line
  };
  std::string name;
  bool loop = true;
  std::vector<engine::Vector3> nodes;
  float roadWidth = 14.0f;
  float groundMargin = 6.0f;
  std::vector<Ramp> ramps;
  std::vector<float> checkpoints;
  std::vector<Pickup> nitroPickups;
  float startProgress = 40.0f;
  std::vector<float> startLanes{-3.0f, 3.0f};
  float startSpacing = 10.0f;
};

struct Track {
  TrackLayout layout;
  PathCurve* mainWay = nullptr;
  LineCollider* leftEdge = nullptr;
  LineCollider* rightEdge = nullptr;
  engine::MeshCollider* ground = nullptr;
  std::vector<NitroPickup*> pickups;

  // Position on the road and heading of start slot `slot` (0 the front row, left lane).
  std::pair<engine::Vector3, float> StartPose(int slot) const;
};

class TrackBuilder {
 public:
  // A track needs at least two distinct nodes; numbers must be finite and in range.
  static Velmo::Core::FuncResult<TrackLayout> Parse(const nlohmann::json& record, const std::string& name);
  static Velmo::Core::FuncResult<TrackLayout> Load(const std::string& name);
  static Track Build(const TrackLayout& layout);
};

}  // namespace vehicle
