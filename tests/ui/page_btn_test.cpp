// The main road of the menus: pages shown, hidden and taken back through their one back link,
// and buttons that call their handler by name after their click animation, locked for 2 s.
#include "ui/btn.h"
#include "ui/menu_sound_manager.h"
#include "ui/page.h"
#include "ui/push_btn.h"
#include "ui/ui_services.h"
#include "ui/ui_settings.h"
#include "ui/video_ad.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

class CountingPage : public Page {
 public:
  int inits = 0, hides = 0, backs = 0;
  void Init() override { ++inits; }
  void OnHideMenu() override { ++hides; }
  void Back() override {
    ++backs;
    Page::Back();
  }
};

CountingPage* MakePage(const std::string& name, bool visible = false) {
  Object* o = Object::Create(name);
  o->SetActive(false);
  auto* page = o->AddComponent<CountingPage>();
  page->visible = visible;
  page->rootView = Child(o, "root");
  o->SetActive(true);
  return page;
}

class MenuTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    camera = MakeUICamera();
  }
  Camera* camera = nullptr;
};

}  // namespace

TEST_F(MenuTest, ANewRunKeepsNoPageHookSettingOrAdAccountOfTheLastOne) {
  CountingPage* a = MakePage("A", true);
  Frames();
  ASSERT_EQ(Page::currentPage(), a);
  UiServices::Get().isA = [] { return true; };
  UiSettingsSource::Set([] { return std::optional<UiSettings>(UiSettings{}); });
  VideoAd::requestTimeout() = 1.0f;
  ASSERT_TRUE(UiServices::IsA());

  run.reset();
  run.emplace();
  EXPECT_EQ(Page::currentPage(), nullptr);
  EXPECT_FALSE(UiServices::IsA());
  EXPECT_FALSE(UiSettingsSource::Get());
  EXPECT_EQ(VideoAd::requestTimeout(), 30.0f);
}

TEST_F(MenuTest, PagesShowHideAndGoBackThroughTheirOneLink) {
  CountingPage* a = MakePage("A", true);
  CountingPage* b = MakePage("B");
  Frames();  // creation: A shows (Init), B hides
  EXPECT_EQ(a->inits, 1);
  EXPECT_TRUE(a->rootView->activeSelf());
  EXPECT_FALSE(b->rootView->activeSelf());
  EXPECT_EQ(Page::currentPage(), a);

  // At start-up no window has closed yet: the back key is off everywhere.
  EXPECT_FALSE(Page::backWork());
  TapKey("escape");
  Frames();
  EXPECT_EQ(a->backs, 0);
  Page::set_backWork(true);

  a->Hide();
  Frames();
  // The release lands in the frame in which B is shown: B does not go back.
  Input::SetKey("escape", true);
  Frames();
  Input::SetKey("escape", false);
  b->Show(a);
  EXPECT_EQ(Page::currentPage(), b);
  EXPECT_TRUE(b->rootView->activeSelf());
  EXPECT_FALSE(b->visible);  // counts as visible only from the end of the frame
  Frames();
  EXPECT_EQ(b->backs, 0);
  EXPECT_TRUE(b->visible);
  // One frame later it does.
  TapKey("escape");
  Frames();
  EXPECT_EQ(b->backs, 1);
  EXPECT_FALSE(b->rootView->activeSelf());
  EXPECT_TRUE(a->rootView->activeSelf());
  EXPECT_EQ(Page::currentPage(), a);
  EXPECT_EQ(b->backPage.get(), a);        // B keeps its link
  EXPECT_EQ(a->backPage.get(), nullptr);  // A keeps its own (none)
  EXPECT_EQ(a->inits, 2);                 // shown twice, Init twice

  // A page without a back link only hides; the second key finds it no longer visible.
  Frames();
  TapKey("escape");
  Frames();
  EXPECT_EQ(a->backs, 1);
  EXPECT_FALSE(a->rootView->activeSelf());
  EXPECT_EQ(Page::currentPage(), a);
  TapKey("escape");
  Frames();
  EXPECT_EQ(a->backs, 1);
}

