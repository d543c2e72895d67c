#include "sandbox/kd_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "test_support.h"

using engine::Vector3;
using Velmo::Moudule::Cluster::KDTree;

namespace {

struct Item {
  Vector3 position;
};
struct ItemPosition {
  Vector3 operator()(const Item* item) const { return item->position; }
};
using Tree = KDTree<const Item*, ItemPosition>;

float SqrDist(const Vector3& a, const Vector3& b, bool just2D) {
  const float dx = a.x - b.x, dy = just2D ? 0.0f : a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

TEST(KDTreeShape, InsertionOrderBuildsTheTree) {
  const Item a{{0, 0, 0}}, b{{1, 0, 0}}, c{{-1, 0, 0}}, d{{1, 5, 0}}, e{{1, 5, 2}};
  Tree tree;
  for (const Item* i : {&a, &b, &c, &d, &e}) tree.Add(i);
  const auto& nodes = tree._getNodes();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].component, &a);
  EXPECT_EQ(nodes[nodes[0].right].component, &b);
  EXPECT_EQ(nodes[nodes[0].left].component, &c);
  EXPECT_EQ(nodes[1].level, 1);
  EXPECT_EQ(nodes[2].level, 1);
  // d: x equal to the root's goes right, then y 5 ≥ b's 0 goes right of b (split on y).
  EXPECT_EQ(nodes[nodes[1].right].component, &d);
  EXPECT_EQ(nodes[3].level, 2);
  // e: z is the split at level 2; equal x and y send it right twice and z 2 ≥ 0 right again.
  EXPECT_EQ(nodes[3].right, 4);
  EXPECT_EQ(nodes[4].level, 3);

  // Ground plane: x at even levels, z at odd ones.
  Tree flat(true);
  const Item f{{0, 0, 0}}, g{{0, 0, 1}}, h{{0, 9, -1}};
  flat.Add(&f);
  flat.Add(&g);
  flat.Add(&h);
  EXPECT_EQ(flat._getNodes()[0].right, 1);  // x equal: right
  EXPECT_EQ(flat._getNodes()[1].left, 2);   // z −1 < 1: left; y not looked at
}

TEST(KDTreeSearch, EmptyOneItemAndGroundPlane) {
  Tree tree;
  EXPECT_FALSE(tree.FindClosest({0, 0, 0}).has_value());
  EXPECT_TRUE(tree.FindClose({0, 0, 0}).empty());
  EXPECT_EQ(tree.AverageSearchLength, 0.0f);
  EXPECT_EQ(tree.AverageSearchDeep, 0.0f);

  const Item only{{5, 5, 5}};
  tree.Add(&only);
  EXPECT_EQ(tree.FindClosest({-1e6f, 3, 1e6f}), &only);
  EXPECT_FLOAT_EQ(tree.AverageSearchLength, 0.01f);  // one node examined
  EXPECT_EQ(tree.FindClose({100, 0, 0}), std::vector<const Item*>{&only});
  EXPECT_FALSE(tree.FindClosest({std::numeric_limits<float>::quiet_NaN(), 0, 0}).has_value());

  const Item high{{0, 100, 0}}, side{{1, 0, 1}};
  Tree flat(true), full(false);
  for (Tree* t : {&flat, &full}) {
    t->Add(&side);
    t->Add(&high);
  }
  EXPECT_EQ(flat.FindClosest({0, 0, 0}), &high);
  EXPECT_EQ(full.FindClosest({0, 0, 0}), &side);
}

TEST(KDTreeSearch, TiesGoToTheItemTheBreadthFirstSearchMeetsFirst) {
  // Four items at the same distance from the origin; the root is among them in one case.
  const Item a{{2, 0, 0}}, b{{-2, 0, 0}}, c{{0, 2, 0}}, d{{0, 0, -2}}, far{{9, 9, 9}};
  for (const auto& order : std::vector<std::vector<const Item*>>{{&far, &a, &b, &c, &d}, {&c, &far, &d, &b, &a}}) {
    Tree tree;
    for (const Item* i : order) tree.Add(i);
    const auto examined = tree.FindClose({0, 0, 0});
    const auto first = std::find_if(examined.begin(), examined.end(), [](const Item* i) {
      return SqrDist(i->position, {0, 0, 0}, false) == 4.0f;
    });
    ASSERT_NE(first, examined.end());
    EXPECT_EQ(tree.FindClosest({0, 0, 0}), *first);
  }

  // f lies beyond a split exactly at the best distance, one level above t, which is met first
  // depth first: the breadth-first search meets f first.
  const Item r{{10, 0, 0}}, n{{-3, 1, 0}}, c2{{5, -5, 0}}, f{{0, 1, 0}}, t{{0, -1, 0}};
  Tree tree;
  for (const Item* i : {&r, &n, &c2, &f, &t}) tree.Add(i);
  ASSERT_EQ(tree._getNodes()[3].level, 2);
  ASSERT_EQ(tree._getNodes()[4].level, 3);
  EXPECT_EQ(tree.FindClose({0, 0, 0}), (std::vector<const Item*>{&r, &n, &c2, &f, &t}));
  EXPECT_EQ(tree.FindClosest({0, 0, 0}), &f);
}

