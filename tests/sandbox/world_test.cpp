/*
 * Pins down how a world files spheres in a tree of cubic cells, keeps contact lists, raises enter
 * and exit events, answers sphere casts and refuses bad input. The fixed tests build small scenes
 * whose results can be worked out by hand. The parameterised test at the end moves and destroys
 * spheres in large random scenes, then compares contacts, counted events, filing and casts with a
 * scan over the live spheres. One order matters throughout: handlers can be attached only once a
 * sphere exists, so events raised during its creation reach earlier watched spheres but not its
 * own log.
 */
#include "sandbox/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util.h"
#include "engine/log.h"

using engine::Vector3;
using Velmo::Moudule::Cluster::World;
using Body = World::Body;
using Sphere = World::Sphere;

namespace {

// Scans the world's (body, cell) entries and matches by address, so a body that is not filed in
// this world gives null rather than a cell.
const World::Cluster* ClusterOf(const World& world, const Body& body) {
  for (const auto& [b, c] : world.GetDatas())
    if (b == &body) return c;
  return nullptr;
}

// A set drops order and duplicates, so tests that must notice a body listed twice compare the
// vector's size as well.
std::set<const Body*> AsSet(const std::vector<Body*>& list) { return {list.begin(), list.end()}; }

// The world's own test, in the same float operations (spelled out: the debug build's vector maths
// is slow for a brute-force scan).
bool Touch(const Sphere& a, const Vector3& point, float radius) {
  // The order of the subtractions matters: rounding near the border must come out as it does in
  // the world, or the random scenes would disagree on spheres that barely touch. Two radii of 1 at
  // distance 2 give 2 - 1 - 1 = 0, which counts as touching.
  const Vector3& c = a.Position();
  const float dx = c.x - point.x, dy = c.y - point.y, dz = c.z - point.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) - radius - a.Radius() <= 0.0f;
}

// Every enter and exit, per receiving body, as (receiver, other) pairs in order.
struct EventLog {
  std::vector<std::pair<const Body*, const Body*>> enters, exits;
  // The handlers keep the address of this log, so a log must not be moved or copied elsewhere once
  // it watches a body. Contacts made before the call leave no entry.
  void Watch(Body& body) {
    body.OnEnterBody += [this, b = &body](Body& other) { enters.emplace_back(b, &other); };
    body.OnExitBody += [this, b = &body](Body& other) { exits.emplace_back(b, &other); };
  }
  // The pair is ordered: an event received by one body about the other is counted apart from its
  // mirror image, which lets a test check both sides of a contact.
  size_t Count(const std::vector<std::pair<const Body*, const Body*>>& list, const Body& to, const Body& other) const {
    return std::count(list.begin(), list.end(), std::make_pair(&to, &other));
  }
};

}  // namespace

TEST(WorldCells, RadiusPicksTheFinestCellAtLeastTheDiameter) {
  struct Case {
    float radius;
    int32_t size;
  };
  // Cell edges start at 100 and grow fourfold. A radius of 50 has diameter 100 and still fits the
  // finest cell; 50.5 needs 101 and so goes to 400. Likewise 3200 fits 6400 exactly, while 3201
  // needs 6402 and moves up to 25600. The last row is the largest radius that has a cell.
  const Case cases[] = {{0.0f, 100},
                        {50.0f, 100},
                        {50.5f, 400},
                        {200.0f, 400},
                        {3200.0f, 6400},
                        {3201.0f, 25600},
                        {209715200.0f, 419430400}};
  World world;
  for (const Case& c : cases) {
    auto sphere = world.CreateSphere({10, 10, 10}, c.radius, 0);
    const World::Cluster* cluster = ClusterOf(world, *sphere);
    ASSERT_NE(cluster, nullptr) << c.radius;
    EXPECT_EQ(cluster->Size, c.size) << c.radius;
    EXPECT_EQ(cluster->CheckSize, 2 * c.size) << c.radius;
  }
}

