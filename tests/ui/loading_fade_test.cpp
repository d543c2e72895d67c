// Scene changes through the loading overlay and the "Loading" scene, and the screen covers.
#include <set>

#include "ui/custom_text_mesh.h"
#include "ui/fade_manager.h"
#include "ui/loading_manager.h"
#include "ui/page.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

// Registers the overlay that LoadingManager builds from kTemplatePath on demand. The object stays
// inactive until its parts are wired, so the manager does not wake with empty fields, and root is
// left off until a load shows it.
void RegisterOverlay() {
  Templates::Register(LoadingManager::kTemplatePath, ObjectTemplate([] {
                        Object* o = Object::Create("LoadingObj");
                        o->SetActive(false);
                        auto* m = o->AddComponent<LoadingManager>();
                        m->tips = {"tip one", "tip two", "tip three"};
                        Object* root = Child(o, "root");
                        auto* anim = root->AddComponent<Animation>();
                        // The clips must play on request only; the first load test compares the
                        // play history with exactly "Show" and "Hide".
                        anim->playAutomatically = false;
                        anim->AddClip("Show", 0.5f);
                        anim->AddClip("Hide", 0.4f);
                        m->root = root;
                        m->prcentTxt = Child(root, "percent")->AddComponent<TextMesh>();
                        Object* tip = Child(root, "tip");
                        tip->AddComponent<TextMesh>();
                        m->tipTxt = tip->AddComponent<CustomTextMesh>();
                        root->SetActive(false);
                        o->SetActive(true);
                        return o;
                      }));
}

// Asks for "Garage" as soon as no load is running. Placed in a freshly loaded scene, it makes its
// request just after that load is marked done, while the overlay is still hiding.
class Redirect : public Component {
 public:
  void Update() override {
    if (!LoadingManager::instance()->loading) LoadingManager::LoadScene("Garage");
  }
};

class LoadingTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterOverlay();
    SceneManager::Register("Menu", [] { Object::Create("menu-thing"); });
    SceneManager::Register("Garage", [] { Object::Create("garage-thing"); });
    SceneManager::Register("Loading", [] { Object::Create("LoadingPage")->AddComponent<LoadingPage>(); });
    // Spreading each asynchronous load over twelve frames gives the percentage time to rise where
    // a test can watch it.
    SceneManager::set_asyncLoadFrames(12);
    // Subscribed before the first load, so the recorded names begin with "Menu".
    SceneManager::sceneLoaded().Subscribe([this](Scene s, LoadSceneMode) { loaded.push_back(s.name); });
    SceneManager::LoadScene("Menu");
    Frames();
  }
  // Reads the number at the head of the text: stoi stops at the space, so "0 %" gives 0. The empty
  // text that a load begins with gives -1, as stoi would throw on it.
  int Percent() const {
    const std::string& t = LoadingManager::instance()->prcentTxt->text;
    return t.empty() ? -1 : std::stoi(t);
  }
  std::vector<std::string> loaded;
};

}  // namespace

TEST_F(LoadingTest, LoadSceneGoesThroughTheOverlayAndTheLoadingScene) {
  LoadingManager::LoadScene("Garage");
  LoadingManager* m = LoadingManager::instance();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->loading);
  EXPECT_TRUE(m->root->activeSelf());
  // The tip may be any of the three, so the check is membership rather than a fixed text.
  const std::set<std::string> tips(m->tips.begin(), m->tips.end());
  EXPECT_TRUE(tips.count(m->tipTxt->GetText()));
  EXPECT_EQ(m->prcentTxt->text, "");  // "0 %" only from the next frame
  Frames();
  EXPECT_LE(Percent(), 1);
  EXPECT_GE(Percent(), 0);

  LoadingManager::LoadScene("Menu");  // dropped: one load at a time
  EXPECT_EQ(LoadingManager::levelName(), "Garage");

  int last = 0, frames = 0;
  // The count of 600 frames bounds the wait: a load that never ends fails the checks below instead
  // of hanging the test.
  while (SceneManager::GetActiveScene().name != "Garage" && frames++ < 600) {
    Frames();
    const int p = Percent();
    EXPECT_GE(p, last) << "the percentage went down at frame " << frames;
    last = p;
  }
  EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Loading", "Garage"}));
  Frames();  // the load is seen done at the end of the next frame
  EXPECT_NE(Object::Find("garage-thing"), nullptr);
  // A percentage stuck at 0 would pass the check that it never goes down, so this one requires
  // real progress.
  EXPECT_GT(last, 30);
  EXPECT_FALSE(m->loading);
  const auto* anim = m->root->GetComponent<Animation>();
  EXPECT_EQ(anim->playHistory(), (std::vector<std::string>{"Show", "Hide"}));
  // "Hide" lasts 0.4 s, so after 0.5 s the root must be switched off.
  Seconds(0.5);
  EXPECT_FALSE(m->root->activeSelf());
  // The overlay lives in the persistent scene, outside the scenes being swapped, which is why the
  // same instance can serve the next load.
  EXPECT_EQ(m->gameObject().sceneHandle(), SceneManager::kPersistentScene);

  // Ready for the next request, with the same overlay.
  LoadingManager::LoadScene("Menu");
  EXPECT_TRUE(m->loading);
  EXPECT_EQ(m->prcentTxt->text, "");
  for (int i = 0; i < 600 && m->loading; ++i) Frames();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
  EXPECT_EQ(LoadingManager::instance(), m);
}

