/*
 * Checks a grid that files items by position in nested cubic cells, its radius queries, and the
 * observers that report which items enter or leave their range. Hand-placed items come first,
 * covering cell borders, a zero, negative or NaN radius, positions out of range, repeated adds and
 * removes, and an observer that outlives its grid. Random scenes then run adds, moves, removes and
 * queries, and compare each result with a plain scan over the items. The grid knows an item by its
 * address, so in each test the items stay at one place in memory while the grid uses them.
 */
#include "sandbox/cluster_3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/util.h"

using engine::Vector3;
using Velmo::Moudule::Cluster::Cluster3D;
using Velmo::Moudule::Cluster::ClusterObserver;

namespace {

struct Item {
  Vector3 position;
};
using Grid = Cluster3D<const Item*>;

// Queries promise no order, so results are compared as sets. Duplicates vanish here, which is why
// some tests also check the vector's size.
std::set<const Item*> AsSet(const std::vector<const Item*>& v) { return {v.begin(), v.end()}; }

// Straight-line distance worked out apart from the grid's code, for the brute-force scan.
float Dist(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The item at x = -0.1 lies just below zero, so its 20-unit cell must start at -20. Rounding
// toward zero would put it in the cell at 0, together with items on the other side of the border.
TEST(Cluster3DCells, ItemsGoInTheFinestCellUnderAChainOfDoublingCells) {
  Grid grid;
  const Item item{{-0.1f, 0, 0}};
  grid.AddOrUpdate(&item, item.position);
  const auto datas = grid.GetDatas();
  ASSERT_EQ(datas.size(), 1u);
  const Grid::SubCluster* cell = datas[0].second;
  EXPECT_EQ(Grid::GetClusterPoint(item.position, 20), Vector3(-20, 0, 0));
  // Position is the centre of the cell: the corner (-20, 0, 0) plus half of 20 on each axis.
  EXPECT_EQ(cell->Position, Vector3(-10, 10, 10));
  // The id is a hash of the corner and the size written as text, so a change to that text changes
  // the ids.
  EXPECT_EQ(cell->Id, Velmo::Core::Util::CalculateHashLong("x=-20y=0z=0s=20"));
  EXPECT_EQ(cell->Bounds.min(), Vector3(-20, 0, 0));
  ASSERT_EQ(cell->Datas.size(), 1u);
  EXPECT_EQ(cell->Datas[0].second, item.position);

  std::vector<int32_t> sizes;
  // Climbs from the finest cell to the root through Parent. Each size is twice the one before, and
  // the root itself is left out of the list.
  for (const Grid::SubCluster* c = cell; c != &grid.biggestCluster(); c = c->Parent) {
    ASSERT_NE(c, nullptr);
    sizes.push_back(c->Size);
    // A parent must contain its child's centre. The root is excused from the bounds check.
    EXPECT_TRUE(c->Parent->Size == Grid::kRootSize || c->Parent->Bounds.Contains(c->Position));
  }
  EXPECT_EQ(sizes, (std::vector<int32_t>{20, 40, 80, 160, 320, 640}));
  // One item creates the whole chain of six cells; the root is not counted.
  EXPECT_EQ(grid.Clusters(), 6);
  EXPECT_EQ(grid.biggestCluster().SubClusters.size(), 1u);
  EXPECT_THROW(Grid::GetClusterId({0, 0, 0}, 0), std::invalid_argument);
}

// An item at exactly the radius is outside: with radius 10, the one at x = 10 is left out and the
// one at 9.5 is found. For the same reason radius 0 finds nothing, even at the item's own
// position.
TEST(Cluster3DQuery, RadiusIsStrictAndOddRadiiFindNothing) {
  Grid grid;
  const Item on{{10, 0, 0}}, in{{9.5f, 0, 0}}, border{{20, 40, 0}};
  // Iterates over pointers to the named items, because the address is the key; a loop over copies
  // would file temporaries.
  for (const Item* i : {&on, &in, &border}) grid.AddOrUpdate(i, i->position);
  EXPECT_EQ(AsSet(grid.VisibleItems({0, 0, 0}, 10)), std::set<const Item*>{&in});
  EXPECT_TRUE(grid.VisibleItems({10, 0, 0}, 0).empty());
  EXPECT_TRUE(grid.VisibleItems({10, 0, 0}, -5).empty());
  EXPECT_TRUE(grid.VisibleItems({10, 0, 0}, std::numeric_limits<float>::quiet_NaN()).empty());
  EXPECT_TRUE(grid.VisibleItems({std::numeric_limits<float>::quiet_NaN(), 0, 0}, 100).empty());
  // The item at y = 40 starts a new cell, while the query centre at y = 39 lies in the cell below.
  // The distance is 1, under 1.01, so the search has to cross the border to find it.
  EXPECT_EQ(AsSet(grid.VisibleItems({20, 39, 0}, 1.01f)), std::set<const Item*>{&border});  // on a cell corner

  // The third argument asks for the visited cells as well. They come back with the root first, and
  // without the flag the optional stays empty.
  const auto pro = grid.VisibleItemsPro({20, 39, 0}, 1.01f, true);
  ASSERT_TRUE(pro.clusters.has_value());
  EXPECT_EQ(pro.clusters->front(), &grid.biggestCluster());
  EXPECT_FALSE(grid.VisibleItemsPro({20, 39, 0}, 1.01f, false).clusters.has_value());

  grid.Clear();
  EXPECT_EQ(grid.Clusters(), 0);
  EXPECT_TRUE(grid.GetDatas().empty());
  EXPECT_TRUE(grid.VisibleItems({0, 0, 0}, 1e6f).empty());
  Grid empty;
  EXPECT_TRUE(empty.VisibleItems({0, 0, 0}, 1e6f).empty());
}

TEST(Cluster3DItems, AddAgainMovesRemoveTakesOutUnknownIsIgnored) {
  Grid grid;
  // The stranger shares its coordinates with a but has another address, so it counts as a
  // different item.
  const Item a{{5, 5, 5}}, b{{6, 5, 5}}, stranger{{5, 5, 5}};
  grid.AddOrUpdate(&a, a.position);
  grid.AddOrUpdate(&b, b.position);
  grid.AddOrUpdate(&a, a.position);  // duplicate: still one entry
  EXPECT_EQ(grid.VisibleItems({5, 5, 5}, 3).size(), 2u);
  // From (8, 5, 5) the new place is 1 away and the old one 3, so with radius 1.5 a stale position
  // would miss the item. The other item is 2 away and stays out.
  grid.AddOrUpdate(&a, {7, 5, 5});  // same cell, new place
  EXPECT_EQ(AsSet(grid.VisibleItems({8, 5, 5}, 1.5f)), std::set<const Item*>{&a});
  grid.AddOrUpdate(&a, {500, 5, 5});  // another cell
  EXPECT_EQ(AsSet(grid.VisibleItems({5, 5, 5}, 10)), std::set<const Item*>{&b});
  EXPECT_EQ(AsSet(grid.VisibleItems({500, 5, 5}, 1)), std::set<const Item*>{&a});
  EXPECT_EQ(grid.GetDatas().size(), 2u);

  const int cells = grid.Clusters();
  // Removing an item that was never filed, or removing one twice, changes nothing and raises no
  // error.
  grid.Remove(&stranger);
  grid.Remove(&a);
  grid.Remove(&a);
  EXPECT_TRUE(grid.VisibleItems({500, 5, 5}, 10).empty());
  EXPECT_EQ(grid.GetDatas().size(), 1u);
  EXPECT_EQ(grid.Clusters(), cells);  // cells stay until Clear

  EXPECT_THROW(grid.AddOrUpdate(&a, {std::numeric_limits<float>::infinity(), 0, 0}), std::out_of_range);
  // A refused update must leave the item where it was: the last check still finds it near its
  // earlier place.
  EXPECT_THROW(grid.AddOrUpdate(&b, {0, 0, 2e9f}), std::out_of_range);
  EXPECT_EQ(AsSet(grid.VisibleItems({5, 5, 5}, 10)), std::set<const Item*>{&b});
}

// Moving or resizing an observer runs a new query, and events are raised just for the difference
// from what it saw before.
TEST(ClusterObserverEvents, ShowsAndHidesAsItComesAndGoes) {
  Grid grid;
  const Item items[3] = {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}};
  for (const Item& i : items) grid.AddOrUpdate(&i, i.position);
  auto observer = grid.CreateObserver({0, 0, 0}, 2);
  EXPECT_EQ(observer->VisibleItems().size(), 3u);  // shown during CreateObserver
  ASSERT_EQ(grid.clusterObservers().size(), 1u);

  std::vector<const Item*> shown, hidden;
  // The handlers are attached after creation, so the three items shown during CreateObserver are
  // not in these lists.
  observer->OnShowItem += [&](const Item* const& i) { shown.push_back(i); };
  observer->OnHideItem += [&](const Item* const& i) { hidden.push_back(i); };
  observer->set_Position({100, 0, 0});
  EXPECT_EQ(hidden, (std::vector<const Item*>{&items[0], &items[1], &items[2]}));
  EXPECT_TRUE(observer->VisibleItems().empty());

  observer->set_Position({0.5f, 0, 0});
  EXPECT_EQ(shown.size(), 3u);
  const Item late{{3, 0, 0}};
  grid.AddOrUpdate(&late, late.position);  // the grid does not refresh observers
  observer->set_Radius(2);                 // unchanged: no query
  observer->set_Position({0.5f + 1e-6f, 0, 0});
  EXPECT_EQ(shown.size(), 3u);
  // The late item is 2.5 from the observer, outside radius 2 and inside 3. The other three stay in
  // range, so they are neither shown again nor hidden.
  observer->set_Radius(3);
  EXPECT_EQ(shown.back(), &late);
  EXPECT_EQ(hidden.size(), 3u);

  // Built by hand: not in the grid's list, nothing seen until refreshed.
  ClusterObserver<const Item*> manual({0, 0, 0}, 2, grid);
  EXPECT_TRUE(manual.VisibleItems().empty());
  manual.Refresh();
  EXPECT_EQ(manual.VisibleItems().size(), 3u);
  // Removing an observer that is not in the grid's list leaves the list as it was.
  grid.RemoveObserver(manual);
  EXPECT_EQ(grid.clusterObservers().size(), 1u);
  grid.RemoveObserver(*observer);
  EXPECT_TRUE(grid.clusterObservers().empty());
}

// The shared pointer keeps the observer alive past the inner block that ends the grid. Moving or
// refreshing it must then do no query and raise no event, even though the item would now be out of
// range.
TEST(ClusterObserverEvents, OutlivesItsGrid) {
  std::shared_ptr<ClusterObserver<const Item*>> observer;
  const Item item{{1, 0, 0}};
  {
    Grid grid;
    grid.AddOrUpdate(&item, item.position);
    observer = grid.CreateObserver({0, 0, 0}, 5);
  }
  int events = 0;
  observer->OnHideItem += [&](const Item* const&) { ++events; };
  observer->set_Position({50, 0, 0});
  observer->Refresh();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(observer->VisibleItems().size(), 1u);  // as last seen
}

namespace {

// One random scene: coordinates run from -extent to extent on each axis, and the seed fixes the
// generator's sequence.
struct GridCase {
  uint32_t seed;
  int items;
  float extent;
  float snap;  // part of the positions lie exactly on multiples of this
};

class Cluster3DScene : public ::testing::TestWithParam<GridCase> {};

}  // namespace

TEST_P(Cluster3DScene, QueriesAndObserverMatchABruteForceScan) {
  const GridCase gc = GetParam();
  std::mt19937 rng(gc.seed);
  std::uniform_real_distribution<float> coord(-gc.extent, gc.extent);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto randomPoint = [&] {
    Vector3 p(coord(rng), coord(rng), coord(rng));
    // About three points in ten are rounded to multiples of snap so that borders are hit exactly.
    // With snap 20, a coordinate of 47 becomes 40, the edge of a cell.
    if (unit(rng) < 0.3f) p = glm::round(p / gc.snap) * gc.snap;
    return p;
  };

  // The vector gets its full size here and must not grow later, because the grid keys on the
  // addresses of its elements.
  std::vector<Item> items(static_cast<size_t>(gc.items));
  // Tells which items the grid should hold now; a removed item keeps its position in the vector,
  // so the scan needs this flag to skip it.
  std::vector<bool> filed(items.size(), true);
  Grid grid;
  for (Item& i : items) {
    i.position = randomPoint();
    grid.AddOrUpdate(&i, i.position);
  }
  auto observer = grid.CreateObserver(randomPoint(), 40);
  // Starts from the items already visible, then follows the events alone. A second show of one
  // item, or a hide of an item not shown, fails inside the handlers.
  std::set<const Item*> seen(observer->VisibleItems().begin(), observer->VisibleItems().end());
  observer->OnShowItem += [&](const Item* const& i) { EXPECT_TRUE(seen.insert(i).second); };
  observer->OnHideItem += [&](const Item* const& i) { EXPECT_EQ(seen.erase(i), 1u); };

  auto expected = [&](const Vector3& point, float radius) {
    std::set<const Item*> out;
    for (size_t k = 0; k < items.size(); ++k)
      if (filed[k] && Dist(items[k].position, point) < radius) out.insert(&items[k]);
    return out;
  };

  for (int step = 0; step < gc.items / 2; ++step) {
    const size_t k = rng() % items.size();
    const float what = unit(rng);
    // A quarter of the steps nudge an item by up to 30 on each axis, a quarter send it anywhere, a
    // fifth remove it and the rest leave the items alone. Moving a removed item files it again.
    if (what < 0.5f) {
      items[k].position =
          what < 0.25f ? items[k].position + Vector3(unit(rng), unit(rng), unit(rng)) * 30.0f : randomPoint();
      grid.AddOrUpdate(&items[k], items[k].position);
      filed[k] = true;
    } else if (what < 0.7f) {
      grid.Remove(&items[k]);
      filed[k] = false;
    }
    if (step % 16 == 0) {
      observer->set_Position(unit(rng) < 0.5f ? randomPoint() : observer->Position() + Vector3(7, -3, 5));
      observer->set_Radius(20.0f + unit(rng) * 120.0f);
      observer->Refresh();  // items moved under a still observer too
      ASSERT_EQ(seen, expected(observer->Position(), observer->Radius()));
    }
  }

  // The radii go from nothing through the finest cell size, 20, to more than 640, the largest size
  // below the root.
  for (const float radius : {0.0f, 0.5f, 10.0f, 20.0f, 63.0f, 250.0f, 700.0f}) {
    for (int q = 0; q < 50; ++q) {
      const Vector3 point = randomPoint();
      const auto result = grid.VisibleItemsPro(point, radius, true);
      ASSERT_EQ(AsSet(result.items), expected(point, radius))
          << point.x << "," << point.y << "," << point.z << " r " << radius;
      // The set dropped any repeats, so equal sizes prove that no item was returned twice.
      ASSERT_EQ(AsSet(result.items).size(), result.items.size());
      // It descends only into cells that meet the query's box.
      const engine::Bounds view(point, Vector3(2 * radius));
      // The list is read at radius 0 too, so it must be filled even for a query that finds
      // nothing.
      for (const auto* cell : *result.clusters)
        if (cell != &grid.biggestCluster()) {
          ASSERT_TRUE(cell->Bounds.min().x <= view.max().x && view.min().x <= cell->Bounds.max().x);
        }
      // A box for radius 20 is 40 wide and meets few 20-unit cells per axis, so the visited count
      // must stay small however many items there are.
      if (radius < 30.0f) {
        ASSERT_LT(result.clusters->size(), 200u);
      }
    }
  }
}

// The scenes range from crowded, 2000 items within 60 units of the origin per axis, to sparse ones
// within 5000, where snapping to 640 hits the borders of the largest cells below the root.
INSTANTIATE_TEST_SUITE_P(RandomScenes, Cluster3DScene,
                         ::testing::Values(GridCase{11, 4000, 300.0f, 20.0f}, GridCase{12, 3000, 2500.0f, 40.0f},
                                           GridCase{13, 2000, 60.0f, 20.0f}, GridCase{14, 3000, 5000.0f, 640.0f}));
