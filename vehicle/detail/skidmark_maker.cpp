/*
 * Builds the ribbon of a drift point by point and retires it afterwards. SetDrawing(true) notes
 * the starting position, and LateUpdate then adds a pair of vertices for each stretch travelled.
 * SetDrawing(false) tells the mark to die and at once makes an empty one for the next drift, so a
 * mark is always ready. The finished mark counts down and destroys its own object.
 */
#include "vehicle/detail/skidmark_maker.h"

#include <cmath>
#include <vector>

#include "engine/random.h"
#include "engine/time.h"

namespace vehicle {

using engine::Vector3;
namespace Vec3 = engine::Vec3;

void SkidMark::StartToDie() {
  isDead = true;
  // Spreads the removal: with the default dieTime a mark goes 3 to 5 seconds after its drift.
  dieTime += engine::Random::Range(0.0f, 2.0f);
}

void SkidMark::LateUpdate() {
  if (!isDead) return;
  time += engine::Time::deltaTime();
  if (time >= dieTime) engine::Object::Destroy(&gameObject());
}

void SkidmarkMaker::GenerateNewSkidMark() {
  engine::Object* o = engine::Object::Create("_meshTemp");
  o->transform().set_position(transform().position());
  meshRenderer = o->AddComponent<engine::MeshRenderer>();
  meshRenderer->material = material;
  meshFilter = o->AddComponent<engine::MeshFilter>();
  meshFilter->sharedMesh = std::make_shared<engine::Mesh>();
  _mesh = &meshFilter->mesh();
  mark = o->AddComponent<SkidMark>();
  markObject = o;
  // Taken once for the life of the mark, so the mark's object must not be moved, turned or scaled
  // afterwards.
  toMark_ = glm::inverse(o->transform().localToWorldMatrix());
  counter = 0;
}

Vector3 SkidmarkMaker::WorldToLocaPos(const Vector3& world) const {
  engine::Object* o = markObject.get();
  return o ? o->transform().InverseTransformPoint(world) : world;
}

void SkidmarkMaker::SetDrawing(bool en) {
  if (en == drawing) return;
  if (en) {
    // Without this the new ribbon would begin with a strip from wherever the last drift ended.
    lastPos = transform().position();
    drawing = true;
    for (auto* ps : particles)
      if (ps) ps->emission.enabled = true;
    return;
  }
  drawing = false;
  if (markObject && mark) mark->StartToDie();
  GenerateNewSkidMark();
  for (auto* ps : particles)
    if (ps) ps->emission.enabled = false;
}

void SkidmarkMaker::MakeSmoke(int emmit) {
  for (auto* ps : particles)
    if (ps) ps->Emit(emmit);
}

void SkidmarkMaker::SetNitroParticles2Emmit(bool enable) {
  if (enable == nitro2Emmit) return;
  for (auto* ps : nitro2Particles)
    if (ps) ps->emission.enabled = enable;
  nitro2Emmit = enable;
}

void SkidmarkMaker::LateUpdate() {
  if (!drawing || !(distance > 0.0f) || !markObject) return;
  const Vector3 P = transform().position();
  const float c = Vec3::Magnitude(P - lastPos);
  const Vector3 dir = Vec3::Normalized(P - lastPos);
  // lastPos is left alone here, so slow movement adds up over frames until it is long enough. It
  // also keeps c above zero for the division by c below.
  if (c < distance) return;
  const Vector3 side = Vec3::Cross(dir, Vec3::up);
  const engine::Matrix4& toMark = toMark_;
  auto local = [&toMark](const Vector3& w) { return Vector3(toMark * engine::Vector4(w, 1.0f)); };
  // Scratch lists for the new points, kept between calls so that drawing allocates only as the
  // mark itself grows.
  thread_local std::vector<engine::Vector2> uvs;
  thread_local std::vector<int> tris;
  uvs.clear();
  tris.clear();
  // The first point of a call is the end position of the previous one, which joins the strips.
  // With distance 0.1 and c = 0.25 the points lie at 0, 0.1 and 0.2.
  for (float m = 0.0f; m <= c; m += distance) {
    uvProgress += distance * uvScale;
    const Vector3 q = Vec3::Lerp(lastPos, P, m / c);
    if (counter > 0) uvProgress += Vec3::Magnitude(q - lastFixPos);
    lastFixPos = q;
    uvs.push_back({0.0f, uvProgress});
    uvs.push_back({1.0f, uvProgress});
    // Opacity wavers between 0.2 and 0.6, at a slightly different pace on each side, so the ribbon
    // looks uneven.
    _mesh->colors.push_back({1, 1, 1, 0.4f + 0.2f * std::sin(uvProgress * 0.51453f)});
    _mesh->colors.push_back({1, 1, 1, 0.4f + 0.2f * std::sin(uvProgress * 0.52124f + 4.0f)});
    _mesh->vertices.push_back(local(q + side * width / 2.0f));
    _mesh->vertices.push_back(local(q - side * width / 2.0f));
    if (counter > 0) {
      const int k = 2 * counter;
      // Joins the new pair of vertices to the previous one by two triangles: for the second point
      // k is 2, giving 2, 1, 0 and 3, 1, 2. The first point has nothing to join.
      tris.insert(tris.end(), {k, k - 1, k - 2, k + 1, k - 1, k});
    }
    ++counter;
  }
  lastDir = dir;
  _mesh->AppendTriangles(tris, 0);
  _mesh->AppendUVs(0, uvs);  // channel 1, the first, as AutoUv::Type::UV1 and the mark's material read it
  _mesh->MarkUploaded();
  lastPos = P;
}

void SkidmarkMaker::OnDestroy() {
  // Removes the current mark only; earlier ones are already dying and remove themselves.
  if (engine::Object* o = markObject.get()) engine::Object::Destroy(o);
}

}  // namespace vehicle