TEST(WorldCells, ChainOfParentsEndsAtTheRoot) {
  World world;
  auto small = world.CreateSphere({150, -20, 0}, 1, 0);
  // Its diameter of 6402 puts it one level above the 6400 cell where the small sphere's chain
  // ends.
  auto big = world.CreateSphere({150, -20, 0}, 3201, 0);
  const World::Cluster* c = ClusterOf(world, *small);
  std::vector<int32_t> sizes;
  // Walks up by Parent until it meets the root's address. The null check stands first in the body
  // because the lines after it, and the loop's own step, read through the pointer.
  for (; c != &world.biggestCluster(); c = c->Parent) {
    ASSERT_NE(c, nullptr);
    sizes.push_back(c->Size);
    // Each cell lies inside its parent and is listed by it.
    if (c->Parent != &world.biggestCluster()) {
      EXPECT_TRUE(c->Parent->Bounds.Contains(c->Position));
    }
    EXPECT_EQ(std::count(c->Parent->SubClusters.begin(), c->Parent->SubClusters.end(), c), 1);
  }
  // The 6400 cell hangs directly under the root, although a 25600 cell exists around the same
  // point. Making a larger cell later does not slip it in between.
  EXPECT_EQ(sizes, (std::vector<int32_t>{100, 400, 1600, 6400}));
  EXPECT_EQ(ClusterOf(world, *big)->Size, 25600);
  EXPECT_EQ(ClusterOf(world, *big)->Parent, &world.biggestCluster());
  // Four cells for the small sphere and one for the big one; the root is not counted. The root's
  // two children are the 6400 and the 25600 cell.
  EXPECT_EQ(world.Clusters(), 5);
  const World::Cluster& root = world.biggestCluster();
  EXPECT_EQ(root.Id, 0);
  EXPECT_EQ(root.Size, 999999999);
  EXPECT_EQ(root.Bounds.size().x, 100000000.0f);
  EXPECT_EQ(root.SubClusters.size(), 2u);
}

TEST(WorldCells, IdsHashTheCornerTextAndCentresSitMidCell) {
  struct Case {
    Vector3 point;
    int32_t size;
    const char* text;
    Vector3 centre;
  };
  // A corner is the coordinate rounded down to a multiple of the edge, also below zero: -20 at
  // edge 100 gives -100, not 0. The centre adds half an edge, so -100 becomes -50. A point on a
  // border belongs to the cell that starts there. In the last row 1e9 / 419430400 is about 2.38,
  // giving corner 2 * 419430400 = 838860800.
  const Case cases[] = {
      {{150, -20, 0}, 100, "x=100y=-100z=0s=100", {150, -50, 50}},
      {{-0.5f, 0, 0}, 100, "x=-100y=0z=0s=100", {-50, 50, 50}},
      {{100, 400, -400}, 400, "x=0y=400z=-400s=400", {200, 600, -200}},  // exactly on borders
      {{99.99999f, -1e-6f, 6399.999f}, 6400, "x=0y=-6400z=0s=6400", {3200, -3200, 3200}},
      {{1e9f, -1e9f, 0}, 419430400, "x=838860800y=-1258291200z=0s=419430400", {1048576000, -1048576000, 209715200}},
  };
  for (const Case& c : cases) {
    // Both sides go through the same hash function, so this checks the text only. The literal
    // number further down fixes the hash value itself.
    EXPECT_EQ(World::GetClusterId(c.point, c.size), Velmo::Core::Util::CalculateHashLong(c.text)) << c.text;
    EXPECT_EQ(World::GetClusterPosition(c.point, c.size), c.centre) << c.text;
  }
  // The first 8 bytes of MD5("x=100y=-100z=0s=100"), little-endian.
  EXPECT_EQ(World::GetClusterId({150, -20, 0}, 100), 7381225082302717072LL);
  World world;
  const World::Cluster& made = world.UpsertCluster({150, -20, 0}, 100);
  EXPECT_EQ(made.Id, World::GetClusterId({150, -20, 0}, 100));
  // The point (199, -1, 99) lies in the same cell, x 100 to 200, y -100 to 0, z 0 to 100, so the
  // existing cell comes back instead of a second one.
  EXPECT_EQ(&world.UpsertCluster({199, -1, 99}, 100), &made);
  EXPECT_EQ(&world.FindNearestCluster({120, -90, 10}, 100), &made);
  // The 100 cell at x = 0 was never made, so the search climbs to the 400 cell that was made as a
  // parent. At x = 100,000 no level has a cell and the root is the answer.
  EXPECT_EQ(world.FindNearestCluster({20, -90, 10}, 100).Size, 400);
  EXPECT_EQ(&world.FindNearestCluster({1e5f, 0, 0}, 100), &world.biggestCluster());
  // The point lies in the cell at x = 0, next to the one made at x = 100, which is therefore
  // found. From x = 350 the neighbours start at 200 and 400, so the made cell is out of reach.
  // Cells that do not exist are not created by asking.
  const auto around = world.GetNeborhod({50, -50, 50}, 100);
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0], &made);
  EXPECT_EQ(world.GetNeborhod({350, -50, 50}, 100).size(), 0u);
}

