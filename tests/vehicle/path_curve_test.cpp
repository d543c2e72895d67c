#include <cmath>
#include <numbers>

#include "fixtures.h"
#include "test_support.h"

using namespace engine;
using namespace vehicle;
using testing_support::EngineTest;
using vehicle_test::CirclePoints;
using vehicle_test::MakePath;

namespace {

constexpr float R = 100.0f;
constexpr int N = 36;
const float kChord = 2.0f * R * std::sin(std::numbers::pi_v<float> / N);

// Angle (clockwise from +z, as a heading) of a point around the circle's centre.
float AngleOf(const Vector3& p) {
  float a = std::atan2(p.x, p.z);
  return a < 0 ? a + 2 * std::numbers::pi_v<float> : a;
}
Vector3 OnCircle(float angle, float radius) { return {radius * std::sin(angle), 0, radius * std::cos(angle)}; }

class PathCurveTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    circle = MakePath(CirclePoints(R, N));
  }
  PathCurve* circle = nullptr;
};

TEST_F(PathCurveTest, CircleLengthPositionsAndDirections) {
  EXPECT_NEAR(circle->lenght, N * kChord, 1e-2f);
  EXPECT_EQ(circle->nodeLen, N + 1);
  for (int k = 0; k <= N; ++k) {
    const Vector3 p = circle->ProgressToPos(k * kChord);
    EXPECT_NEAR(Vec3::Distance(p, OnCircle(2 * std::numbers::pi_v<float> * k / N, R)), 0.0f, 2e-3f) << k;
  }
  // Away from the ends, where the end keys' one-sided tangents make a slight kink.
  for (float p = kChord + 1; p < circle->lenght - kChord; p += 37.0f) {
    const Vector3 pos = circle->ProgressToPos(p);
    EXPECT_NEAR(Vec3::Magnitude(pos), R, 0.1f) << p;
    const float a = AngleOf(pos);
    const Vector3 tangent(std::cos(a), 0, -std::sin(a));  // clockwise travel
    EXPECT_GT(Vec3::Dot(circle->ProgressToDir(p), tangent), 0.999f) << p;
  }
  // Beyond either end the path holds its end points.
  EXPECT_EQ(circle->ProgressToPos(-5.0f), circle->ProgressToPos(0.0f));
  EXPECT_EQ(circle->ProgressToPos(circle->lenght + 5), circle->ProgressToPos(circle->lenght));
}

TEST_F(PathCurveTest, ProgressOfPointsOnAndBesideTheRoad) {
  for (float radius : {R, R - 6.0f, R + 6.0f}) {
    for (float deg = 3.0f; deg < 360.0f; deg += 23.0f) {
      const float a = deg * Mathf::Deg2Rad;
      const float p = circle->PosToProgress(OnCircle(a, radius));
      EXPECT_NEAR(p, a / (2 * std::numbers::pi_v<float>)*circle->lenght, 0.5f) << radius << " " << deg;
      // The path point found is the nearest one: straight in from the given point.
      EXPECT_NEAR(AngleOf(circle->ProgressToPos(p)), a, 0.005f) << radius << " " << deg;
    }
  }
}

TEST_F(PathCurveTest, ProgressWrapsAtTheLapLine) {
  const float before = circle->PosToProgress(OnCircle(-1.0f * Mathf::Deg2Rad, R + 3));
  const float after = circle->PosToProgress(OnCircle(1.0f * Mathf::Deg2Rad, R - 3));
  EXPECT_NEAR(before, circle->lenght - circle->lenght / 360.0f, 0.5f);
  EXPECT_NEAR(after, circle->lenght / 360.0f, 0.5f);
  // Right at the line, on either side of it.
  for (float deg = -0.3f; deg <= 0.3f; deg += 0.05f) {
    const float p = circle->PosToProgress(OnCircle(deg * Mathf::Deg2Rad, R));
    EXPECT_GE(p, 0.0f);
    EXPECT_LT(p, circle->lenght);
    const float expected = deg < 0 ? circle->lenght + deg / 360.0f * circle->lenght : deg / 360.0f * circle->lenght;
    EXPECT_NEAR(std::fmod(p - expected + circle->lenght * 1.5f, circle->lenght) - circle->lenght * 0.5f, 0.0f, 0.3f)
        << deg;
  }
  // A closed lap looks across its line: positions up to 30 m before it, beside the road, whose
  // nearest cell candidate is the start itself.
  circle->loop = true;
  for (float deg = -20.0f; deg < 0.0f; deg += 1.5f) {
    const float p = circle->PosToProgress(OnCircle(deg * Mathf::Deg2Rad, R + 4));
    EXPECT_NEAR(p, circle->lenght * (1 + deg / 360.0f), 0.5f) << deg;
  }
  EXPECT_EQ(PathCurve::Repeat(-1e-7f, 100.0f), 0.0f);  // never the length itself
  EXPECT_FLOAT_EQ(PathCurve::Repeat(-30.0f, 100.0f), 70.0f);
  EXPECT_FLOAT_EQ(PathCurve::Repeat(250.0f, 100.0f), 50.0f);
}

