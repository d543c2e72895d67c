/*
 * Exercises a curve of 3-vectors keyed by time: AddValue stores samples, and Evalulate blends
 * linearly between the two neighbours or holds the end value outside their range. Samples may
 * arrive out of order, an equal time replaces, and past one hundred samples the earliest time is
 * dropped. The last test uses one curve from four threads without a lock, so the curve has to
 * synchronise itself.
 */
#include "sandbox/vector3_data_curve.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

using engine::Vector3;
using Velmo::GameNetwork::General::Core::Vector3DataCurve;

TEST(Vector3DataCurve, InterpolatesBetweenNeighboursAndHoldsBeyondTheEnds) {
  Vector3DataCurve curve;
  curve.AddValue(0.0f, Vector3(0, 0, 0));
  curve.AddValue(2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(curve.Evalulate(0.5f), Vector3(0.5f, 1.0f, 1.5f));
  EXPECT_EQ(curve.Evalulate(-1.0f), Vector3(0, 0, 0));
  EXPECT_EQ(curve.Evalulate(3.0f), Vector3(2, 4, 6));
  EXPECT_EQ(curve.Evalulate(2.0f), Vector3(2, 4, 6));
  EXPECT_EQ(curve.count(), 2);  // evaluating leaves the samples alone

  curve.AddValue(1.0f, Vector3(10, 10, 10));
  // Halfway between the new sample (10, 10, 10) at 1 and (2, 4, 6) at 2.
  EXPECT_EQ(curve.Evalulate(1.5f), Vector3(6, 7, 8));
  curve.AddValue(1.0f, Vector3(1, 1, 1));  // same time: replaced
  EXPECT_EQ(curve.count(), 3);
  EXPECT_EQ(curve.Evalulate(1.0f), Vector3(1, 1, 1));
  curve.Remove(1.0f);
  EXPECT_EQ(curve.count(), 2);
}

TEST(Vector3DataCurve, EmptyAndSingleSampleCurves) {
  Vector3DataCurve empty(Vector3(1, 2, 3));
  EXPECT_EQ(empty.Evalulate(-5.0f), Vector3(1, 2, 3));
  EXPECT_EQ(empty.Evalulate(5.0f), Vector3(1, 2, 3));
  EXPECT_EQ(empty.MinTime(), 0.0f);
  EXPECT_EQ(empty.MaxTime(), 0.0f);

  Vector3DataCurve single;
  single.AddValue(4.0f, Vector3(7, 8, 9));
  for (float t : {-1.0f, 4.0f, 10.0f}) EXPECT_EQ(single.Evalulate(t), Vector3(7, 8, 9));
  single.Clear();
  EXPECT_EQ(single.count(), 0);
  EXPECT_EQ(single.Evalulate(4.0f), Vector3(0, 0, 0));
}

TEST(Vector3DataCurve, HoldsAtMostOneHundredSamples) {
  Vector3DataCurve curve;
  for (int i = 0; i < 101; ++i) curve.AddValue(static_cast<float>(i), Vector3(static_cast<float>(i)));
  EXPECT_EQ(curve.count(), 100);
  EXPECT_EQ(curve.MinTime(), 1.0f);
  EXPECT_EQ(curve.MaxTime(), 100.0f);
  // The sample at time 0 was pushed out, so the one at 1 is held.
  EXPECT_EQ(curve.Evalulate(0.0f), Vector3(1.0f));
}

TEST(Vector3DataCurve, WritersAndReadersOnSeveralThreads) {
  Vector3DataCurve curve;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&curve, t] {
      for (int i = 0; i < 500; ++i) {
        curve.AddValue(static_cast<float>(t * 1000 + i), Vector3(static_cast<float>(i)));
        (void)curve.Evalulate(static_cast<float>(i) + 0.5f);
        (void)curve.MaxTime();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(curve.count(), 100);
  // Whatever the interleaving, the hundred latest times survive: 3400 to 3499, from the thread
  // with t = 3.
  EXPECT_EQ(curve.MinTime(), 3400.0f);
}