TEST_F(LoadingTest, AnUnknownSceneEndsWithAnErrorAndLaterLoadsWork) {
  LoadingManager::LoadScene("NoSuchScene");
  LoadingManager* m = LoadingManager::instance();
  // The flag must clear after a failure too. If it stayed set, the later request for "Garage"
  // would be dropped as a second load.
  for (int i = 0; i < 600 && m->loading; ++i) Frames();
  EXPECT_FALSE(m->loading);
  EXPECT_GE(log->Count("NoSuchScene", LogLevel::Error), 1u);
  Seconds(0.5);
  EXPECT_FALSE(m->root->activeSelf());
  LoadingManager::LoadScene("Garage");
  for (int i = 0; i < 600 && m->loading; ++i) Frames();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Garage");
}

TEST_F(LoadingTest, ALoadAskedWhileTheOverlayHidesKeepsTheOverlay) {
  // The target scene asks for the next load as soon as it starts.
  SceneManager::Register("Redirect", [] { Object::Create("redirect")->AddComponent<Redirect>(); });
  LoadingManager::LoadScene("Redirect");
  LoadingManager* m = LoadingManager::instance();
  for (int i = 0; i < 600 && SceneManager::GetActiveScene().name != "Redirect"; ++i) Frames();
  // Two more frames let the first load be marked done and Redirect place its request, so the flag
  // seen next belongs to "Garage".
  Frames(2);
  ASSERT_TRUE(m->loading);
  EXPECT_EQ(LoadingManager::levelName(), "Garage");
  Seconds(0.45);  // longer than the first load's "Hide"
  // The end of the first "Hide" must not switch the root off or clear the flag, as both now serve
  // the second load.
  EXPECT_TRUE(m->loading);
  EXPECT_TRUE(m->root->activeSelf());
  for (int i = 0; i < 600 && m->loading; ++i) Frames();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Garage");
  Seconds(0.5);
  EXPECT_FALSE(m->root->activeSelf());
}

TEST_F(LoadingTest, AMissingOverlayTemplateIsLoggedAndLoadsNothing) {
  // The fixture's own SetUp has already registered the template, so the base class versions are
  // called by name to restart without it. The scenes are lost as well, hence the new registration
  // of "Garage".
  testing_support::EngineTest::TearDown();
  testing_support::EngineTest::SetUp();  // a fresh engine without the template
  SceneManager::Register("Garage", [] {});
  LoadingManager::LoadScene("Garage");
  Frames(5);
  EXPECT_EQ(LoadingManager::instance(), nullptr);
  EXPECT_TRUE(log->Contains(LoadingManager::kTemplatePath));
}

using FadeTest = testing_support::EngineTest;

