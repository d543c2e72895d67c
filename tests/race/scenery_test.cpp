// Scenery that sleeps until the camera comes near, light flares, strips, wires, flags, the
// mirror camera and the screenshot tool.
#include <filesystem>
#include <fstream>

#include "engine/line_renderer.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "race/capture_tool.h"
#include "race/main_camera.h"
#include "race/scenery_cameras.h"
#include "race/scenery_flares.h"
#include "race/scenery_meshes.h"
#include "screen_fixture.h"
#include "test_support.h"
#include "vehicle/area_behaviour.h"
#include "vehicle/optimize_flare.h"
#include "vehicle/path_curve.h"

using race_test::Child;
using vehicle::AreaBehaviour;
using vehicle::OptimizeFlare;

namespace {

// A scenery piece that counts what its base calls.
class Piece : public AreaBehaviour {
 public:
  int starts = 0, shown = 0, hidden = 0;
  // Progress inside the range runs from 0 to 1, so -1 shows that CustomUpdate has not run yet.
  float progress = -1.0f;
  void CustomStart() override { ++starts; }
  void CustomUpdate(float p) override { progress = p; }
  // A change of appearance is counted by direction, so a repeated show or hide would show up as an
  // extra count.
  void ChangeAppearance(bool visible) override { ++(visible ? shown : hidden); }
};

// The fixture holds one tagged main camera and places scenery on the z axis in front of it. A test
// moves the camera, runs a few frames and reads what the scenery did, so distance is the one thing
// that varies.
class SceneryTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Util();
    camera = engine::Object::Create("Main Camera");
    // The tag is what marks this object as the main camera for code that looks it up, so it is set
    // before a test places scenery.
    camera->set_tag("MainCamera");
    camera->AddComponent<engine::Camera>();
  }
  static void Util() { engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>(); }
  // Builds an object with a T at the given place and returns the component. The callback fills
  // fields and adds children while the object is still inactive, so T finds them when it wakes;
  // without a callback it wakes with its defaults.
  template <class T>
  static T* Place(engine::Vector3 at, const std::function<void(T&)>& setUp = {}) {
    engine::Object* o = engine::Object::Create("Scenery");
    o->SetActive(false);  // scene data first, then it wakes
    o->transform().set_position(at);
    T* c = o->AddComponent<T>();
    if (setUp) setUp(*c);
    o->SetActive(true);
    return c;
  }
  // Scenery placed at x = y = 0 is then exactly the difference in z away from the camera.
  void CameraAt(float z) { camera->transform().set_position({0.0f, 0.0f, z}); }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Loop::Frame(engine::Time::fixedDeltaTime());
  }
  engine::Object* camera = nullptr;
};

TEST_F(SceneryTest, ScenerySleepsOutsideItsRangeAndReportsProgressInside) {
  Piece* piece = Place<Piece>({0.0f, 0.0f, 100.0f});
  // No frame has run yet: the first piece to wake makes the point under the camera itself.
  ASSERT_NE(camera->transform().Find(AreaBehaviour::kCamPointName), nullptr);
  CameraAt(0.0f);
  Step(3);
  EXPECT_FALSE(piece->enabled());
  EXPECT_EQ(piece->starts, 0);
  EXPECT_EQ(piece->progress, -1.0f);  // asleep: nothing runs

  struct Row {
    float distance, progress;
  };
  // Progress is (10 - distance) / 9.9, held at 1. At 5 m it is 5 / 9.9, about 0.505; at 0.1 m it
  // just reaches 1; at 0 m it would be 1.01 and is capped; at 9.5 m it is about 0.05.
  for (const Row& r : {Row{5.0f, 5.0f / 9.9f}, Row{0.1f, 1.0f}, Row{0.0f, 1.0f}, Row{9.5f, 0.5f / 9.9f}}) {
    CameraAt(100.0f - r.distance);
    Step(2);
    EXPECT_TRUE(piece->enabled()) << r.distance;
    EXPECT_NEAR(piece->progress, r.progress, 1e-4f) << r.distance;
  }
  // Four places inside the range make one visit, so the piece started once and was shown once.
  EXPECT_EQ(piece->starts, 1);
  EXPECT_EQ(piece->shown, 1);
  // Half a metre beyond the ten metre range puts the piece back to sleep.
  CameraAt(100.0f - 10.5f);
  Step(2);
  EXPECT_FALSE(piece->enabled());
  EXPECT_EQ(piece->hidden, 1);
  CameraAt(95.0f);
  Step(2);
  EXPECT_TRUE(piece->enabled());
  // Coming back shows the piece again, but CustomStart belongs to the first visit only.
  EXPECT_EQ(piece->starts, 1);  // started once
  EXPECT_EQ(piece->shown, 2);
}

