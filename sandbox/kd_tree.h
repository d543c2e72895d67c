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
// grow. Searches go through an index of the same items in a balanced order, rebuilt with the
// tree (and when many items were added one by one since); ties are settled by the tree of nodes.
// Main thread only.
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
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
  // The same tree as adding them one by one.
  void AddAll(std::span<const T> items) {
    const size_t first = nodes_.size();
    nodes_.reserve(first + items.size());
    for (const T& item : items) nodes_.push_back(KdNode{item});
    std::vector<Rec> recs = InsertBatch(first);
    if (IndexStale()) BuildIndex(first == 0 ? std::move(recs) : std::vector<Rec>{});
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
  void Clear() {
    nodes_.clear();
    parent_.clear();
    index_.clear();
    indexed_ = 0;
  }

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
    parent_.resize(nodes_.size());
    parent_[static_cast<size_t>(index)] = -1;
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
        parent_[static_cast<size_t>(index)] = at;
        return;
      }
      at = child;
    }
  }

  // A position read once for a batch, with its node.
  struct Rec {
    float c[3];
    int32_t node;
  };
  Rec Snapshot(int32_t index) const {
    const engine::Vector3 p = position_(nodes_[static_cast<size_t>(index)].component);
    return Rec{{p.x, p.y, p.z}, index};
  }

  // Inserts nodes first.. in order, as many single insertions would: the items bound for one
  // subtree are partitioned stably by its root's split, and the first of a side without a child
  // becomes that child. The positions are read once, before any is compared.
  // Returns the positions read, in no particular order.
  std::vector<Rec> InsertBatch(size_t first) {
    const size_t n = nodes_.size();
    parent_.resize(n);
    if (first >= n) return {};
    std::vector<Rec> recs(n - first);
    for (size_t i = first; i < n; ++i) {
      KdNode& node = nodes_[i];
      node.left = node.right = -1;
      node.level = 0;
      parent_[i] = -1;
      recs[i - first] = Snapshot(static_cast<int32_t>(i));
      const Rec& r = recs[i - first];
      Widen(i == 0, engine::Vector3(r.c[0], r.c[1], r.c[2]));
    }
    struct Work {
      int32_t node;
      size_t lo, hi;  // the items in recs to place below it
    };
    std::vector<Work> work;
    const std::unique_ptr<Rec[]> right(new Rec[recs.size()]);
    if (first == 0)
      work.push_back({0, 1, recs.size()});  // node 0 is the root
    else
      work.push_back({0, 0, recs.size()});
    while (!work.empty()) {
      const Work w = work.back();
      work.pop_back();
      if (w.lo >= w.hi) continue;
      KdNode& at = nodes_[static_cast<size_t>(w.node)];
      const int axis = AxisIndex(at.level);
      const float split = position_(at.component)[axis];
      size_t mid = w.lo, nRight = 0;
      for (size_t i = w.lo; i < w.hi; ++i) {  // without branches: the sides are unpredictable
        const Rec r = recs[i];
        const bool left = r.c[axis] < split;
        recs[mid] = r;
        right[nRight] = r;
        mid += left;
        nRight += !left;
      }
      std::copy_n(right.get(), nRight, recs.begin() + static_cast<std::ptrdiff_t>(mid));
      const size_t sides[2][2] = {{w.lo, mid}, {mid, w.hi}};
      for (int side = 0; side < 2; ++side) {
        size_t lo = sides[side][0];
        const size_t hi = sides[side][1];
        if (lo >= hi) continue;
        int32_t& child = side == 0 ? at.left : at.right;
        if (child < 0) {
          child = recs[lo].node;
          nodes_[static_cast<size_t>(child)].level = at.level + 1;
          parent_[static_cast<size_t>(child)] = w.node;
          ++lo;
        }
        work.push_back({child, lo, hi});
      }
    }
    return recs;
  }

  void Rebuild() {
    std::vector<Rec> recs = InsertBatch(0);
    BuildIndex(std::move(recs));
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

  // The search index: the items in the order of a balanced tree over ranges of index_. A range
  // of more than kBucket items has its median item in the middle, split on the axis of its depth
  // (as the tree of nodes splits), with the items no greater on that axis before it and no
  // smaller after it; smaller ranges are scanned. Splits are the median items' live positions, as in the tree of nodes.
  // Nodes added one by one after the index was built (nodes indexed_..) are scanned.
  static constexpr size_t kBucket = 8;
  struct Slot {
    T item;
    int32_t node;
  };

  // NaN sorts with +inf, so the order is strict and weak.
  static float Key(float v) { return v != v ? std::numeric_limits<float>::infinity() : v; }

  // From the positions of every node (read now when not given).
  void BuildIndex(std::vector<Rec> recs = {}) {
    const size_t n = nodes_.size();
    if (recs.size() != n) {
      recs.resize(n);
      for (size_t i = 0; i < n; ++i) recs[i] = Snapshot(static_cast<int32_t>(i));
    }
    Arrange(recs.data(), 0, n);
    index_.clear();
    index_.reserve(n);
    for (const Rec& r : recs) index_.push_back(Slot{nodes_[static_cast<size_t>(r.node)].component, r.node});
    indexed_ = n;
  }
  // Splits each range at its median, on x, y, z in turn (x and z in the ground plane).
  void Arrange(Rec* recs, size_t lo, size_t hi, int depth = 0) {
    while (hi - lo > kBucket) {
      const int axis = AxisIndex(depth++);
      const size_t mid = lo + (hi - lo) / 2;
      Select(recs, lo, hi, mid, axis);
      Arrange(recs, lo, mid, depth);
      lo = mid + 1;
    }
  }
  // Puts the item of rank k (on this axis) at k, the smaller before it and the greater after:
  // partitions without branches while they split the range well, std::nth_element after.
  static void Select(Rec* recs, size_t lo, size_t hi, size_t k, int axis) {
    auto key = [axis](const Rec& r) { return Key(r.c[axis]); };
    while (hi - lo > 12) {
      const size_t m = lo + (hi - lo) / 2;
      // The median of three to the end, as the pivot.
      if (key(recs[m]) < key(recs[lo])) std::swap(recs[m], recs[lo]);
      if (key(recs[hi - 1]) < key(recs[lo])) std::swap(recs[hi - 1], recs[lo]);
      if (key(recs[m]) < key(recs[hi - 1])) std::swap(recs[m], recs[hi - 1]);
      const float pivot = key(recs[hi - 1]);
      size_t store = lo;
      for (size_t i = lo; i + 1 < hi; ++i) {
        const Rec r = recs[i];
        const bool less = key(r) < pivot;
        recs[i] = recs[store];
        recs[store] = r;
        store += less;
      }
      std::swap(recs[store], recs[hi - 1]);
      if (store == k) return;
      const size_t n = hi - lo;
      const bool lopsided = store - lo < n / 16 || hi - store < n / 16;  // many equal keys
      if (k < store)
        hi = store;
      else
        lo = store + 1;
      if (lopsided) {
        std::nth_element(recs + lo, recs + k, recs + hi, [&key](const Rec& a, const Rec& b) { return key(a) < key(b); });
        return;
      }
    }
    for (size_t i = lo + 1; i < hi; ++i)  // a short range: sorted
      for (size_t j = i; j > lo && key(recs[j]) < key(recs[j - 1]); --j) std::swap(recs[j], recs[j - 1]);
  }

  // The index grows stale as nodes are added one by one; rebuilt when the scanned rest is long.
  bool IndexStale() const {
    const size_t rest = nodes_.size() - indexed_;
    return rest > 32 + indexed_ / 8;
  }

  // The search's running state.
  struct Query {
    float q[3];
    engine::Vector3 point;
    float best = std::numeric_limits<float>::max();
    int32_t bestNode = -1;
    size_t examined = 0;
  };

  // Of two nodes at the same distance, whether a comes before b in the breadth-first search:
  // less depth first; at equal depth, the one below the near side where their paths part.
  bool Before(int32_t a, int32_t b, const engine::Vector3& point) const {
    const int32_t la = nodes_[static_cast<size_t>(a)].level, lb = nodes_[static_cast<size_t>(b)].level;
    if (la != lb) return la < lb;
    while (parent_[static_cast<size_t>(a)] != parent_[static_cast<size_t>(b)]) {
      a = parent_[static_cast<size_t>(a)];
      b = parent_[static_cast<size_t>(b)];
    }
    const KdNode& fork = nodes_[static_cast<size_t>(parent_[static_cast<size_t>(a)])];
    const int axis = AxisIndex(fork.level);
    const bool nearLeft = point[axis] - position_(fork.component)[axis] < 0.0f;
    return (fork.left == a) == nearLeft;
  }

  engine::Vector3 Consider(Query& s, const T& item, int32_t node) const {
    const engine::Vector3 p = position_(item);
    const float d = SqrDistance(s.point, p);
    ++s.examined;
    if (d < s.best) {
      s.best = d;
      s.bestNode = node;
    } else if (d == s.best && s.bestNode >= 0 && Before(node, s.bestNode, s.point)) {
      s.bestNode = node;
    }
    return p;
  }

  void PrefetchItem(size_t at) const {
    if constexpr (requires { position_.Prefetch(index_[at].item); }) position_.Prefetch(index_[at].item);
  }

  // Near side first; a far side is skipped only when its box is farther than the best distance
  // (strictly), so every item at the smallest distance is seen. The box distance is summed in
  // the order of SqrDistance from per-axis parts no larger than the item's, so it never exceeds
  // an item's distance by a rounding.
  void Walk(Query& s, size_t lo, size_t hi, float (&offset)[3], int32_t depth) const {
    if (hi - lo > kBucket) {
      const size_t mid = lo + (hi - lo) / 2;
      const size_t lmid = lo + (mid - lo) / 2, rmid = mid + 1 + (hi - mid - 1) / 2;
      PrefetchItem(lmid);
      PrefetchItem(rmid);
      const Slot& slot = index_[mid];
      const engine::Vector3 pv = Consider(s, slot.item, slot.node);
      const int axis = AxisIndex(depth);
      const float diff = s.q[axis] - pv[axis];
      const bool nearLeft = diff < 0.0f;
      const size_t nlo = nearLeft ? lo : mid + 1, nhi = nearLeft ? mid : hi;
      const size_t flo = nearLeft ? mid + 1 : lo, fhi = nearLeft ? hi : mid;
      Walk(s, nlo, nhi, offset, depth + 1);
      // The far box lies beyond this split on this axis: the split replaces the axis's share.
      const float saved = offset[axis];
      offset[axis] = std::fabs(diff);
      if (Bound(offset) <= s.best) Walk(s, flo, fhi, offset, depth + 1);
      offset[axis] = saved;
      return;
    }
    for (size_t i = lo; i < hi; ++i) PrefetchItem(i);
    for (size_t i = lo; i < hi; ++i) Consider(s, index_[i].item, index_[i].node);
  }

  // Finds the item the breadth-first search finds: the nearest, and of items at the same
  // distance the one of least depth and, at equal depth, the one reached first near side first.
  // Starts from the box of all items, so a query outside them prunes from the first split.
  std::optional<T> Search(const engine::Vector3& position) {
    if (nodes_.empty()) return std::nullopt;
    if (IndexStale()) BuildIndex();
    Query s;
    s.q[0] = position.x, s.q[1] = position.y, s.q[2] = position.z;
    s.point = position;
    float offset[3] = {BoxOffset(s.q[0], 0), _just2D ? 0.0f : BoxOffset(s.q[1], 1), BoxOffset(s.q[2], 2)};
    if (!(Bound(offset) > s.best)) {
      if (indexed_ > 0) Walk(s, 0, index_.size(), offset, 0);
      for (size_t k = indexed_; k < nodes_.size(); ++k) Consider(s, nodes_[k].component, static_cast<int32_t>(k));
    }
    if (s.bestNode < 0) return std::nullopt;
    const KdNode& found = nodes_[static_cast<size_t>(s.bestNode)];
    Average(s.examined, found.level);
    return found.component;
  }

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

  std::vector<KdNode> nodes_;  // insertion order; nodes_[0] is the root
  // The box of the items' positions as they were inserted (reset by the root's insertion), so,
  // like the splits, it follows moved items after a rebuild.
  engine::Vector3 lo_{0.0f, 0.0f, 0.0f};
  engine::Vector3 hi_{0.0f, 0.0f, 0.0f};
  bool _just2D;
  float _LastUpdate = -1.0f;
  std::vector<int32_t> _open;
  std::vector<int32_t> parent_;  // per node, -1 for the root
  std::vector<Slot> index_;
  size_t indexed_ = 0;          // nodes_[0, indexed_) are in index_
  PositionOf position_;
};

}  // namespace Velmo::Moudule::Cluster