namespace {

struct Covers {
  FadeManager* fade;
  SpriteRenderer* black;
  SpriteRenderer* white;
  Object* bar;
};

// Builds the fade object inactive and activates it last, so that FadeManager starts with its
// fields set. The black cover begins opaque, the white one off, and the bar off with a height
// scale of 0.
Covers MakeCovers() {
  Covers c{};
  Object* o = Object::Create("Fade");
  o->SetActive(false);
  c.fade = o->AddComponent<FadeManager>();
  c.black = Child(o, "black")->AddComponent<SpriteRenderer>();
  c.black->color = Color(0, 0, 0, 1);
  c.white = Child(o, "white")->AddComponent<SpriteRenderer>();
  c.white->gameObject().SetActive(false);
  c.bar = Child(o, "bar");
  c.bar->transform().set_localScale({1, 0, 1});
  c.bar->SetActive(false);
  c.fade->fade = c.black;
  c.fade->whiteFade = c.white;
  c.fade->cinematicFades = {c.bar};
  o->SetActive(true);
  return c;
}

}  // namespace

TEST_F(FadeTest, ASceneStartsBlackAndFadesIn) {
  Covers c = MakeCovers();
  Frames();
  EXPECT_GT(c.black->color.a, 0.9f);
  float last = 1.0f;
  int frames = 0;
  // The loop ends when the manager switches the cover off. With the rate and snap noted below, a
  // frame keeps 1 - 5/60, about 0.917, of the alpha, which first falls under 0.1 after 27 frames,
  // or 0.45 s.
  while (c.black->gameObject().activeSelf() && frames++ < 200) {
    Frames();
    EXPECT_LE(c.black->color.a, last);
    last = c.black->color.a;
  }
  EXPECT_FALSE(c.black->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(c.black->color.a, 0.0f);
  // Lerp at rate 5 with a snap at 0.1: about 0.45 s at 60 frames a second.
  EXPECT_NEAR(frames / 60.0f, 0.47f, 0.1f);
}

TEST_F(FadeTest, WhiteFlashAndCinematicBars) {
  Covers c = MakeCovers();
  Frames();
  // Alpha starts at 1 and falls by 2 a second: after 0.45 s it is 1 - 0.9 = 0.1, and at 0.5 s it
  // reaches 0, so the cover is off by the second check.
  FadeManager::FlashWhite(1.0f, 2.0f);
  EXPECT_TRUE(c.white->gameObject().activeSelf());
  Seconds(0.45);
  EXPECT_TRUE(c.white->gameObject().activeSelf());
  EXPECT_NEAR(c.white->color.a, 0.1f, 0.05f);
  Seconds(0.1);
  EXPECT_FALSE(c.white->gameObject().activeSelf());

  // The bar is switched on at once and then grows to full height, and animCfade drops when the
  // movement is over. On the way back the bar is switched off only at the end.
  FadeManager::SetFadeCinematic(true);
  EXPECT_TRUE(c.bar->activeSelf());
  Seconds(1.0);
  EXPECT_FLOAT_EQ(c.bar->transform().localScale().y, 1.0f);
  EXPECT_FALSE(c.fade->animCfade);
  FadeManager::SetFadeCinematic(false);
  Seconds(1.0);
  EXPECT_FALSE(c.bar->activeSelf());
}

TEST_F(FadeTest, PagesChangeBehindAFadeToBlack) {
  Covers c = MakeCovers();
  Object* ao = Object::Create("A");
  auto* a = ao->AddComponent<Page>();
  a->rootView = Child(ao, "root");
  a->visible = true;
  Object* bo = Object::Create("B");
  auto* b = bo->AddComponent<Page>();
  b->rootView = Child(bo, "root");
  Seconds(1.0);  // faded in
  FadeManager::ChangePageWithFade(a, b);
  // At 1.2 s the cover is almost opaque but the old page still shows. The swap falls within the
  // next 0.15 s, so the player does not see it.
  Seconds(1.2);
  EXPECT_TRUE(a->rootView->activeSelf());
  EXPECT_GT(c.black->color.a, 0.99f);
  Seconds(0.15);
  EXPECT_FALSE(a->rootView->activeSelf());
  EXPECT_TRUE(b->rootView->activeSelf());
  EXPECT_EQ(b->backPage.get(), a);
  Seconds(1.0);
  EXPECT_FALSE(c.black->gameObject().activeSelf());
  // Going back with a fade keeps the shown page's own link.
  FadeManager::BackPageWithFade(b, a);
  Seconds(1.25);
  EXPECT_TRUE(a->rootView->activeSelf());
  // The forward change linked b back to a. If going back set a link in the same way, a would point
  // to b and the two pages would lead to each other forever.
  EXPECT_EQ(a->backPage.get(), nullptr);
}