TEST_F(PathCurveTest, SidewaysConventions) {
  // The circle turns right, so its centre lies to the right of the road.
  const float p = 0.3f * circle->lenght;
  const Vector3 right = circle->ProgressToSidePos(p, 5.0f);
  EXPECT_NEAR(Vec3::Magnitude(right), R - 5, 0.05f);
  const Vector3 atEnd = circle->ProgressToSidePos(circle->lenght, 5.0f);  // backward difference
  EXPECT_NEAR(Vec3::Magnitude(atEnd), R - 5, 0.1f);
  EXPECT_NEAR(atEnd.x, 0.0f, 0.5f);

  const Vector3 outside = OnCircle(1.1f, R + 5);
  const WayPointData d = circle->GetPointData(outside);
  EXPECT_NEAR(d.extrude, 5.0f, 0.05f);  // left of the road is positive
  EXPECT_NEAR(circle->GetPointData(OnCircle(1.1f, R - 5)).extrude, -5.0f, 0.05f);
  EXPECT_NEAR(Vec3::Distance(circle->GetWayPoint(d), outside), 0.0f, 0.05f);
  EXPECT_NEAR(Vec3::Distance(circle->GetNearestPoint(outside), OnCircle(1.1f, R)), 0.0f, 0.1f);
}

TEST_F(PathCurveTest, AveragePointFoldsZIntoX) {
  // A straight diagonal: samples at 0, 0.1 .. 0.9 of it lie at x = z = 0, 10 .. 90, y = 2.
  PathCurve* diagonal = MakePath({{0, 2, 0}, {100, 2, 100}}, "diagonal");
  const Vector3 avg = diagonal->GetAvgPoints();
  EXPECT_NEAR(avg.x, 90.0f, 1e-3f);  // (450 + 450) / 10, not the mean point's 45
  EXPECT_NEAR(avg.y, 2.0f, 1e-4f);
  EXPECT_EQ(avg.z, 0.0f);
}

TEST_F(PathCurveTest, FarPositionsStillGetAProgressAndTheirCellIsKept) {
  circle->PosToProgress(OnCircle(0.5f, R));  // builds the hash
  const size_t cells = circle->_posToProgressClustering.size();
  for (const Vector3& far : {Vector3(5000, 0, 5000), Vector3(-30000, -400, 12), Vector3(0, 900, 0)}) {
    const float p = circle->PosToProgress(far);
    EXPECT_GE(p, 0.0f);
    EXPECT_LT(p, circle->lenght);
  }
  EXPECT_EQ(circle->_posToProgressClustering.size(), cells + 3);
  for (const auto& [key, list] : circle->_posToProgressClustering) EXPECT_FALSE(list.empty());
  EXPECT_EQ(circle->PosToProgress(Vector3(NAN, 0, 0)), 0.0f);
}

TEST_F(PathCurveTest, StretchesPassingCloseByAreBothCandidates) {
  // A hairpin: out along +z at x = 0, back along -z at x = 18.
  PathCurve* hairpin =
      MakePath({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {9, 0, 212}, {18, 0, 200}, {18, 0, 100}, {18, 0, 0}});
  const float out = hairpin->PosToProgress({2, 0, 50});
  const float back = hairpin->PosToProgress({16, 0, 50});
  EXPECT_NEAR(out, 50.0f, 0.5f);
  EXPECT_NEAR(Vec3::Distance(hairpin->ProgressToPos(back), Vector3(18, 0, 50)), 0.0f, 0.5f);
  EXPECT_GT(back, 200.0f);
}

