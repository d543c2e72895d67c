// The upgrade page's widgets on their own: the stat bar's gain and loss text, the level lights,
// the video button's text and the price format.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/sprite.h"
#include "garage/upgrade_widgets.h"
#include "test_support.h"

using garage::CarStatusProgressBar;
using garage::UpgradeBTN;
using garage::UpgradeIndicator;

namespace {

class UpgradeWidgetsTest : public testing_support::EngineTest {};

TEST_F(UpgradeWidgetsTest, TheStatBarShowsAGainAsAtLeastOnePercentAndALossInPoints) {
  struct Case {
    float current, preview;
    std::string text;
  } cases[] = {
      {50, 50, ""},          // no change
      {50, 50.5f, "+ %1"},   // 1 %
      {50, 50.2f, "+ %1"},   // 0.4 % still reads 1
      {50, 60, "+ %20"},     //
      {0, 10, "+ %1"},       // the bar still at 0 in the first frames
      {50, 40, "-10"},       // a loss in points
      {50, 49.5f, ""},       // under one point
  };
  for (const Case& c : cases) {
    auto* bar = engine::Object::Create("Bar")->AddComponent<CarStatusProgressBar>();
    bar->max = 100;
    bar->progressLerp = c.current;
    bar->UpdateSecondProgress(c.preview);
    EXPECT_EQ(bar->deltaText, c.text) << c.current << " -> " << c.preview;
  }
}

TEST_F(UpgradeWidgetsTest, TheLightsShowTheLevelAndTheNextOneWhenAffordable) {
  auto* ind = engine::Object::Create("Lights")->AddComponent<UpgradeIndicator>();
  ind->blue = std::make_shared<engine::Sprite>();
  ind->orange = std::make_shared<engine::Sprite>();
  for (int i = 0; i < 8; ++i)
    ind->lights.emplace_back(engine::Object::Create("Light")->AddComponent<engine::SpriteRenderer>());
  ind->isUpdateAvaliable = true;

  ind->Set(3);
  for (int i = 0; i < 8; ++i) {
    const auto& s = ind->lights[static_cast<size_t>(i)]->sprite;
    EXPECT_EQ(s, i < 3 ? ind->blue : i == 3 ? ind->orange : nullptr) << i;
  }
  ind->Set(9);  // capped: all lit, nothing left to blink
  EXPECT_EQ(ind->val, 8);
  for (const auto& light : ind->lights) EXPECT_EQ(light->sprite, ind->blue);
  ind->isUpdateAvaliable = false;
  ind->Set(2);
  EXPECT_EQ(ind->lights[2]->sprite, nullptr);
}

TEST(UpgradeTextTest, VideoButtonAndPrices) {
  EXPECT_EQ(UpgradeBTN::VideoText(20 * 60, 600), "اتمام زمان");
  EXPECT_EQ(UpgradeBTN::VideoText(40 * 60, 600), " 10 دقیقه\nکاهش زمان");
  EXPECT_EQ(UpgradeBTN::VideoText(2000, 2400), "اتمام زمان");  // the cut would end it anyway
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "000"}, {12, "012"}, {500, "500"}, {1282, "1,282"}, {1234567, "1,234,567"}};
  for (const Case& c : cases) EXPECT_EQ(garage::FormatPrice(c.value), c.text) << c.value;
}

}  // namespace