TEST_F(MenuTest, AHiddenPageIgnoresTheKeyWhileItsFlagIsStillSet) {
  Page::set_backWork(true);
  CountingPage* a = MakePage("A", true);
  CountingPage* b = MakePage("B");
  Frames(2);
  // A is hidden and B shown in the same frame as the release: neither goes back.
  Input::SetKey("escape", true);
  Frames();
  Input::SetKey("escape", false);
  a->Hide();
  b->Show(a);
  Frames();
  EXPECT_EQ(a->backs + b->backs, 0);
  // Showing a visible page again changes no flag but still runs Init; hiding one that is not
  // visible still runs OnHideMenu.
  const int inits = b->inits;
  b->Show();
  EXPECT_EQ(b->inits, inits + 1);
  const int hides = a->hides;
  a->Hide();
  EXPECT_EQ(a->hides, hides + 1);
}

TEST_F(MenuTest, APageThatGoesBackInTheFrameItWasShownLeavesTheRightPageVisible) {
  Page::set_backWork(true);
  CountingPage* a = MakePage("A", true);
  CountingPage* b = MakePage("B");
  Frames(2);
  // B is shown from A and goes back at once, in the same frame.
  a->Hide();
  b->Show(a);
  b->Back();
  Frames();
  EXPECT_TRUE(a->visible);
  EXPECT_FALSE(b->visible);
  EXPECT_EQ(Page::currentPage(), a);
  TapKey("escape");  // A takes the key; B, hidden, never does
  Frames();
  EXPECT_EQ(a->backs, 1);
  EXPECT_EQ(b->backs, 1);
  EXPECT_FALSE(a->visible);
}

TEST_F(MenuTest, SpritesByNameComeFromTheButtonsFolder) {
  Sprites::Register("MenuSprites/Buttons", Sprite{"12", 64, 64, 100.0f});
  ASSERT_NE(Page::GetSpriteByName("12"), nullptr);
  EXPECT_EQ(Page::GetSpriteByName("12")->width, 64);
  EXPECT_EQ(Page::GetSpriteByName("13"), nullptr);
}

namespace {

struct ButtonRig {
  BTN* btn;
  HandlerLog* receiver;
  Animation* glow;
  MenuSoundManager* sound;
};

ButtonRig MakeButton(float width = 3.0f) {
  ButtonRig rig{};
  Object* soundObj = Object::Create("Sound");
  soundObj->SetActive(false);
  rig.sound = soundObj->AddComponent<MenuSoundManager>();
  auto* fx = soundObj->AddComponent<AudioSource>();
  rig.sound->fxAudio = fx;
  rig.sound->clickSounds = {std::make_shared<AudioClip>("click", 4410, 1, 44100)};
  soundObj->SetActive(true);

  rig.receiver = MakeReceiver();
  Object* o = Object::Create("Button");
  o->SetActive(false);
  o->AddComponent<BoxCollider2D>()->size = {width, 1, 0};
  auto* anim = o->AddComponent<Animation>();
  anim->playAutomatically = false;
  anim->AddClip("Press", 0.5f);
  Object* glowObj = Child(o, "Glow");
  rig.glow = glowObj->AddComponent<Animation>();
  rig.glow->playAutomatically = false;
  rig.glow->AddClip("BTNGlowEffect", 0.3f);
  rig.btn = o->AddComponent<BTN>();
  rig.btn->obj = &rig.receiver->gameObject();
  rig.btn->func = "OnText";
  rig.btn->param = "play";
  rig.btn->clickAnim = "Press";
  rig.btn->clickGlow = rig.glow;
  o->SetActive(true);
  return rig;
}

}  // namespace