TEST_F(SceneryTest, AfterASceneChangeTheFirstPieceMakesAPointUnderTheNewCamera) {
  engine::SceneManager::Register("Track", [] {
    engine::Object* cam = engine::Object::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->AddComponent<engine::Camera>();
  });
  // This piece makes a point under the old camera. The new scene has to drop that state, or later
  // scenery would measure its distance to a camera that is gone.
  Place<Piece>({0.0f, 0.0f, 50.0f});
  engine::SceneManager::LoadScene("Track");
  Step(2);
  // The flag is down again after the load, which lets the next piece make a fresh point.
  EXPECT_FALSE(AreaBehaviour::initFlag());
  Piece* piece = Place<Piece>({0.0f, 0.0f, 3.0f});
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->transform().Find(AreaBehaviour::kCamPointName), nullptr);
  EXPECT_EQ(AreaBehaviour::target(), &cam->transform());
  // The new camera stands at the origin, three metres from the piece and so within its range.
  Step(2);
  EXPECT_TRUE(piece->enabled());
}

class FlareTest : public SceneryTest {
 protected:
  // A flare fixed in the scenery, with both sprites in place before it wakes. With the curve off,
  // its alpha is a plain ratio of the distance.
  OptimizeFlare* StaticFlare(float z) {
    return Place<OptimizeFlare>({0.0f, 0.0f, z}, [](OptimizeFlare& f) {
      f.isDinamic = false;
      f.useCurve = false;
      f.pointSprite = Child(&f.gameObject(), "Point")->AddComponent<engine::SpriteRenderer>();
      f.haloSprite = Child(&f.gameObject(), "Halo")->AddComponent<engine::SpriteRenderer>();
    });
  }
};

TEST_F(FlareTest, AStaticFlareFadesInOverItsLastNineMetresAndSleepsBeyondNinety) {
  OptimizeFlare* flare = StaticFlare(200.0f);
  CameraAt(0.0f);
  Step(2);
  EXPECT_FALSE(flare->enabled());
  EXPECT_FALSE(flare->pointSprite->enabled());
  // Alpha is (90 - distance) / 9, held at 1: at 85 m it is 5/9, and at 70 m it would be 20/9 and
  // so is full.
  CameraAt(200.0f - 85.0f);
  Step(60);  // power reaches 1, refreshed every fourth frame
  EXPECT_TRUE(flare->enabled() && flare->a);
  EXPECT_TRUE(flare->pointSprite->enabled());
  EXPECT_NEAR(flare->pointSprite->color.a, 5.0f / 9.0f, 1e-4f);
  EXPECT_NEAR(flare->haloSprite->color.a, 5.0f / 9.0f, 1e-4f);
  CameraAt(200.0f - 70.0f);
  // With a refresh every fourth frame, eight frames are sure to include one at the new distance.
  Step(8);
  EXPECT_NEAR(flare->pointSprite->color.a, 1.0f, 1e-4f);
  CameraAt(200.0f - 95.0f);
  Step(2);
  EXPECT_FALSE(flare->enabled() || flare->a);
  // Both sprites must go off along with the flare, or they would stay lit with nothing left to
  // refresh them.
  EXPECT_FALSE(flare->pointSprite->enabled() || flare->haloSprite->enabled());
}