TEST(WorldContacts, TouchingSpheresListEachOtherAndRaiseEachEventOnce) {
  World world;
  EventLog log;
  auto a = world.CreateSphere({0, 0, 0}, 1, 0);
  log.Watch(*a);
  auto b = world.CreateSphere({2, 0, 0}, 1, 0);  // 2 apart: touching counts
  log.Watch(*b);
  EXPECT_EQ(a->Contacts(), std::vector<Body*>{b.get()});
  EXPECT_EQ(b->Contacts(), std::vector<Body*>{a.get()});
  // Only a was being watched when b was created, so b's own enter event is absent here.
  EXPECT_EQ(log.enters, (std::vector<std::pair<const Body*, const Body*>>{{a.get(), b.get()}}));

  b->set_Position({2.1f, 0, 0});
  EXPECT_TRUE(a->Contacts().empty());
  EXPECT_TRUE(b->Contacts().empty());
  // The order is part of the check: the body that moved hears of the exit first, then the one it
  // left.
  EXPECT_EQ(log.exits, (std::vector<std::pair<const Body*, const Body*>>{{b.get(), a.get()}, {a.get(), b.get()}}));
}

TEST(WorldContacts, SpheresPassingThroughEachOtherEnterAndExitOnceOnBothSides) {
  // b sweeps along x through a and c, crossing cell borders of every level on the way.
  World world;
  EventLog log;
  auto a = world.CreateSphere({0, 0, 0}, 30, 0);
  // It is about 28.2 from a, within the combined radius of 32, so these two touch from the start
  // and before either is watched.
  auto c = world.CreateSphere({28, 3, 0}, 2, 0);
  auto b = world.CreateSphere({-7000, 0, 0}, 45, 0);
  log.Watch(*a);
  log.Watch(*b);
  log.Watch(*c);
  // b touches a while |x| is at most 75 and c while x is within about 47 of 28. Steps of 7.5 are
  // far shorter than those stretches, so the sweep cannot jump over a contact.
  for (float x = -7000; x <= 7000; x += 7.5f) b->set_Position({x, 0, 0});
  // A radius of 3300 reaches only to x = -3700, so this jump touches neither a nor c and raises no
  // event for them.
  b->SetPositionAndRadius({-7000, 0, 0}, 3300);  // grows into a cell of edge 25,600 far away
  b->SetPositionAndRadius({20, 0, 0}, 10);       // and back, now inside a

  // Two enters come from the sweep and the final jump back; the single exit comes from the sweep,
  // since b ends in contact with both.
  for (const auto& other : {a.get(), c.get()}) {
    EXPECT_EQ(log.Count(log.enters, *b, *other), 2u);
    EXPECT_EQ(log.Count(log.enters, *other, *b), 2u);
    EXPECT_EQ(log.Count(log.exits, *b, *other), 1u);
    EXPECT_EQ(log.Count(log.exits, *other, *b), 1u);
  }
  EXPECT_EQ(AsSet(b->Contacts()), (std::set<const Body*>{a.get(), c.get()}));
  EXPECT_EQ(AsSet(a->Contacts()), (std::set<const Body*>{b.get(), c.get()}));
  // a and c never moved: their own contact came in once, when c was made.
  EXPECT_EQ(log.Count(log.exits, *a, *c) + log.Count(log.exits, *c, *a), 0u);
}