TEST(KDTreeCollection, IndexFindCountRemoveAndEnumerate) {
  std::vector<Item> items;
  for (int i = 0; i < 6; ++i) items.push_back({{static_cast<float>(i * 7 % 5), static_cast<float>(i), 0}});
  Tree tree;
  std::vector<const Item*> all;
  for (const Item& i : items) all.push_back(&i);
  tree.AddAll(all);
  EXPECT_EQ(tree.Count(), 6);
  EXPECT_FALSE(tree.IsReadOnly());
  EXPECT_EQ(tree[3], &items[3]);
  EXPECT_THROW(tree[6], std::out_of_range);
  EXPECT_THROW(tree[-1], std::out_of_range);
  EXPECT_THROW(tree.RemoveAt(6), std::out_of_range);
  EXPECT_EQ(tree.ToList(), all);
  EXPECT_EQ(std::vector<const Item*>(tree.begin(), tree.end()), all);

  const auto odd = [](const Item* i) { return static_cast<int>(i->position.y) % 2 == 1; };
  EXPECT_EQ(tree.Find(odd), &items[1]);
  EXPECT_FALSE(tree.Find([](const Item*) { return false; }).has_value());
  EXPECT_EQ(tree.CountAll(odd), 3);
  const Tree odds = tree.FindAll(odd);
  EXPECT_EQ(odds.ToList(), (std::vector<const Item*>{&items[1], &items[3], &items[5]}));
  EXPECT_EQ(odds._getNodes()[1].level, 1);  // a tree of its own

  tree.RemoveAt(0);
  EXPECT_EQ(tree[0], &items[1]);
  EXPECT_EQ(tree._getNodes()[0].level, 0);  // the former second item is the root
  tree.RemoveAll(odd);
  EXPECT_EQ(tree.ToList(), (std::vector<const Item*>{&items[2], &items[4]}));
  EXPECT_EQ(tree.FindClosest(items[4].position), &items[4]);
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_FALSE(tree.FindClosest({0, 0, 0}).has_value());
}

class KDTreeTimed : public testing_support::EngineTest {};

TEST_F(KDTreeTimed, UpdatePositionsFollowsMovesAtMostRateTimesASecond) {
  Item a{{0, 0, 0}}, b{{1, 0, 0}};
  Tree tree;
  tree.Add(&a);
  tree.Add(&b);
  auto bIsRight = [&] { return tree._getNodes()[0].right == 1; };
  ASSERT_TRUE(bIsRight());

  b.position = {-1, 0, 0};
  tree.UpdatePositions(10);  // the first call always rebuilds
  EXPECT_FALSE(bIsRight());
  b.position = {1, 0, 0};
  engine::Loop::Frame(0.05f);
  tree.UpdatePositions(10);  // within 0.1 s: no rebuild
  EXPECT_FALSE(bIsRight());
  engine::Loop::Frame(0.06f);
  tree.UpdatePositions(10);
  EXPECT_TRUE(bIsRight());
  b.position = {-1, 0, 0};
  tree.UpdatePositions();  // unconditional
  EXPECT_FALSE(bIsRight());
}

TEST_F(KDTreeTimed, ReadsComponentPositionsThroughTheirTransforms) {
  engine::Object* parent = engine::Object::Create("parent");
  parent->transform().set_position({100, 0, 0});
  std::vector<engine::Transform*> children;
  for (int i = 0; i < 3; ++i) {
    engine::Object* child = engine::Object::Create("child");
    child->transform().SetParent(&parent->transform(), false);
    child->transform().set_localPosition({static_cast<float>(i) * 10, 0, 0});
    children.push_back(&child->transform());
  }
  KDTree<engine::Transform*> tree;
  for (engine::Transform* t : children) tree.Add(t);
  EXPECT_EQ(tree.FindClosest({121, 0, 0}), children[2]);
  parent->transform().set_position({0, 0, 0});  // live positions, no rebuild needed here
  EXPECT_EQ(tree.FindClosest({11, 0, 0}), children[1]);
}

// ---------------------------------------------------------------------------------------------

namespace {

struct TreeCase {
  uint32_t seed;
  int items;
  bool just2D;
  float lattice;  // > 0: positions on a lattice of this step (many equal distances)
  bool sorted;    // inserted in x order: a degenerate, deep tree
  bool batch;     // the first two thirds in one AddAll, the rest one by one
};

class KDTreeScene : public ::testing::TestWithParam<TreeCase> {};

}  // namespace