TEST_F(FlareTest, SetStateIgnoresUnknownStatesAndLowIsReachedAtThreePerSecond) {
  OptimizeFlare* flare = Place<OptimizeFlare>({0.0f, 0.0f, 5.0f});  // a car's flare: always awake
  EXPECT_TRUE(flare->enabled());
  Step(40);
  EXPECT_FLOAT_EQ(flare->power, 1.0f);
  // Both values lie outside the known states, one above and one below. The target brightness has
  // to stay at 1 for each.
  flare->SetState(static_cast<OptimizeFlare::State>(3));
  flare->SetState(static_cast<OptimizeFlare::State>(-1));
  EXPECT_FLOAT_EQ(flare->targetBrightness, 1.0f);
  flare->SetState(OptimizeFlare::State::Low);
  Step(11);  // 0.22 s
  EXPECT_GT(flare->power, 0.3f);
  // After eleven frames the power is 1 - 0.66 = 0.34, still above the target. The twelfth would
  // take it to 0.28, and it stops at exactly 0.3.
  Step(1);  // 0.24 s: 0.7 at 3 per second takes 0.233 s
  EXPECT_FLOAT_EQ(flare->power, 0.3f);
}

TEST_F(FlareTest, ACustomFlareFadesInAndOutOnCommand) {
  auto* flare = Place<race::CustomFlare>({0.0f, 0.0f, 0.0f}, [](race::CustomFlare& f) {
    engine::Object* s = Child(&f.gameObject(), "Sprite");
    // The scale of 2 and the alpha of 0.8 are the sprite's own full values. The flare must return
    // to them when fully on, not to 1.
    s->transform().set_localScale(engine::Vector3(2.0f));
    auto* r = s->AddComponent<engine::SpriteRenderer>();
    r->color.a = 0.8f;
    f.renderers.emplace_back(r);
    f.turnOnSpeed = 2.0f;
  });
  engine::SpriteRenderer* r = flare->renderers[0].get();
  Step(2);
  EXPECT_FALSE(r->enabled());
  flare->turn = true;
  Step(25);  // half a second at 2 per second
  EXPECT_FLOAT_EQ(flare->state, 1.0f);
  EXPECT_FLOAT_EQ(r->color.a, 0.8f);
  EXPECT_FLOAT_EQ(r->transform().localScale().x, 2.0f);
  flare->turn = false;
  // Going out does not use turnOnSpeed: half a second takes the state from 1 to about 0.5, so it
  // falls at 1 per second. The tolerance allows for one frame's change of 0.02.
  Step(25);
  EXPECT_NEAR(flare->state, 0.5f, 0.021f);
  EXPECT_NEAR(r->color.a, 0.4f, 0.02f);
  // Thirty frames would take off 0.6, more than is left, so the state has to stop at 0. Only then
  // is the sprite switched off.
  Step(30);
  EXPECT_FLOAT_EQ(flare->state, 0.0f);
  EXPECT_FALSE(r->enabled());
}

TEST_F(FlareTest, TheLensFlareFollowsTheSettingAndReleasesItsTarget) {
  engine::Object* o = engine::Object::Create("Optical");
  auto* optical = o->AddComponent<race::OpticalFlare>();
  optical->opticalFlareCamera = Child(o, "Cam")->AddComponent<engine::Camera>();
  optical->opticalFlareRenderer = Child(o, "Renderer")->AddComponent<engine::SpriteRenderer>();
  Step();
  EXPECT_FALSE(optical->hasSetting);  // no connection, no settings: the effect stays as it is
  optical->settings = std::make_shared<Zandrel::SettingsMenu::GameSettings>();
  optical->settings->lensFlareEffect = true;
  Step();
  ASSERT_TRUE(optical->renderTexture);
  // Held here so that the texture can still be asked whether it was released after the flare has
  // let go of it.
  const auto first = optical->renderTexture;
  EXPECT_EQ(first->width, 256);
  EXPECT_EQ(first->depth, 0);
  EXPECT_TRUE(optical->opticalFlareCamera->enabled());
  EXPECT_EQ(optical->opticalFlareRenderer->material.GetTexture("_Mask"), first);
  // The flare's camera takes the proportions of the screen, about 1.78.
  EXPECT_NEAR(optical->opticalFlareCamera->aspect(), 1280.0f / 720.0f, 1e-4f);
  optical->settings->lensFlareEffect = false;
  Step();
  EXPECT_TRUE(first->released());
  EXPECT_FALSE(optical->renderTexture);
  EXPECT_FALSE(optical->opticalFlareCamera->enabled() || optical->opticalFlareRenderer->enabled());
  engine::Screen::SetResolution(0, 0);  // a screen of no size is one pixel: a square view
  optical->settings->lensFlareEffect = true;
  Step();
  EXPECT_TRUE(optical->enableFlare);
  // Turning the effect on again makes a new target, because the first one has been released.
  EXPECT_NE(optical->renderTexture, first);
  EXPECT_FLOAT_EQ(optical->opticalFlareCamera->aspect(), 1.0f);
}