TEST_F(PathCurveTest, ANewCellAfterARebuildIsMeasuredOnTheMovedPath) {
  PathCurve* path = MakePath({{0, 0, 0}, {0, 0, 500}, {0, 0, 1000}});
  EXPECT_NEAR(path->PosToProgress({0, 0, 500}), 500.0f, 0.1f);  // builds the hash
  // The path moves 400 m along z; the hash keeps its progress values.
  for (PathNode* n : path->nodes) n->transform().set_position(n->transform().position() + Vector3(0, 0, 400));
  path->Refresh();
  ASSERT_FLOAT_EQ(path->ProgressToPos(0).z, 400.0f);
  // A cell no query has seen: its candidates are the boundary values near it on the path as it is now.
  EXPECT_NEAR(path->PosToProgress({0, 0, 1210}), 810.0f, 0.1f);
}

TEST_F(PathCurveTest, NodeModesAndLateNodes) {
  PathCurve* path = MakePath({{0, 0, 0}, {3, 0, 4}, {3, 0, 14}});
  EXPECT_FLOAT_EQ(path->lenght, 15.0f);
  EXPECT_FLOAT_EQ(path->xCurve.keys()[1].time, 5.0f);

  // Nodes placed after the first rebuild are not seen by later ones.
  Object* late = Object::Create("late");
  late->transform().SetParent(&path->transform());
  late->transform().set_position({3, 0, 40});
  late->AddComponent<PathNode>();
  path->ForceRefresh();
  EXPECT_FLOAT_EQ(path->lenght, 15.0f);

  // Nodes whose objects are gone keep what they held; the path keeps its shape.
  for (PathNode* n : path->nodes) Object::Destroy(&n->gameObject());
  Loop::Frame(0.02f);
  path->ForceRefresh();
  EXPECT_FLOAT_EQ(path->lenght, 15.0f);
  EXPECT_EQ(path->ProgressToPos(5), Vector3(3, 0, 4));
  EXPECT_EQ(path->nodes[0], nullptr);

  // CustomTime nodes key their x/y/z at their own times; metadata stays at summed distances.
  Object* root = Object::Create("custom");
  const float times[] = {0, 50, 80};
  const Vector3 pts[] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
  for (int i = 0; i < 3; ++i) {
    Object* n = Object::Create("n");
    n->transform().SetParent(&root->transform());
    n->transform().set_position(pts[i]);
    auto* node = n->AddComponent<PathNode>();
    node->mode = PathNodeTangentMode::CustomTime;
    node->time = times[i];
    node->outTan_z = node->inTan_z = 0.2f;
    node->widthMul = 1.0f + i;
  }
  auto* custom = root->AddComponent<PathCurve>();
  custom->ForceRefresh();
  EXPECT_FLOAT_EQ(custom->lenght, 80.0f);
  EXPECT_NEAR(custom->ProgressToPos(50).z, 10.0f, 1e-4f);
  EXPECT_NEAR(custom->TimeToWidthMul(10.0f), 2.0f, 1e-4f);
  EXPECT_NEAR(custom->TimeToWidthMul(5.0f), 1.5f, 1e-4f);
}

TEST_F(PathCurveTest, CellKeys) {
  EXPECT_EQ(PathCurve::CellKey({20, 0, -0.5f}), PathCurve::PosToIndex(1, 0, 0));
  EXPECT_EQ(PathCurve::CellKey({20.01f, -20.01f, 39}), PathCurve::PosToIndex(2, -1, 2));
  for (const Vector3& cell : {Vector3(1, 0, 0), Vector3(-9999, -9999, -9999), Vector3(500, 11475, 90000)})
    EXPECT_EQ(PathCurve::IndexToPos(PathCurve::PosToIndex(int(cell.x), int(cell.y), int(cell.z))), cell);
  EXPECT_NE(PathCurve::PosToIndex(0, 1, 0), PathCurve::PosToIndex(0, 0, 100000 - 9999));
}

TEST_F(PathCurveTest, PathsWithoutLengthAnswerWithoutNaN) {
  for (const auto& pts :
       {std::vector<Vector3>{}, std::vector<Vector3>{{5, 0, 5}}, std::vector<Vector3>{{1, 0, 1}, {1, 0, 1}}}) {
    PathCurve* p = MakePath(pts);
    EXPECT_EQ(p->lenght, 0.0f);
    EXPECT_EQ(p->PosToProgress({3, 0, 3}), 0.0f);
    const Vector3 dir = p->ProgressToDir(0);
    EXPECT_FALSE(std::isnan(dir.x) || std::isnan(dir.z));
    const WayPointData d = p->GetPointData({3, 0, 3});
    EXPECT_FALSE(std::isnan(d.extrude));
  }
}

}  // namespace
