#pragma once
// A track's centre line: a smooth curve through the control nodes under the path object,
// parametrised by metres along it (its progress), with a lazily filled spatial hash that turns
// world positions into progress quickly.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/curve.h"
#include "engine/object.h"

namespace vehicle {

enum class PathNodeTangentMode : int32_t { Auto = 0, Custom = 1, CustomTime = 2 };

class PathNode : public engine::Component {
 public:
  PathNodeTangentMode mode = PathNodeTangentMode::Auto;
  engine::Vector3 pos{0.0f};
  float inTan_x = 0, outTan_x = 0, inTan_y = 0, outTan_y = 0, inTan_z = 0, outTan_z = 0;
  float time = 0;
  float metaData1 = 0, metaData2 = 0;
  float physicsWeight = 1;
  float widthMul = 1;
  float extrude = 0;

  void Awake() override { pos = transform().position(); }
};

// A sideways distance from the centre line (positive to the left) at a progress.
struct WayPointData {
  float extrude = 0.0f;
  float progress = 0.0f;
  WayPointData() = default;
  WayPointData(float e, float p) : extrude(e), progress(p) {}
};

class PathCurve : public engine::Component {
 public:
  static constexpr int unit = 20;

  std::vector<PathNode*> nodes;  // none where a node's object is gone
  engine::AnimationCurve xCurve, yCurve, zCurve;
  engine::AnimationCurve metaDataCurve1, metaDataCurve2;
  engine::AnimationCurve physicsWeightCurve, widthMulCurve, extrudeCurve;
  bool loop = false;  // a closed lap: the progress search also looks across the lap line
  bool debugMode = false;
  bool isStatic = false;
  float lenght = 0.0f;
  bool isNodesLoaded = false;
  int nodeLen = 0;
  std::unordered_map<uint64_t, std::vector<float>> _posToProgressClustering;
  std::vector<float> _selectedProgress;
  int _selectedProgressLength = 0;
  bool isInitClustering = false;

  void Start() override { ForceRefresh(); }

  void ForceRefresh();
  void Refresh() {
    if (!isStatic) ForceRefresh();
  }
  float GetLengthPatch() const { return lenght; }
  // Counts the rebuilds, so that what is derived from the curves knows when to derive it again.
  int revision() const { return revision_; }
  engine::Vector3 ProgressToPos(float p) const;
  engine::Vector3 ProgressToDir(float p) const;
  // The point `side` metres to the right of the path at p.
  engine::Vector3 ProgressToSidePos(float p, float side) const;
  float TimeToMetaData1(float t) const { return metaDataCurve1.Evaluate(t); }
  float TimeToMetaData2(float t) const { return metaDataCurve2.Evaluate(t); }
  float TimeToPhysicsWeight(float t) const { return physicsWeightCurve.Evaluate(t); }
  float TimeToWidthMul(float t) const { return widthMulCurve.Evaluate(t); }
  float TimeToExtrude(float t) const { return extrudeCurve.Evaluate(t); }

  // Progress of the nearest path point, in [0, lenght); 0 for a path without length.
  float PosToProgress(const engine::Vector3& pos);
  engine::Vector3 GetNearestPoint(const engine::Vector3& pos) { return ProgressToPos(PosToProgress(pos)); }
  // Progress and signed sideways distance, positive to the left.
  WayPointData GetPointData(const engine::Vector3& pos);
  engine::Vector3 GetWayPoint(const WayPointData& data) const;
  // Ten samples at 0, 0.1, ... 0.9 of the length: ((sum x + sum z) / 10, sum y / 10, 0).
  engine::Vector3 GetAvgPoints() const;

  void InitClusteing();
  static uint64_t PosToIndex(int x, int y, int z);
  static engine::Vector3 IndexToPos(uint64_t index);
  static uint64_t CellKey(const engine::Vector3& p);
  static float Repeat(float v, float l);

 private:
  // What each node held when the rebuild last read it.
  struct NodeState {
    PathNodeTangentMode mode = PathNodeTangentMode::Auto;
    engine::Vector3 pos{0.0f};
    float inTan_x = 0, outTan_x = 0, inTan_y = 0, outTan_y = 0, inTan_z = 0, outTan_z = 0;
    float time = 0, metaData1 = 0, metaData2 = 0, physicsWeight = 1, widthMul = 1, extrude = 0;
  };
  std::vector<engine::Ref<PathNode>> nodeRefs_;
  std::vector<NodeState> nodeState_;
  // Path points the progress search measures before its bisection, kept per cell and per candidate.
  struct CoarseScan {
    int count = 0;
    float e[15];
    engine::Vector3 at[15], lo[15], hi[15];
  };
  // ProgressToPos, starting the key search at the segment `hint` names (and updating it).
  engine::Vector3 PosAt(float p, size_t& hint) const;
  // The steps of PosToProgress: the progress values a cell may hold (made on first need), the
  // one of them nearest the position, the coarse scan around it, and the bisection it starts.
  const std::vector<float>& CellCandidates(const engine::Vector3& pos, uint64_t key);
  float NearestCandidate(const engine::Vector3& pos, uint64_t key, const std::vector<float>& candidates);
  const CoarseScan& CoarseScanAround(float progress);
  float Bisect(const engine::Vector3& pos, const CoarseScan& scan);
  std::vector<engine::Vector3> selectedPos_;  // ProgressToPos of each selected progress value
  int selectedRevision_ = -1;                 // the rebuild selectedPos_ was measured on
  std::unordered_map<uint64_t, std::vector<engine::Vector3>> candidatePos_;
  std::unordered_map<uint32_t, CoarseScan> coarse_;
  bool coarseLoop_ = false;  // `loop` as it was when coarse_ was filled
  bool sharedKeyTimes_ = false;
  int revision_ = 0;  // the x, y and z curves have the same key times
};

}  // namespace vehicle
