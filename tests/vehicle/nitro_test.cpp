// Nitro bottles, firing and chaining, and the car's nitro step.
#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "vehicle/detail/exhaust.h"

using namespace engine;
using namespace vehicle;

namespace {

std::vector<float> Fill(const CarNitro& n) {
  std::vector<float> v;
  for (const auto& b : n.nitros) v.push_back(b.value);
  return v;
}

void Burn(CarNitro& n, float seconds) {
  for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) n.Update(0.02f);
}

TEST(CarNitro, BottlesFromTheNitroStat) {
  struct Case {
    float stat;
    std::vector<float> fill;
  } cases[] = {{0, {}},         {0.5f, {0}},     {2, {0}},        {3, {1}},           {5.9f, {1}},
               {6, {1, 0}},     {9, {1, 1}},     {12, {1, 1, 0}}, {14.7f, {1, 1, 0}}, {15, {1, 1, 1}},
               {17, {1, 1, 1}}, {18, {1, 1, 0}}, {21, {1, 1, 1}}, {26, {1, 1, 0}},    {NAN, {}}};
  for (const auto& c : cases) {
    CarNitro n;
    n.SetNitroUpgrade(c.stat);
    EXPECT_EQ(Fill(n), c.fill) << c.stat;
  }
}

TEST(CarNitro, FiringTakesFromTheBackAndChainsInTheWindow) {
  CarNitro n;
  n.SetNitroUpgrade(14.7f);  // two full, one empty
  n.Update(0.02f);
  n.Burn();
  EXPECT_TRUE(n.nitros[1].burning);  // the last non-empty bottle
  EXPECT_FALSE(n.nitros[2].burning);

  for (float left : {0.3f, 0.45f}) {
    CarNitro c;
    c.SetNitroUpgrade(16);  // three full
    c.Update(0.02f);
    c.Burn();
    EXPECT_EQ(c.burninLevel, 0);
    Burn(c, (1.0f - left) / 0.4f);
    EXPECT_NEAR(c.nitros[2].value, left, 0.005f);
    EXPECT_NEAR(c.superVal, 2.3f, 1e-5f);  // two full bottles and the window inside the burning one
    EXPECT_EQ(c.IsInSuperArea(), left < 0.4f);
    c.Burn();
    EXPECT_TRUE(c.nitros[1].burning);
    EXPECT_EQ(c.burninLevel, left < 0.4f ? 1 : 0) << left;
  }

  // Only the first bottle burning: its marker is below 1, so no chain.
  CarNitro single;
  single.SetNitroUpgrade(6);  // one full, one empty
  single.Update(0.02f);
  single.Burn();
  Burn(single, 1.75f);
  single.nitros[1].value = 0.0f;
  single.Burn();  // nothing left that is not burning
  EXPECT_EQ(single.burninLevel, 0);
  EXPECT_FLOAT_EQ(single.GetSuperLength(), 0.0f);
}

TEST(CarNitro, RefillsGaugeAndEmptyCars) {
  CarNitro n;
  n.SetNitroUpgrade(12);
  n.nitros[1].value = 0.5f;
  n.AddNitro(1);
  EXPECT_EQ(Fill(n), (std::vector<float>{1, 1, 0}));
  n.nitros[2].Burn();
  n.nitros[2].value = 0.5f;
  n.AddNitro(0.7f);  // topping up a burning bottle stops it
  EXPECT_FALSE(n.nitros[2].burning);
  EXPECT_FLOAT_EQ(n.GetPercent(), 1.0f);
  n.Update(0.02f);
  EXPECT_FLOAT_EQ(n.GetSuperPos(), 1.0f);
  n.Full();
  EXPECT_FLOAT_EQ(n.GetValue(), 3.0f);

  CarNitro none;
  none.SetNitroUpgrade(0);
  EXPECT_EQ(none.GetPercent(), 0.0f);  // no bottles: an empty gauge, not 0/0
  EXPECT_EQ(none.GetValue(), 0.0f);
  none.superVal = 1.5f;  // the window of a gauge with no bottles is empty, not n/0
  EXPECT_EQ(none.GetSuperPos(), 0.0f);
  EXPECT_EQ(none.GetSuperLength(), 0.0f);
  none.Burn();
  EXPECT_FALSE(none.IsBurning());
}

class CarNitroStepTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    RaceServices::hooks().showNotif = [this](const std::string& t, const std::string& x) {
      notices.push_back(t + "|" + x);
    };
    car = MakeCar(vehicle_test::PlainTuning({100, 60, 75, 16}));
    car->canMove = true;
    car->onNitroStart += [this](int level) {
      starts.push_back(level);
      startTimes.push_back(Time::time());
    };
    car->onNitroEnd += [this](float t) {
      ends.push_back(t);
      endTime = Time::time();
    };
    Step();
  }
  // The car reads the input after its nitro step: a press is seen one step later.
  void Press() {
    input->inputNitro = true;
    Step();
    input->inputNitro = false;
    Step();
  }
  Car* car = nullptr;
  std::vector<int> starts;
  std::vector<float> ends, startTimes;
  float endTime = 0;
  std::vector<std::string> notices;
};

TEST_F(CarNitroStepTest, APressFiresOnceAndTheBoostFollowsTheLevel) {
  input->inputNitro = true;
  Step(20);  // held: one firing
  input->inputNitro = false;
  EXPECT_EQ(starts, std::vector<int>{0});
  EXPECT_NEAR(car->nitroSpeed, 10 * (1 - std::pow(1 - 0.04f, 19.0f)), 1e-3f);
  auto* exhaust = car->gameObject().GetComponentInChildren<Exhaust>();
  EXPECT_TRUE(exhaust->nitroEnabled);
  EXPECT_TRUE(exhaust->emit0);
  EXPECT_FALSE(exhaust->emit1);
  EXPECT_TRUE(notices.empty());  // level 0 shows nothing

  Step(67);  // the burning bottle down to about 0.3
  Press();
  EXPECT_EQ(starts, (std::vector<int>{0, 1}));
  EXPECT_EQ(notices, std::vector<std::string>{"نیتروژن|سطح 2"});
  EXPECT_TRUE(exhaust->emit1);
  EXPECT_FALSE(exhaust->emit0);
  Step(50);
  EXPECT_GT(car->nitroSpeed, 10.0f);  // heading for 17

  // The run ends one step after the last bottle emptied; chains count in its length.
  while (car->IsNitroEnabled()) Step();
  Step();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0], endTime - startTimes[0], 1e-4f);
  EXPECT_NEAR(ends[0], startTimes[1] - startTimes[0] + 2.5f, 0.05f);  // the chained bottle burnt 2.5 s
  EXPECT_FALSE(exhaust->nitroEnabled);
  const float speedAfter = car->nitroSpeed;
  Step();
  EXPECT_NEAR(car->nitroSpeed, speedAfter * (1 - 0.2f * 0.02f), 1e-4f);
}

TEST_F(CarNitroStepTest, OnlyTheLocalPlayersCarShowsTheLevelNotice) {
  RaceServices::hooks().getCurrentCar = [] { return static_cast<Car*>(nullptr); };
  car->GetCarNitro().Burn();  // level 0 burning in bottle 2
  Step(87);
  Press();
  EXPECT_EQ(starts, std::vector<int>{1});
  EXPECT_TRUE(notices.empty());
}

TEST_F(CarNitroStepTest, NothingFiresWithoutAnExhaustOrWithLittleNitro) {
  auto* exhaust = car->gameObject().GetComponentInChildren<Exhaust>();
  exhaust->gameObject().SetActive(false);  // unregisters itself
  EXPECT_FALSE(car->e_nitroObject);
  car->nitroSpeed = 3;
  Press();
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(car->nitroSpeed, 3.0f);
  exhaust->gameObject().SetActive(true);
  EXPECT_TRUE(car->e_nitroObject);
  for (auto& b : car->GetCarNitro().nitros) b.value = 0.1f;  // 10 %: not more than a tenth
  Press();
  EXPECT_TRUE(starts.empty());
}

}  // namespace
