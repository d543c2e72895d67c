/*
 * Tests curves that map a time to a value: DataCurve with its fallback value, text form and static
 * helpers, and the float and quaternion curves, which hold at most a hundred keys. Each curve test
 * fills a curve through AddValue or Pars and reads it back. No engine fixture or backend is
 * involved.
 */
#include <thread>
#include <vector>

#include "backend/data_curve.h"
#include "backend/float_data_curve.h"
#include "backend/quaternion_data_curve.h"
#include "test_support.h"

using Velmo::DataCurve;
using Velmo::Moudule::Evaluable::FloatDataCurve;
using Velmo::Moudule::Evaluable::QuaternionDataCurve;

// The keys go in out of order, so the curve has to sort them by time. Between them the value rises
// by 0.2 per unit: at 2.5 it is 1 + 2 * 0.25 = 1.5.
TEST(DataCurveTest, EvaluatesLinearlyAndHoldsTheEndValues) {
  DataCurve c;
  c.AddValue(10, 3);
  c.AddValue(0, 1);
  const std::vector<std::pair<float, float>> table = {{-4, 1}, {0, 1}, {2.5f, 1.5f}, {5, 2}, {10, 3}, {20, 3}};
  for (const auto& [t, v] : table) EXPECT_FLOAT_EQ(c.Evalulate(t), v) << t;
  EXPECT_EQ(c.MinTime(), 0);
  EXPECT_EQ(c.MaxTime(), 10);
  EXPECT_EQ(c.count(), 2);
}

// The constructor argument is the value of a curve without keys, so 9 comes back once the only key
// is removed. Adding at a time already present replaces its value, and removing an absent time
// does nothing.
TEST(DataCurveTest, EmptyOneKeyAndReplacedKeys) {
  const DataCurve empty(5);
  for (float t : {-1.0f, 0.0f, 100.0f}) EXPECT_EQ(empty.Evalulate(t), 5);
  EXPECT_EQ(empty.MinTime(), 0);
  EXPECT_EQ(empty.MaxTime(), 0);

  DataCurve one(9);
  one.AddValue(3, 7);
  for (float t : {-10.0f, 3.0f, 50.0f}) EXPECT_EQ(one.Evalulate(t), 7);
  one.AddValue(3, 8);
  EXPECT_EQ(one.count(), 1);
  EXPECT_EQ(one.Evalulate(3), 8);
  one.Remove(3);
  one.Remove(4);
  EXPECT_EQ(one.count(), 0);
  EXPECT_EQ(one.Evalulate(3), 9);
}

TEST(DataCurveTest, TextFormRoundTripsAndBadTextIsBadFormat) {
  struct Case {
    const char* text;
    std::vector<std::pair<float, float>> keys;
  };
  // Empty parts between commas are skipped, and a last time without a value is dropped, so
  // "0,1,10" gives the single key 0 to 1.
  const std::vector<Case> good = {
      {"0,1,10,3,", {{0, 1}, {10, 3}}}, {"0,1,10", {{0, 1}}}, {",,0,1,,,2,0.5,", {{0, 1}, {2, 0.5f}}}, {"", {}},
      {"-1.25,1e2,", {{-1.25f, 100}}},
  };
  for (const auto& c : good) {
    const DataCurve curve = DataCurve::Pars(c.text);
    std::vector<std::pair<float, float>> keys;
    curve.ForEach([&](float t, float v) { keys.emplace_back(t, v); });
    EXPECT_EQ(keys, c.keys) << c.text;
    const DataCurve again = DataCurve::Pars(curve.ToString());
    EXPECT_EQ(again.ToString(), curve.ToString()) << c.text;
  }
  DataCurve c;
  c.AddValue(0, 1);
  c.AddValue(10, 3);
  EXPECT_EQ(c.ToString(), "0,1,10,3,");
  // "1,2,3,four" starts with a good pair and still throws, so a caller gets no half-read curve.
  for (const char* bad : {"0,x,", "1,2,3,four", "0;1"}) {
    try {
      DataCurve::Pars(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Bad format") << bad;
    }
  }
}

// An empty range gives 0 instead of a division by zero. 15 in the range 0 to 10 would be 1.5 and
// is cut to 1.
TEST(DataCurveTest, StaticHelpersClampTheirFraction) {
  EXPECT_EQ(DataCurve::InverseLerp(2, 2, 5), 0);
  EXPECT_EQ(DataCurve::InverseLerp(0, 10, 15), 1);
  EXPECT_EQ(DataCurve::InverseLerp(0, 10, 2.5f), 0.25f);
  EXPECT_EQ(DataCurve::Lerp(0, 10, 2), 10);
  EXPECT_EQ(DataCurve::Lerp(0, 10, -1), 0);
  EXPECT_EQ(DataCurve::Clamp01(-0.5f), 0);
}

// 101 keys are one too many: time 0 goes, and asking for it now gives the first remaining value, 1
// * 2 = 2. Of 105 keys, times 0 to 4 go.
TEST(DataCurveTest, SampledCurvesKeepTheLastHundredKeys) {
  FloatDataCurve f;
  for (int i = 0; i < 101; ++i) f.AddValue(static_cast<float>(i), static_cast<float>(i * 2));
  EXPECT_EQ(f.count(), 100);
  EXPECT_EQ(f.MinTime(), 1);
  EXPECT_EQ(f.MaxTime(), 100);
  EXPECT_EQ(f.Evalulate(0), 2);

  QuaternionDataCurve q;
  for (int i = 0; i < 105; ++i) q.AddValue(static_cast<float>(i), engine::Quat::identity);
  EXPECT_EQ(q.count(), 100);
  EXPECT_EQ(q.MinTime(), 5);
}

TEST(DataCurveTest, QuaternionCurveBlendsSpherically) {
  const QuaternionDataCurve empty;
  EXPECT_EQ(empty.Evalulate(1), engine::Quat::identity);
  QuaternionDataCurve q;
  q.AddValue(0, engine::Quat::Euler(0, 0, 0));
  q.AddValue(2, engine::Quat::Euler(0, 90, 0));
  const engine::Quaternion mid = q.Evalulate(1);
  EXPECT_NEAR(engine::Quat::Angle(mid, engine::Quat::Euler(0, 45, 0)), 0.0f, 0.01f);
  EXPECT_NEAR(engine::Quat::Angle(q.Evalulate(5), engine::Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
}

// Each writer has its own range of times, and every value is 1, so a reading must be 1 whichever
// keys remain. A thread adds before it reads, so it never meets an empty curve.
TEST(DataCurveTest, WritersAndReadersOnSeveralThreads) {
  FloatDataCurve f;
  std::vector<std::thread> threads;
  for (int w = 0; w < 3; ++w)
    threads.emplace_back([&f, w] {
      for (int i = 0; i < 2000; ++i) {
        f.AddValue(static_cast<float>(w * 10000 + i), 1.0f);
        EXPECT_EQ(f.Evalulate(static_cast<float>(i)), 1.0f);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(f.count(), 100);
}
