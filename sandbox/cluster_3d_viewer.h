#pragma once
// Debug components that exercise Cluster3D: a viewer that fills a grid with test items and hands
// grid observers to observer components, and the observer component that follows one. (The
// editor drawing of spheres, item markers and visited cells has no headless counterpart.)
#include <memory>
#include <vector>

#include "engine/object.h"
#include "sandbox/cluster_3d.h"

namespace Velmo::Moudule::Cluster::Debug {

// The test item: only a position.
struct Character2 {
  engine::Vector3 position{0.0f};
};

class ClusterObserver;

class Cluster3DViewer : public engine::Component {
 public:
  using Grid = Cluster3D<Character2*>;
  static constexpr int kItems = 600'000;

  explicit Cluster3DViewer(int itemCount = kItems) : itemCount_(itemCount) {}

  // Files the test items at random (x and y uniform in −2,000..2,000, z = 0) with the engine's
  // generator and logs "Clusters " and the number of cells.
  void Awake() override;
  // Gives the component a grid observer at its position and radius.
  void RegisyerObserver(ClusterObserver* observer);
  const engine::MethodTable& methods() const override;

  Grid& grid() { return grid_; }
  const std::vector<Character2>& characters() const { return characters_; }

 private:
  int itemCount_;
  std::vector<Character2> characters_;
  Grid grid_;
};

class ClusterObserver : public engine::Component {
 public:
  using GridObserver = Cluster::ClusterObserver<Character2*>;

  float radius = 3.0f;
  std::vector<Character2*> visibleItems;
  // The viewer to register with; the first one in the scene when unset.
  engine::Ref<Cluster3DViewer> viewer;

  void Start() override;
  // Hands the current position and radius to the grid observer.
  void Update() override;
  void OnDestroy() override;

  // Called by the viewer: takes the observer's visible items and follows its events.
  void Observe(std::shared_ptr<GridObserver> observer);
  const std::shared_ptr<GridObserver>& observer() const { return observer_; }

 private:
  void Release();

  std::shared_ptr<GridObserver> observer_;
  engine::SubscriptionId shown_ = 0, hidden_ = 0;
};

}  // namespace Velmo::Moudule::Cluster::Debug
