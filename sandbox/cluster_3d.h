#pragma once
// Cluster3D: a spatial hash of point items of any type T (told apart by Hash and Equal, as
// objects are by identity). Items are filed by position in cubic cells of edge 20; each cell
// hangs under the cell twice as large that holds it, cells of edge 640 directly under the root.
// A query returns the items filed strictly within a radius of a point, descending only into the
// cells whose boxes meet the query's box.
//
// Items are found where they were filed: AddOrUpdate of an item the grid holds files it again
// at the new position, Remove takes it out. Cells stay until Clear. The grid keeps every
// observer it made (CreateObserver) until RemoveObserver or its own end; an observer outlives
// the grid harmlessly. Pointers to cells are valid until Clear. Main thread only, no locks.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/bounds.h"
#include "engine/math.h"
#include "engine/object.h"
#include "sandbox/cluster_observer.h"
#include "sandbox/detail/cell_key.h"

namespace Velmo::Moudule::Cluster {

template <class T, class Hash, class Equal>
class Cluster3D {
 public:
  using Observer = ClusterObserver<T, Hash, Equal>;

  struct SubCluster {
    int64_t Id = 0;
    int32_t Size = 0;
    engine::Vector3 Position{0.0f};  // centre
    SubCluster* Parent = nullptr;
    engine::Bounds Bounds;                             // edge Size around Position
    std::vector<SubCluster*> SubClusters;              // cells made as parents
    std::vector<std::pair<T, engine::Vector3>> Datas;  // finest cells: items and where they were filed
  };

  struct QueryResult {
    std::vector<T> items;
    // The visited cells, root first, depth first; only when they were asked for.
    std::optional<std::vector<const SubCluster*>> clusters;
  };

  static constexpr int32_t minSize = 20;
  // Cells of this edge or more hang directly under the root.
  static constexpr int32_t kRootChildSize = 1000;
  static constexpr int32_t kRootSize = 999'999'999;
  static constexpr float kRootEdge = 100'000'000.0f;

  Cluster3D() : biggestCluster_(std::make_unique<SubCluster>()) {
    biggestCluster_->Size = kRootSize;
    biggestCluster_->Bounds = engine::Bounds(engine::Vector3(0.0f), engine::Vector3(kRootEdge));
  }
  Cluster3D(const Cluster3D&) = delete;
  Cluster3D& operator=(const Cluster3D&) = delete;

  // Files the item at the position (again, when it is already filed). Throws std::out_of_range
  // for a position that is not finite or beyond ±1e9; nothing changes then.
  void AddOrUpdate(const T& item, const engine::Vector3& position) {
    if (!detail::IsCellPoint(position))
      throw std::out_of_range("Position outside the cell range (finite, within ±1e9)");
    SubCluster& cell = Finest(position);
    const auto filed = dataToCluster_.find(item);
    if (filed != dataToCluster_.end()) {
      if (filed->second == &cell) {
        for (auto& entry : cell.Datas)
          if (equal_(entry.first, item)) entry.second = position;
        return;
      }
      Unfile(*filed->second, item);
      filed->second = &cell;
    } else {
      dataToCluster_.emplace(item, &cell);
    }
    cell.Datas.emplace_back(item, position);
  }

  // Takes the item out; an item the grid does not hold is ignored.
  void Remove(const T& item) {
    const auto filed = dataToCluster_.find(item);
    if (filed == dataToCluster_.end()) return;
    Unfile(*filed->second, item);
    dataToCluster_.erase(filed);
  }

  // Items whose filed position is strictly within the radius of the point.
  std::vector<T> VisibleItems(const engine::Vector3& point, float radius) const {
    std::vector<T> items;
    Visit(*biggestCluster_, point, radius, Box(point, radius), items, nullptr);
    return items;
  }
  QueryResult VisibleItemsPro(const engine::Vector3& point, float radius, bool hasClusters) const {
    QueryResult result;
    if (hasClusters) result.clusters.emplace();
    Visit(*biggestCluster_, point, radius, Box(point, radius), result.items, hasClusters ? &*result.clusters : nullptr);
    return result;
  }

  // An observer of this grid, refreshed once (raising OnShowItem for what it sees before the
  // caller can subscribe) and kept in the grid's list.
  std::shared_ptr<Observer> CreateObserver(const engine::Vector3& position, float radius) {
    auto observer = std::make_shared<Observer>(position, radius, *this);
    clusterObservers_.push_back(observer);
    observer->Refresh();
    return observer;
  }
  // Drops the observer from the grid's list; an observer not in it is ignored.
  void RemoveObserver(const Observer& observer) {
    std::erase_if(clusterObservers_, [&](const std::shared_ptr<Observer>& o) { return o.get() == &observer; });
  }
  const std::vector<std::shared_ptr<Observer>>& clusterObservers() const { return clusterObservers_; }

  // Forgets every cell and item (the observers stay).
  void Clear() {
    idToCluster_.clear();
    dataToCluster_.clear();
    biggestCluster_->SubClusters.clear();
  }

