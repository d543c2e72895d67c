// Tutorial hints: the paged windows, the back key they block, and the hint states kept as
// the player's prefs "Tutorial." + name.
#include <map>

#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/page.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "ui/ui_services.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

template <class W>
W* MakeWindow(std::vector<std::string> texts, HandlerLog* end) {
  Object* o = Object::Create("Tutorial");
  o->SetActive(false);
  auto* anim = o->AddComponent<Animation>();
  anim->playAutomatically = false;
  anim->AddClip("TutorialShow", 0.8f);
  anim->AddClip("TutorialHide", 0.5f);
  auto* w = o->AddComponent<W>();
  w->texts = std::move(texts);
  w->rootView = Child(o, "root");
  Object* desc = Child(w->rootView.get(), "desc");
  desc->AddComponent<TextMesh>();
  w->descText = desc->AddComponent<CustomTextMesh>();
  w->continueBtn = Child(w->rootView.get(), "continue");
  w->actionArrow = Child(w->rootView.get(), "arrow");
  for (size_t i = 0; i < w->texts.size(); ++i)
    w->objects.emplace_back(Child(w->rootView.get(), "page" + std::to_string(i)));
  w->endObject = &end->gameObject();
  w->endFunc = "OnOk";
  w->rootView->SetActive(false);
  o->SetActive(true);
  return w;
}

class TutorialTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeUICamera();
    end = MakeReceiver("end");
  }
  HandlerLog* end = nullptr;
};

}  // namespace

TEST_F(TutorialTest, ThreePagesThenTheEndHandler) {
  auto* w = MakeWindow<TutorialWindow>({"one", "two", "three"}, end);
  Frames();
  Page::set_backWork(true);
  w->Show();
  EXPECT_FALSE(Page::backWork());
  EXPECT_TRUE(w->isActive);
  EXPECT_EQ(w->descText->GetText(), "one");
  EXPECT_TRUE(w->objects[0]->activeSelf());
  EXPECT_FALSE(w->continueBtn->activeSelf());  // shown after 1.2 s of real time
  Time::set_timeScale(0.0f);                   // real-time waits run with the game clock stopped
  Seconds(1.25);
  EXPECT_TRUE(w->continueBtn->activeSelf());
  Time::set_timeScale(1.0f);
  w->Continue();
  EXPECT_EQ(w->descText->GetText(), "two");
  EXPECT_FALSE(w->objects[0]->activeSelf());
  EXPECT_TRUE(w->objects[1]->activeSelf());
  w->Continue();
  EXPECT_EQ(w->descText->GetText(), "three");
  w->Continue();
  EXPECT_TRUE(Page::backWork());
  EXPECT_FALSE(w->isActive);
  Seconds(0.7);
  EXPECT_TRUE(end->calls.empty());
  EXPECT_TRUE(w->rootView->activeSelf());
  Seconds(0.15);
  EXPECT_EQ(end->Names(), std::vector<std::string>{"OnOk"});
  EXPECT_FALSE(w->rootView->activeSelf());
}

TEST_F(TutorialTest, TheActionPageOffersNoContinueAndClicksTheRealButton) {
  auto* w = MakeWindow<TutorialWindow>({"look", "press it"}, end);
  w->haveAction = true;
  Object* fake = Child(w->rootView.get(), "actionButtonFake");
  fake->AddComponent<SpriteRenderer>();
  HandlerLog* rx = MakeReceiver("real");
  Object* bo = Object::Create("RealButton");
  bo->transform().set_position({2, -1, 0});
  bo->transform().set_localScale({1.5f, 1.5f, 1});
  Object* tex = Child(bo, "Texture");
  tex->AddComponent<SpriteRenderer>()->sprite = std::make_shared<Sprite>(Sprite{"icon"});
  auto* real = bo->AddComponent<BTN>();
  real->obj = &rx->gameObject();
  real->func = "OnOk";
  w->actionBTN = real;
  Frames();
  w->Show();
  Seconds(1.3);  // Continue has come back on the first page
  w->Continue();
  EXPECT_FALSE(w->continueBtn->activeSelf());
  EXPECT_TRUE(w->actionArrow->activeSelf());
  ASSERT_TRUE(w->actionButtonFake);
  EXPECT_EQ(w->actionButtonFake->sprite->name, "icon");
  EXPECT_EQ(fake->transform().position(), Vector3(2, -1, 0));
  EXPECT_FLOAT_EQ(fake->transform().lossyScale().x, 1.5f);
  Seconds(2.0);
  EXPECT_FALSE(w->continueBtn->activeSelf());  // still only the action closes it
  w->Action();
  EXPECT_FALSE(fake->activeSelf());
  Seconds(1.0);
  EXPECT_EQ(rx->Names(), std::vector<std::string>{"OnOk"});
  EXPECT_EQ(end->Names(), std::vector<std::string>{"OnOk"});
}

