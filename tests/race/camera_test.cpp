// The main camera's three-stage blend, the chase camera's distance and field of view over speed
// and its shakes, and the minimap.
#include "engine/camera.h"
#include "race/car_follow.h"
#include "race/main_camera.h"
#include "race/map_viewer.h"
#include "screen_fixture.h"

using race::CarFollow;
using race::MainCamera;
using race_test::Child;

namespace {

engine::Camera* CameraAt(const std::string& name, engine::Vector3 at, float fov) {
  engine::Object* o = engine::Object::Create(name);
  o->transform().set_position(at);
  auto* c = o->AddComponent<engine::Camera>();
  c->fieldOfView = fov;
  return c;
}

class CameraTest : public race_test::ScreenWorld {
 protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    engine::Object* o = engine::Object::Create("Main Camera");
    o->set_tag("MainCamera");
    o->AddComponent<engine::Camera>();
    main = o->AddComponent<MainCamera>();
    // With x at 0 and 10 and fields of view of 60 and 80, the blend weight reads straight off the
    // view: 0.5 would give x = 5 and 70 degrees.
    a = CameraAt("A", {0, 0, 0}, 60.0f);
    b = CameraAt("B", {10, 0, 0}, 80.0f);
    // Without a speed this is a cut, and the step lets the view take its place at A, where the
    // tests start from.
    main->SetCamera(a);
    Step();
  }
  MainCamera* main = nullptr;
  engine::Camera* a = nullptr;
  engine::Camera* b = nullptr;
};

TEST_F(CameraTest, ABlendRunsThreeCascadedStagesAndTheViewFollowsTheLast) {
  main->SetCamera(b, 5.0f);
  struct Row {
    float weight, weight2, weight3;
  };
  // With speed 5 and a 0.02 s step every stage moves a tenth of the way to the one before it;
  // the first aims at 1.1 so that it arrives.
  const Row rows[] = {{0.0f, 0.0f, 0.0f}, {0.11f, 0.011f, 0.0011f}, {0.209f, 0.0308f, 0.00407f},
                      {0.2981f, 0.05753f, 0.009416f}};
  // The stages update in order within one step, each from the value just computed. Second step:
  // weight = 0.11 + 0.1 * (1.1 - 0.11) = 0.209, weight2 = 0.011 + 0.1 * (0.209 - 0.011) = 0.0308,
  // weight3 = 0.0011 + 0.1 * (0.0308 - 0.0011) = 0.00407. The first row is checked before any
  // step, so starting a blend must itself put the weights at 0.
  for (const Row& r : rows) {
    EXPECT_NEAR(main->weight, r.weight, 1e-5f);
    EXPECT_NEAR(main->weight2, r.weight2, 1e-5f);
    EXPECT_NEAR(main->weight3, r.weight3, 1e-5f);
    EXPECT_NEAR(main->transform().position().x, 10.0f * r.weight3, 1e-4f);
    EXPECT_NEAR(main->myCamera->fieldOfView, 60.0f + 20.0f * r.weight3, 1e-3f);
    Step();
  }
  EXPECT_EQ(main->GetWeight(), main->weight3);
  ASSERT_TRUE(StepUntil([&] { return main->weight3 > 0.9999f; }, 5.0f));
  EXPECT_NEAR(main->transform().position().x, 10.0f, 1e-3f);
  EXPECT_TRUE(main->IsCameraEnabled(b));
}

TEST_F(CameraTest, ABlendToTheActiveCameraDoesNothingACutToItResetsTheWeights) {
  main->SetCamera(b, 5.0f);
  Step(3);
  const float w = main->weight;
  // A repeated request must neither restart the weights nor make B its own previous camera, as
  // either would make the view jump.
  main->SetCamera(b, 5.0f);
  EXPECT_FLOAT_EQ(main->weight, w);
  EXPECT_EQ(main->prevCamera.get(), a);
  // Without a speed the same call is a cut, even halfway through a blend to B.
  main->SetCamera(b);
  EXPECT_FLOAT_EQ(main->weight, 1.0f);
  EXPECT_FLOAT_EQ(main->weight3, 1.0f);
  EXPECT_FLOAT_EQ(main->lerpSpeed, MainCamera::kCutSpeed);
  main->SetCamera(nullptr, 5.0f);  // no camera: nothing
  EXPECT_TRUE(main->IsCameraEnabled(b));
}

