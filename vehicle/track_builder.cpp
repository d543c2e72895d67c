/*
 * Turns a JSON track record into a checked layout, then into scene objects. Load fetches the
 * record and hands it to Parse, which stops at the first bad value and returns its message; Build
 * takes the resulting layout without checking it again. Build makes the centre path first, because
 * the edges, ground, ramps and pickups are all placed by distance along it and offset to its side.
 * StartPose later uses the same path to place cars on the grid.
 */
#include "vehicle/track_builder.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics.h"
#include "engine/resources.h"
#include "vehicle/detail/line_collider.h"
#include "vehicle/layers.h"
#include "vehicle/nitro_pickup.h"
#include "vehicle/path_curve.h"

namespace vehicle {

using engine::Object;
using engine::Vector3;
using nlohmann::json;
using Result = Velmo::Core::FuncResult<TrackLayout>;

namespace {

// The output may be written even when the result is false, so callers must look at the result
// first.
bool Finite(const json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out);
}

struct Reader {
  std::string prefix;
  std::string error;

  // Keeps only the first message, and returns false so that a check can report and fail in one
  // expression.
  bool Fail(const std::string& what) {
    if (error.empty()) error = prefix + what;
    return false;
  }
  // An absent optional key succeeds and leaves the output at its default. The limits are inclusive
  // and are compared as double, before the value is narrowed to float.
  bool Number(const json& j, const char* key, double lo, double hi, float& out, bool required = false) {
    const auto it = j.find(key);
    if (it == j.end()) return required ? Fail(std::string(key) + " is missing") : true;
    double v;
    if (!Finite(*it, v) || v < lo || v > hi) return Fail(std::string(key) + " is out of range (" + it->dump() + ")");
    out = static_cast<float>(v);
    return true;
  }
};

PathCurve* MakePath(const std::string& name, const std::vector<Vector3>& points) {
  Object* root = Object::Create(name);
  for (size_t i = 0; i < points.size(); ++i) {
    Object* n = Object::Create("node" + std::to_string(i));
    n->transform().SetParent(&root->transform(), false);
    n->transform().set_position(points[i]);
    n->AddComponent<PathNode>();
  }
  auto* path = root->AddComponent<PathCurve>();
  // The refresh must run while the node objects still exist, because the path takes its shape from
  // them.
  path->ForceRefresh();
  // A built track never moves: the path keeps what its nodes held, and the node objects go, so
  // that the frame loop does not walk hundreds of idle objects.
  for (PathNode* n : path->nodes) engine::Object::Destroy(&n->gameObject());
  return path;
}

engine::MeshCollider* GroundMesh(const std::string& name, std::vector<Vector3> v, std::vector<int> t) {
  Object* o = Object::Create(name);
  o->set_layer(layers::Ground);
  auto* mesh = o->AddComponent<engine::MeshCollider>();
  mesh->SetMesh(std::move(v), std::move(t));
  return mesh;
}

// A strip of quads between two rows of points.
void Strip(const std::vector<Vector3>& left, const std::vector<Vector3>& right, std::vector<Vector3>& v,
           std::vector<int>& t) {
  // Indices start after the points already present, so several strips can share one mesh. The
  // right row must be at least as long as the left.
  const int base = static_cast<int>(v.size());
  for (size_t i = 0; i < left.size(); ++i) {
    v.push_back(left[i]);
    v.push_back(right[i]);
    if (i == 0) continue;
    // For the second row of a fresh strip k is 2, giving triangles 0, 1, 2 and 1, 3, 2, which wind
    // the same way.
    const int k = base + 2 * static_cast<int>(i);
    t.insert(t.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
  }
}

}  // namespace

Result TrackBuilder::Parse(const json& j, const std::string& name) {
  if (!j.is_object()) return Result::Error("Track '" + name + "': the record is not an object");
  TrackLayout layout;
  layout.name = name;
  Reader r{"Track '" + name + "': ", {}};
  layout.loop = j.value("loop", true);
  const auto nodes = j.find("nodes");
  if (nodes == j.end() || !nodes->is_array()) return Result::Error(r.prefix + "the nodes are missing");
  for (const auto& row : *nodes) {
    double c[3];
    if (!row.is_array() || row.size() != 3 || !Finite(row[0], c[0]) || !Finite(row[1], c[1]) || !Finite(row[2], c[2]) ||
        std::fabs(c[0]) > 1e5 || std::fabs(c[1]) > 1e4 || std::fabs(c[2]) > 1e5)
      return Result::Error(r.prefix + "a node is not three finite coordinates: " + row.dump());
    layout.nodes.emplace_back(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  }
  // Sums straight distances between the given nodes, before a loop is closed. This length is the
  // upper limit for every progress value below, so the closing segment is not counted in it.
  double length = 0.0;
  for (size_t i = 1; i < layout.nodes.size(); ++i)
    length += engine::Vec3::Distance(layout.nodes[i - 1], layout.nodes[i]);
  // Also guards the front and back calls below against an empty list.
  if (layout.nodes.size() < 2 || !(length > 1.0))
    return Result::Error(r.prefix + "a track needs at least two nodes at distinct positions");
  if (length > 100000.0) return Result::Error(r.prefix + "the centre line is longer than 100 km");
  // A loop is closed by repeating its first node, unless the record already ends within a
  // centimetre of it.
  if (layout.loop && engine::Vec3::Distance(layout.nodes.front(), layout.nodes.back()) > 0.01f)
    layout.nodes.push_back(layout.nodes.front());

  if (!r.Number(j, "roadWidth", 2, 100, layout.roadWidth) || !r.Number(j, "groundMargin", 0, 100, layout.groundMargin))
    return Result::Error(r.error);
  // A missing list reads as empty. If an entry is not an object no field is read and the reader's
  // error stays empty, which is how the two messages are told apart.
  for (const auto& ramp : j.value("ramps", json::array())) {
    TrackLayout::Ramp rp;
    if (!ramp.is_object() || !r.Number(ramp, "progress", 0, length, rp.progress, true) ||
        !r.Number(ramp, "length", 1, 1000, rp.length, true) || !r.Number(ramp, "height", 0.1, 50, rp.height, true) ||
        !r.Number(ramp, "width", 1, 100, rp.width))
      return Result::Error(r.error.empty() ? r.prefix + "a ramp is not an object" : r.error);
    layout.ramps.push_back(rp);
  }
  for (const auto& c : j.value("checkpoints", json::array())) {
    double v;
    if (!Finite(c, v) || v < 0 || v > length)
      return Result::Error(r.prefix + "a checkpoint is out of range: " + c.dump());
    layout.checkpoints.push_back(static_cast<float>(v));
  }
  for (const auto& p : j.value("nitroPickups", json::array())) {
    TrackLayout::Pickup pk;
    if (!p.is_object() || !r.Number(p, "progress", 0, length, pk.progress, true) ||
        !r.Number(p, "side", -100, 100, pk.side))
      return Result::Error(r.error.empty() ? r.prefix + "a nitro pickup is not an object" : r.error);
    layout.nitroPickups.push_back(pk);
  }
  if (const auto s = j.find("start"); s != j.end()) {
    if (!s->is_object() || !r.Number(*s, "progress", 0, length, layout.startProgress) ||
        !r.Number(*s, "spacing", 1, 100, layout.startSpacing))
      return Result::Error(r.error.empty() ? r.prefix + "the start is not an object" : r.error);
    // Lanes are taken all or not at all: a dropped entry makes the sizes differ, and anything but
    // an array leaves the list empty. Offsets must lie strictly inside the road, so a width of 8
    // allows values between -4 and 4. The road width must therefore be read earlier.
    if (const auto lanes = s->find("lanes"); lanes != s->end()) {
      layout.startLanes.clear();
      double v;
      if (lanes->is_array())
        for (const auto& l : *lanes)
          if (Finite(l, v) && std::fabs(v) < layout.roadWidth * 0.5) layout.startLanes.push_back(static_cast<float>(v));
      if (layout.startLanes.empty() || (lanes->is_array() && layout.startLanes.size() != lanes->size()))
        return Result::Error(r.prefix + "the start lanes must be offsets inside the road");
    }
  }
  return Result::Successful(std::move(layout));
}

Result TrackBuilder::Load(const std::string& name) {
  const auto j = engine::Resources::LoadJson("tracks/" + name);
  if (!j) return Result::Error("Track '" + name + "' not found");
  return Parse(*j, name);
}

Track TrackBuilder::Build(const TrackLayout& layout) {
  Track track;
  track.layout = layout;
  PathCurve* way = MakePath("MainWay", layout.nodes);
  way->loop = layout.loop;
  way->isStatic = true;
  track.mainWay = way;
  const float half = layout.roadWidth * 0.5f;

  std::vector<Vector3> left, right;
  // The edges are sampled at the centre path's own keys, so each has one node for every key of the
  // centre line.
  for (const auto& key : way->xCurve.keys()) {
    left.push_back(way->ProgressToSidePos(key.time, -half));
    right.push_back(way->ProgressToSidePos(key.time, half));
  }
  if (layout.loop && !left.empty()) {
    // The last side points are replaced by the first, so each edge of a loop ends exactly where it
    // began.
    left.back() = left.front();
    right.back() = right.front();
  }
  // Road edges: the reported normal must point toward the road, so the right edge is flipped.
  PathCurve* leftPath = MakePath("EdgeLeft", left);
  PathCurve* rightPath = MakePath("EdgeRight", right);
  track.leftEdge = leftPath->gameObject().AddComponent<LineCollider>();
  track.rightEdge = rightPath->gameObject().AddComponent<LineCollider>();
  track.rightEdge->flip = true;
  leftPath->isStatic = rightPath->isStatic = true;

  // Ground: a strip under the road and its margins, and a wide plane below everything.
  std::vector<Vector3> gl, gr, v;
  std::vector<int> t;
  const float outer = half + layout.groundMargin;
  // The bounds start inverted, so the first sample sets both corners.
  Vector3 lo(1e30f), hi(-1e30f);
  for (float s = 0.0f;; s += 2.0f) {
    // Samples lie 2 m apart and the last is clamped to the end: a length of 5 gives 0, 2, 4 and 5.
    // The break comes after the points are stored, so the end is included.
    const float p = std::fmin(s, way->lenght);
    gl.push_back(way->ProgressToSidePos(p, -outer));
    gr.push_back(way->ProgressToSidePos(p, outer));
    lo = glm::min(lo, glm::min(gl.back(), gr.back()));
    hi = glm::max(hi, glm::max(gl.back(), gr.back()));
    if (p >= way->lenght) break;
  }
  Strip(gl, gr, v, t);
  track.ground = GroundMesh("Ground", std::move(v), std::move(t));
  // The plane under everything is a box of its own: one slab test rather than two triangles in
  // every cell of the road's grid.
  Object* floor = Object::Create("Floor");
  floor->set_layer(layers::Ground);
  // The box is 1 high and centred 1 below the lowest road point, so its top lies 0.5 under it and
  // does not cover the road. It reaches 200 beyond the bounds on each side: x from -50 to 150
  // gives a width of 600 centred on 50.
  floor->transform().set_position({(lo.x + hi.x) * 0.5f, lo.y - 1.0f, (lo.z + hi.z) * 0.5f});
  floor->AddComponent<engine::BoxCollider>()->size = {hi.x - lo.x + 400.0f, 1.0f, hi.z - lo.z + 400.0f};

  // Ramps: a surface rising from the road to its height, ending in a drop.
  for (const auto& ramp : layout.ramps) {
    std::vector<Vector3> rl, rr, rv;
    std::vector<int> rt;
    // One step for each started metre: a length of 7.5 gives 8 steps and 9 rows. The minimum of 1
    // keeps the division below from dividing by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(ramp.length)));
    for (int i = 0; i <= steps; ++i) {
      const float f = static_cast<float>(i) / steps;
      const float p = ramp.progress + f * ramp.length;
      // The lift grows linearly, so a ramp 2 high has risen 1 at its halfway row.
      const Vector3 lift = engine::Vec3::up * (f * ramp.height);
      rl.push_back(way->ProgressToSidePos(p, -ramp.width * 0.5f) + lift);
      rr.push_back(way->ProgressToSidePos(p, ramp.width * 0.5f) + lift);
    }
    Strip(rl, rr, rv, rt);
    GroundMesh("Ramp", std::move(rv), std::move(rt));
  }

  for (const auto& pk : layout.nitroPickups) {
    Object* o = Object::Create("NitroPickup");
    o->transform().set_position(way->ProgressToSidePos(pk.progress, pk.side));
    auto* pickup = o->AddComponent<NitroPickup>();
    // The trigger volume is a child with its own tag and layer, separate from the pickup object.
    // Raised by 1 and 2 high, its box stands on the pickup's position instead of sinking half into
    // the road.
    Object* trigger = Object::Create("trigger");
    trigger->transform().SetParent(&o->transform(), false);
    trigger->transform().set_localPosition({0.0f, 1.0f, 0.0f});
    trigger->set_tag("NitroPickUp");
    trigger->set_layer(layers::Trigger);
    auto* box = trigger->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {3.0f, 2.0f, 3.0f};
    pickup->trigger = trigger;
    track.pickups.push_back(pickup);
  }
  return track;
}

// Fills the grid row by row, each row one spacing behind the last; a negative slot counts as 0.
// With 2 lanes, slot 3 falls in row 1 and takes the second lane.
std::pair<Vector3, float> Track::StartPose(int slot) const {
  if (!mainWay || layout.startLanes.empty()) return {Vector3(0.0f), 0.0f};
  const int lanes = static_cast<int>(layout.startLanes.size());
  const int row = std::max(0, slot) / lanes;
  float p = layout.startProgress - static_cast<float>(row) * layout.startSpacing;
  // Rows behind the start of a loop wrap to its end: start 5, spacing 10 and row 1 give -5, which
  // becomes 995 on a 1000 m loop.
  if (layout.loop && mainWay->lenght > 0.0f) p = PathCurve::Repeat(p, mainWay->lenght);
  const Vector3 dir = mainWay->ProgressToDir(p);
  // The second value is the heading in degrees about the up axis: 0 looks along +z and 90 along
  // +x.
  return {mainWay->ProgressToSidePos(p, layout.startLanes[static_cast<size_t>(std::max(0, slot) % lanes)]),
          std::atan2(dir.x, dir.z) * engine::Mathf::Rad2Deg};
}

}  // namespace vehicle