TEST_F(SceneryTest, AStripHasItsRowsAlongTheCurveAndTwoTrianglesPerCell) {
  engine::Object* o = engine::Object::Create("Edge");
  for (float z : {0.0f, 100.0f}) {
    engine::Object* node = Child(o, "Node");
    node->transform().set_position({0.0f, 0.0f, z});
    node->AddComponent<vehicle::PathNode>();
  }
  auto* curve = o->AddComponent<vehicle::PathCurve>();
  // The nodes are added by hand after one another, so the curve is rebuilt before its length is
  // read.
  curve->ForceRefresh();
  ASSERT_NEAR(curve->lenght, 100.0f, 1e-3f);
  auto* maker = o->AddComponent<race::MeshMaker>();
  maker->heightCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.0f);
  // The segment counts are extra divisions. With none there is still a row at each end and a
  // column at each side, which gives four vertices and two triangles.
  maker->length_segment = 0;
  maker->width_segment = 0;
  ASSERT_TRUE(maker->Make());
  const engine::Mesh& m = *o->GetComponent<engine::MeshFilter>()->sharedMesh;
  ASSERT_EQ(m.vertexCount(), 4);
  EXPECT_EQ(m.GetTriangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
  // Rows at the start and the end; columns at -width and +width; a metre up without physics.
  const std::vector<engine::Vector3> corners = {{-1, 1, 0}, {1, 1, 0}, {-1, 1, 100}, {1, 1, 100}};
  // Vertices run row by row, left before right, so vertex 2 is the left corner of the far end.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(engine::Vec3::Distance(m.vertices[i], corners[i]), 0.0f, 1e-3f) << i;
  EXPECT_FLOAT_EQ(m.GetUVs(0)[2].x, 12.0f);
  EXPECT_EQ(m.GetUVs(2).size(), 4u);

  // Inner rows are spaced by 1 / (length_segment + 2) of the length while the last row is pinned
  // to the end. On 100 m they stand at 0, 25, 50 and 100, so the last cell is twice as long as the
  // others.
  maker->length_segment = 2;  // rows at 0, 1/4, 2/4 and the end
  ASSERT_TRUE(maker->Make());
  const engine::Mesh& m2 = *o->GetComponent<engine::MeshFilter>()->sharedMesh;
  ASSERT_EQ(m2.vertexCount(), 8);
  EXPECT_NEAR(m2.vertices[2].z, 25.0f, 1e-3f);
  EXPECT_NEAR(m2.vertices[4].z, 50.0f, 1e-3f);
  EXPECT_NEAR(m2.vertices[6].z, 100.0f, 1e-3f);
  // Four rows make three cells, each with two triangles of three indices: 18 in all.
  EXPECT_EQ(m2.GetTriangles().size(), 3u * 2 * 3);

  // A negative count is refused through the return value.
  maker->length_segment = -1;
  EXPECT_FALSE(maker->Make());
}

