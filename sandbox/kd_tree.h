#pragma once
// KDTree: a k-d tree of items with live positions, in 3D or in the ground plane (x and z only),
// that finds the item nearest to a point. It also keeps the items in insertion order, as an
// ordered collection with search, count, remove and rebuild.
//
// The tree reads an item's position (through PositionOf) whenever it compares the item and never
// stores it, so items may move; the tree's shape (its splits and the box around its items)
// follows them only after UpdatePositions. Nodes
// are inserted without rebalancing: the shape depends on the insertion order. The searches keep
// their queue and stack between calls, so they allocate nothing while the item count does not
// grow. Main thread only.
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/time.h"

namespace Velmo::Moudule::Cluster {

// Reads the world position of a transform, or of a component or object through its transform,
// by pointer.
struct TransformPosition {
  template <class P>
  engine::Vector3 operator()(const P& item) const {
    if constexpr (requires { item->position(); })
      return item->position();
    else
      return item->transform().position();
  }
};

template <class T, class PositionOf = TransformPosition>
class KDTree {
 public:
  struct KdNode {
    T component;
    int32_t level = 0;  // depth in the tree, root 0
    int32_t left = -1;  // children: indices into _getNodes(), -1 for none
    int32_t right = -1;
  };

  class const_iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using pointer = const T*;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    explicit const_iterator(typename std::vector<KdNode>::const_iterator it) : it_(it) {}
    reference operator*() const { return it_->component; }
    pointer operator->() const { return &it_->component; }
    const_iterator& operator++() { return ++it_, *this; }
    const_iterator operator++(int) { return const_iterator(it_++); }
    bool operator==(const const_iterator&) const = default;

   private:
    typename std::vector<KdNode>::const_iterator it_;
  };

  explicit KDTree(bool just2D = false, PositionOf positionOf = {})
      : _just2D(just2D), position_(std::move(positionOf)) {}

  void Add(const T& item) {
    nodes_.push_back(KdNode{item});
    Insert(static_cast<int32_t>(nodes_.size() - 1));
  }
  void AddAll(std::span<const T> items) {
    nodes_.reserve(nodes_.size() + items.size());
    for (const T& item : items) Add(item);
  }

  // The nearest item (squared distance, y ignored in the ground plane); none when empty or when
  // no distance is below the float range (a NaN point). Of items at the same smallest distance
  // the one examined first wins.
  std::optional<T> FindClosest(const engine::Vector3& position) { return Search(position); }
  // The items a breadth-first nearest search examines, in the order it examines them (its
  // first item at the smallest distance is the one FindClosest returns).
  std::vector<T> FindClose(const engine::Vector3& position) {
    std::vector<T> examined;
    SearchBreadthFirst(position, &examined);
    return examined;
  }

  int Count() const { return static_cast<int>(nodes_.size()); }
  bool IsReadOnly() const { return false; }
  // The item at this place in insertion order; std::out_of_range outside 0..Count − 1.
  const T& operator[](int index) const { return nodes_.at(Checked(index)).component; }

  template <class Pred>
  std::optional<T> Find(Pred&& match) const {
    for (const KdNode& node : nodes_)
      if (match(node.component)) return node.component;
    return std::nullopt;
  }
  // A new tree (same mode) of the matching items, in their order.
  template <class Pred>
  KDTree FindAll(Pred&& match) const {
    KDTree out(_just2D, position_);
    for (const KdNode& node : nodes_)
      if (match(node.component)) out.Add(node.component);
    return out;
  }
  template <class Pred>
  int CountAll(Pred&& match) const {
    int n = 0;
    for (const KdNode& node : nodes_) n += match(node.component) ? 1 : 0;
    return n;
  }
  std::vector<T> ToList() const { return std::vector<T>(begin(), end()); }

  // Removes the item at this place (std::out_of_range outside 0..Count − 1) and rebuilds.
  void RemoveAt(int index) {
    nodes_.erase(nodes_.begin() + Checked(index));
    Rebuild();
  }
  template <class Pred>
  void RemoveAll(Pred&& match) {
    std::erase_if(nodes_, [&](const KdNode& node) { return match(node.component); });
    Rebuild();
  }
  // Drops every item; the search queue stays allocated.
  void Clear() { nodes_.clear(); }

  // Rebuilds the tree from the items' current positions, in insertion order.
  void UpdatePositions() { Rebuild(); }
  // The same, at most `rate` times per second of game time.
  void UpdatePositions(float rate) {
    const float now = engine::Time::time();
    if (now - _LastUpdate < 1.0f / rate) return;
    _LastUpdate = now;
    Rebuild();
  }