TEST_F(TutorialTest, CloseLeavesItActiveAndTheSpeakerCanHide) {
  auto* w = MakeWindow<TutorialWindow>({"HideCharachter", "after"}, end);
  Frames();
  w->Show();
  EXPECT_TRUE(w->isHideCharachter);
  EXPECT_EQ(w->descText->GetText(), "");
  EXPECT_EQ(w->GetComponent<Animation>()->playHistory().back(), "TutorialHide");
  w->Continue();
  EXPECT_FALSE(w->isHideCharachter);
  w->Close();
  EXPECT_TRUE(Page::backWork());
  Seconds(0.85);
  EXPECT_FALSE(w->rootView->activeSelf());
  EXPECT_TRUE(w->isActive);
  EXPECT_TRUE(end->calls.empty());  // no end action
  // A message page: no back-key change, Continue after 1.2 s; a page beyond the texts is empty.
  Page::set_backWork(true);
  w->OnlyShowIndex(1);
  EXPECT_TRUE(Page::backWork());
  EXPECT_EQ(w->descText->GetText(), "after");
  w->OnlyShowIndex(7);
  EXPECT_EQ(w->descText->GetText(), "");
}

TEST_F(TutorialTest, DestroyingAnOpenWindowGivesTheBackKeyBack) {
  auto* w = MakeWindow<TutorialWindow>({"one"}, end);
  Frames();
  w->Show();
  EXPECT_FALSE(Page::backWork());
  Object::Destroy(&w->gameObject());
  Frames();
  EXPECT_TRUE(Page::backWork());
  // An end handler the target lacks is reported.
  auto* v = MakeWindow<TutorialWindow>({"one"}, end);
  v->endFunc = "Missing";
  v->Hide(false);
  EXPECT_EQ(log->Count("Missing", LogLevel::Error), 1u);
}

TEST_F(TutorialTest, TheBalloonFitsItsText) {
  auto* w = MakeWindow<TutorialMiniCircleWindow>({"abcd", "ab\ncd"}, end);
  w->transform().set_localScale({2, 2, 1});
  w->balloon = Child(&w->gameObject(), "balloon")->AddComponent<SpriteRenderer>();
  w->balloon->drawMode = SpriteRenderer::DrawMode::Tiled;
  Object* temp = Child(&w->gameObject(), "temp");
  temp->AddComponent<TextMesh>();
  w->tempText = temp->AddComponent<CustomTextMesh>();
  Frames();
  Page::set_backWork(true);
  w->Show();
  EXPECT_TRUE(Page::backWork());  // the small window leaves the back key alone
  // "abcd": 4 glyphs x 0.5 = 2 local units, drawn at scale 2 = 4 world units; / 2 + 0.9.
  EXPECT_NEAR(w->balloon->size.x, 2.0f + 0.9f, 1e-4);
  EXPECT_NEAR(w->balloon->size.y, 1.0f + 0.65f, 1e-4);
  w->Continue();
  EXPECT_NEAR(w->balloon->size.y, 2.0f + 0.65f, 1e-4);
  w->Continue();
  Seconds(0.55);  // the length of its own hide animation
  EXPECT_EQ(end->Names(), std::vector<std::string>{"OnOk"});
}

namespace {

// Stands in for the player's synced prefs, which outlive a restart of the game.
std::map<std::string, bool> g_store;
bool g_connected = false;
std::vector<std::string> g_events;

void InstallServices() {
  auto& s = UiServices::Get();
  s.facadeConnected = [] { return g_connected; };
  s.getBoolean = [](const std::string& k, bool d) { return g_store.count(k) ? g_store[k] : d; };
  s.setBoolean = [](const std::string& k, bool v) { g_store[k] = v; };
  s.designEvent = [](const std::string& e) { g_events.push_back(e); };
}

TutorialManager* MakeManager(bool showTutorial = true) {
  Object* o = Object::Create("TutorialManager");
  o->SetActive(false);
  auto* m = o->AddComponent<TutorialManager>();
  m->tutorials = {{"Upgrade", false}, {"Garage", false}};
  m->showTutorial = showTutorial;
  o->SetActive(true);
  return m;
}

}  // namespace