  // Every cell but the root, and every item with its cell, in no particular order.
  std::vector<const SubCluster*> GetSubClusters() const {
    std::vector<const SubCluster*> all;
    all.reserve(idToCluster_.size());
    for (const auto& [id, cell] : idToCluster_) all.push_back(cell.get());
    return all;
  }
  std::vector<std::pair<T, const SubCluster*>> GetDatas() const {
    std::vector<std::pair<T, const SubCluster*>> all;
    all.reserve(dataToCluster_.size());
    for (const auto& [item, cell] : dataToCluster_) all.emplace_back(item, cell);
    return all;
  }
  int Clusters() const { return static_cast<int>(idToCluster_.size()); }
  const SubCluster& biggestCluster() const { return *biggestCluster_; }

  // Id of the cell of the point at that size. Throws std::invalid_argument for a size below 1
  // and std::out_of_range for a point outside the cell range.
  static int64_t GetClusterId(const engine::Vector3& point, int32_t size) {
    return detail::CellId(CheckedCorner(point, size), size);
  }
  // The corner of the cell of the point at that size (same errors).
  static engine::Vector3 GetClusterPoint(const engine::Vector3& point, int32_t size) {
    return detail::CornerVector(CheckedCorner(point, size));
  }
  // Links a parentless cell of this grid under its parent (made when missing); a cell that has a
  // parent, the root or a cell of another grid is left alone.
  void SetParentCluster(const SubCluster& cell) {
    SubCluster* own = Find(cell.Id);
    if (own == &cell && !own->Parent) LinkToParent(*own);
  }

  const std::shared_ptr<engine::LifeToken>& lifeToken() const { return life_; }

 private:
  static detail::CellCorner CheckedCorner(const engine::Vector3& point, int32_t size) {
    if (size < 1) throw std::invalid_argument("Cluster size must be at least 1");
    if (!detail::IsCellPoint(point)) throw std::out_of_range("Position outside the cell range (finite, within ±1e9)");
    return *detail::CornerOf(point, size);
  }
  static engine::Bounds Box(const engine::Vector3& centre, float radius) {
    return engine::Bounds(centre, engine::Vector3(2.0f * radius));
  }

  SubCluster* Find(int64_t id) const {
    const auto it = idToCluster_.find(id);
    return it == idToCluster_.end() ? nullptr : it->second.get();
  }

  // The cell of the point at the size, made (centred in its box) with its parents when missing.
  SubCluster& Upsert(const engine::Vector3& point, int32_t size) {
    const detail::CellCorner corner = *detail::CornerOf(point, size);
    const int64_t id = detail::CellId(corner, size);
    if (SubCluster* found = Find(id)) return *found;
    auto made = std::make_unique<SubCluster>();
    SubCluster& cell = *made;
    cell.Id = id;
    cell.Size = size;
    cell.Position = detail::CornerVector(corner) + engine::Vector3(static_cast<float>(size / 2));
    cell.Bounds = engine::Bounds(cell.Position, engine::Vector3(static_cast<float>(size)));
    idToCluster_.emplace(id, std::move(made));
    LinkToParent(cell);
    return cell;
  }
  SubCluster& Finest(const engine::Vector3& position) { return Upsert(position, minSize); }

  void LinkToParent(SubCluster& child) {
    const int64_t parentSize = static_cast<int64_t>(child.Size) * 2;
    SubCluster& parent =
        parentSize >= kRootChildSize ? *biggestCluster_ : Upsert(child.Position, static_cast<int32_t>(parentSize));
    child.Parent = &parent;
    parent.SubClusters.push_back(&child);
  }

  void Unfile(SubCluster& cell, const T& item) {
    auto& datas = cell.Datas;
    for (auto it = datas.begin(); it != datas.end(); ++it)
      if (equal_(it->first, item)) {
        datas.erase(it);
        return;
      }
  }

  void Visit(const SubCluster& cell, const engine::Vector3& point, float radius, const engine::Bounds& view,
             std::vector<T>& items, std::vector<const SubCluster*>* visited) const {
    if (visited) visited->push_back(&cell);
    for (const auto& [item, position] : cell.Datas)
      if (engine::Vec3::Distance(position, point) < radius) items.push_back(item);
    for (const SubCluster* sub : cell.SubClusters)
      if (detail::Meet(sub->Bounds, view)) Visit(*sub, point, radius, view, items, visited);
  }

  std::unordered_map<int64_t, std::unique_ptr<SubCluster>> idToCluster_;
  std::unordered_map<T, SubCluster*, Hash, Equal> dataToCluster_;
  std::unique_ptr<SubCluster> biggestCluster_;
  std::vector<std::shared_ptr<Observer>> clusterObservers_;
  std::shared_ptr<engine::LifeToken> life_ = std::make_shared<engine::LifeToken>();
  Equal equal_;
};

}  // namespace Velmo::Moudule::Cluster