  const_iterator begin() const { return const_iterator(nodes_.begin()); }
  const_iterator end() const { return const_iterator(nodes_.end()); }
  // The nodes in insertion order; the root is the first.
  const std::vector<KdNode>& _getNodes() const { return nodes_; }
  bool just2D() const { return _just2D; }

  // Running averages over nearest searches (weight 1/100 for the newest).
  float AverageSearchLength = 0.0f;  // nodes examined
  float AverageSearchDeep = 0.0f;    // depth of the node found

 private:
  size_t Checked(int index) const {
    if (index < 0 || index >= Count())
      throw std::out_of_range("KDTree index " + std::to_string(index) + " outside 0.." + std::to_string(Count() - 1));
    return static_cast<size_t>(index);
  }

  // Split axis: x, y, z in turn in 3D; x and z in turn in the ground plane.
  int AxisIndex(int32_t level) const {
    if (_just2D) return (level & 1) == 0 ? 0 : 2;
    return level % 3;
  }
  float Axis(const engine::Vector3& p, int32_t level) const { return p[AxisIndex(level)]; }
  float SqrDistance(const engine::Vector3& a, const engine::Vector3& b) const {
    const float dx = a.x - b.x, dz = a.z - b.z;
    if (_just2D) return dx * dx + dz * dz;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy + dz * dz;
  }

  void Insert(int32_t index) {
    KdNode& node = nodes_[static_cast<size_t>(index)];
    node.left = node.right = -1;
    node.level = 0;
    const engine::Vector3 p = position_(node.component);
    Widen(index == 0, p);
    if (index == 0) return;  // the root
    int32_t at = 0;
    for (;;) {
      KdNode& parent = nodes_[static_cast<size_t>(at)];
      const bool goLeft = Axis(p, parent.level) < Axis(position_(parent.component), parent.level);
      int32_t& child = goLeft ? parent.left : parent.right;
      if (child < 0) {
        child = index;
        nodes_[static_cast<size_t>(index)].level = parent.level + 1;
        return;
      }
      at = child;
    }
  }

  void Rebuild() {
    for (size_t i = 0; i < nodes_.size(); ++i) Insert(static_cast<int32_t>(i));
  }

  void Average(size_t examined, int32_t foundLevel) {
    AverageSearchLength = (AverageSearchLength * 99.0f + static_cast<float>(examined)) / 100.0f;
    AverageSearchDeep = (AverageSearchDeep * 99.0f + static_cast<float>(foundLevel)) / 100.0f;
  }

  // Breadth first over a queue kept between searches: every node enters it at most once, so
  // Count places suffice. The far side of a split is queued only when the split is nearer than
  // the best distance so far.
  std::optional<T> SearchBreadthFirst(const engine::Vector3& position, std::vector<T>* examined) {
    if (nodes_.empty()) return std::nullopt;
    if (_open.size() < nodes_.size()) _open.assign(nodes_.size(), 0);
    size_t head = 0, tail = 0;
    _open[tail++] = 0;
    float best = std::numeric_limits<float>::max();
    int32_t bestNode = -1;
    while (head < tail) {
      const int32_t index = _open[head++];
      const KdNode& node = nodes_[static_cast<size_t>(index)];
      if (examined) examined->push_back(node.component);
      const engine::Vector3 p = position_(node.component);
      const float d = SqrDistance(position, p);
      if (d < best) {
        best = d;
        bestNode = index;
      }
      const float split = Axis(p, node.level);
      const float q = Axis(position, node.level);
      const bool nearLeft = q < split;
      const int32_t nearChild = nearLeft ? node.left : node.right;
      const int32_t farChild = nearLeft ? node.right : node.left;
      if (nearChild >= 0) _open[tail++] = nearChild;
      if ((split - q) * (split - q) < best && farChild >= 0) _open[tail++] = farChild;
    }
    if (bestNode < 0) return std::nullopt;  // every distance NaN or beyond the float range
    const KdNode& found = nodes_[static_cast<size_t>(bestNode)];
    Average(head, found.level);
    return found.component;
  }

