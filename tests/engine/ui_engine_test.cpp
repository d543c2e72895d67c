// The engine models the menus use: cameras, input edges, pointer events on colliders,
// animation clips, text mesh metrics, sprites, templates, UTF conversion and the time zone.
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// The size is half the view height in world units. The camera stands at z -10 and looks towards
// +z, so a point at z 0 lies 10 in front of it, and a smaller z is nearer.
Camera* MakeUiCamera(float size = 5.0f) {
  Object* o = Object::Create("UICamera");
  o->set_tag("UICamera");
  o->transform().set_position({0, 0, -10});
  auto* cam = o->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = size;
  return cam;
}

// Keeps the callbacks in the order they arrive. The tests compare the whole list, so an extra,
// missing or swapped event fails them too.
class PointerLog : public Component, public PointerHandler {
 public:
  std::vector<std::string> events;
  void OnMouseEnter() override { events.push_back("enter"); }
  void OnMouseExit() override { events.push_back("exit"); }
  void OnMouseDown() override { events.push_back("down"); }
  void OnMouseDrag() override { events.push_back("drag"); }
  void OnMouseUp() override { events.push_back("up"); }
  void OnMouseUpAsButton() override { events.push_back("click"); }
};

// The box is centred on the position: the default unit size reaches 0.5 to each side, which
// decides whether the moves in the tests below stay on it.
PointerLog* MakeButton(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 0}) {
  Object* o = Object::Create(name);
  o->transform().set_position(pos);
  o->AddComponent<BoxCollider2D>()->size = size;
  return o->AddComponent<PointerLog>();
}

// Takes a world point and hands the input its screen position. The tests run a Loop::Frame
// afterwards before they look at the events.
void PointAt(const Camera& cam, Vector3 world) { Input::SetMousePosition(cam.WorldToScreenPoint(world)); }

}  // namespace

// At 1600 x 800 and size 5 the view is 10 high and 20 wide. With the camera at (2, 1) its top
// right corner is therefore (2 + 10, 1 + 5).
TEST_F(EngineTest, OrthographicCameraConvertsBetweenScreenAndWorld) {
  Screen::SetResolution(1600, 800);
  Camera* cam = MakeUiCamera(5.0f);
  cam->transform().set_position({2, 1, -10});
  const Vector3 centre = cam->ScreenToWorldPoint({800, 400, 10});
  EXPECT_NEAR(centre.x, 2.0f, 1e-4);
  EXPECT_NEAR(centre.y, 1.0f, 1e-4);
  EXPECT_NEAR(centre.z, 0.0f, 1e-4);
  const Vector3 corner = cam->ScreenToWorldPoint({1600, 800, 10});  // aspect 2: half width 10
  EXPECT_NEAR(corner.x, 12.0f, 1e-4);
  EXPECT_NEAR(corner.y, 6.0f, 1e-4);
  // Screen z carries the distance from the camera: world z 4 seen from z -10 gives 14.
  // ScreenToWorldPoint needs that depth to find the point again.
  const Vector3 back = cam->WorldToScreenPoint({-3, -1.5f, 4});
  const Vector3 again = cam->ScreenToWorldPoint(back);
  EXPECT_NEAR(again.x, -3.0f, 1e-4);
  EXPECT_NEAR(again.y, -1.5f, 1e-4);
  EXPECT_NEAR(back.z, 14.0f, 1e-4);
  // Viewport coordinates run from 0 to 1, so x 1 is the right edge, the same world x 12 as the
  // corner above.
  EXPECT_NEAR(cam->ViewportToWorldPoint({1, 0.5f, 10}).x, 12.0f, 1e-4);
}

// Under perspective, x and y on the screen depend on the distance, so the way back works only with
// the depth in s.z. The rotation makes sure the camera's axes are not simply the world's.
TEST_F(EngineTest, PerspectiveCameraRoundTrips) {
  Object* o = Object::Create("cam");
  auto* cam = o->AddComponent<Camera>();
  o->transform().set_rotation(Quat::Euler(10, 30, 0));
  const Vector3 p{3, -2, 15};
  const Vector3 s = cam->WorldToScreenPoint(p);
  const Vector3 w = cam->ScreenToWorldPoint(s);
  EXPECT_NEAR(w.x, p.x, 1e-3);
  EXPECT_NEAR(w.y, p.y, 1e-3);
  EXPECT_NEAR(w.z, p.z, 1e-3);
}