TEST_F(CameraTest, ALostTargetCameraIsWarnedOnceAndTheViewStays) {
  main->SetCamera(b);
  // Brings the view to x = 10 before B goes. After the Destroy below, `b` must not be used.
  Step();
  engine::Object::Destroy(&b->gameObject());
  Step(5);
  EXPECT_FLOAT_EQ(main->transform().position().x, 10.0f);
  EXPECT_EQ(log->Count("MainCamera: no target camera", engine::LogLevel::Warning), 1u);
}

class ChaseTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    // Has to come before SetCar, because a car without this node is followed by its own object,
    // with a warning. An existing SpinHeight is reused and only the missing part is added.
    if (!me->transform().Find(CarFollow::kTargetPath)) {
      engine::Transform* spin = me->transform().Find("SpinHeight");
      Child(spin ? &spin->gameObject() : Child(&me->gameObject(), "SpinHeight"), "CameraTarget");
    }
    engine::Object* o = engine::Object::Create("Chase");
    o->AddComponent<engine::Camera>();
    follow = o->AddComponent<CarFollow>();
    follow->SetCar(me);
    Step();
  }
  // Drives the car at a steady speed until the camera settles.
  void Cruise(float kmh) {
    // From km/h to m/s: 120 becomes 33.3. At 0.02 s a step, the 600 steps are 12 seconds.
    me->speed = kmh / 3.6f;
    Step(600);
  }
  CarFollow* follow = nullptr;
};

TEST_F(ChaseTest, DistanceAndFieldOfViewFollowTheSpeedBetweenTheirLimits) {
  struct Row {
    float kmh, fov, distance;
  };
  // Both values change between 40 and 200 km/h and hold outside that range. At 120, halfway, the
  // field of view is 65 + 0.5 * 20 = 75 and the distance 4.5 - 0.5 * 0.4 = 4.3.
  const Row rows[] = {{20, 65, 4.5f}, {40, 65, 4.5f}, {120, 75, 4.3f}, {200, 85, 4.1f}, {260, 85, 4.1f}};
  for (const Row& r : rows) {
    Cruise(r.kmh);
    EXPECT_NEAR(follow->cam->fieldOfView, r.fov, 0.01f) << r.kmh;
    EXPECT_NEAR(follow->distance, r.distance, 0.001f) << r.kmh;
  }
  // The camera stands behind the target at that distance (and its height), looking at it.
  const engine::Vector3 aim = me->transform().Find("SpinHeight/CameraTarget")->position();
  const engine::Vector3 cam = follow->transform().position();
  EXPECT_NEAR(cam.y - aim.y, follow->deltaY, 0.05f);
  EXPECT_NEAR(std::hypot(cam.x - aim.x, cam.z - aim.z), follow->distance, 0.05f);
}

TEST_F(ChaseTest, LandingsShakeOnlyBelowMinusFourMetresPerSecond) {
  struct Row {
    float verticalSpeed, shake;
  };
  // A landing at exactly -4 gives no shake, -9.5 lies halfway between -4 and -15, and beyond -15
  // the shake grows no further.
  for (const Row& r : {Row{-3.0f, 0.0f}, Row{-4.0f, 0.0f}, Row{-9.5f, 3.15f}, Row{-15.0f, 3.8f}, Row{-40.0f, 3.8f}}) {
    // Cleared for each row so that a leftover shake cannot pass for a new one.
    follow->shakeVal = 0.0f;
    me->onCollidGround.Raise(r.verticalSpeed);
    EXPECT_NEAR(follow->shakeVal, r.shake, 1e-4f) << r.verticalSpeed;
  }
  // The last row left a shake of 3.8, so reading 3 afterwards means that nitro sets the value
  // instead of adding to it.
  me->onNitroStart.Raise(2);
  EXPECT_FLOAT_EQ(follow->shakeVal, 3.0f);
  EXPECT_FLOAT_EQ(follow->nitroFov, 20.0f);
  Step(50);  // one second of decay
  EXPECT_NEAR(follow->shakeVal, 0.0f, 1e-4f);
  EXPECT_NEAR(follow->nitroFov, 15.0f, 0.01f);
}