TEST(WorldContacts, DestroyLeavesFormerContactsWithoutTheBody) {
  World world;
  EventLog log;
  auto a = world.CreateSphere({0, 0, 0}, 1, 0);
  auto b = world.CreateSphere({1, 0, 0}, 1, 0);
  // b and c are exactly 2 apart, so they touch each other as well as a and stay in contact after a
  // is gone.
  auto c = world.CreateSphere({-1, 0, 0}, 1, 0);
  log.Watch(*a);
  log.Watch(*b);
  log.Watch(*c);
  const int clustersBefore = world.Clusters();

  world.Destroy(*a);
  EXPECT_EQ(b->Contacts(), std::vector<Body*>{c.get()});
  EXPECT_EQ(c->Contacts(), std::vector<Body*>{b.get()});
  EXPECT_EQ(log.Count(log.exits, *b, *a), 1u);
  EXPECT_EQ(log.Count(log.exits, *c, *a), 1u);
  // The destroyed body hears nothing itself: the two exits are those received by b and c.
  EXPECT_EQ(log.exits.size(), 2u);
  EXPECT_EQ(AsSet(a->Contacts()), (std::set<const Body*>{b.get(), c.get()}));  // left as it was
  EXPECT_EQ(AsSet(world.SphereCastAll({0, 0, 0}, 5, 255)), (std::set<const Body*>{b.get(), c.get()}));
  EXPECT_EQ(world.Clusters(), clustersBefore);  // b and c still fill the cell

  // Unknown bodies: destroyed twice, or of another world.
  World other;
  // Same place and size as the body destroyed above, but filed in another world. Destroying it
  // here must raise no event and remove no entry.
  auto stranger = other.CreateSphere({0, 0, 0}, 1, 0);
  world.Destroy(*a);
  world.Destroy(*stranger);
  EXPECT_EQ(log.exits.size(), 2u);
  EXPECT_EQ(world.GetDatas().size(), 2u);

  // The last body out removes its cell (c sits across x = 0, in other cells); emptied parents stay.
  world.Destroy(*b);
  EXPECT_EQ(world.Clusters(), clustersBefore - 1);
  world.Destroy(*c);
  EXPECT_EQ(world.Clusters(), clustersBefore - 2);
  EXPECT_TRUE(world.SphereCastAll({0, 0, 0}, 1e6f, 255).empty());
}

TEST(WorldContacts, HandlersMayDestroyAndMoveBodiesDuringEvents) {
  World world;
  std::shared_ptr<Sphere> keeper = world.CreateSphere({0, 0, 0}, 1, 0);
  Body* victim = world.CreateSphere({50, 0, 0}, 1, 0).get();  // only the world keeps it
  // The handler runs inside the outer set_Position call, frees the body that the event is about
  // and starts a second move. After it returns, the world must neither touch the freed body nor
  // write back the outer move's contacts or position; the later move to -500 is the one that
  // stands.
  keeper->OnEnterBody += [&](Body& other) {
    world.Destroy(other);
    keeper->set_Position({-500, 0, 0});
  };
  keeper->set_Position({49, 0, 0});  // enters the victim, which the handler destroys (freeing it)
  EXPECT_EQ(keeper->Position(), Vector3(-500, 0, 0));
  EXPECT_TRUE(keeper->Contacts().empty());
  EXPECT_EQ(world.GetDatas().size(), 1u);
  (void)victim;
}