TEST_F(SceneryTest, WiresHangElevenPointsOnTheFirstSpanAndTenOnEachNext) {
  engine::Object* o = engine::Object::Create("Line");
  auto* maker = o->AddComponent<race::WireMaker>();
  // The curve gives the sag along a span as a share of its length: nothing at the poles and a
  // tenth in the middle.
  maker->wireCurve = engine::AnimationCurve({{0.0f, 0.0f}, {0.5f, -0.1f}, {1.0f, 0.0f}});
  maker->tolerance = 0.5f;
  maker->rndSeed = 7;
  for (int pole = 0; pole < 3; ++pole) {
    engine::Object* p = Child(o, "Pole");
    p->transform().set_position({0.0f, 0.0f, 30.0f * pole});
    // The wires are found by these names: w1 on one pole joins w1 on the next, and so on for four
    // wires.
    for (int k = 1; k <= 4; ++k) Child(p, "w" + std::to_string(k))->transform().set_localPosition({k * 0.5f, 8, 0});
  }
  maker->Make();
  maker->Make();  // made anew, not added to
  // Three poles and one wire group. A second Make() that kept the old group would leave five
  // children.
  ASSERT_EQ(o->transform().childCount(), 4);
  std::vector<std::vector<engine::Vector3>> wires;
  for (int k = 1; k <= 4; ++k) {
    const auto* line = o->transform().Find("wireGroup/wire" + std::to_string(k))->gameObject().GetComponent<engine::LineRenderer>();
    // Three poles make two spans: 11 points for the first and 10 for the second, which starts from
    // the pole point already there.
    ASSERT_EQ(line->positionCount(), 21);
    EXPECT_FALSE(line->castShadows || line->receiveShadows);
    wires.push_back(line->positions());
  }
  const auto& w1 = wires[0];
  EXPECT_FLOAT_EQ(w1[0].z, 0.0f);
  EXPECT_FLOAT_EQ(w1[10].z, 30.0f);  // the shared pole point once
  EXPECT_FLOAT_EQ(w1[20].z, 60.0f);
  // Point 5 is the middle of the first span. A tenth of 30 m is 3 m, and the random factor from
  // 1.2 to 1.5 makes it 3.6 to 4.5 m; the bounds leave a little room on both sides.
  EXPECT_LT(w1[5].y, 8.0f - 30.0f * 0.1f * 1.19f);  // sagging at least by the random extra
  EXPECT_GT(w1[5].y, 8.0f - 30.0f * 0.1f * 1.51f);
  maker->Make();  // the same seed sags alike
  const auto* again = o->transform().Find("wireGroup/wire1")->gameObject().GetComponent<engine::LineRenderer>();
  // w1 is a copy of the earlier points, so it outlives the line that was replaced and can be
  // compared exactly.
  EXPECT_EQ(again->positions(), w1);
}

TEST_F(SceneryTest, AFlagWavesEveryFifteenFramesAtTheEdgeAndEveryFrameClose) {
  auto* cloth = Place<race::ZandrelCloth>({0.0f, 0.0f, 50.0f}, [](race::ZandrelCloth& c) {
    auto* filter = c.gameObject().AddComponent<engine::MeshFilter>();
    filter->sharedMesh = std::make_shared<engine::Mesh>();
    filter->sharedMesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    // The red channel carries how freely a vertex may move: 500 stands for 0.5, and 0 pins the
    // vertex.
    filter->sharedMesh->colors = {{0, 0, 0, 1}, {500, 0, 0, 1}};  // weights 0 and 0.5
    c.meshFilter = filter;
  });
  // Just inside the ten metre range, where the flag is awake but moves least often.
  CameraAt(50.0f - 9.99f);
  Step(2);
  const int before = cloth->simulations;
  Step(32);
  // Thirty-two frames hold two full intervals of fifteen. The count is taken as a difference, so
  // whatever ran while the flag woke does not matter.
  EXPECT_EQ(cloth->simulations - before, 2);
  CameraAt(50.0f);
  Step(2);
  const int near = cloth->simulations;
  Step(10);
  EXPECT_EQ(cloth->simulations - near, 10);
  const engine::Mesh& m = cloth->meshFilter->mesh();
  EXPECT_EQ(m.vertices[0], engine::Vector3(0.0f));  // weight 0 stays
  EXPECT_NE(m.vertices[1], engine::Vector3(1, 0, 0));
  // The colour that carried the weight is zero in the drawn mesh, so the weight has to be read
  // before the colours are cleared.
  EXPECT_EQ(m.colors[1], engine::Color(0, 0, 0, 0));
}

