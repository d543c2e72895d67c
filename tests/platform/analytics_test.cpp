/*
 * Checks that analytics and revenue events are written to files as one JSON object per line, and
 * that unusable events are logged as errors and leave no file behind. The tests send events
 * through the static interfaces and read the files back in order.
 */
#include "platform/analytics.h"

#include <gtest/gtest.h>

#include "platform/attribution.h"
#include "platform/device_clock.h"
#include "platform_test_support.h"
#include "test_support.h"

using platform::Analytics;
using platform_test::JsonLines;

namespace {

class AnalyticsTest : public testing_support::EngineTest {};

TEST_F(AnalyticsTest, EveryKindOfEventIsOneLineWithItsFields) {
  // The device clock is set to a fixed value, so the time field can be compared exactly with the
  // rest of the line.
  platform::DeviceClock::Set(1'000'000);
  Analytics::Initialize();
  Analytics::DesignEvent("Share:Car:Samand");
  Analytics::DesignEvent("Tutorial:StepNew:03", 2.5);
  Analytics::ResourceEvent(Analytics::FlowType::Sink, "Coin", 1500, "Upgrade", "Samand");
  Analytics::ProgressionEvent(Analytics::ProgressionStatus::Complete, "StoryMode", "Ch1L03", 74);
  // No score is passed here, and the key is then left out of the line altogether, not written as
  // zero or null.
  Analytics::ProgressionEvent(Analytics::ProgressionStatus::Start, "StoryMode", "DriftCh2L01");
  Analytics::BusinessEvent("IRR", 50000, "Pack", "gems_100", "Store");

  const auto lines = JsonLines(Analytics::kFile);
  // The lines are indexed below, so a wrong count has to stop the test.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"kind", "design"}, {"id", "Share:Car:Samand"}, {"time", 1'000'000}}));
  EXPECT_EQ(lines[1]["value"], 2.5);
  EXPECT_EQ(lines[2], (nlohmann::json{{"kind", "resource"},
                                      {"flow", "sink"},
                                      {"currency", "Coin"},
                                      {"amount", 1500.0},
                                      {"itemType", "Upgrade"},
                                      {"itemId", "Samand"},
                                      {"time", 1'000'000}}));
  EXPECT_EQ(lines[3]["status"], "complete");
  EXPECT_EQ(lines[3]["score"], 74);
  EXPECT_FALSE(lines[4].contains("score"));
  EXPECT_EQ(lines[5]["cartType"], "Store");
}

TEST_F(AnalyticsTest, EventsWithoutAnIdAreRefused) {
  Analytics::DesignEvent("");
  Analytics::ResourceEvent(Analytics::FlowType::Source, "", 1, "Gift", "x");
  platform::Attribution::NewRevenue("", 10, 0);
  // NaN has no representation in JSON, so an amount like this is refused just as an empty id is.
  platform::Attribution::NewRevenue("abcde", std::nan(""), 0);
  EXPECT_FALSE(std::filesystem::exists(platform_test::DataFile(Analytics::kFile)));
  EXPECT_FALSE(std::filesystem::exists(platform_test::DataFile(platform::Attribution::kFile)));
  // Four refused calls make four errors, one for each.
  EXPECT_EQ(log->Count("", engine::LogLevel::Error), 4u);

  platform::Attribution::NewRevenue("abcde", 12.5, 0);
  // A single line shows that the earlier refusals were dropped and not held back for a later
  // write.
  const auto lines = JsonLines(platform::Attribution::kFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "abcde");
  EXPECT_EQ(lines[0]["amount"], 12.5);
  EXPECT_EQ(lines[0]["currency"], 0);
}

}  // namespace
