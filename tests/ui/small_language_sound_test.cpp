// The small scene components, the per-language components and the menu sound.
#include <cmath>
#include <set>

#include "backend/velmo_server.h"
#include "ui/anim_sin.h"
#include "ui/farsi_old.h"
#include "ui/language_components.h"
#include "ui/menu_sound_manager.h"
#include "ui/small_components.h"
#include "ui_test_support.h"

using backend::VelmoServer;

using namespace ui;
using namespace engine;
using namespace ui_test;

using SmallTest = testing_support::EngineTest;

// The expected height is computed from the engine's own clock, so each frame is checked against
// the exact curve and not just its range. At speed 2 a period lasts pi, about 3.14 s; the 400
// frames of 0.01 s cover 4 s, so both extremes are reached.
TEST_F(SmallTest, TheWobbleMovesAroundItsStartWithItsPeriod) {
  Object* o = Object::Create("wobble");
  o->transform().set_localPosition({1, 2, 3});
  auto* w = o->AddComponent<Anim_Sin_Pos>();
  w->area = {0, 0.1f, 0};
  w->speed = {0, 2, 0};
  // Start values outside the curve's range, so the first frame replaces both.
  float lo = 10, hi = -10;
  for (int i = 0; i < 400; ++i) {
    Loop::Frame(0.01f);
    const float y = o->transform().localPosition().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    EXPECT_NEAR(y, 2.0f + 0.1f * std::sin(2.0f * Time::time()), 1e-5);
  }
  // Frames are 0.02 rad apart on the curve, so a sample lies within 0.01 rad of each peak and
  // misses it by far less than the tolerance.
  EXPECT_NEAR(lo, 1.9f, 1e-3);
  EXPECT_NEAR(hi, 2.1f, 1e-3);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1.0f);

  Object* s = Object::Create("spin");
  s->AddComponent<Rotate>()->speed = 90;
  Loop::RunFrames(50, 0.01f);
  // 50 frames of 0.01 s at 90 degrees a second make 45 degrees, about the y axis.
  EXPECT_NEAR(s->transform().localEulerAngles().y, 45.0f, 0.1f);
}

TEST_F(SmallTest, CountDownScreenFittingAndNestedTemplates) {
  Object* c = Object::Create("count");
  auto* cd = c->AddComponent<CountDowner>();
  for (int i = 0; i < 3; ++i) cd->texts.emplace_back(Child(c, std::to_string(i)));
  cd->Show(0);
  EXPECT_TRUE(cd->texts[0]->activeSelf());
  EXPECT_FALSE(cd->texts[1]->activeSelf());
  // A number with no matching text hides them all, the one shown before included.
  cd->Show(5);
  for (auto& t : cd->texts) EXPECT_FALSE(t->activeSelf());

  // The aspect of 2 and a camera of size 5 give a view 10 units high and 20 wide, centred on the
  // origin; the positions and scales expected below follow from that.
  Screen::SetResolution(1600, 800);
  Camera* ui = MakeUICamera(5.0f);
  Object* edge = Object::Create("edge");
  edge->transform().set_position({0, 1.5f, 0});
  auto* pos = edge->AddComponent<ScreenPos>();
  pos->x = 1.0f;
  pos->yEnabled = false;
  Object* fill = Object::Create("fill");
  auto* f = fill->AddComponent<FillScreenSize>();
  f->sizeX = 4;
  f->sizeY = 2;
  // 20 / 4 across and 10 / 2 up both come to a scale of 5.
  f->fitX = f->fitY = f->keepAspect = true;
  Object* bad = Object::Create("bad");
  auto* b = bad->AddComponent<FillScreenSize>();
  // A size of zero gives no ratio to scale by, so the object must keep its scale of 1 even with
  // fitX on.
  b->sizeX = 0;
  b->fitX = true;
  Frames();
  EXPECT_NEAR(edge->transform().position().x, 10.0f, 1e-4);  // the right edge, its own height kept
  EXPECT_FLOAT_EQ(edge->transform().position().y, 1.5f);
  EXPECT_NEAR(fill->transform().localScale().y, 5.0f, 1e-5);  // the height wins
  EXPECT_NEAR(fill->transform().localScale().x, 5.0f, 1e-5);
  EXPECT_FLOAT_EQ(bad->transform().localScale().x, 1.0f);

  // The 3D view drawn at a reduced resolution on a quad under the interface camera.
  Object* mainCam = Object::Create("Main");
  mainCam->set_tag("MainCamera");
  auto* main = mainCam->AddComponent<Camera>();
  // The test keeps its own reference, so the texture can still be asked whether it was released
  // after the camera has been given another.
  auto old = std::make_shared<RenderTexture>(10, 10, 16);
  main->targetTexture = old;
  UiSettingsSource::Set([] { return std::optional<UiSettings>(UiSettings{true, true, 2, 3}); });
  Object* quad = Object::Create("quad");
  quad->AddComponent<Renderer>();
  auto* m = quad->AddComponent<MatchScreenSize>();
  m->cam = ui;
  Frames();
  ASSERT_NE(main->targetTexture, nullptr);
  EXPECT_EQ(main->targetTexture->width, 1040);  // 0.65 of the screen
  EXPECT_EQ(main->targetTexture->height, 520);
  EXPECT_EQ(main->targetTexture->antiAliasing, 1);
  EXPECT_TRUE(old->released());
  EXPECT_EQ(quad->GetComponent<Renderer>()->material.GetTexture("_MainTex"), main->targetTexture);
  // The quad is stretched over the full 20 unit width of the interface view, whatever the reduced
  // size of the texture on it.
  EXPECT_NEAR(quad->transform().localScale().x, 20.0f, 1e-4);
  EXPECT_EQ(quad->transform().localPosition(), Vector3(0, 0, 0.5f));

  Object* holder = Object::Create("holder");
  // Kept inactive until the template is assigned, so the component has it by the time it wakes.
  holder->SetActive(false);
  auto* n = holder->AddComponent<NestedTemplate>();
  n->objectTemplate = ObjectTemplate([] {
    Object* o = Object::Create("inner");
    o->transform().set_position({5, 5, 5});
    o->AddComponent<CountDowner>();
    return o;
  });
  holder->SetActive(true);
  ASSERT_NE(n->GetNestedComponent<CountDowner>(), nullptr);
  // The template placed its object at (5, 5, 5); nesting moves it to the holder's origin.
  EXPECT_EQ(n->instanceTemplate->transform().localPosition(), Vector3(0.0f));
  // Without a template the lookup answers null.
  auto* empty = Object::Create("empty")->AddComponent<NestedTemplate>();
  EXPECT_EQ(empty->GetNestedComponent<CountDowner>(), nullptr);
}

