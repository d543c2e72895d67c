// The drift meter's nitro refill and its show/hide timing, the speed-camera sum, the nitro gauge.
#include "race/challenge_meters.h"
#include "screen_fixture.h"
#include "ui/farsi_old.h"

using race_test::Child;
using race_test::CustomTextAt;
using race_test::Shown;

namespace {

// These tests put the drift meter, the speed-camera sum and the nitro gauge on bare objects and
// feed them from the local car or by direct calls. The helpers raise the car's drift events, move
// it one metre per physics step and set its bottles, and the gauges pick this up when the loop
// steps. A drift meter has to be created and stepped once before the first drift, because that
// step is when it finds the car. Timing checks count physics steps of 0.02 s and read the
// animation's play history.
class GaugesTest : public race_test::ScreenWorld {
 protected:
  race::DriftMeter* MakeDriftMeter() {
    engine::Object* o = engine::Object::Create("DriftMeter");
    auto* anim = o->AddComponent<engine::Animation>();
    // With automatic play off, the play history holds only the clips that the meter starts itself.
    anim->playAutomatically = false;
    anim->AddClip("ShowDrift", 0.2f);
    anim->AddClip("HideDrift", 0.2f);
    auto* meter = o->AddComponent<race::DriftMeter>();
    meter->rootView = Child(o, "Root");
    meter->rootView->SetActive(false);
    meter->DriftDistanceRoot = Child(o, "Total");
    meter->totalDriftDistanceTxt = CustomTextAt(meter->DriftDistanceRoot.get(), "Text");
    Step();  // the meter finds the car
    return meter;
  }
  // One drift of `metres`, one metre per physics step.
  void Drift(float metres) {
    // The order matters: the start event opens the drift, the steps add its distance, and the end
    // event closes it. Forward movement is back at zero before the last step, so that step adds no
    // metre.
    me->onDriftStart.Raise();
    me->deltaForward = 1.0f;
    for (int i = 0; i < static_cast<int>(metres); ++i) engine::Loop::Frame(engine::Time::fixedDeltaTime());
    me->deltaForward = 0.0f;
    me->onDriftEnd.Raise(metres);
    Step();
  }
  // Fills bottles from the front, at most 1.0 in each: a total of 1.5 over two bottles gives 1.0
  // and 0.5. Any total beyond what the bottles can hold is dropped, and a count of zero leaves the
  // car without bottles.
  void SetBottles(int count, float total, bool burning = false) {
    vehicle::CarNitro& n = me->GetCarNitro();
    n.nitros.assign(count, vehicle::CarNitro::Nitro(false));
    for (auto& b : n.nitros) {
      b.value = std::min(1.0f, total);
      total -= b.value;
    }
    // Sets the flag of the car's nitro as a whole, not the one on the individual bottles.
    n.burning = burning;
  }
};

TEST_F(GaugesTest, DriftingRefillsOneBottlePer85AndAHalfMetresCarriedAcrossDrifts) {
  struct Case {
    const char* what;
    std::vector<float> drifts;  // metres of each drift
    int bottles;
    float nitro;
    bool burning;
    float refilledNitro;  // the car's total nitro afterwards (a refill tops up one bottle)
    float toNext;         // metres counted toward the next refill afterwards
  };
  // Distance arrives in whole metres, so the 85.5 m mark is passed at metre 86 and the count
  // restarts from zero there. 90 m therefore leaves 4 rather than 4.5, and 180 m leaves 180 - 2 *
  // 86 = 8.
  const Case cases[] = {
      {"three drifts of 30 m: one refill, in the third", {30, 30, 30}, 2, 0.5f, false, 1.0f, 4.0f},
      {"one long drift of 180 m: two refills", {180}, 3, 0.0f, false, 2.0f, 8.0f},
      {"short drifts below the mark", {40, 40}, 2, 0.5f, false, 0.5f, 80.0f},
      {"a full nitro gets nothing but the count restarts", {90}, 2, 2.0f, false, 2.0f, 4.0f},
      {"a burning bottle gets nothing but the count restarts", {90}, 2, 0.5f, true, 0.5f, 4.0f},
      {"a car without bottles gets nothing", {90}, 0, 0.0f, false, 0.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    race::DriftMeter* meter = MakeDriftMeter();
    SetBottles(c.bottles, c.nitro, c.burning);
    float total = 0.0f;
    for (float d : c.drifts) {
      Drift(d);
      total += d;
    }
    // In the first case the bottles hold 0.5 and 0, and the refill fills up the first one, so the
    // total becomes 1.0 and not 1.5.
    EXPECT_FLOAT_EQ(me->GetCarNitro().GetValue(), c.refilledNitro);
    EXPECT_FLOAT_EQ(meter->distance, c.toNext);
    // The total keeps running through refills: after 90 m it reads 90 while the count toward the
    // next bottle reads 4.
    EXPECT_FLOAT_EQ(meter->totalDistance, total);
    // Each case needs a meter that starts from zero. The old one is removed, with a step to
    // complete that, before the next begins to listen to the same car.
    engine::Object::Destroy(&meter->gameObject());
    Step();
  }
}

TEST_F(GaugesTest, TheMeterShowsAFifthOfASecondIntoADriftAndLeavesHalfASecondAfter) {
  race::DriftMeter* meter = MakeDriftMeter();
  auto* anim = meter->GetComponent<engine::Animation>();
  me->onDriftStart.Raise();
  Step(9);  // 0.18 s
  me->onDriftEnd.Raise(0.0f);
  // 60 steps are 1.2 s, long enough for a show that was merely delayed to turn up in the history.
  Step(60);
  EXPECT_TRUE(anim->playHistory().empty());  // a brief drift never shows the meter
  EXPECT_FALSE(meter->rootView->activeSelf());

  me->onDriftStart.Raise();
  Step(11);  // 0.22 s
  EXPECT_EQ(anim->playHistory(), std::vector<std::string>{"ShowDrift"});
  EXPECT_TRUE(meter->rootView->activeSelf());
  me->onDriftEnd.Raise(0.0f);
  // 24 steps stay just under the half second, and the three after them bring it to 0.54 s, when
  // the hide clip must have started.
  Step(24);  // 0.48 s
  EXPECT_EQ(anim->playHistory().size(), 1u);
  Step(3);
  EXPECT_EQ(anim->playHistory(), (std::vector<std::string>{"ShowDrift", "HideDrift"}));
}

TEST_F(GaugesTest, TheDriftTotalIsWrittenInPersianWithItsDigitsInOrder) {
  race::DriftMeter* meter = MakeDriftMeter();
  SetBottles(1, 1.0f);
  Drift(12);
  // The stored text is in logical order with a leading blank and one decimal. Shaping is applied
  // only to what is displayed.
  const std::string logical = " 12.0" + std::string(race::DriftMeter::kUnit);
  EXPECT_EQ(meter->totalDriftDistanceTxt->GetText(), logical);
  const std::string shown = Shown(meter->totalDriftDistanceTxt.get());
  EXPECT_EQ(shown, ui::Farsi_old::ToFarsi_old(logical));
  // Shaping replaces the letters of the unit with their joined forms, so the raw unit can no
  // longer be found in the shown text.
  EXPECT_EQ(shown.find(race::DriftMeter::kUnit), std::string::npos);  // the unit is shaped
  EXPECT_NE(shown.find("12.0"), std::string::npos);                  // the number keeps its order
}

TEST_F(GaugesTest, TheSpeedCameraSumClimbsToTheTotalAndJumpsTheLastMetre) {
  engine::Object* o = engine::Object::Create("Speed");
  auto* meter = o->AddComponent<race::SpeedMeter>();
  meter->sumSpeedView = Child(o, "Sum");
  meter->sumSpeedView->SetActive(false);
  meter->sumSpeedsTxt = CustomTextAt(meter->sumSpeedView.get(), "Sum");
  meter->targetSumSpeedsTxt = CustomTextAt(meter->sumSpeedView.get(), "Target");
  Step();
  EXPECT_EQ(meter->sumSpeedsTxt->GetText(), "0");
  meter->SetTargetSumSpeed(250.5f, engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(meter->sumSpeedView->activeSelf());
  EXPECT_EQ(meter->targetSumSpeedsTxt->GetText(), "/250.5");
  // The displayed sum is set 0.6 below the new total of 13.0. That is within the last metre, so a
  // single step lands on it.
  meter->sumSpeedLerp = 12.4f;
  meter->AddNewSpeed(13.0f);
  Step();
  EXPECT_FLOAT_EQ(meter->sumSpeedLerp, 13.0f);
  EXPECT_EQ(meter->sumSpeedsTxt->GetText(), "13.0");
  // Speeds add up, so 13 + 87 makes 100. The gap of 87 is too wide for the jump, and the first
  // step must end between the old sum and the last metre.
  meter->AddNewSpeed(87.0f);  // 100 in all: an easing climb, never past the total
  Step();
  EXPECT_GT(meter->sumSpeedLerp, 13.0f);
  EXPECT_LT(meter->sumSpeedLerp, 99.0f);
  // Exact equality can be expected because the final jump sets the total itself, where easing
  // alone would only come close.
  EXPECT_TRUE(StepUntil([&] { return meter->sumSpeedLerp == 100.0f; }, 3.0f));
  EXPECT_EQ(meter->sumSpeedsTxt->GetText(), "100.0");
  EXPECT_EQ(race::SpeedMeter::GetFixedString(7), "007");
  EXPECT_EQ(race::SpeedMeter::GetFixedString(42), "042");
  EXPECT_EQ(race::SpeedMeter::GetFixedString(420), "420");
}

TEST_F(GaugesTest, TheNitroGaugeShowsAtMostTheThreeBottleArt) {
  engine::Object* o = engine::Object::Create("Nitro");
  auto* gauge = o->AddComponent<race::NitroDisplay>();
  gauge->rootView = Child(o, "Root");
  gauge->progress = Child(o, "Progress")->AddComponent<engine::SpriteRenderer>();
  gauge->bgRenderer = Child(o, "Bg")->AddComponent<engine::SpriteRenderer>();
  // Entry n - 1 of both lists holds the art for n bottles, and the numbered names let the checks
  // tell which entry was used.
  for (int i = 1; i <= 3; ++i) {
    gauge->nitroBgs.push_back(std::make_shared<engine::Sprite>(engine::Sprite{"bg" + std::to_string(i)}));
    gauge->nitrosViews.push_back(std::make_shared<engine::Texture>("view" + std::to_string(i), 64, 64));
  }
  struct Case {
    int bottles;
    int shown;
    const char* art;  // none: hidden
  };
  // Four bottles are capped at three, the size of the art lists. Zero comes before one so that the
  // last case also proves a hidden gauge is shown again.
  for (const Case& c : {Case{4, 3, "bg3"}, Case{2, 2, "bg2"}, Case{0, 0, nullptr}, Case{1, 1, "bg1"}}) {
    // The total is 1.0 in each case, so with four bottles only the first has any nitro. The gauge
    // still shows three, which means it counts bottles and not their contents.
    SetBottles(c.bottles, 1.0f);
    Step();
    EXPECT_EQ(gauge->nitroCount, c.shown) << c.bottles;
    EXPECT_EQ(gauge->rootView->activeSelf(), c.art != nullptr) << c.bottles;
    // Without bottles there is no art to compare, and shown - 1 would not be a valid index.
    if (c.art) {
      EXPECT_EQ(gauge->bgRenderer->sprite->name, c.art);
      EXPECT_EQ(gauge->progress->material.GetTexture("_MainTexture"), gauge->nitrosViews[c.shown - 1]);
    }
  }
}

}  // namespace