TEST_F(SceneryTest, TheMirrorCameraStandsAsFarBelowThePlaneAsTheCameraIsAbove) {
  auto* main = camera->AddComponent<race::MainCamera>();
  camera->transform().set_position({2.0f, 4.0f, 3.0f});
  camera->transform().set_eulerAngles({20.0f, 30.0f, 0.0f});
  engine::Object* o = engine::Object::Create("Water");
  auto* mirror = o->AddComponent<race::ReflectCamera>();
  mirror->reflectCamera = Child(o, "Mirror")->AddComponent<engine::Camera>();
  mirror->plane = Child(o, "Plane");
  mirror->plane->transform().set_position({0.0f, 1.0f, 0.0f});
  Step();
  (void)main;
  const engine::Vector3 p = mirror->reflectCamera->transform().position();
  // Mirrored in the plane at height 1, a camera at 4 lands at 2 x 1 - 4 = -2. Its x stays the
  // same.
  EXPECT_FLOAT_EQ(p.y, -2.0f);
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  // The pitch changes sign: 20 degrees down becomes -20, which reads as 340.
  EXPECT_NEAR(mirror->reflectCamera->transform().eulerAngles().x, 340.0f, 1e-3f);
  mirror->plane = nullptr;
  Step();
  // Without a plane the mirror lies at height 0, so the camera at 4 gives -4.
  EXPECT_FLOAT_EQ(mirror->reflectCamera->transform().position().y, -4.0f);
}

TEST_F(SceneryTest, ScreenshotsAreNumberedSavedInTheDataFolderAndCopiedToTheGallery) {
  engine::Screen::SetResolution(16, 8);
  auto* tool = engine::Object::Create("Capture")->AddComponent<race::CaptureTool>();
  tool->powerSize = 2;
  // The key is down for one frame only, so one picture is asked for. The second frame lets it be
  // finished before the count is read.
  engine::Input::SetKey("c", true);
  Step();
  engine::Input::SetKey("c", false);
  Step();
  ASSERT_EQ(tool->taken, 1);
  const std::filesystem::path shot = tool->lastPath;
  EXPECT_EQ(shot.parent_path(), std::filesystem::path(engine::Application::persistentDataPath()));
  const std::string name = shot.filename().string();
  ASSERT_EQ(name.rfind("Screenshot", 0), 0u);
  // "Screenshot" and ".png" take 14 characters, so a longer name has at least one character
  // between them for stoi to read.
  ASSERT_GT(name.size(), 14u);
  const int number = std::stoi(name.substr(10, name.size() - 14));
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 999);
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  EXPECT_TRUE(std::filesystem::exists(
      std::filesystem::path(engine::Application::persistentDataPath()) / "Gallery" / "Korvask" / name));
  // A PNG of the screen size times the factor.
  std::ifstream f(shot, std::ios::binary);
  // The first 24 bytes of a PNG reach to the end of the width and height, which are big-endian
  // numbers at bytes 16 and 20. Unsigned bytes keep the shifts from spreading a sign.
  std::vector<unsigned char> head(24);
  f.read(reinterpret_cast<char*>(head.data()), 24);
  EXPECT_EQ(head[1], 'P');
  // A 16 x 8 screen at factor 2 gives a picture of 32 x 16.
  EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 32);
  EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 16);

  // A capture asked for while one is being written is skipped with a warning.
  EXPECT_TRUE(tool->Capture());
  // No frame has run since the first call, so that capture is still open and this one is turned
  // away.
  EXPECT_FALSE(tool->Capture());
  EXPECT_TRUE(log->Contains("CaptureTool: a screenshot is still being taken"));
  Step();
  EXPECT_EQ(tool->taken, 2);
  // A screen of no size is one pixel; a factor out of bounds takes no picture and says so.
  engine::Screen::SetResolution(0, 0);
  EXPECT_TRUE(tool->Capture());
  Step();
  EXPECT_EQ(tool->taken, 3);
  tool->powerSize = 0;
  // The request itself is accepted, and the factor is refused only when the picture is taken. The
  // count then stays at 3.
  EXPECT_TRUE(tool->Capture());
  Step();
  EXPECT_EQ(tool->taken, 3);
  // The failed picture must clear this flag too, or each later capture would be refused as still
  // being taken.
  EXPECT_FALSE(tool->capturing);
  EXPECT_TRUE(log->Contains("Screenshot: a super-size of 0 is outside"));
}

}  // namespace