namespace {
// Being both a component and a ShakeableCamera, it can sit on an object and also be handed over as
// a camera; it only records its calls.
class Shaker : public Component, public ShakeableCamera {
 public:
  std::vector<std::pair<float, float>> shakes;
  void Shake(float v, float t) override { shakes.emplace_back(v, t); }
};
}  // namespace

TEST_F(SmallTest, AnimationEventsShakeCamerasByName) {
  Object* o = Object::Create("events");
  auto* tools = o->AddComponent<AnimEventTools>();
  auto* race = Object::Create("race")->AddComponent<Shaker>();
  auto* sceneUi = Object::Create("ui")->AddComponent<Shaker>();
  tools->camera = race;
  tools->time = 0.4f;
  AnimEventTools::sceneUICameraShake() = [sceneUi]() -> ShakeableCamera* { return sceneUi; };
  // The message carries only the strength, 2; the duration of 0.4 comes from the component's time
  // field.
  o->SendMessage("ShakeCamera", 2.0f);
  ASSERT_EQ(race->shakes.size(), 1u);
  EXPECT_EQ(race->shakes[0], (std::pair<float, float>{2.0f, 0.4f}));
  EXPECT_EQ(sceneUi->shakes.size(), 1u);  // no own interface shake: the scene's
}

namespace {

class LanguageTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    VelmoServer::Instance();  // reads the stored language when it is made
    VelmoServer::language() = VelmoServer::Language::English;
  }
  // The language is static and outlives the engine of a single test, so it is put back to Farsi
  // for whichever test runs next.
  void TearDown() override {
    VelmoServer::language() = VelmoServer::Language::Farsi;
    EngineTest::TearDown();
  }
  // Assigning the language tells nobody; components update when the event is raised. The value
  // must be set first, or they would read the old language.
  static void ChangeLanguage(VelmoServer::Language l) {
    VelmoServer::language() = l;
    VelmoServer::OnChangeLanguage().Raise();
  }
};

// The other languages stay empty, which the fallback to English relies on.
Velmo::Data::LString Texts(const std::string& fa, const std::string& en) {
  Velmo::Data::LString l;
  l.Farsi = fa;
  l.English = en;
  return l;
}

}  // namespace

