// The HUD's clocks, position display, speed number, wrong-way sign and nitro lessons.
#include <map>
#include <tuple>

#include "engine/physics.h"
#include "engine/screen.h"
#include "network/game_network.h"
#include "race/challenge_meters.h"
#include "race/hud_page.h"
#include "screen_fixture.h"
#include "ui/farsi_old.h"
#include "ui/tutorial_window.h"

using race::FormatClock;
using race_test::Child;
using race_test::CustomTextAt;
using race_test::ShadowTextAt;
using race_test::Shown;

namespace {

class HudTest : public race_test::ScreenWorld {};

TEST(ClockText, MinutesSecondsAndTruncatedHundredths) {
  struct Case {
    float seconds;
    const char* big;
    const char* small;
  };
  const Case cases[] = {
      {65.378f, "01':05\"", ":37"},
      {6000.0f, "100':00\"", ":00"},  // minutes take more digits when needed
      {59.999f, "00':59\"", ":99"},   // truncated, never rounded up into the next second
      {0.0f, "00':00\"", ":00"},
      {-3.0f, "00':00\"", ":00"},
      {std::numeric_limits<float>::quiet_NaN(), "00':00\"", ":00"},
  };
  for (const Case& c : cases) {
    const auto t = FormatClock(c.seconds);
    EXPECT_EQ(t.big, c.big) << c.seconds;
    EXPECT_EQ(t.small, c.small) << c.seconds;
  }
}

// Every text of the HUD, frame by frame, over a scripted race: each display redraws on its own
// frame counter and shows what the race held at that frame.
TEST_F(HudTest, EachDisplayRedrawsOnItsOwnFrameCounter) {
  constexpr float kDt = 1.0f / 32.0f;  // exact in binary: one physics step per frame
  engine::Time::set_fixedDeltaTime(kDt);
  engine::Object* hud = engine::Object::Create("HUD");

  auto* clock = Child(hud, "Clock")->AddComponent<race::HUDTimeOfGame>();
  clock->root = Child(&clock->gameObject(), "Root");
  clock->timeBig = ShadowTextAt(clock->root.get(), "Big");
  clock->timeSmall = ShadowTextAt(clock->root.get(), "Small");
  clock->showing = true;

  engine::Object* timerObj = Child(hud, "Timer");
  auto* timer = timerObj->AddComponent<race::HUDTimer>();
  timer->root = Child(timerObj, "Root");
  auto* timeUp = timer->root->AddComponent<engine::Animation>();
  timeUp->playAutomatically = false;
  timeUp->AddClip("TimeUp", 0.5f);
  timeUp->defaultClip = "TimeUp";
  timer->title = CustomTextAt(timer->root.get(), "Title");
  timer->timeBig = CustomTextAt(timer->root.get(), "Big");
  timer->timeSmall = CustomTextAt(timer->root.get(), "Small");
  const std::string title = "زمان باقی مانده";
  timer->SetData(title, 10.5f);
  timer->working = true;

  auto* speedo = Child(hud, "Speed")->AddComponent<race::SpeedMeter>();
  speedo->text = Child(&speedo->gameObject(), "Text")->AddComponent<engine::TextMesh>();

  engine::Object* posLapObj = Child(hud, "PosLap");
  auto* posLap = posLapObj->AddComponent<race::HudPosLapViewer>();
  posLap->posTxt = ShadowTextAt(posLapObj, "Pos");
  posLap->totalPosTxt = ShadowTextAt(posLapObj, "TotalPos");
  posLap->lapTxt = ShadowTextAt(posLapObj, "Lap");
  posLap->totalLapTxt = ShadowTextAt(posLapObj, "TotalLap");

  const std::vector<std::pair<std::string, const engine::Component*>> texts = {
      {"clock", clock->timeBig.get()},  {"clock.", clock->timeSmall.get()}, {"title", timer->title.get()},
      {"count", timer->timeBig.get()},  {"count.", timer->timeSmall.get()}, {"speed", speedo->text.get()},
      {"pos", posLap->posTxt.get()},    {"/pos", posLap->totalPosTxt.get()}, {"lap", posLap->lapTxt.get()},
      {"/lap", posLap->totalLapTxt.get()}};
  using Change = std::tuple<int, std::string, std::string>;
  std::vector<Change> seen;
  std::map<std::string, std::string> last;
  auto record = [&](int frame) {
    for (const auto& [name, text] : texts) {
      const std::string now = Shown(text);
      if (last[name] != now) seen.emplace_back(frame, name, now);
      last[name] = now;
    }
  };
  record(0);
  for (int frame = 1; frame <= 34; ++frame) {
    Racer(0).time = static_cast<float>(frame) * 7.6875f;  // a clock that moves fast enough to see
    Racer(0).normalProgress = 0.5f;
    Racer(0).lap = frame >= 15 ? 1 : 0;
    Racer(1).normalProgress = frame >= 10 ? 0.4f : 0.6f;  // the opponent falls behind at frame 10
    me->speed = frame <= 5 ? 12.6f : frame <= 10 ? 27.9f : frame <= 15 ? 5.1f : 0.0f;  // m/s
    engine::Loop::Frame(kDt);
    record(frame);
  }

  const std::vector<Change> expected = {
      {0, "title", ui::Farsi_old::ToFarsi_old(title)},
      {0, "count", "00':10\""},
      {0, "count.", ":50"},
      {1, "/pos", "/2"},
      {1, "/lap", "/1"},
      {5, "speed", "45"},  // 12.6 m/s
      {7, "pos", "2"},     // five times a second: the first frame past 0.2 s
      {7, "lap", "1"},
      {8, "clock", "01':01\""},
      {8, "clock.", ":50"},
      {10, "speed", "100"},  // 27.9 m/s
      {11, "count.", ":15"},
      {14, "pos", "1"},
      {15, "speed", "18"},
      {16, "clock", "02':03\""},
      {16, "clock.", ":00"},
      {20, "speed", "0"},
      {21, "lap", "2"},
      {22, "count", "00':09\""},
      {22, "count.", ":81"},
      {24, "clock", "03':04\""},
      {24, "clock.", ":50"},
      {32, "clock", "04':06\""},
      {32, "clock.", ":00"},
      {33, "count.", ":46"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_NE(ui::Farsi_old::ToFarsi_old(title), title);  // the title is shown shaped
  // The time-up animation starts once, at the first redraw below 10 s.
  EXPECT_EQ(timeUp->playHistory(), std::vector<std::string>{"TimeUp"});
}

TEST_F(HudTest, ACountDownPastZeroShowsZeroAndStopsItsAnimation) {
  engine::Object* timerObj = engine::Object::Create("Timer");
  auto* timer = timerObj->AddComponent<race::HUDTimer>();
  timer->root = Child(timerObj, "Root");
  auto* anim = timer->root->AddComponent<engine::Animation>();
  anim->playAutomatically = false;
  anim->AddClip("TimeUp", 100.0f, engine::WrapMode::Loop);
  anim->defaultClip = "TimeUp";
  timer->timeBig = CustomTextAt(timer->root.get(), "Big");
  timer->timeSmall = CustomTextAt(timer->root.get(), "Small");
  timer->SetData("t", 0.05f);
  EXPECT_TRUE(anim->IsPlaying("TimeUp"));
  timer->working = true;
  Step(11);  // past zero by the 11th-frame redraw
  EXPECT_FLOAT_EQ(timer->time, 0.0f);
  EXPECT_EQ(Shown(timer->timeBig.get()), "00':00\"");
  EXPECT_EQ(Shown(timer->timeSmall.get()), ":00");
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(HudTest, RacersLevelOnProgressShowTheLocalPlayerBehind) {
  engine::Object* o = engine::Object::Create("PosLap");
  auto* posLap = o->AddComponent<race::HudPosLapViewer>();
  posLap->posTxt = ShadowTextAt(o, "Pos");
  Racer(0).normalProgress = Racer(1).normalProgress = 0.3f;
  Step(15);
  EXPECT_EQ(Shown(posLap->posTxt.get()), "2");
}

TEST_F(HudTest, TheWrongWaySignPlaysItsClipsOnceAndHidesAfterTheLast) {
  auto* anim = indicator->gameObject().AddComponent<engine::Animation>();
  anim->playAutomatically = false;
  anim->AddClip(race::InverseIndicator::kShowClip, 0.3f);
  anim->AddClip(race::InverseIndicator::kLoopClip, 1.0f, engine::WrapMode::Loop);
  anim->AddClip(race::InverseIndicator::kHideClip, 0.25f);
  indicator->anim = anim;
  indicator->view = Child(&indicator->gameObject(), "View");
  indicator->view->SetActive(false);

  indicator->Show();
  Step(5);
  indicator->Show();  // already shown: nothing restarts
  Step(30);
  EXPECT_EQ(anim->playHistory(), (std::vector<std::string>{"InverseShow", "InverseLoop"}));
  EXPECT_TRUE(indicator->view->activeSelf());
  indicator->Hide();
  Step(5);
  EXPECT_TRUE(indicator->view->activeSelf());  // the hide clip is still running
  Step(15);
  EXPECT_FALSE(indicator->view->activeSelf());
  EXPECT_EQ(anim->playHistory().back(), "InverseHide");
}

// The nitro lessons: given once per player, in offline races only, holding every car until the
// player touches the right half of the screen.
class NitroLessonTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    hud = engine::Object::Create("HUD")->AddComponent<race::HUDPage>();
    hint = Child(&hud->gameObject(), "Hint")->AddComponent<ui::TutorialMiniCircleWindow>();
    hud->nitroLvl2Tutorial = hint;
    button = Child(&hud->gameObject(), "NitroBtn");
    button->AddComponent<engine::SphereCollider>();
    Child(button, "Glow")->SetActive(false);
    hud->nitroBtns.emplace_back(button);
    for (int i = 0; i < 2; ++i) hud->nitroArrows.emplace_back(Child(&hud->gameObject(), "Arrow"));
    hud->Show();
    Step();
    other->UnPause();  // the local car stays held, so its own model leaves the bottles alone
  }
  // A full bottle and a half one burning, the total inside the chain zone.
  void BurnInChainZone() {
    vehicle::CarNitro& n = me->GetCarNitro();
    n.nitros = {vehicle::CarNitro::Nitro(true), vehicle::CarNitro::Nitro(true)};
    n.nitros[1].value = 0.5f;
    n.nitros[1].burning = true;
    n.burning = true;
    n.burninLevel = 0;
    n.superVal = 1.5f;
    n.superLength = 0.2f;
  }
  void TouchRight() { engine::Input::SetTouches({{engine::Screen::width() * 0.75f, 100.0f, 0.0f}}); }

  race::HUDPage* hud = nullptr;
  ui::TutorialMiniCircleWindow* hint = nullptr;
  engine::Object* button = nullptr;
};

TEST_F(NitroLessonTest, TheTwoBottleLessonHoldsTheCarsUntilTheRightHalfIsTouched) {
  race_test::PlatformScope phone("Android");
  BurnInChainZone();
  Step();
  EXPECT_TRUE(other->paused);
  EXPECT_TRUE(hint->isActive);
  EXPECT_TRUE(hud->nitroArrows[0]->activeSelf());
  EXPECT_FALSE(hud->nitroArrows[1]->activeSelf());
  EXPECT_FALSE(button->GetComponent<engine::SphereCollider>()->enabled());
  EXPECT_TRUE(Zandrel::GameNetwork::GetBoolean(race::HUDPage::kLesson2Key, false));
  TouchRight();
  Step(10);  // the lesson takes touches only after a second
  EXPECT_TRUE(other->paused);
  engine::Input::SetTouches({});
  Step(45);
  EXPECT_TRUE(hud->showinTutroial);
  EXPECT_TRUE(button->transform().Find("Glow")->gameObject().activeSelf());
  engine::Input::SetTouches({{engine::Screen::width() * 0.25f, 100.0f, 0.0f}});  // the left half
  Step(3);
  EXPECT_TRUE(hud->showinTutroial);
  TouchRight();
  Step();
  EXPECT_FALSE(hud->showinTutroial);
  EXPECT_FALSE(me->paused || other->paused);
  EXPECT_FALSE(hint->isActive);
  EXPECT_TRUE(button->GetComponent<engine::SphereCollider>()->enabled());
  EXPECT_FALSE(button->transform().Find("Glow")->gameObject().activeSelf());
  EXPECT_TRUE(me->GetCarNitro().nitros[0].burning);  // the touch fired the next bottle, chained
  EXPECT_EQ(me->GetCarNitro().burninLevel, 1);
  engine::Input::SetTouches({});

  // Given once: the same moment again starts nothing.
  me->Pause();
  BurnInChainZone();
  Step(3);
  EXPECT_FALSE(other->paused);
}

TEST_F(NitroLessonTest, NoLessonInAnOnlineRace) {
  hud->isOffline = false;
  BurnInChainZone();
  Step(3);
  EXPECT_FALSE(other->paused);
  EXPECT_FALSE(hint->isActive);
  EXPECT_FALSE(Zandrel::GameNetwork::GetBoolean(race::HUDPage::kLesson2Key, false));
}

}  // namespace
