// Spatial structures against their baselines, in the same run:
// - KDTree build and nearest-item queries on 100,000 3D points beside nanoflann (k = 1);
// - World sphere casts and refreshes (moves) among 10,000 moving spheres beside a uniform grid
//   (the baseline of the ratio) and a linear scan.
// Each benchmark times ours and the baseline on the same work and reports both per operation and
// their ratio (ours / baseline: below 1 means ours is faster).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include "sandbox/kd_tree.h"
#include "sandbox/world.h"

namespace {

using engine::Vector3;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---------------------------------------------------------------------------------------------
// KD-tree

constexpr size_t kPoints = 100'000;
constexpr size_t kQueries = 1'000;

struct Cloud {
  std::vector<Vector3> points;
  // nanoflann's dataset interface
  size_t kdtree_get_point_count() const { return points.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return points[i][static_cast<int>(dim)]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

struct CloudPosition {
  const std::vector<Vector3>* points;
  Vector3 operator()(uint32_t i) const { return (*points)[i]; }
  void Prefetch(uint32_t i) const { __builtin_prefetch(&(*points)[i]); }
};

using OurTree = Velmo::Moudule::Cluster::KDTree<uint32_t, CloudPosition>;
using TheirTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3>;

const Cloud& Points() {
  static const Cloud cloud = [] {
    Cloud c;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0.0f, 1000.0f);
    c.points.resize(kPoints);
    for (Vector3& p : c.points) p = {coord(rng), coord(rng), coord(rng)};
    return c;
  }();
  return cloud;
}

std::vector<Vector3> Queries(uint32_t seed, size_t n, float lo, float hi) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> coord(lo, hi);
  std::vector<Vector3> q(n);
  for (Vector3& p : q) p = {coord(rng), coord(rng), coord(rng)};
  return q;
}

const std::vector<uint32_t>& Indices() {
  static const std::vector<uint32_t> indices = [] {
    std::vector<uint32_t> v(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i) v[i] = i;
    return v;
  }();
  return indices;
}

// The whole cloud in one AddAll, or one Add per point followed by the first search (which
// brings the search index up to date).
std::unique_ptr<OurTree> BuildOurs(const Cloud& cloud, bool oneByOne = false) {
  auto tree = std::make_unique<OurTree>(false, CloudPosition{&cloud.points});
  if (oneByOne) {
    for (uint32_t i = 0; i < cloud.points.size(); ++i) tree->Add(i);
    benchmark::DoNotOptimize(tree->FindClosest(cloud.points[0]));
  } else {
    tree->AddAll(Indices());
  }
  return tree;
}

void Report(benchmark::State& state, const char* what, double ours, double theirs, double ops) {
  state.counters[std::string("ours_ns/") + what] = ours * 1e9 / ops;
  state.counters[std::string("base_ns/") + what] = theirs * 1e9 / ops;
  state.counters["ratio"] = ours / theirs;
}

// All points in one call (arg 0) or one call per point (arg 1).
void BM_KdTreeBuild(benchmark::State& state) {
  const Cloud& cloud = Points();
  Indices();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto tree = BuildOurs(cloud, state.range(0) == 1);
    const auto t1 = Clock::now();
    TheirTree reference(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const auto t2 = Clock::now();
    if (tree->Count() != static_cast<int>(cloud.points.size()) || reference.m_size != cloud.points.size()) {
      state.SkipWithError("a tree lost items");
      return;
    }
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, "build", ours, theirs, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_KdTreeBuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Queries inside the cloud (arg 0) or around it, up to a half cloud away (arg 1).
void BM_KdTreeNearest(benchmark::State& state) {
  const Cloud& cloud = Points();
  auto ours = BuildOurs(cloud);
  TheirTree reference(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  const auto queries =
      state.range(0) == 0 ? Queries(11, kQueries, 0.0f, 1000.0f) : Queries(12, kQueries, -500.0f, 1500.0f);

  for (const Vector3& q : queries) {  // both must find an item at the same distance
    uint32_t index = 0;
    float dist = 0;
    reference.knnSearch(&q.x, 1, &index, &dist);
    const Vector3 p = cloud.points[*ours->FindClosest(q)];
    const float d = glm::dot(p - q, p - q);
    if (std::fabs(d - dist) > 1e-3f * std::max(1.0f, dist)) {
      state.SkipWithError("nearest items differ");
      return;
    }
  }

  double oursTime = 0, theirTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Vector3& q : queries) benchmark::DoNotOptimize(ours->FindClosest(q));
    const auto t1 = Clock::now();
    for (const Vector3& q : queries) {
      uint32_t index = 0;
      float dist = 0;
      reference.knnSearch(&q.x, 1, &index, &dist);
      benchmark::DoNotOptimize(index);
    }
    const auto t2 = Clock::now();
    oursTime += Seconds(t0, t1);
    theirTime += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, "query", oursTime, theirTime, static_cast<double>(state.iterations() * queries.size()));
  state.counters["examined"] = ours->AverageSearchLength;
}
BENCHMARK(BM_KdTreeNearest)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Clustering world: 10,000 spheres (9,900 objects of radius 1, 100 views of radius 100) moving
// in a square of 4,000 by 4,000 on the ground.

using Velmo::Moudule::Cluster::World;

constexpr int kSpheres = 10'000;
constexpr int kViews = 100;
constexpr float kHalf = 2000.0f;

struct Mover {
  std::shared_ptr<World::Sphere> sphere;
  Vector3 velocity;
};

struct Scene {
  World world;
  std::vector<Mover> movers;
  std::mt19937 rng{3};

  Scene() {
    std::uniform_real_distribution<float> coord(-kHalf, kHalf), height(0.0f, 20.0f), speed(-2.0f, 2.0f);
    for (int i = 0; i < kSpheres; ++i) {
      const float radius = i < kViews ? 100.0f : 1.0f;
      movers.push_back(
          {world.CreateSphere({coord(rng), height(rng), coord(rng)}, radius, 0), {speed(rng), 0.0f, speed(rng)}});
    }
  }
  Vector3 Next(const Mover& m) const {
    Vector3 p = m.sphere->Position() + m.velocity;
    if (std::fabs(p.x) > kHalf) p.x = -p.x * 0.99f;  // wrap round
    if (std::fabs(p.z) > kHalf) p.z = -p.z * 0.99f;
    return p;
  }
};

// The same cast by scanning every sphere.
size_t ScanCast(const std::vector<Mover>& movers, const Vector3& point, float radius) {
  size_t hits = 0;
  for (const Mover& m : movers)
    if (engine::Vec3::Distance(m.sphere->Position(), point) - radius - m.sphere->Radius() <= 0.0f) ++hits;
  return hits;
}

// A real index beside the scan: a uniform grid on the ground plane, each sphere filed in every
// cell its square touches, with the same distance test. Cells of 50 m.
class SphereGrid {
 public:
  static constexpr float kCell = 50.0f;
  static constexpr int kSide = static_cast<int>(2 * kHalf / kCell) + 2;

  explicit SphereGrid(const std::vector<Mover>& movers)
      : movers_(movers), cells_(kSide * kSide), filed_(movers.size()), stamp_(movers.size(), 0) {
    for (uint32_t i = 0; i < movers.size(); ++i) File(i, movers[i].sphere->Position());
  }

  // Refiles sphere i at its current position (after its move).
  void Move(uint32_t i) {
    for (const int c : filed_[i]) std::erase(cells_[static_cast<size_t>(c)], i);
    filed_[i].clear();
    File(i, movers_[i].sphere->Position());
  }

  size_t Cast(const Vector3& point, float radius) {
    ++now_;
    size_t hits = 0;
    ForCells(point, radius, [&](int c) {
      for (const uint32_t i : cells_[static_cast<size_t>(c)]) {
        if (stamp_[i] == now_) continue;
        stamp_[i] = now_;
        const Mover& m = movers_[i];
        if (engine::Vec3::Distance(m.sphere->Position(), point) - radius - m.sphere->Radius() <= 0.0f) ++hits;
      }
    });
    return hits;
  }

 private:
  static int Cell(float v) { return std::clamp(static_cast<int>((v + kHalf) / kCell) + 1, 0, kSide - 1); }
  template <class F>
  static void ForCells(const Vector3& p, float r, F&& f) {
    for (int z = Cell(p.z - r); z <= Cell(p.z + r); ++z)
      for (int x = Cell(p.x - r); x <= Cell(p.x + r); ++x) f(z * kSide + x);
  }
  void File(uint32_t i, const Vector3& p) {
    ForCells(p, movers_[i].sphere->Radius(), [&](int c) {
      cells_[static_cast<size_t>(c)].push_back(i);
      filed_[i].push_back(c);
    });
  }

  const std::vector<Mover>& movers_;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<std::vector<int>> filed_;
  std::vector<uint32_t> stamp_;
  uint32_t now_ = 0;
};

void BM_WorldCast(benchmark::State& state) {
  Scene scene;
  SphereGrid grid(scene.movers);
  const float radius = static_cast<float>(state.range(0));
  std::uniform_real_distribution<float> coord(-kHalf, kHalf);
  std::vector<Vector3> points(kQueries);
  for (Vector3& p : points) p = {coord(scene.rng), 10.0f, coord(scene.rng)};
  for (const Vector3& p : points) {
    const size_t scan = ScanCast(scene.movers, p, radius);
    if (scene.world.SphereCastAll(p, radius, 255).size() != scan || grid.Cast(p, radius) != scan) {
      state.SkipWithError("cast, grid and scan differ");
      return;
    }
  }

  double ours = 0, gridTime = 0, scanTime = 0;
  size_t hits = 0, gridHits = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Vector3& p : points) hits += scene.world.SphereCastAll(p, radius, 255).size();
    const auto t1 = Clock::now();
    for (const Vector3& p : points) gridHits += grid.Cast(p, radius);
    const auto t2 = Clock::now();
    for (const Vector3& p : points) benchmark::DoNotOptimize(ScanCast(scene.movers, p, radius));
    const auto t3 = Clock::now();
    ours += Seconds(t0, t1);
    gridTime += Seconds(t1, t2);
    scanTime += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (hits != gridHits) state.SkipWithError("cast and grid differ");
  const double ops = static_cast<double>(state.iterations() * points.size());
  Report(state, "cast", ours, gridTime, ops);
  state.counters["scan_ns/cast"] = scanTime * 1e9 / ops;
  state.counters["ratio_vs_scan"] = ours / scanTime;
}
BENCHMARK(BM_WorldCast)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One tick moves every sphere a step: each move refiles the sphere and updates its contacts.
// The baseline makes the same moves on a copy of the scene, refiling each sphere in the grid and
// finding its touching spheres there; the scan finds them among all spheres (timed on a share of
// the moves).
void BM_WorldRefresh(benchmark::State& state) {
  Scene scene, shadow;
  SphereGrid grid(shadow.movers);
  constexpr int kScanBatch = 500;
  double ours = 0, gridTime = 0, scanTime = 0;
  size_t moves = 0, scanMoves = 0, next = 0, contacts = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (Mover& m : scene.movers) m.sphere->set_Position(scene.Next(m));
    const auto t1 = Clock::now();
    for (uint32_t i = 0; i < shadow.movers.size(); ++i) {
      Mover& m = shadow.movers[i];
      m.sphere->set_Position(shadow.Next(m));
      grid.Move(i);
      contacts += grid.Cast(m.sphere->Position(), m.sphere->Radius());
    }
    const auto t2 = Clock::now();
    for (int i = 0; i < kScanBatch; ++i) {
      const Mover& m = scene.movers[next++ % scene.movers.size()];
      benchmark::DoNotOptimize(ScanCast(scene.movers, scene.Next(m), m.sphere->Radius()));
    }
    const auto t3 = Clock::now();
    ours += Seconds(t0, t1);
    gridTime += Seconds(t1, t2);
    scanTime += Seconds(t2, t3);
    moves += scene.movers.size();
    scanMoves += kScanBatch;
    state.SetIterationTime(Seconds(t0, t1));
  }
  benchmark::DoNotOptimize(contacts);
  const double perMove = ours / static_cast<double>(moves);
  state.counters["ours_ns/move"] = perMove * 1e9;
  state.counters["base_ns/move"] = gridTime * 1e9 / static_cast<double>(moves);
  state.counters["scan_ns/move"] = scanTime * 1e9 / static_cast<double>(scanMoves);
  state.counters["ratio"] = ours / gridTime;
  state.counters["ratio_vs_scan"] = perMove / (scanTime / static_cast<double>(scanMoves));
}
BENCHMARK(BM_WorldRefresh)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