TEST_F(LanguageTest, TextsFollowTheLanguageOnceActive) {
  Object* o = Object::Create("label");
  o->SetActive(false);
  o->AddComponent<TextMesh>();
  Child(o, "Shadow")->AddComponent<TextMesh>();
  auto* l = o->AddComponent<LUITextMesh>();
  // The Farsi text ends in an ASCII 1, while the string expected below has U+06F1 there: the digit
  // is swapped before the text is shaped.
  l->Text = Texts("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 1", "Hello 1");
  EXPECT_EQ(o->GetComponent<TextMesh>()->text, "");  // nothing before it is first active
  o->SetActive(true);
  EXPECT_EQ(o->GetComponent<TextMesh>()->text, "Hello 1");
  o->SetActive(false);
  ChangeLanguage(VelmoServer::Language::Farsi);
  EXPECT_EQ(o->GetComponent<TextMesh>()->text, "Hello 1");  // deferred while inactive
  o->SetActive(true);
  // Persian digits, shaped and mirrored for the glyph-per-character mesh, shadow in step.
  const std::string farsi = Farsi_old::ToFarsi_old(std::string("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xDB\xB1"));
  EXPECT_EQ(o->GetComponent<TextMesh>()->text, farsi);
  EXPECT_EQ(o->transform().Find("Shadow")->gameObject().GetComponent<TextMesh>()->text, farsi);
  ChangeLanguage(VelmoServer::Language::Spanish);  // active: at once, English for an empty text
  EXPECT_EQ(o->GetComponent<TextMesh>()->text, "Hello 1");
  // The frames let the destruction finish before the event is raised again; a label still
  // subscribed would then be called after its end.
  Object::Destroy(o);
  Frames();
  ChangeLanguage(VelmoServer::Language::English);  // a destroyed component heard nothing
}

TEST_F(LanguageTest, AKeyOverridesTheGivenText) {
  Object* o = Object::Create("ui");
  o->SetActive(false);
  auto* rtl = o->AddComponent<RtlText>();
  auto* l = o->AddComponent<LUIText>();
  l->Key = "Login.Retry";
  o->SetActive(true);
  EXPECT_EQ(rtl->text(), "Try again");
  // The given text does not show while the key has a text of its own.
  l->SetText("something else");
  EXPECT_EQ(rtl->text(), "Try again");
  l->Key = "No.Such.Key";  // a key without a text leaves the given one
  l->SetText("plain");
  EXPECT_EQ(rtl->text(), "plain");
  ChangeLanguage(VelmoServer::Language::French);  // French was left empty: English
  EXPECT_EQ(rtl->text(), "plain");
  ChangeLanguage(VelmoServer::Language::Farsi);
  // Even Latin text goes through the shaping in Farsi. The expected value uses the same function,
  // so this checks that shaping is applied, not what it yields.
  EXPECT_EQ(rtl->displayText(), Farsi_old::ToFarsi_old(std::string("plain")));
  l->SetTextColor(Color(1, 0, 0, 1));
  EXPECT_EQ(rtl->color, Color(1, 0, 0, 1));
}

TEST_F(LanguageTest, ImagesAndChildrenPerLanguage) {
  Object* o = Object::Create("switch");
  o->SetActive(false);
  auto* sw = o->AddComponent<LUIGameObejct>();
  sw->Farsi = Child(o, "fa");
  sw->English = Child(o, "en");
  auto* img = o->AddComponent<UIImage>();
  auto* li = o->AddComponent<LUIImage>();
  li->English = std::make_shared<Sprite>(Sprite{"en-logo"});
  o->SetActive(true);
  EXPECT_TRUE(sw->English->activeSelf());
  EXPECT_FALSE(sw->Farsi->activeSelf());
  EXPECT_EQ(img->sprite->name, "en-logo");
  // Unlike texts, images and children do not fall back to English: the sprite is cleared and both
  // children are hidden.
  ChangeLanguage(VelmoServer::Language::Russian);  // no child and no sprite for Russian
  EXPECT_FALSE(sw->English->activeSelf());
  EXPECT_FALSE(sw->Farsi->activeSelf());
  EXPECT_EQ(img->sprite, nullptr);
}

