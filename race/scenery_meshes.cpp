/*
 * Builds and deforms scenery geometry for four components that share no state. MeshMaker samples a
 * PathCurve row by row into a mesh, WireMaker turns pole hooks into line points, and MeshSticker
 * moves the vertices of a mesh copy by ray casts; these three work only when Make or Refresh is
 * called. ZandrelCloth keeps a rest pose from CustomStart and recomputes its vertices from it on
 * some of the CustomUpdate calls.
 */
#include "race/scenery_meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/line_renderer.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/time.h"
#include "vehicle/path_curve.h"

namespace race {

using engine::Vector3;

// --- MeshMaker ---

Vector3 MeshMaker::WorldToLocaPos(const Vector3& world) const { return transform().InverseTransformPoint(world); }

// Lays L + 2 rows of W + 2 vertices and joins them with two triangles per cell. The defaults L =
// 10 and W = 2 give 12 rows of 4, so 48 vertices and 33 cells. The checks come before anything on
// the object is touched, so a false return leaves the old mesh in place.
bool MeshMaker::Make() {
  const vehicle::PathCurve* curve = GetComponent<vehicle::PathCurve>();
  if (!curve) return false;
  const int L = length_segment, W = width_segment;
  if (L < 0 || W < 0 || L > kMaxSegments || W > kMaxSegments) {
    engine::Log::Warning("MeshMaker: " + std::to_string(L) + " x " + std::to_string(W) + " segments are not built");
    return false;
  }
  // With the collider on, the line casts below could hit the strip's own earlier shape instead of
  // the ground. Its state is remembered so that a collider that was off stays off.
  engine::Collider* own = GetComponent<engine::Collider>();
  const bool ownWasOn = own && own->enabled();
  if (own) own->set_enabled(false);

  const Vector3 up(0.0f, 1.0f, 0.0f);
  const int rows = L + 2, cols = W + 2;
  std::vector<Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  vertices.reserve(static_cast<size_t>(rows) * cols);
  uvs.reserve(vertices.capacity());
  for (int i = 0; i < rows; ++i) {
    const bool last = i == L + 1;
    // Rows step by 1 / (L + 2) and the last one is put on the curve's end. With L = 10, row 10
    // lies at 10/12 of the length and row 11 at 12/12, so the closing cell spans two steps.
    const float t = static_cast<float>(i) / static_cast<float>(L + 2);
    const float d = last ? curve->lenght : t * curve->lenght;
    const float u = last ? 12.0f : 12.0f * t;
    const Vector3 P = curve->ProgressToPos(d);
    // The curve's direction looks 2 cm ahead, which at the end of an open curve is nowhere: there
    // the strip takes the direction it arrived with, so its last row keeps its width.
    const Vector3 F = !curve->loop && d + 0.02f > curve->lenght
                          ? engine::Vec3::Normalized(P - curve->ProgressToPos(d - 0.02f))
                          : curve->ProgressToDir(d);
    const Vector3 S = glm::cross(F, -up);
    const bool vertical = oriantation == MeshOriantation::Vecrtical;
    const Vector3 A = vertical ? up : S;
    const Vector3 N = vertical ? S : up;
    const Vector3 E = S * (offsetExtrude + curve->TimeToExtrude(d));
    for (int j = 0; j < cols; ++j) {
      const float s = static_cast<float>(j) / static_cast<float>(W + 1);
      // width is half the strip: w runs from -width to width, so a width of 1 gives 2 units across
      // before TimeToWidthMul.
      const float w = engine::Mathf::LerpUnclamped(-width, width, s);
      Vector3 Q = P + E + A * w * curve->TimeToWidthMul(d);
      if (fixByPhysics) {
        engine::RaycastHit hit;
        if (engine::Physics::Linecast(Q + up * upRay, Q - up * downRay, &hit, physicsLayer)) {
          const Vector3 goal = vertical ? hit.point + A * w : hit.point + N * heightCurve.Evaluate(s);
          Q = engine::Vec3::Lerp(Q, goal, engine::Mathf::Clamp01(curve->TimeToPhysicsWeight(d)));
        }
      } else {
        Q += N * heightCurve.Evaluate(s) + up;
      }
      Q += up * (offsetHeight + curve->TimeToMetaData1(d) + wavePower * std::sin(d * waveScale));
      vertices.push_back(WorldToLocaPos(Q));
      uvs.push_back({u * uvScale.x + uvOffset.x, s * uvScale.y + uvOffset.y});
    }
  }
  std::vector<int> triangles;
  for (int i = 0; i <= L; ++i)
    for (int j = 0; j <= W; ++j) {
      const int a = i * cols + j, b = a + cols;
      triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = gameObject().name() + " strip";
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  for (int ch = 0; ch < 3; ++ch) mesh->SetUVs(ch, uvs);
  if (gnerateCollider) {
    auto* mc = GetComponent<engine::MeshCollider>();
    if (!mc) mc = gameObject().AddComponent<engine::MeshCollider>();
    mc->SetMesh(vertices, triangles);
  }
  auto* filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<engine::MeshFilter>();
  filter->sharedMesh = std::move(mesh);
  if (own && ownWasOn) own->set_enabled(true);
  return true;
}

// --- WireMaker ---

void WireMaker::Make() {
  // Removes the wires of an earlier call at once, so a repeated call replaces them. The new group
  // is a child of this object too, which is why the pole loop has to skip it.
  if (engine::Transform* old = transform().Find("wireGroup")) engine::Object::DestroyImmediate(&old->gameObject());
  engine::Object* group = engine::Object::Create("wireGroup");
  group->transform().SetParent(&transform(), false);
  std::vector<engine::LineRenderer*> lines;
  for (int k = 1; k <= 4; ++k) {
    engine::Object* wire = engine::Object::Create("wire" + std::to_string(k));
    wire->transform().SetParent(&group->transform(), false);
    lines.push_back(wire->AddComponent<engine::LineRenderer>());
  }
  std::vector<Vector3> points[4];
  for (engine::Transform* pole : transform().children()) {
    if (&pole->gameObject() == group) continue;
    for (int k = 0; k < 4; ++k)
      if (engine::Transform* hook = pole->Find("w" + std::to_string(k + 1))) points[k].push_back(hook->position());
  }
  // Seeded with the object's own seed, so the same poles always sag alike; the race's generator
  // is left alone.
  random_.InitState(rndSeed);
  for (int k = 0; k < 4; ++k) MakeWire(*lines[k], points[k]);
}

// Emits ten steps per span. A span starts where the one before ended, so only the first emits step
// 0: three hooks give 11 + 10 = 21 points, and fewer than two give an empty line.
void WireMaker::MakeWire(engine::LineRenderer& line, const std::vector<Vector3>& points) {
  line.isStatic = true;
  line.castShadows = line.receiveShadows = false;
  line.material = material;
  line.startWidth = line.endWidth = width;
  std::vector<Vector3> out;
  for (size_t span = 0; span + 1 < points.size() && out.size() < kMaxPoints; ++span) {
    const Vector3 p0 = points[span], p1 = points[span + 1];
    // Each span takes one draw, so an added pole also changes the spans drawn after it. A
    // tolerance of 0.5 puts k between 1.2 and 1.5. The offset points up, so wireCurve must be
    // negative for a wire to hang.
    const float k = random_.Range(0.4f * tolerance, tolerance) + 1.0f;
    const float D = engine::Vec3::Distance(p0, p1);
    for (int step = span == 0 ? 0 : 1; step <= 10; ++step) {
      const float t = static_cast<float>(step) / 10.0f;
      out.push_back(engine::Vec3::LerpUnclamped(p0, p1, t) + Vector3(0.0f, 1.0f, 0.0f) * wireCurve.Evaluate(t) * D * k);
    }
  }
  line.SetPositions(std::move(out));
}

// --- MeshSticker ---

void MeshSticker::Refresh() {
  auto* filter = GetComponent<engine::MeshFilter>();
  // The first mesh seen is kept as the source and each refresh drapes a new copy of it. Draping
  // the displayed mesh again would add the ground's shape to the last result.
  if (!refrence && filter) refrence = filter->sharedMesh;
  if (!refrence || !filter) return;
  auto mesh = std::make_shared<engine::Mesh>(*refrence);
  mesh->name = "EditMesh";
  filter->sharedMesh = mesh;
  if (mesh->vertices.empty()) return;
  const engine::Transform& t = transform();
  float minY = std::numeric_limits<float>::max(), maxY = std::numeric_limits<float>::lowest();
  for (const Vector3& v : mesh->vertices) {
    const float y = t.TransformPoint(v).y;
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  engine::Collider* own = GetComponent<engine::Collider>();
  const bool ownWasOn = own && own->enabled();
  if (own) own->set_enabled(false);
  for (Vector3& local : mesh->vertices) {
    Vector3 V = t.TransformPoint(local);
    // r grows from 0 at the lowest vertex to 1 at half the mesh's height. With roofFix 0 every
    // vertex that hits follows the ground; with roofFix 1 the upper half keeps its level.
    const float r = engine::Mathf::Clamp01(2.0f * engine::Mathf::InverseLerp(minY, maxY, V.y));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(V + Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), &hit, 1e6f)) continue;
    // Keeps the height above the lowest vertex but counts it from the ground: with minY 10, a
    // vertex at 12 over ground at 7 goes to 9 plus heightOffset.
    const float g = heightOffset + V.y + hit.point.y - minY;
    const float k = engine::Mathf::Clamp01(r * roofFix);
    V.y = engine::Mathf::Lerp(g, V.y + heightOffset, k);
    local = t.InverseTransformPoint(V);
  }
  if (own && ownWasOn) own->set_enabled(true);
}

// --- ZandrelCloth ---

void ZandrelCloth::CustomStart() {
  if (!meshFilter) meshFilter = GetComponent<engine::MeshFilter>();
  engine::MeshFilter* f = meshFilter.get();
  if (!f || !f->sharedMesh) return;
  // Both copies must be taken before the first Simulation, which overwrites vertices and colours
  // in the mesh.
  bufferVertex = f->mesh().vertices;
  bufferColor = f->mesh().colors;
}

// Simulates on every 16th call at progress 0, every 8th at 0.5 (8 > 7.5) and every call at 1.
void ZandrelCloth::CustomUpdate(float progress) {
  c += 1;
  if (static_cast<float>(c) > engine::Mathf::Lerp(15.0f, 0.0f, progress)) {
    c = 0;
    Simulation();
  }
}

void ZandrelCloth::Simulation() {
  engine::MeshFilter* f = meshFilter.get();
  if (!f || !f->sharedMesh) return;
  engine::Mesh& m = f->mesh();
  const float time = engine::Time::time();
  const size_t n = std::min(bufferVertex.size(), m.vertices.size());
  for (size_t i = 0; i < n; ++i) {
    const Vector3 B = bufferVertex[i];
    // Red is the vertex's share of the wave in thousandths, so red 1 with power 1 and no offset
    // moves it by at most 0.001 per axis. A vertex without a colour stays at rest.
    const float k = i < bufferColor.size() ? bufferColor[i].r / 1000.0f : 0.0f;
    const Vector3 wave(std::sin(seed.x + time * speed.x + B.x * scale.x) * power.x + offset.x,
                       std::sin(seed.y + time * speed.y + B.x * scale.y) * power.y + offset.y,
                       std::sin(seed.z + time * speed.z + B.x * scale.z) * power.z + offset.z);
    m.vertices[i] = B + wave * k;
  }
  m.colors.assign(m.vertices.size(), engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
  m.MarkUploaded();
  ++simulations;
}

}  // namespace race
