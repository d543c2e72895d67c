#pragma once
// ClusterObserver: watches a sphere of a Cluster3D grid and raises OnShowItem / OnHideItem as
// items come into it or leave it. The grid does not refresh it by itself: moving or resizing it
// does, and so does Refresh. An observer whose grid is gone sees nothing and raises nothing.
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Velmo::Moudule::Cluster {

template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
class Cluster3D;

template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
class ClusterObserver {
 public:
  using Grid = Cluster3D<T, Hash, Equal>;

  // Does not query the grid yet (CreateObserver does).
  ClusterObserver(const engine::Vector3& position, float radius, Grid& grid)
      : position_(position), radius_(radius), worldCluster_(&grid), gridLife_(grid.lifeToken()) {}
  ClusterObserver(const ClusterObserver&) = delete;
  ClusterObserver& operator=(const ClusterObserver&) = delete;

  const engine::Vector3& Position() const { return position_; }
  // Refreshes when the centre moved (squared distance at least 1e-10).
  void set_Position(const engine::Vector3& position) {
    const bool moved = engine::Vec3::SqrMagnitude(position - position_) >= 1e-10f;
    position_ = position;
    if (moved) Refresh();
  }
  float Radius() const { return radius_; }
  // Refreshes when the radius changed.
  void set_Radius(float radius) {
    const bool changed = radius != radius_;
    radius_ = radius;
    if (changed) Refresh();
  }

  // The items visible at the last refresh, in the grid's query order.
  const std::vector<T>& VisibleItems() const { return lastObserve_; }

  void Refresh() {
    const Grid* grid = gridLife_.expired() ? nullptr : worldCluster_;
    if (!grid) return;
    std::vector<T> now = grid->VisibleItems(position_, radius_);
    const std::unordered_set<T, Hash, Equal> before(lastObserve_.begin(), lastObserve_.end());
    const std::unordered_set<T, Hash, Equal> after(now.begin(), now.end());
    const std::vector<T> previous = lastObserve_;
    for (const T& item : now)
      if (!before.contains(item)) OnShowItem.Raise(item);
    for (const T& item : previous)
      if (!after.contains(item)) OnHideItem.Raise(item);
    lastObserve_ = std::move(now);
  }

  engine::Event<const T&> OnShowItem;
  engine::Event<const T&> OnHideItem;

 private:
  engine::Vector3 position_;
  float radius_;
  const Grid* worldCluster_;
  std::weak_ptr<engine::LifeToken> gridLife_;
  std::vector<T> lastObserve_;
};

}  // namespace Velmo::Moudule::Cluster

#include "sandbox/cluster_3d.h"