TEST_F(EngineTest, KeyAndButtonEdgesHoldForOneFrame) {
  Input::SetKey("escape", true);
  EXPECT_FALSE(Input::GetKey("escape"));  // taken over at the next frame
  Loop::Frame(0.016f);
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKey("escape"));
  EXPECT_TRUE(Input::anyKey());
  Loop::Frame(0.016f);
  EXPECT_FALSE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKey("escape"));
  // The release and the typed text are both set between two frames, so both show in the next frame
  // and are gone in the one after.
  Input::SetKey("escape", false);
  Input::TypeText("ab");
  Loop::Frame(0.016f);
  EXPECT_TRUE(Input::GetKeyUp("escape"));
  EXPECT_EQ(Input::inputString(), "ab");
  Loop::Frame(0.016f);
  EXPECT_FALSE(Input::GetKeyUp("escape"));
  EXPECT_EQ(Input::inputString(), "");
  // A button that was not pressed, even one with an unusual index, reads as up.
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(EngineTest, PointerPressDragReleaseReachTheCollider) {
  Camera* cam = MakeUiCamera();
  PointerLog* btn = MakeButton("btn", {0, 0, 0});
  PointAt(*cam, {0, 0, 0});
  Loop::Frame(0.016f);
  Input::SetMouseButton(0, true);
  Loop::Frame(0.016f);
  // 0.2 is still within the box's half width of 0.5, so the release below also counts as a click.
  // Each change gets its own frame, so that each event can be told from the next.
  PointAt(*cam, {0.2f, 0, 0});
  Loop::Frame(0.016f);
  Input::SetMouseButton(0, false);
  Loop::Frame(0.016f);
  EXPECT_EQ(btn->events, (std::vector<std::string>{"enter", "down", "drag", "up", "click"}));
}

TEST_F(EngineTest, ReleaseOffTheColliderIsNoClick) {
  Camera* cam = MakeUiCamera();
  PointerLog* btn = MakeButton("btn", {0, 0, 0});
  PointAt(*cam, {0, 0, 0});
  Input::SetMouseButton(0, true);
  Loop::Frame(0.016f);
  // At x 3 the pointer is off the box, yet the pressed collider goes on receiving the drag and the
  // release. Exit comes before the drag of the same frame, and the click is left out.
  PointAt(*cam, {3, 0, 0});
  Loop::Frame(0.016f);
  Input::SetMouseButton(0, false);
  Loop::Frame(0.016f);
  EXPECT_EQ(btn->events, (std::vector<std::string>{"enter", "down", "exit", "drag", "up"}));
}

TEST_F(EngineTest, NearestActiveColliderTakesThePointer) {
  Camera* cam = MakeUiCamera();
  PointerLog* back = MakeButton("back", {0, 0, 1});
  PointerLog* front = MakeButton("front", {0, 0, -1});
  // This one is nearest to the camera at z -10 and would win if it were active. Among the other
  // two, z -1 is in front of z 1.
  PointerLog* hidden = MakeButton("hidden", {0, 0, -2});
  hidden->gameObject().SetActive(false);
  PointAt(*cam, {0.1f, 0.1f, 0});
  Input::SetMouseButton(0, true);
  Loop::Frame(0.016f);
  EXPECT_EQ(front->events, (std::vector<std::string>{"enter", "down"}));
  EXPECT_TRUE(back->events.empty());
  EXPECT_TRUE(hidden->events.empty());
  // A scaled, rotated parent moves the box with it.
  Object* parent = Object::Create("parent");
  parent->transform().set_localScale({4, 4, 1});
  parent->transform().set_position({10, 0, 0});
  PointerLog* child = MakeButton("child", {0, 0, 0});
  child->transform().SetParent(&parent->transform(), false);
  // The child keeps its local position 0, so it sits at x 10 with the parent's scale of 4: the box
  // covers x 8 to 12 and y -2 to 2. The first point is inside, the second half a unit outside.
  EXPECT_EQ(Pointer::ObjectUnder(cam->WorldToScreenPoint({11.5f, 1.5f, 0})), &child->gameObject());
  EXPECT_EQ(Pointer::ObjectUnder(cam->WorldToScreenPoint({12.5f, 0, 0})), nullptr);
}