TEST_F(MenuTest, AClickRunsItsHandlerByNameAfterTheAnimationAndLocksForTwoSeconds) {
  ButtonRig rig = MakeButton();
  Frames();
  Tap({0, 0, 0});
  const float clickTime = Time::time();
  EXPECT_TRUE(rig.receiver->calls.empty());  // never inside the pointer event
  EXPECT_TRUE(rig.glow->IsPlaying("BTNGlowEffect"));
  EXPECT_EQ(rig.btn->anim->playHistory(), std::vector<std::string>{"Press"});
  EXPECT_EQ(rig.sound->fxAudio->oneShotLog().size(), 1u);
  Seconds(0.45);
  EXPECT_TRUE(rig.receiver->calls.empty());  // the longer animation (0.5 s) has not ended
  Seconds(0.1);
  ASSERT_EQ(rig.receiver->calls.size(), 1u);
  EXPECT_EQ(rig.receiver->calls[0].arg, "play");
  EXPECT_NEAR(rig.receiver->calls[0].time - clickTime, 0.5f, 0.02f);

  // A second tap within 2 s is ignored though the first handler has run.
  Seconds(0.5);
  Tap({0, 0, 0});
  Seconds(1.0);
  EXPECT_EQ(rig.receiver->calls.size(), 1u);
  EXPECT_EQ(rig.sound->fxAudio->oneShotLog().size(), 1u);
  // After 2 s it clicks again.
  Seconds(0.5);
  Tap({0, 0, 0});
  Seconds(0.6);
  EXPECT_EQ(rig.receiver->calls.size(), 2u);
}

TEST_F(MenuTest, ASidewaysDragInAListCancelsTheClickButNotItsSound) {
  ButtonRig rig = MakeButton(4.0f);
  rig.btn->isInList = true;
  Frames();
  Press({-1.0f, 0, 0});
  DragTo({-0.8f, 0.4f, 0});  // 0.2 sideways, the vertical part does not count
  DragTo({-0.65f, 0, 0});    // 0.35 in all
  Release();
  Seconds(0.6);
  EXPECT_TRUE(rig.receiver->calls.empty());
  EXPECT_EQ(rig.sound->fxAudio->oneShotLog().size(), 1u);
  EXPECT_EQ(rig.btn->anim->playHistory().size(), 1u);

  // A short drag (0.25) still clicks, once the lock is over; the mark of the last gesture is gone.
  Seconds(2.0);
  Press({0, 0, 0});
  DragTo({0.25f, 0, 0});
  Release();
  Seconds(0.6);
  EXPECT_EQ(rig.receiver->calls.size(), 1u);

  // Outside a list a long drag is no cancel.
  rig.btn->isInList = false;
  Seconds(2.0);
  Press({-1.5f, 0, 0});
  DragTo({1.5f, 0, 0});
  Release();
  Seconds(0.6);
  EXPECT_EQ(rig.receiver->calls.size(), 2u);
}

TEST_F(MenuTest, ATouchRightAfterAFlickDoesNotRestoreTheFlickedClick) {
  ButtonRig rig = MakeButton(4.0f);
  rig.btn->isInList = true;
  Frames();
  Press({-1.0f, 0, 0});
  DragTo({-0.5f, 0, 0});
  Release();  // a flick: its click sequence waits for the 0.5 s animation
  Seconds(0.1);
  Press({0, 0, 0});  // the finger comes down again to stop the list
  Seconds(0.6);
  Release();
  Seconds(0.6);
  EXPECT_TRUE(rig.receiver->calls.empty());
  // Once that sequence has gone, a press starts a clean gesture again.
  Seconds(2.0);
  Tap({0, 0, 0});
  Seconds(0.6);
  EXPECT_EQ(rig.receiver->calls.size(), 1u);
}

TEST_F(MenuTest, AReleaseOffTheButtonCallsNothing) {
  ButtonRig rig = MakeButton();
  Frames();
  Press({0, 0, 0});
  DragTo({0, 3, 0});
  Release();
  Seconds(1.0);
  EXPECT_TRUE(rig.receiver->calls.empty());
  EXPECT_TRUE(rig.sound->fxAudio->oneShotLog().empty());
}

TEST_F(MenuTest, WithoutWaitingTheHandlerRunsAtTheEndOfTheClickFrame) {
  ButtonRig rig = MakeButton();
  rig.btn->waitUntilAnimationEnd = false;
  rig.btn->workWithMouseDown = true;
  Frames();
  Press({0, 0, 0});
  ASSERT_EQ(rig.receiver->calls.size(), 1u);
  EXPECT_TRUE(rig.btn->anim->IsPlaying("Press"));
  Release();  // a press button does not click again on release
  Seconds(0.6);
  EXPECT_EQ(rig.receiver->calls.size(), 1u);
}