namespace {

struct SoundRig {
  MenuSoundManager* m;
  AudioSource *menu, *game, *fx;
};

// Builds the manager on an inactive object, so its sources and clips are all wired before it
// wakes.
SoundRig MakeSound() {
  Object* o = Object::Create("Sound");
  o->SetActive(false);
  SoundRig r{};
  r.m = o->AddComponent<MenuSoundManager>();
  r.menu = Child(o, "menu")->AddComponent<AudioSource>();
  r.game = Child(o, "game")->AddComponent<AudioSource>();
  r.fx = Child(o, "fx")->AddComponent<AudioSource>();
  r.m->menuAudio = r.menu;
  r.m->gameAudio = r.game;
  r.m->fxAudio = r.fx;
  // Both music sources start silent, so any volume seen later was raised by the manager.
  r.menu->volume = r.game->volume = 0;
  // Clip length is samples over rate: 100 / 1000 gives clicks of 0.1 s, and the race music below
  // lasts 100 s.
  r.m->clickSounds = {std::make_shared<AudioClip>("c0", 100, 1, 1000), std::make_shared<AudioClip>("c1", 100, 1, 1000)};
  r.m->winSound = std::make_shared<AudioClip>("win", 3000, 1, 1000);  // 3 s
  r.m->gameMusics = {std::make_shared<AudioClip>("race", 100000, 1, 1000)};
  o->SetActive(true);
  return r;
}

}  // namespace

TEST_F(SmallTest, MusicFollowsTheSwitchesAndDucksUnderEffects) {
  UiSettings settings;
  // Captured by reference, so flipping a switch on the local settings later in the test reaches
  // the manager without installing the source again.
  UiSettingsSource::Set([&settings] { return std::optional<UiSettings>(settings); });
  SoundRig r = MakeSound();
  Frames();
  r.m->PlayMenuMusic();
  EXPECT_EQ(r.menu->playCount(), 1);
  r.m->PlayMenuMusic();  // already current: not restarted
  EXPECT_EQ(r.menu->playCount(), 1);
  Seconds(3.0);
  EXPECT_NEAR(r.menu->volume, 0.6f, 0.01f);
  r.m->PlayWin();
  Seconds(2.0);
  // Two seconds in, the 3 s win clip is still playing and the music is held at 0.6 x 0.6 = 0.36.
  // Three seconds later the clip is over and the volume is back.
  EXPECT_NEAR(r.menu->volume, 0.36f, 0.01f);
  Seconds(3.0);
  EXPECT_NEAR(r.menu->volume, 0.6f, 0.01f);

  r.m->PlayRandomGameMusic();
  EXPECT_EQ(r.game->clip->name(), "race");
  // Ten frames land in the middle of the crossfade, where the menu music loses what the game music
  // gains.
  Frames(10);
  EXPECT_NEAR(r.menu->volume + r.game->volume, 0.6f, 0.01f);  // the same rate both ways
  settings.musicStatus = false;                               // read live
  Seconds(3.0);
  EXPECT_LT(r.game->volume, 0.01f);

  settings.fxSoundStatus = false;
  // Earlier effects are already in the log, so the checks below count from here.
  const size_t shots = r.fx->oneShotLog().size();
  r.m->PlayClick(-1);
  r.m->PlayWin();
  EXPECT_EQ(r.fx->oneShotLog().size(), shots);
  settings.fxSoundStatus = true;
  // An index of -1 picks a click at random. With even, independent picks, 20 of them miss one of
  // the two clips about once in 500,000 runs.
  for (int i = 0; i < 20; ++i) r.m->PlayClick(-1);
  std::set<std::string> picked;
  for (size_t i = shots; i < r.fx->oneShotLog().size(); ++i) picked.insert(r.fx->oneShotLog()[i].clip);
  EXPECT_EQ(picked, (std::set<std::string>{"c0", "c1"}));
  r.m->PlayClick(9);  // no such click: nothing
  EXPECT_EQ(r.fx->oneShotLog().size(), shots + 20);

  // A second manager in a scene loaded again removes itself.
  Ref<MenuSoundManager> again(MakeSound().m);
  // Gives the second manager time to go; the weak reference then reads false, and the first is
  // still the current one.
  Frames();
  EXPECT_EQ(MenuSoundManager::p(), r.m);
  EXPECT_FALSE(again);
}

// No settings source is installed here, so the manager has no switches to read: the click still
// plays, while the win sound is dropped and leaves fxTime at 0.
TEST_F(SmallTest, BeforeTheSettingsAreKnownOnlyClicksSound) {
  SoundRig r = MakeSound();
  Frames();
  r.m->PlayClick(0);
  r.m->PlayWin();
  ASSERT_EQ(r.fx->oneShotLog().size(), 1u);
  EXPECT_EQ(r.fx->oneShotLog()[0].clip, "c0");
  EXPECT_FLOAT_EQ(r.m->fxTime, 0.0f);
}