TEST_F(EngineTest, AnimationPlaysQueuesRewindsAndSendsEvents) {
  struct Receiver : Component {
    int hits = 0;
    void Hit() { ++hits; }
    const MethodTable& methods() const override {
      // Animation events name their method by a string, which is looked up in this table. It is
      // built once and shared by all receivers, and it extends the base component's table.
      static const MethodTable t = MethodTable(&Component::methods()).Add("Hit", &Receiver::Hit);
      return t;
    }
  };
  Object* o = Object::Create("anim");
  auto* rx = o->AddComponent<Receiver>();
  auto* anim = o->AddComponent<Animation>();
  anim->playAutomatically = false;
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Show";
  clip->length = 0.5f;
  clip->events.push_back({0.25f, "Hit", {}});
  anim->AddClip(clip);
  anim->AddClip("Hide", 0.3f);
  EXPECT_FLOAT_EQ(anim->GetClipLength("Show"), 0.5f);
  EXPECT_FLOAT_EQ(anim->GetClipLength("Missing"), 0.0f);
  // An unknown clip is refused without a trace: it does not appear in the play history checked at
  // the end.
  EXPECT_FALSE(anim->Play("Missing"));
  ASSERT_TRUE(anim->Play("Show"));
  anim->PlayQueued("Hide");
  // 0.4 s is past the event at 0.25 s but short of the clip's end at 0.5 s, so the queued clip
  // must still wait.
  Loop::RunFrames(20, 0.02f);  // 0.4 s
  EXPECT_EQ(rx->hits, 1);
  EXPECT_TRUE(anim->IsPlaying("Show"));
  // Now 0.52 s in all: the first clip is over and the queued one has taken its place without
  // another call.
  Loop::RunFrames(6, 0.02f);
  EXPECT_FALSE(anim->IsPlaying("Show"));
  EXPECT_TRUE(anim->IsPlaying("Hide"));
  Loop::RunFrames(20, 0.02f);
  EXPECT_FALSE(anim->isPlaying());
  anim->Rewind("Show");
  anim->Play("Show");
  // 0.3 s into the second run the event at 0.25 s has fired again, so a rewound clip sends its
  // events anew.
  Loop::RunFrames(15, 0.02f);
  EXPECT_EQ(rx->hits, 2);
  EXPECT_EQ(anim->playHistory(), (std::vector<std::string>{"Show", "Hide", "Show"}));
}

TEST_F(EngineTest, TextMeshBoundsFollowTheGlyphMetric) {
  Object* o = Object::Create("text");
  o->transform().set_position({1, 1, 0});
  auto* tm = o->AddComponent<TextMesh>();
  EXPECT_EQ(tm->LineCount(), 0);
  EXPECT_EQ(tm->bounds().size().x, 0.0f);
  tm->text = "abcd\nxy";
  tm->characterSize = 2.0f;
  // The widest line sets the width, here the four glyphs of the first. The height is one unit per
  // line times the character size: 2 x 2.
  EXPECT_EQ(tm->LineCount(), 2);
  EXPECT_NEAR(tm->bounds().size().x, 4.0f, 1e-5);  // 4 glyphs x 0.5 x 2
  EXPECT_NEAR(tm->bounds().size().y, 4.0f, 1e-5);
  EXPECT_NEAR(tm->bounds().center.x, 1.0f, 1e-5);
  // With this anchor the object's position is the top left corner, so the box extends right and
  // down from (1, 1).
  tm->anchor = TextAnchor::UpperLeft;
  EXPECT_NEAR(tm->bounds().min().x, 1.0f, 1e-5);
  EXPECT_NEAR(tm->bounds().max().y, 1.0f, 1e-5);
  tm->text = "\xD8\xB3\xD9\x84";  // two Persian letters are two glyphs
  tm->anchor = TextAnchor::MiddleCenter;
  // The object's scale counts as well: 2 glyphs x 0.5 x character size 2 x scale 0.5 gives 1.
  o->transform().set_localScale({0.5f, 1, 1});
  EXPECT_NEAR(tm->bounds().size().x, 1.0f, 1e-5);
}