TEST_F(ChaseTest, ACarWithoutACameraTargetIsFollowedItselfWithAWarning) {
  engine::Object* o = engine::Object::Create("Chase2");
  o->AddComponent<engine::Camera>();
  auto* second = o->AddComponent<CarFollow>();
  second->SetCar(other);
  EXPECT_TRUE(log->Contains("has no SpinHeight/CameraTarget"));
  EXPECT_EQ(second->target.get(), &other->gameObject());
  // A null car leaves the earlier target in place.
  second->SetCar(nullptr);
  Step(5);
  EXPECT_TRUE(second->hasTarget);
}

TEST_F(CameraTest, TheMinimapZoomsOutWithSpeedAndItsMarkersFollowTheRacers) {
  engine::Object* o = engine::Object::Create("Map");
  auto* map = o->AddComponent<race::MapViewer>();
  map->mapCamera = Child(o, "MapCamera")->AddComponent<engine::Camera>();
  map->viewer = Child(o, "Viewer")->AddComponent<engine::SpriteRenderer>();
  map->minCamSize = 40.0f;
  map->maxCamSize = 90.0f;
  // The flag marks the racer the map follows: the camera position and zoom below are checked
  // against this marker.
  race::MapTarget* mine = map->AddTarget(&me->gameObject(), true);
  race::MapTarget* theirs = map->AddTarget(&other->gameObject(), false);
  Step();
  ASSERT_TRUE(map->bufferRenderTexture);
  EXPECT_EQ(map->bufferRenderTexture->width, 256);
  EXPECT_EQ(map->viewer->material.GetTexture("_RenderMap"), map->bufferRenderTexture);
  EXPECT_TRUE(map->mapCamera->enabled());

  // Each marker stands over its car, so the markers keep the racers' order along the track.
  me->transform().set_position(director->mainWay->ProgressToPos(120.0f));
  other->transform().set_position(director->mainWay->ProgressToPos(80.0f));
  Step();
  for (auto [marker, car] : {std::pair{mine, me}, std::pair{theirs, other}}) {
    EXPECT_FLOAT_EQ(marker->transform().position().x, car->transform().position().x);
    EXPECT_FLOAT_EQ(marker->transform().position().z, car->transform().position().z);
    EXPECT_FLOAT_EQ(marker->transform().position().y, race::MapTarget::kHeight);
  }
  EXPECT_GT(director->mainWay->PosToProgress(mine->transform().position()),
            director->mainWay->PosToProgress(theirs->transform().position()));
  Step();  // the map camera takes the marker's place of the frame before
  const engine::Vector3 cam = map->mapCamera->transform().position();
  EXPECT_FLOAT_EQ(cam.y, race::MapViewer::kCameraHeight);
  EXPECT_FLOAT_EQ(cam.x, mine->transform().position().x);

  struct Row {
    float metresPerSecond, size;
  };
  // The size goes from 40 at 5 m/s to 90 at 40 m/s; 22.5 is halfway, so 65.
  for (const Row& r : {Row{3.0f, 40.0f}, Row{5.0f, 40.0f}, Row{22.5f, 65.0f}, Row{40.0f, 90.0f}, Row{60.0f, 90.0f}}) {
    for (int i = 0; i < 300; ++i) {
      // The car is moved by position and me->speed is left alone: 22.5 m/s is 0.45 m a step, and
      // GetVelocity has to reflect that movement.
      me->transform().set_position(me->transform().position() + engine::Vector3(0, 0, r.metresPerSecond * 0.02f));
      Step();
    }
    EXPECT_NEAR(mine->GetVelocity(), r.metresPerSecond, 0.01f);
    EXPECT_NEAR(map->mapCamera->orthographicSize, r.size, 0.05f) << r.metresPerSecond;
  }

  // The marker goes with its racer during these steps, so `theirs` must not be used afterwards.
  engine::Object::Destroy(&other->gameObject());
  Step(2);
  EXPECT_EQ(o->GetComponentsInChildren<race::MapTarget>().size(), 1u);  // the lost racer's marker is gone
}

}  // namespace