  // Finds the item the breadth-first search finds, depth first (near side first), which reaches
  // good candidates sooner and so examines far fewer nodes. Each pending subtree carries the
  // query's distance, per axis, to the box that holds it, starting from the box of all items, so
  // a query outside the items prunes from the first node. A subtree is skipped only when its box
  // is farther than the best distance (strictly), so every item at the smallest distance is
  // seen; of those the breadth-first search takes the one of least depth and, at equal depth, the
  // one reached first near side first, which is what this keeps. A box distance is summed in the
  // order of SqrDistance from per-axis parts no larger than the item's, so it never exceeds an
  // item's distance by a rounding.
  std::optional<T> Search(const engine::Vector3& position) {
    if (nodes_.empty()) return std::nullopt;
    if (_stack.capacity() < nodes_.size()) _stack.reserve(nodes_.size());
    _stack.clear();
    const float q[3] = {position.x, position.y, position.z};
    Pending start{0, {BoxOffset(q[0], 0), _just2D ? 0.0f : BoxOffset(q[1], 1), BoxOffset(q[2], 2)}};
    _stack.push_back(start);
    float best = std::numeric_limits<float>::max();
    int32_t bestNode = -1, bestLevel = 0;
    size_t examined = 0;
    while (!_stack.empty()) {
      const Pending at = _stack.back();
      _stack.pop_back();
      if (Bound(at.offset) > best) continue;
      for (int32_t index = at.node; index >= 0;) {
        const KdNode& node = nodes_[static_cast<size_t>(index)];
        PrefetchBelow(node);
        ++examined;
        const engine::Vector3 pv = position_(node.component);
        const float p[3] = {pv.x, pv.y, pv.z};
        const float d = SqrDistance(position, pv);
        if (d < best || (d == best && bestNode >= 0 && node.level < bestLevel)) {
          best = d;
          bestNode = index;
          bestLevel = node.level;
        }
        const int axis = AxisIndex(node.level);
        const float diff = q[axis] - p[axis];
        const bool nearLeft = diff < 0.0f;
        const int32_t farChild = nearLeft ? node.right : node.left;
        index = nearLeft ? node.left : node.right;
        if (farChild < 0) continue;
        // The far box lies beyond this split on this axis: the split replaces the axis's share.
        Pending far{farChild, {at.offset[0], at.offset[1], at.offset[2]}};
        far.offset[axis] = std::fabs(diff);
        if (Bound(far.offset) <= best) _stack.push_back(far);
      }
    }
    if (bestNode < 0) return std::nullopt;
    Average(examined, bestLevel);
    return nodes_[static_cast<size_t>(bestNode)].component;
  }

  // A pending subtree: its root and the query's per-axis distance to the box holding it.
  struct Pending {
    int32_t node;
    float offset[3];
  };

  float Bound(const float (&offset)[3]) const {
    if (_just2D) return offset[0] * offset[0] + offset[2] * offset[2];
    return offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
  }
  // The query coordinate's distance to the items' box on this axis (0 inside it or for NaN).
  float BoxOffset(float q, int axis) const {
    if (q < lo_[axis]) return lo_[axis] - q;
    if (q > hi_[axis]) return q - hi_[axis];
    return 0.0f;
  }
  void Widen(bool first, const engine::Vector3& p) {
    if (first) {
      lo_ = hi_ = p;
      return;
    }
    lo_ = glm::min(lo_, p);
    hi_ = glm::max(hi_, p);
  }
  // Loads ahead while this node is compared: the children's nodes or, when the position reader
  // can say where an item's position lives (a Prefetch member), the children's positions and the
  // grandchildren's nodes (the children's nodes were asked for one step earlier).
  void PrefetchBelow(const KdNode& node) const {
    for (const int32_t c : {node.left, node.right}) {
      if (c < 0) continue;
      const KdNode& child = nodes_[static_cast<size_t>(c)];
      if constexpr (requires { position_.Prefetch(child.component); }) {
        position_.Prefetch(child.component);
        if (child.left >= 0) __builtin_prefetch(&nodes_[static_cast<size_t>(child.left)]);
        if (child.right >= 0) __builtin_prefetch(&nodes_[static_cast<size_t>(child.right)]);
      } else {
        __builtin_prefetch(&child);
      }
    }
  }

  std::vector<KdNode> nodes_;  // insertion order; nodes_[0] is the root
  // The box of the items' positions as they were inserted (reset by the root's insertion), so,
  // like the splits, it follows moved items after a rebuild.
  engine::Vector3 lo_{0.0f, 0.0f, 0.0f};
  engine::Vector3 hi_{0.0f, 0.0f, 0.0f};
  bool _just2D;
  float _LastUpdate = -1.0f;
  std::vector<int32_t> _open;
  std::vector<Pending> _stack;
  PositionOf position_;
};

}  // namespace Velmo::Moudule::Cluster