TEST(WorldLifetime, BodiesOutliveClearAndTheWorld) {
  // Declared outside the block so that it is destroyed after the world, while mate and fresh,
  // declared after the world inside the block, are released before it.
  std::shared_ptr<Sphere> kept;
  {
    World world;
    kept = world.CreateSphere({0, 0, 0}, 1, 0);
    world.CreateSphere({1, 0, 0}, 1, 0);  // only the world keeps this one
    ASSERT_EQ(kept->Contacts().size(), 1u);
    auto mate = world.CreateSphere({-1, 0, 0}, 1, 0);

    world.Clear();
    EXPECT_EQ(world.Clusters(), 0);
    EXPECT_TRUE(world.GetDatas().empty());
    EXPECT_TRUE(world.biggestCluster().SubClusters.empty());
    EXPECT_TRUE(world.SphereCastAll({0, 0, 0}, 1e6f, 255).empty());
    // The freed body left kept's list; the one still held is listed as it was.
    EXPECT_EQ(kept->Contacts(), std::vector<Body*>{mate.get()});

    // It overlaps kept and mate in space, yet finds no contacts: after Clear those two are no
    // longer filed, even though they are still alive.
    auto fresh = world.CreateSphere({0, 0, 0}, 1, 0);
    EXPECT_TRUE(fresh->Contacts().empty());
    EXPECT_EQ(AsSet(world.SphereCastAll({0, 0, 0}, 1, 255)), std::set<const Body*>{fresh.get()});
  }
  EXPECT_EQ(kept->world(), nullptr);
  kept->set_Position({5, 5, 5});  // only stored now
  EXPECT_EQ(kept->Position(), Vector3(5, 5, 5));
  EXPECT_TRUE(kept->Contacts().empty());
}

TEST(WorldCast, MaskIsNotAppliedAndVisitedClustersComeOnRequest) {
  World world;
  auto a = world.CreateSphere({10, 10, 10}, 1, 0);
  auto b = world.CreateSphere({12, 10, 10}, 1, 7);
  // The bodies are on layers 0 and 7 and the mask is 0, and still both are hit.
  EXPECT_EQ(AsSet(world.SphereCastAll({10, 10, 10}, 1, 0)), (std::set<const Body*>{a.get(), b.get()}));

  const World::CastResult with = world.SphereCastAll({10, 10, 10}, 1, true, 255);
  ASSERT_TRUE(with.clusters.has_value());
  // The visited cells run from the root down to the finest, and only existing cells are listed.
  ASSERT_EQ(with.clusters->size(), 5u);  // root, 6400, 1600, 400, 100
  EXPECT_EQ((*with.clusters)[0], &world.biggestCluster());
  EXPECT_EQ((*with.clusters)[4], ClusterOf(world, *a));
  EXPECT_FALSE(world.SphereCastAll({10, 10, 10}, 1, false, 255).clusters.has_value());

  // Odd radii are taken by casts: NaN finds nothing, a negative radius asks for overlap depth.
  EXPECT_TRUE(world.SphereCastAll({10, 10, 10}, std::numeric_limits<float>::quiet_NaN(), 255).empty());
  // With a negative radius the test becomes distance + 0.5 - 1. For a that is 0.4 + 0.5 - 1 =
  // -0.1, a hit; for b it is 1.6 + 0.5 - 1 = 1.1, a miss.
  EXPECT_EQ(AsSet(world.SphereCastAll({10.4f, 10, 10}, -0.5f, 255)), std::set<const Body*>{a.get()});
  EXPECT_EQ(world.SphereCastAll({10, 10, 10}, std::numeric_limits<float>::infinity(), 255).size(), 2u);

  World empty;
  EXPECT_TRUE(empty.SphereCastAll({0, 0, 0}, 1e6f, 255).empty());
  // The root is visited even in a world without bodies, hence one cluster rather than none.
  EXPECT_EQ(empty.SphereCastAll({0, 0, 0}, 1, true, 255).clusters->size(), 1u);
}