TEST_F(TutorialTest, HintsAreShownOncePerPlayerAcrossARestart) {
  g_store.clear();
  g_connected = false;
  InstallServices();
  TutorialManager* m = MakeManager();
  ASSERT_EQ(TutorialManager::p(), m);
  g_store["Tutorial.Upgrade"] = true;
  EXPECT_FALSE(m->GetState("Upgrade")->shown);  // not connected yet: not loaded
  EXPECT_FALSE(m->inited);
  g_connected = true;
  EXPECT_TRUE(m->GetState("Upgrade")->shown);  // loaded at the next call
  TutorialManager::TutorialState* garage = m->GetState("Garage");
  EXPECT_FALSE(garage->shown);
  garage->SetShowed(true);
  EXPECT_TRUE(g_store["Tutorial.Garage"]);
  EXPECT_EQ(m->GetState("Nothing"), nullptr);

  // A restart: a fresh engine and scene, the same player.
  TearDown();
  SetUp();
  InstallServices();
  g_connected = true;
  TutorialManager* again = MakeManager();
  EXPECT_TRUE(again->GetState("Garage")->shown);
  again->Reset();
  EXPECT_FALSE(again->GetState("Garage")->shown);
  EXPECT_FALSE(g_store["Tutorial.Garage"]);
  EXPECT_FALSE(g_store["Tutorial.Upgrade"]);

  TutorialManager* off = MakeManager(false);
  EXPECT_TRUE(off->GetState("Garage")->shown);  // with the hints off every one counts as shown
}

TEST_F(TutorialTest, TheFunnelReportsSteps) {
  g_events.clear();
  InstallServices();
  EXPECT_TRUE(TutorialManager::tutorialCompleted());  // a fresh install
  TutorialManager::TutorialStep(3, "x");
  EXPECT_TRUE(g_events.empty());
  TutorialManager::TutorialStart("x");
  EXPECT_FALSE(TutorialManager::tutorialCompleted());
  TutorialManager::TutorialStep(7, "x");
  TutorialManager::TutorialStep(5, "x");
  TutorialManager::TutorialStep(7, "x");
  TutorialManager::FirstInterAction();
  TutorialManager::TutorialComplete("x");
  TutorialManager::TutorialComplete("x");
  TutorialManager::TutorialStep(9, "x");
  EXPECT_EQ(g_events, (std::vector<std::string>{"Tutorial:Start", "Tutorial:StepNew:07", "Tutorial:StepNew:07",
                                                "Tutorial:FirstInteraction", "Tutorial:Completed"}));
  EXPECT_EQ(PlayerPrefs::GetInt("lastTStep", -1), 9);
  EXPECT_TRUE(log->Contains("TutorialComplete"));
  EXPECT_EQ(TutorialManager::GetABString(), "B");
  UiServices::Get().isA = [] { return true; };
  EXPECT_EQ(TutorialManager::GetABString(), "A");
}

TEST_F(TutorialTest, AWindowOpenedAgainWhileClosingStaysOpen) {
  auto* w = MakeWindow<TutorialWindow>({"one"}, end);
  Frames();
  Page::set_backWork(true);
  w->Show();
  Seconds(1.3);
  w->Continue();  // the last page: the window starts closing
  Seconds(0.3);
  w->Show();
  Seconds(1.3);                                               // past the end of the first close, and Continue is back
  EXPECT_EQ(end->Names(), std::vector<std::string>{"OnOk"});  // the close still ends as it would
  EXPECT_TRUE(w->isActive);
  EXPECT_TRUE(w->rootView->activeSelf());
  EXPECT_TRUE(w->continueBtn->activeSelf());
  EXPECT_FALSE(Page::backWork());

  // Closed before its Continue came up: the button stays hidden while the window goes.
  w->Close();
  Seconds(0.3);
  w->OnlyShowIndex(0);
  Seconds(0.3);
  w->Hide(true);
  Seconds(1.5);
  EXPECT_FALSE(w->rootView->activeSelf());
  EXPECT_FALSE(w->continueBtn->activeSelf());

  // An end handler that opens the window again keeps it open.
  auto* mini = MakeWindow<TutorialMiniCircleWindow>({"a"}, end);
  mini->endObject = &mini->gameObject();
  mini->endFunc = "Show";
  Frames();
  mini->Show();
  mini->Hide(false);
  EXPECT_TRUE(mini->isActive);
  EXPECT_TRUE(mini->rootView->activeSelf());
}