TEST_F(EngineTest, UtfConversionReplacesWhatIsMalformed) {
  EXPECT_EQ(Utf::ToUtf16("a\xD8\xB3"), (std::u16string{u'a', u'\u0633'}));
  // Above U+FFFF, UTF-16 holds a surrogate pair, which must be joined into one four-byte sequence.
  EXPECT_EQ(Utf::ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A lone surrogate becomes U+FFFD and the text after it is kept. The expected literal is split
  // because a "b" right after \xBD would be read as another hex digit.
  EXPECT_EQ(Utf::ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf::ToUtf8(Utf::ToUtf16("\xED\xA0\x80x")), "\xEF\xBF\xBDx");  // an encoded surrogate
  EXPECT_EQ(Utf::ToCodePoints("\xC3").size(), 1u);                         // cut off
  EXPECT_EQ(Utf::ToCodePoints("\xC0\xAF")[0], U'\uFFFD');                  // overlong
}

TEST_F(EngineTest, TemplatesBuildByPathAndUnknownOnesAreLogged) {
  Templates::Register("Menu/Thing", ObjectTemplate([] {
                        Object* root = Object::Create("Thing");
                        Object::Create("child")->transform().SetParent(&root->transform(), false);
                        return root;
                      }));
  Object* o = Templates::Load("Menu/Thing").Instantiate({1, 2, 3}, Quat::identity);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().position(), Vector3(1, 2, 3));
  EXPECT_NE(o->transform().Find("child"), nullptr);
  // An unknown path still yields a template object, one that tests false, and the log names the
  // path. Instantiating an empty template gives null.
  EXPECT_FALSE(Templates::Load("Menu/Nothing"));
  EXPECT_TRUE(log->Contains("Menu/Nothing"));
  EXPECT_EQ(ObjectTemplate().Instantiate(), nullptr);
}

TEST_F(EngineTest, SpritesComeFromCodeAndFromContent) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Icons");
  // Of the three entries one is usable: the second has no name and the third is no object. The
  // temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(dir.path() / "Icons.json") << R"({"sprites":[{"name":"7","width":64,"height":32},{"width":1},"bad"]})";
  const std::string oldRoot = Resources::root();
  Resources::SetRoot(dir.str());
  Sprites::Register("Icons", Sprite{"coded", 100, 100, 100.0f});
  const auto all = Sprites::LoadAll("Icons");
  // The root goes back before the first ASSERT, which would leave the test early and keep the root
  // on a deleted folder.
  Resources::SetRoot(oldRoot);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->name, "coded");
  EXPECT_EQ(all[1]->name, "7");
  // The file gives no pixels per unit, and 64 pixels come out as 0.64 units: the default is 100.
  EXPECT_NEAR(all[1]->size().x, 0.64f, 1e-5);
  EXPECT_EQ(Sprites::Load("Icons/coded"), all[0]);
  EXPECT_EQ(Sprites::Load("Icons/none"), nullptr);
  EXPECT_TRUE(Sprites::LoadAll("Nowhere").empty());
}

TEST_F(EngineTest, TimeZoneIsSettable) {
  EXPECT_FALSE(TimeZoneInfo::Local().id.empty());
  // Offsets are in minutes: 210 is 3 h 30 min. A negative one keeps its sign in front of the
  // whole, so -90 reads -01:30.
  TimeZoneInfo::SetLocal({"Asia/Tehran", TimeZoneInfo::DisplayNameFor("Asia/Tehran", 210), 210});
  EXPECT_EQ(TimeZoneInfo::Local().displayName, "(GMT+03:30) Asia/Tehran");
  EXPECT_EQ(TimeZoneInfo::DisplayNameFor("X", -90), "(GMT-01:30) X");
}