TEST(WorldErrors, RadiiAndPositionsWithoutACellAreRefusedAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float radius;
    const char* message;  // part of the error text
  };
  // 209715216 is the next float after 209715200, the largest radius with a cell, so the upper
  // limit is tested as tightly as a float allows.
  const Case radii[] = {{-1.0f, "Negetive radius!"}, {-0.0001f, "Negetive radius!"}, {nan, "NaN"},
                        {209715216.0f, "no cell"},   {838860801.0f, "no cell"},      {inf, "no cell"}};
  World world;
  EventLog log;
  auto a = world.CreateSphere({0, 0, 0}, 10, 0);
  auto b = world.CreateSphere({15, 0, 0}, 10, 0);
  log.Watch(*a);
  log.Watch(*b);
  const int clusters = world.Clusters();
  // Fails when the call returns normally or when the message lacks the expected part. An exception
  // of another type is not caught here and fails the test by escaping.
  auto expectRefused = [&](auto&& call, const char* message) {
    try {
      call();
      ADD_FAILURE() << "not refused: " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  };
  for (const Case& c : radii) {
    expectRefused([&] { world.CreateSphere({0, 0, 0}, c.radius, 0); }, c.message);
    expectRefused([&] { a->set_Radius(c.radius); }, c.message);
    // The position is valid and only the radius is bad, so this catches a call that stores the
    // position before it checks the radius. The check of a's position at the end would then see
    // 500.
    expectRefused([&] { a->SetPositionAndRadius({500, 0, 0}, c.radius); }, c.message);
  }
  // The last two values would fit in a 32-bit integer and are still refused, whereas 1e9 is
  // accepted by the id test above.
  const Vector3 points[] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -2e9f}, {1.5e9f, 0, 0}};
  for (const Vector3& p : points) {
    EXPECT_THROW(world.CreateSphere(p, 1, 0), std::out_of_range);
    EXPECT_THROW(a->set_Position(p), std::out_of_range);
    EXPECT_THROW(a->SetPositionAndRadius(p, 1), std::out_of_range);
    EXPECT_THROW(World::GetClusterId(p, 100), std::out_of_range);
    EXPECT_THROW(world.UpsertCluster(p, 100), std::out_of_range);
    // Lookups do not throw for such points as creation does: they fall back to the root or to an
    // empty list.
    EXPECT_EQ(&world.FindNearestCluster(p, 100), &world.biggestCluster());
    EXPECT_TRUE(world.GetNeborhod(p, 100).empty());
  }
  for (const int32_t size : {0, -100, 419430401})
    EXPECT_THROW(world.UpsertCluster({0, 0, 0}, size), std::invalid_argument);
  EXPECT_THROW(World::GetClusterId({0, 0, 0}, 0), std::invalid_argument);
  EXPECT_EQ(&world.FindNearestCluster({0, 0, 0}, 0), &world.biggestCluster());  // would loop forever
  EXPECT_TRUE(world.GetNeborhod({0, 0, 0}, -4).empty());

  EXPECT_EQ(a->Radius(), 10.0f);
  EXPECT_EQ(a->Position(), Vector3(0, 0, 0));
  EXPECT_EQ(world.Clusters(), clusters);
  EXPECT_EQ(world.GetDatas().size(), 2u);
  EXPECT_TRUE(log.enters.empty());
  EXPECT_TRUE(log.exits.empty());
  EXPECT_EQ(a->Contacts(), std::vector<Body*>{b.get()});
}

TEST(WorldCollision, CheckCollisionLogsTheLayers) {
  engine::LogCapture capture;
  EXPECT_TRUE(World::CheckCollision(3, 5));
  // 2 & 4 is 0, so this call returns false and logs a second line with the two layers. That makes
  // three lines for two calls.
  EXPECT_FALSE(World::CheckCollision(2, 4));
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "3&5=1");
  EXPECT_EQ(lines[1].text, "2&4=0");
  EXPECT_EQ(lines[2].text, "2 4");
}

