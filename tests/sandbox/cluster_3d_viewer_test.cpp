/*
 * Runs the viewer component, which fills a cluster grid with characters, and the observer
 * components that follow their game object through that grid. A watcher registers on its first
 * frame, then takes over its object's position and its own radius on each later frame. What it
 * sees is compared with a direct distance scan over the viewer's characters.
 */
#include "sandbox/cluster_3d_viewer.h"

#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "test_support.h"

using engine::Vector3;
using Velmo::Moudule::Cluster::Debug::Character2;
using Velmo::Moudule::Cluster::Debug::Cluster3DViewer;
using Velmo::Moudule::Cluster::Debug::ClusterObserver;

namespace {

class Cluster3DViewerTest : public testing_support::EngineTest {
 protected:
  // Uses the grid's strict rule, distance below radius. The cast is needed because the component
  // lists non-const pointers, while the viewer hands out its characters as const.
  std::set<Character2*> Expected(const Cluster3DViewer& viewer, const Vector3& point, float radius) {
    std::set<Character2*> out;
    for (const Character2& c : viewer.characters())
      if (engine::Vec3::Distance(c.position, point) < radius) out.insert(const_cast<Character2*>(&c));
    return out;
  }
};

}  // namespace

TEST_F(Cluster3DViewerTest, FillsTheGridAndFeedsObserverComponents) {
  // The seed is set before AddComponent, since the characters already exist when that call
  // returns.
  engine::Random::InitState(5);
  auto* viewer = engine::Object::Create("viewer")->AddComponent<Cluster3DViewer>(3000);
  ASSERT_EQ(viewer->characters().size(), 3000u);
  for (const Character2& c : viewer->characters()) {
    ASSERT_LE(std::fabs(c.position.x), 2000.0f);
    ASSERT_LE(std::fabs(c.position.y), 2000.0f);
    ASSERT_EQ(c.position.z, 0.0f);
  }
  EXPECT_TRUE(log->Contains("Clusters " + std::to_string(viewer->grid().Clusters())));

  engine::Object* watcher = engine::Object::Create("watcher");
  watcher->transform().set_position({100, -40, 0});
  auto* observer = watcher->AddComponent<ClusterObserver>();
  observer->radius = 90.0f;
  engine::Loop::Frame(0.02f);  // Start: registers with the viewer found in the scene
  ASSERT_NE(observer->observer(), nullptr);
  auto seen = [&] { return std::set<Character2*>(observer->visibleItems.begin(), observer->visibleItems.end()); };
  EXPECT_FALSE(observer->visibleItems.empty());
  EXPECT_EQ(seen(), Expected(*viewer, {100, -40, 0}, 90));

  // Moves and resizes together, so one frame must pick up both: step 1 gives (125, -30, 0) with
  // radius 65, step 10 gives (350, 60, 0) with radius 110.
  for (int step = 1; step <= 10; ++step) {
    watcher->transform().set_position({100.0f + 25.0f * step, -40.0f + 10.0f * step, 0});
    observer->radius = 60.0f + 5.0f * step;
    engine::Loop::Frame(0.02f);
    // Equal sizes show that the component's list has no duplicates.
    ASSERT_EQ(observer->visibleItems.size(), seen().size());
    ASSERT_EQ(seen(), Expected(*viewer, watcher->transform().position(), observer->radius));
  }

  // Registering by name hands a second observer; destroying a component drops its observer.
  engine::Object* other = engine::Object::Create("other");
  auto* second = other->AddComponent<ClusterObserver>();
  second->radius = 200;
  EXPECT_TRUE(viewer->gameObject().SendMessage("RegisyerObserver", second));
  EXPECT_EQ(viewer->grid().clusterObservers().size(), 2u);
  EXPECT_EQ(seen(), Expected(*viewer, watcher->transform().position(), observer->radius));
  // The frame after Destroy carries out the removal, leaving one observer, the one registered by
  // message.
  engine::Object::Destroy(watcher);
  engine::Loop::Frame(0.02f);
  EXPECT_EQ(viewer->grid().clusterObservers().size(), 1u);
}