TEST_F(MenuTest, MissingHandlersAndEmptyNamesDoNothingAndReportNothing) {
  ButtonRig rig = MakeButton();
  Frames();
  for (const char* func : {"", "NoSuchHandler"}) {
    rig.btn->func = func;
    rig.btn->param = "";
    rig.btn->nextTime = -1;
    rig.btn->Click();
    Seconds(0.6);
  }
  rig.btn->obj = nullptr;
  rig.btn->func = "OnOk";
  rig.btn->nextTime = -1;
  rig.btn->Click();
  Seconds(0.6);
  EXPECT_TRUE(rig.receiver->calls.empty());
  EXPECT_EQ(log->Count("", LogLevel::Error), 0u);
  // Without a parameter the handler is called without argument.
  rig.btn->obj = &rig.receiver->gameObject();
  rig.btn->nextTime = -1;
  rig.btn->Click();
  Seconds(0.6);
  EXPECT_EQ(rig.receiver->Names(), std::vector<std::string>{"OnOk"});
}

TEST_F(MenuTest, PressButtonsCallOnEveryPressAndHoldButtonsFollowThePointer) {
  HandlerLog* rx = MakeReceiver();
  Object* o = Object::Create("down");
  o->AddComponent<BoxCollider2D>();
  auto* down = o->AddComponent<BTNDown>();
  down->obj = &rx->gameObject();
  down->func = "OnOk";
  Frames();
  Tap({0, 0, 0});
  Tap({0, 0, 0});
  Frames();
  EXPECT_EQ(rx->calls.size(), 2u);  // no lock

  Object* p = Object::Create("push");
  p->transform().set_position({3, 0, 0});
  p->AddComponent<BoxCollider2D>();
  auto* sr = p->AddComponent<SpriteRenderer>();
  auto* push = p->AddComponent<PushBTN>();
  push->renderer = sr;
  push->state0 = std::make_shared<Sprite>(Sprite{"up"});
  push->state1 = std::make_shared<Sprite>(Sprite{"pressed"});
  push->touchScale = 0.8f;
  Frames();
  Press({3, 0, 0});
  EXPECT_TRUE(push->isTouched);
  EXPECT_EQ(sr->sprite->name, "pressed");
  Frames(60);
  EXPECT_NEAR(p->transform().localScale().x, 0.8f, 0.01f);
  Release();
  EXPECT_FALSE(push->isTouched);
  push->SetVisible(true);  // unchanged: nothing happens
  EXPECT_EQ(sr->color, Color::white());
  push->SetVisible(false);
  EXPECT_FLOAT_EQ(sr->color.a, 0.3f);
}

TEST_F(MenuTest, CheckBoxesToggleOnEachReleaseAndColourButtonsMarkTheirChoice) {
  Object* o = Object::Create("check");
  o->SetActive(false);
  o->AddComponent<BoxCollider2D>();
  auto* sr = o->AddComponent<SpriteRenderer>();
  auto* box = o->AddComponent<CheckBox>();
  box->renderer = sr;
  box->trueSprite = std::make_shared<Sprite>(Sprite{"on"});
  box->falseSprite = std::make_shared<Sprite>(Sprite{"off"});
  box->value = true;
  o->SetActive(true);
  Frames();
  EXPECT_EQ(sr->sprite->name, "on");
  Tap({0, 0, 0});
  EXPECT_FALSE(box->value);
  EXPECT_EQ(sr->sprite->name, "off");
  Tap({0, 0, 0});
  EXPECT_TRUE(box->value);

  Object* c = Object::Create("color");
  auto* tex = Child(c, "Texture")->AddComponent<SpriteRenderer>();
  auto* color = c->AddComponent<ColorBTN>();
  color->selected = Child(c, "selected");
  color->SetColor(Color(0, 0, 1, 1));
  EXPECT_EQ(tex->color, Color(0, 0, 1, 1));
  color->SetSelected(false);
  EXPECT_FALSE(color->selected->activeSelf());
  color->SetTextureOrder(4);
  EXPECT_EQ(color->GetSpriteRenderer(), tex);
  EXPECT_EQ(tex->sortingOrder, 4);
}