// ---------------------------------------------------------------------------------------------
// Random scenes against a brute-force scan.

namespace {

struct SceneCase {
  uint32_t seed;
  int spheres;
  float extent;     // positions in ±extent
  float maxRadius;  // most radii are small; a few reach this
  float gridSnap;   // part of the positions lie exactly on multiples of this
};

class WorldScene : public ::testing::TestWithParam<SceneCase> {};

// One draw picks the class and, except for the fixed 50, a second picks the value: 10% are exactly
// 50, 65% lie below 50, 20% below 800 and 5% below maxRadius. Where maxRadius is under 800, as in
// the third scene, the 800 class gives the largest radii.
float RandomRadius(std::mt19937& rng, float maxRadius) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float pick = unit(rng);
  if (pick < 0.1f) return 50.0f;  // the largest radius of the finest cell
  if (pick < 0.75f) return unit(rng) * 50.0f;
  if (pick < 0.95f) return unit(rng) * 800.0f;
  return unit(rng) * maxRadius;
}

}  // namespace

TEST_P(WorldScene, CastsAndContactsMatchABruteForceScan) {
  const SceneCase sc = GetParam();
  // The seed makes a failing scene repeatable with the same build. The distributions are
  // implementation-defined, so another standard library may produce a different scene from the
  // same seed.
  std::mt19937 rng(sc.seed);
  std::uniform_real_distribution<float> coord(-sc.extent, sc.extent);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto randomPoint = [&] {
    Vector3 p(coord(rng), coord(rng), coord(rng));
    if (unit(rng) < 0.3f) p = glm::round(p / sc.gridSnap) * sc.gridSnap;  // exactly on cell borders
    return p;
  };

  World world;
  std::vector<std::shared_ptr<Sphere>> live;
  // A count rather than a flag: a doubled enter would show as 2 and an exit without an enter as
  // -1.
  std::map<std::pair<const Body*, const Body*>, int> pairs;  // what the events say is in contact
  auto watch = [&](Sphere& s) {
    s.OnEnterBody += [&pairs, self = &s](Body& other) { ++pairs[{self, &other}]; };
    s.OnExitBody += [&pairs, self = &s](Body& other) { --pairs[{self, &other}]; };
  };
  for (int i = 0; i < sc.spheres; ++i) {
    // Spheres already watched count the newcomer through their handlers. The pass after this loop
    // therefore assigns 1 instead of adding, so pairs counted already do not become 2.
    live.push_back(world.CreateSphere(randomPoint(), RandomRadius(rng, sc.maxRadius), 0));
    watch(*live.back());
  }
  // Events of a new sphere fire before it can be watched: count its contacts in by hand.
  for (const auto& s : live)
    for (Body* other : s->Contacts()) pairs[{s.get(), other}] = 1;

  // Moves (small steps and jumps, with and without a new radius) and removals.
  std::vector<std::shared_ptr<Sphere>> destroyed;
  for (int step = 0; step < sc.spheres; ++step) {
    const size_t i = rng() % live.size();
    Sphere& s = *live[i];
    const float what = unit(rng);
    if (what < 0.4f) {
      // At most 1% of the extent per axis, for example 40 units in the first scene, so many of
      // these moves stay within the same cell.
      s.set_Position(s.Position() + Vector3(coord(rng), coord(rng), coord(rng)) * 0.01f);
    } else if (what < 0.6f) {
      s.set_Position(randomPoint());
    } else if (what < 0.75f) {
      s.SetPositionAndRadius(randomPoint(), RandomRadius(rng, sc.maxRadius));
    } else if (what < 0.85f) {
      s.set_Radius(RandomRadius(rng, sc.maxRadius));
    } else if (live.size() > 1) {
      // Destroy sends s no exit events, so its own pairs would stay at 1. Its contact list is left
      // as it was and tells which pairs to erase.
      world.Destroy(s);  // the others' exit events take their pairs out
      for (Body* other : s.Contacts()) pairs.erase({&s, other});
      // Keeping the sphere alive stops a later allocation from reusing its address, which serves
      // as a key in pairs. This has to happen before the erase below, which drops the reference
      // held in live.
      destroyed.push_back(live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  // Contacts: symmetric, equal to the touching pairs, and equal to what the events reported.
  size_t contactCount = 0;
  for (const auto& a : live) {
    std::set<const Body*> expected;
    for (const auto& b : live)
      if (a != b && Touch(*b, a->Position(), a->Radius())) expected.insert(b.get());
    ASSERT_EQ(AsSet(a->Contacts()), expected) << "contacts of a sphere at " << a->Position().x;
    ASSERT_EQ(a->Contacts().size(), expected.size()) << "a contact listed twice";
    // Indexing the map creates a missing pair with 0, so an enter event that never came fails here
    // as 0 against 1.
    for (const Body* b : expected) ASSERT_EQ((pairs[{a.get(), b}]), 1);
    contactCount += expected.size();
  }
  size_t eventPairs = 0;
  for (const auto& [pair, count] : pairs) {
    ASSERT_TRUE(count == 0 || count == 1);
    eventPairs += count;
  }
  // Each live contact was found to count 1 above, so equal totals prove that no stale pair is left
  // over.
  EXPECT_EQ(eventPairs, contactCount);

  // Filing: every body in the cell of its position at its radius's size, listed by that cell.
  const auto datas = world.GetDatas();
  ASSERT_EQ(datas.size(), live.size());
  for (const auto& [body, cluster] : datas) {
    const auto& s = static_cast<const Sphere&>(*body);
    ASSERT_GE(static_cast<float>(cluster->Size), 2.0f * s.Radius());
    // Shows that the cell is the smallest that fits: an edge under 8 radii means that a quarter of
    // it is under the diameter. For radius 60, 400 passes against 480 and 1600 would not.
    ASSERT_TRUE(cluster->Size == 100 || static_cast<float>(cluster->Size) < 8.0f * s.Radius());
    ASSERT_EQ(cluster->Id, World::GetClusterId(s.Position(), cluster->Size));
    ASSERT_EQ(std::count(cluster->Bodies.begin(), cluster->Bodies.end(), body), 1);
  }
  for (const World::Cluster* c : world.GetSubClusters()) {
    ASSERT_NE(c->Parent, nullptr);
    ASSERT_EQ(std::count(c->Parent->SubClusters.begin(), c->Parent->SubClusters.end(), c), 1);
  }

  // Casts from random points, including cell borders, at radii of every level.
  for (const float radius : {0.0f, 1.0f, 50.0f, 333.0f, 2500.0f, 9000.0f}) {
    for (int q = 0; q < 60; ++q) {
      const Vector3 point = randomPoint();
      const std::vector<Body*> hits = world.SphereCastAll(point, radius, 255);
      std::set<const Body*> expected;
      for (const auto& s : live)
        if (Touch(*s, point, radius)) expected.insert(s.get());
      ASSERT_EQ(AsSet(hits), expected) << "cast at " << point.x << "," << point.y << "," << point.z << " r " << radius;
      ASSERT_EQ(hits.size(), expected.size());
    }
  }
}

// Snapping uses real cell edges: 100, 400 and 6400. The largest radii reach cells of 6400 in the
// first scene, 25600 in the second and 102400 in the fourth, while the third packs many spheres
// into a small space for crowded contact lists.
INSTANTIATE_TEST_SUITE_P(RandomScenes, WorldScene,
                         ::testing::Values(SceneCase{1, 3000, 4000.0f, 3000.0f, 100.0f},
                                           SceneCase{2, 2000, 20000.0f, 12000.0f, 400.0f},
                                           SceneCase{3, 1500, 1500.0f, 200.0f, 100.0f},
                                           SceneCase{4, 2500, 60000.0f, 40000.0f, 6400.0f}));