TEST_P(KDTreeScene, NearestMatchesABruteForceScanAndTheBreadthFirstSearch) {
  const TreeCase tc = GetParam();
  std::mt19937 rng(tc.seed);
  std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
  auto randomPoint = [&] {
    Vector3 p(coord(rng), coord(rng), coord(rng));
    if (tc.lattice > 0) p = glm::round(p / tc.lattice) * tc.lattice;
    return p;
  };
  std::vector<Item> items(static_cast<size_t>(tc.items));
  for (Item& i : items) i.position = randomPoint();
  for (size_t k = 0; k + 1 < items.size(); k += 97) items[k + 1].position = items[k].position;  // duplicates
  if (tc.sorted)
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.position.x < b.position.x; });

  Tree tree(tc.just2D);
  std::vector<const Item*> live;
  for (const Item& i : items) live.push_back(&i);
  if (tc.batch) {
    // The same shape as adding one by one; items added singly after it are found as well.
    const size_t split = live.size() * 2 / 3;
    tree.AddAll(std::span<const Item* const>(live.data(), split));
    Tree single(tc.just2D);
    for (size_t k = 0; k < split; ++k) single.Add(live[k]);
    ASSERT_EQ(tree._getNodes().size(), single._getNodes().size());
    for (size_t k = 0; k < split; ++k) {
      const auto &a = tree._getNodes()[k], &b = single._getNodes()[k];
      ASSERT_EQ(a.component, b.component);
      ASSERT_EQ(a.level, b.level);
      ASSERT_EQ(a.left, b.left);
      ASSERT_EQ(a.right, b.right);
    }
    ASSERT_EQ(tree.FindClosest(live[0]->position), single.FindClosest(live[0]->position));
    for (size_t k = split; k < live.size(); ++k) tree.Add(live[k]);
  } else {
    for (const Item* i : live) tree.Add(i);
  }

  auto check = [&](int queries) {
    for (int q = 0; q < queries; ++q) {
      // On an item, in and just around the cloud, or far outside it (pruned by the items' box).
      const Vector3 point = q % 4 == 0   ? live[rng() % live.size()]->position
                            : q % 4 == 1 ? randomPoint() * 4.0f
                                         : randomPoint() * 1.3f;
      const auto found = tree.FindClosest(point);
      ASSERT_TRUE(found.has_value());
      float best = std::numeric_limits<float>::max();
      for (const Item* i : live) best = std::min(best, SqrDist(i->position, point, tc.just2D));
      ASSERT_EQ(SqrDist((*found)->position, point, tc.just2D), best);
      const auto examined = tree.FindClose(point);
      const auto first = std::find_if(examined.begin(), examined.end(),
                                      [&](const Item* i) { return SqrDist(i->position, point, tc.just2D) == best; });
      ASSERT_NE(first, examined.end());
      ASSERT_EQ(*found, *first) << "not the item the breadth-first search takes";
      ASSERT_LT(examined.size(), live.size() + 1);
    }
  };
  check(150);

  // Moves then a rebuild; removals.
  for (int m = 0; m < tc.items / 4; ++m) items[rng() % items.size()].position = randomPoint();
  tree.UpdatePositions();
  check(100);
  for (int r = 0; r < 20; ++r) {
    const int index = static_cast<int>(rng() % static_cast<uint32_t>(tree.Count()));
    live.erase(std::find(live.begin(), live.end(), tree[index]));
    tree.RemoveAt(index);
  }
  const float cut = coord(rng);
  tree.RemoveAll([&](const Item* i) { return i->position.z < cut && i->position.x < 0; });
  std::erase_if(live, [&](const Item* i) { return i->position.z < cut && i->position.x < 0; });
  ASSERT_EQ(tree.ToList(), live);
  check(100);
}

INSTANTIATE_TEST_SUITE_P(RandomScenes, KDTreeScene,
                         ::testing::Values(TreeCase{21, 3000, false, 0.0f, false, false},
                                           TreeCase{22, 3000, true, 0.0f, false, false},
                                           TreeCase{23, 2000, false, 100.0f, false, false},
                                           TreeCase{24, 2000, true, 50.0f, false, false},
                                           TreeCase{25, 2500, false, 0.0f, true, false},
                                           TreeCase{26, 3000, false, 0.0f, false, true},
                                           TreeCase{27, 3000, false, 100.0f, false, true},
                                           TreeCase{28, 2000, true, 50.0f, true, true}));

// Items at NaN or infinite positions are never the nearest and do not disturb the search of the
// others, on every axis of the index's splits; a flat cloud (equal keys on one axis) as well.
TEST(KDTreeSearch, UnorderedPositionsAndEqualKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
  std::vector<Item> items(600);
  for (size_t k = 0; k < items.size(); ++k) {
    items[k].position = {coord(rng), 0.0f, coord(rng)};  // y equal everywhere
    if (k % 50 == 7) items[k].position[static_cast<int>(k % 3)] = nan;
    if (k % 50 == 19) items[k].position[static_cast<int>(k % 3)] = k % 2 ? inf : -inf;
  }
  std::vector<const Item*> all;
  for (const Item& i : items) all.push_back(&i);
  Tree tree;
  tree.AddAll(all);
  for (int q = 0; q < 200; ++q) {
    const Vector3 point(coord(rng) * 1.5f, coord(rng) * 0.1f, coord(rng) * 1.5f);
    const Item* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (const Item* i : all) {
      const float d = SqrDist(i->position, point, false);
      if (d < bestD) bestD = d, best = i;
    }
    const auto found = tree.FindClosest(point);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(SqrDist((*found)->position, point, false), SqrDist(best->position, point, false));
  }
}
