/*
 * Builds curves over distance from the path's nodes and answers questions in both directions:
 * progress to position, and position to progress. ForceRefresh must run before positions mean
 * anything; it rebuilds the curves, drops the cached path points and raises the revision. The
 * reverse search picks candidates from a spatial hash of 20 m cells, takes the nearest, scans
 * around it in coarse steps and bisects the best window. The hash is made on the first search and
 * gains a list for each new cell asked about, so searching changes the object.
 */
#include "vehicle/path_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/curve_tangents.h"

namespace vehicle {

using engine::Keyframe;
using engine::Vector3;

namespace {

// Cell index of one coordinate; out-of-range values are pinned instead of overflowing.
int32_t CellIndex(float v) {
  // Rounding up makes cell k cover the values above 20(k-1) up to 20k: 25 falls in cell 2, 20 in
  // cell 1 and -5 in cell 0.
  const float c = std::ceil(v / static_cast<float>(PathCurve::unit));
  // Written as a negated comparison so that NaN is pinned here too; converting it to an integer
  // would be undefined.
  if (!(c > -2.0e9f)) return -2000000000;
  if (c > 2.0e9f) return 2000000000;
  return static_cast<int32_t>(c);
}

float Dist(const Vector3& a, const Vector3& b) { return engine::Vec3::Magnitude(a - b); }

}  // namespace

void PathCurve::ForceRefresh() {
  // The children are gathered once. Nodes added later are not seen until isNodesLoaded is cleared,
  // while moved or edited nodes are read again on every rebuild.
  if (!isNodesLoaded) {
    nodes = gameObject().GetComponentsInChildren<PathNode>(false);
    nodeLen = static_cast<int>(nodes.size());
    isNodesLoaded = true;
    nodeRefs_.assign(nodes.begin(), nodes.end());
    nodeState_.assign(nodes.size(), NodeState{});
  }
  // A node whose object is gone keeps what it held when last read.
  for (size_t i = 0; i < nodes.size(); ++i) {
    PathNode* n = nodeRefs_[i].get();
    nodes[i] = n;
    if (!n) continue;
    n->pos = n->transform().position();
    nodeState_[i] = {n->mode,     n->pos,  n->inTan_x,   n->outTan_x,  n->inTan_y,       n->outTan_y, n->inTan_z,
                     n->outTan_z, n->time, n->metaData1, n->metaData2, n->physicsWeight, n->widthMul, n->extrude};
  }
  std::vector<Keyframe> kx, ky, kz, km1, km2, kw, kwm, ke;
  std::vector<bool> autoXyz, autoWm;
  // Running sum of the straight distances between nodes, used as key time: nodes 30 m and then 40
  // m apart get keys at 0, 30 and 70.
  float d = 0.0f;
  for (size_t i = 0; i < nodeState_.size(); ++i) {
    NodeState* n = &nodeState_[i];
    const Vector3 p = n->pos;
    switch (n->mode) {
      case PathNodeTangentMode::Auto:
        kx.push_back({d, p.x, 0, 0});
        ky.push_back({d, p.y, 0, 0});
        kz.push_back({d, p.z, 0, 0});
        autoXyz.push_back(true);
        break;
      case PathNodeTangentMode::Custom:
        kx.push_back({d, p.x, n->inTan_x, n->outTan_x});
        ky.push_back({d, p.y, n->inTan_y, n->outTan_y});
        kz.push_back({d, p.z, n->inTan_z, n->outTan_z});
        // Writes the computed distance back to the node, so a later switch to CustomTime starts
        // from the place the node already had.
        n->time = d;
        if (nodes[i]) nodes[i]->time = d;
        autoXyz.push_back(false);
        break;
      default:
        // Only the position curves use the node's own time; the metadata, weight, width and
        // extrude keys below stay at the summed distance.
        kx.push_back({n->time, p.x, n->inTan_x, n->outTan_x});
        ky.push_back({n->time, p.y, n->inTan_y, n->outTan_y});
        kz.push_back({n->time, p.z, n->inTan_z, n->outTan_z});
        autoXyz.push_back(false);
        break;
    }
    km1.push_back({d, n->metaData1, 0, 0});
    km2.push_back({d, n->metaData2, 0, 0});
    kw.push_back({d, n->physicsWeight, 0, 0});
    kwm.push_back({d, n->widthMul, 0, 0});
    ke.push_back({d, n->extrude, 0, 0});
    autoWm.push_back(true);
    if (i + 1 < nodeState_.size()) d += Dist(p, nodeState_[i + 1].pos);
  }
  xCurve = engine::MakeCurve(std::move(kx), autoXyz);
  yCurve = engine::MakeCurve(std::move(ky), autoXyz);
  zCurve = engine::MakeCurve(std::move(kz), autoXyz);
  metaDataCurve1 = engine::AnimationCurve(std::move(km1));
  metaDataCurve2 = engine::AnimationCurve(std::move(km2));
  physicsWeightCurve = engine::AnimationCurve(std::move(kw));
  widthMulCurve = engine::MakeCurve(std::move(kwm), autoWm);
  extrudeCurve = engine::MakeCurve(std::move(ke), autoWm);
  // The length is the last key's time, thus the sum of straight node distances unless the last
  // node brings its own time, and not the arc length of the smooth curve.
  lenght = xCurve.length() > 0 ? xCurve.keys().back().time : 0.0f;
  // Both caches hold points measured on the old curves. The spatial hash stays, since it stores
  // progress values and not positions; CellCandidates uses the revision to measure its points
  // anew.
  candidatePos_.clear();
  coarse_.clear();
  ++revision_;
  // Equal key times let PosAt find the segment once for all three axes. Any difference, or an
  // empty curve, sends it to the separate evaluations.
  sharedKeyTimes_ = xCurve.length() > 0 && xCurve.length() == yCurve.length() && xCurve.length() == zCurve.length();
  for (int i = 0; sharedKeyTimes_ && i < xCurve.length(); ++i)
    sharedKeyTimes_ = xCurve.keys()[static_cast<size_t>(i)].time == yCurve.keys()[static_cast<size_t>(i)].time &&
                      xCurve.keys()[static_cast<size_t>(i)].time == zCurve.keys()[static_cast<size_t>(i)].time;
  if (!std::isfinite(lenght) || lenght < 0.0f) lenght = 0.0f;
}

namespace {

// The x, y and z values on the segment ending at key `hi`, each as its curve evaluates it; the
// curves share their key times, so the segment's weights serve all three.
Vector3 EvaluateSegment(const std::vector<Keyframe>* keys[3], size_t hi, float time) {
  const Keyframe& t1 = (*keys[0])[hi];
  const Keyframe& t0 = (*keys[0])[hi - 1];
  const float dt = t1.time - t0.time;
  Vector3 out;
  // Two keys at the same time leave no span to divide by, so the later key's value is taken.
  if (dt <= 0.0f) {
    for (int a = 0; a < 3; ++a) out[a] = (*keys[a])[hi].value;
    return out;
  }
  // Cubic Hermite weights. Halfway, at t = 0.5, both values weigh 0.5 and the tangents 0.125 and
  // -0.125, so flat tangents give the plain average.
  const float t = (time - t0.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  for (int a = 0; a < 3; ++a) {
    const Keyframe& k0 = (*keys[a])[hi - 1];
    const Keyframe& k1 = (*keys[a])[hi];
    const float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
    // An infinite tangent marks a step: the earlier key's value holds over the whole segment.
    out[a] =
        !std::isfinite(m0) || !std::isfinite(m1) ? k0.value : h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
  }
  return out;
}

}  // namespace

Vector3 PathCurve::ProgressToPos(float p) const {
  size_t hint = 0;
  return PosAt(p, hint);
}

Vector3 PathCurve::PosAt(float p, size_t& hint) const {
  if (!sharedKeyTimes_) return {xCurve.Evaluate(p), yCurve.Evaluate(p), zCurve.Evaluate(p)};
  // The three curves share their key times: one search finds the segment for all of them.
  const auto& kx = xCurve.keys();
  // The negated test also sends NaN to the first key. Past this and the next check p lies strictly
  // inside the keys, so the search below returns an index of at least 1 and key hi - 1 exists.
  if (kx.size() == 1 || !(p > kx.front().time))
    return {kx.front().value, yCurve.keys().front().value, zCurve.keys().front().value};
  if (p >= kx.back().time) return {kx.back().value, yCurve.keys().back().value, zCurve.keys().back().value};
  // The segment of the previous lookup first: the first key after p is the same when p lies in it.
  size_t hi = hint;
  // A hint of 0 means no earlier lookup. The bounds are tested before the keys are read, because a
  // hint may come from anywhere.
  if (hi == 0 || hi >= kx.size() || !(kx[hi - 1].time <= p && p < kx[hi].time))
    hint = hi = static_cast<size_t>(
        std::upper_bound(kx.begin(), kx.end(), p, [](float t, const Keyframe& k) { return t < k.time; }) - kx.begin());
  const std::vector<Keyframe>* keys[3] = {&kx, &yCurve.keys(), &zCurve.keys()};
  return EvaluateSegment(keys, hi, p);
}

Vector3 PathCurve::ProgressToDir(float p) const {
  return engine::Vec3::Normalized(ProgressToPos(p + 0.02f) - ProgressToPos(p));
}

Vector3 PathCurve::ProgressToSidePos(float p, float side) const {
  const Vector3 P = ProgressToPos(p);
  // Both forms point backwards along the path; near the end the step is taken from behind, since
  // there is no path left ahead. On a path along +z the cross product with up gives +x for a
  // positive side.
  const Vector3 v = p + 0.01f < lenght ? P - ProgressToPos(p + 0.01f) : ProgressToPos(p - 0.01f) - P;
  const Vector3 n = engine::Vec3::Cross(engine::Vec3::Normalized(v), engine::Vec3::up);
  return P + side * n;
}

// Packs three cell indices, each shifted by 9999, into decimal fields: (1, 2, 3) becomes 10000,
// 10001 and 10002, and so 100001000110002. Distinct cells keep distinct keys while no field is
// negative or spills into the next.
uint64_t PathCurve::PosToIndex(int x, int y, int z) {
  // The y term is formed in 32-bit arithmetic (wrapping) and then widened with its sign.
  const int32_t yTerm = static_cast<int32_t>(static_cast<uint32_t>(y + 9999) * 100000u);
  return static_cast<uint64_t>(static_cast<int64_t>(x) + 9999) * 10000000000ull +
         static_cast<uint64_t>(static_cast<int64_t>(yTerm)) + static_cast<uint64_t>(static_cast<int64_t>(z) + 9999);
}

// Reads the fields back as cell indices, not metres: 100001000110002 gives 1, 2 and 3. It undoes
// PosToIndex only while the shifted indices are not negative, z stays within five digits and the y
// term has not wrapped.
Vector3 PathCurve::IndexToPos(uint64_t index) {
  return {static_cast<float>(static_cast<int64_t>(index / 10000000000ull) - 9999),
          static_cast<float>(static_cast<int64_t>((index % 10000000000ull) / 100000ull) - 9999),
          static_cast<float>(static_cast<int64_t>(index % 100000ull) - 9999)};
}

uint64_t PathCurve::CellKey(const Vector3& p) { return PosToIndex(CellIndex(p.x), CellIndex(p.y), CellIndex(p.z)); }

float PathCurve::Repeat(float v, float l) {
  if (v >= 0.0f && v < l) return v;  // what the remainder gives, without computing it
  // The remainder keeps the sign of v, so with l = 100 a value of 250 gives 50, and -3 stays -3
  // until l is added to make 97.
  float r = std::fmod(v, l);
  if (v < 0.0f) r += l;
  // A value just below 0 (or a negative multiple of l) would land on l itself.
  if (r >= l) r -= l;
  return r;
}

void PathCurve::InitClusteing() {
  ForceRefresh();
  isInitClustering = true;
  _posToProgressClustering.clear();
  std::vector<float> selected;
  uint64_t prevKey = std::numeric_limits<uint64_t>::max();  // no cell yet
  float prev = 0.0f;
  // Walks the path in 10 cm steps. The second condition ends the loop should b grow so large that
  // adding 0.1 no longer changes it.
  for (float b = 0.0f; b < lenght && b + 0.1f > b; b += 0.1f) {
    const uint64_t k = CellKey(ProgressToPos(b));
    if (k != prevKey) {
      // Each crossing stores two values: the last progress in the cell being left and the first in
      // the one entered. The very first sample has no cell behind it.
      if (prevKey != std::numeric_limits<uint64_t>::max()) {
        _posToProgressClustering[prevKey].push_back(prev);
        selected.push_back(prev);
      }
      _posToProgressClustering[k].push_back(b);
      selected.push_back(b);
    }
    prevKey = k;
    prev = b;
  }
  _selectedProgress = std::move(selected);
  _selectedProgressLength = static_cast<int>(_selectedProgress.size());
  selectedPos_.clear();
  selectedRevision_ = revision_;
  std::vector<uint64_t> keys;
  for (float s : _selectedProgress) {
    selectedPos_.push_back(ProgressToPos(s));
    keys.push_back(CellKey(selectedPos_.back()));
  }
  const size_t n = _selectedProgress.size();
  // Adds other stretches of track that pass close by, as in a hairpin, so a position near a cell's
  // border can still find them. Points at progress 100 and 180 that lie 20 m apart in different
  // cells list each other: 80 is over 40 and 20 is under 26. Every pair is compared, so the cost
  // grows with the square of the selected values.
  for (size_t i = 0; i < n; ++i) {
    std::vector<float>& list = _posToProgressClustering[keys[i]];
    for (size_t j = 0; j < n; ++j) {
      const float sj = _selectedProgress[j];
      if (std::fabs(_selectedProgress[i] - sj) <= 40.0f) continue;
      if (std::find(list.begin(), list.end(), sj) != list.end()) continue;
      if (keys[j] == keys[i]) continue;
      if (Dist(selectedPos_[i], selectedPos_[j]) < 26.0f) list.push_back(sj);
    }
  }
}

float PathCurve::PosToProgress(const Vector3& pos) {
  if (!isInitClustering) InitClusteing();
  // Without a length there is nothing to wrap by, and a position that is not finite has no nearest
  // point.
  if (!(lenght > 0.0f) || !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return 0.0f;
  const uint64_t key = CellKey(pos);
  const std::vector<float>& L = CellCandidates(pos, key);
  // Everything up to the bisection depends on the cell and its candidates only: the path points
  // it measures are computed once and kept (the curves do not change while they are kept).
  const float c = NearestCandidate(pos, key, L);
  return Bisect(pos, CoarseScanAround(c));
}

const std::vector<float>& PathCurve::CellCandidates(const Vector3& pos, uint64_t key) {
  auto it = _posToProgressClustering.find(key);
  if (it != _posToProgressClustering.end()) return it->second;
  // The hash keeps its progress values, but a new cell measures them on the path as it is now.
  if (selectedRevision_ != revision_) {
    for (size_t i = 0; i < _selectedProgress.size(); ++i) selectedPos_[i] = ProgressToPos(_selectedProgress[i]);
    selectedRevision_ = revision_;
  }
  std::vector<float> list;
  // The corner is the cell's upper one, because indices round up: x = 25 measures from 40. Using
  // the corner and not the position makes the list valid for every later position in the cell.
  const Vector3 corner(static_cast<float>(CellIndex(pos.x) * unit), static_cast<float>(CellIndex(pos.y) * unit),
                       static_cast<float>(CellIndex(pos.z) * unit));
  float nearest = 0.0f, nearestDist = std::numeric_limits<float>::max();
  bool any = false;
  for (size_t i = 0; i < _selectedProgress.size(); ++i) {
    const float dist = Dist(corner, selectedPos_[i]);
    if (dist < 30.0f) list.push_back(_selectedProgress[i]);
    if (dist < nearestDist) {
      nearestDist = dist;
      nearest = _selectedProgress[i];
      any = true;
    }
  }
  // The list must never be empty, since NearestCandidate reads its front. Far from the path it
  // holds the single nearest value.
  if (list.empty()) list.push_back(any ? nearest : 0.0f);
  // References into an unordered_map survive later insertions, so the caller may keep using the
  // list while further cells are added.
  return _posToProgressClustering.emplace(key, std::move(list)).first->second;
}

float PathCurve::NearestCandidate(const Vector3& pos, uint64_t key, const std::vector<float>& L) {
  float c = L.front();
  if (L.size() == 1) return c;
  std::vector<Vector3>& at = candidatePos_[key];
  // A new cell, or one cleared by a rebuild, has no points yet and is measured here once.
  if (at.size() != L.size()) {
    at.clear();
    for (float s : L) at.push_back(ProgressToPos(s));
  }
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < L.size(); ++i) {
    const float dist = Dist(pos, at[i]);
    if (dist < best) {
      best = dist;
      c = L[i];
    }
  }
  return c;
}

const PathCurve::CoarseScan& PathCurve::CoarseScanAround(float c) {
  // The scan is keyed by the float's exact bits, so each stored candidate finds its own samples
  // again without rounding.
  uint32_t cBits;
  std::memcpy(&cBits, &c, sizeof cBits);
  // The samples lie elsewhere on a closed lap than on an open path, so a change of loop makes the
  // kept scans wrong.
  if (coarseLoop_ != loop) {
    coarse_.clear();
    coarseLoop_ = loop;
  }
  CoarseScan& scan = coarse_[cBits];
  if (scan.count != 0) return scan;
  // Fifteen samples from c - 30 to c + 26 in steps of 4; for c = 100 they run from 70 to 126. The
  // count also guards the fixed arrays against rounding of e.
  for (float e = c - 30.0f; e < c + 30.0f && scan.count < 15; e += 4.0f, ++scan.count) {
    const int i = scan.count;
    scan.e[i] = e;
    // A closed lap continues past its line. An open path holds its end points beyond its ends,
    // where the first of the equal samples would win and put the search window 24 to 36 m
    // away from a position just past the start: the window is kept on the path instead.
    const float inside = loop ? e : std::clamp(e, 0.0f, lenght);
    scan.e[i] = inside;
    scan.at[i] = ProgressToPos(loop ? Repeat(e, lenght) : e);
    scan.lo[i] = ProgressToPos(Repeat(inside - 6.0f, lenght));
    scan.hi[i] = ProgressToPos(Repeat(inside + 6.0f, lenght));
  }
  return scan;
}

float PathCurve::Bisect(const Vector3& pos, const CoarseScan& scan) {
  int bestI = 0;
  float bestDist = std::numeric_limits<float>::max();
  for (int i = 0; i < scan.count; ++i) {
    const float dist = Dist(pos, scan.at[i]);
    if (dist < bestDist) {
      bestDist = dist;
      bestI = i;
    }
  }
  const float bestE = scan.e[bestI];
  // The window is 12 m wide with the best sample in its middle. Its ends stay unwrapped so that lo
  // remains below hi across the lap line: a sample at 2 gives -4 to 8.
  float lo = bestE - 6.0f, hi = bestE + 6.0f;
  float dLo = Dist(pos, scan.lo[bestI]);
  float dHi = Dist(pos, scan.hi[bestI]);
  float mid = (lo + hi) * 0.5f;
  // Successive middles tend to fall in the same curve segment, so the hint saves most key
  // searches.
  size_t hint = 0;
  for (int round = 0; std::fabs(hi - lo) >= 0.07f; ++round) {
    if (round >= 100) return mid;
    const float dMid = Dist(pos, PosAt(Repeat(mid, lenght), hint));
    // The farther end gives way to the middle. Eight halvings take the window from 12 m to about
    // 0.047 m, below the 0.07 limit.
    if (dLo >= dHi) {
      lo = mid;
      dLo = dMid;
    } else {
      hi = mid;
      dHi = dMid;
    }
    mid = (lo + hi) * 0.5f;
  }
  // The middle may lie outside the path's range when the window crosses the lap line.
  return Repeat(mid, lenght);
}

WayPointData PathCurve::GetPointData(const Vector3& pos) {
  const float progress = PosToProgress(pos);
  const Vector3 d = pos - ProgressToPos(progress);
  // For a path along +z, a position at -x gives a positive y in the cross product, hence positive
  // to the left. The distance includes height: 3 m aside and 4 m above gives 5.
  const float extrude =
      engine::Mathf::Sign(engine::Vec3::Cross(d, ProgressToDir(progress)).y) * engine::Vec3::Magnitude(d);
  return {extrude, progress};
}

Vector3 PathCurve::GetWayPoint(const WayPointData& data) const {
  // Direction cross up points left, which matches the sign GetPointData gives.
  return ProgressToPos(data.progress) +
         data.extrude * engine::Vec3::Cross(ProgressToDir(data.progress), engine::Vec3::up);
}

Vector3 PathCurve::GetAvgPoints() const {
  Vector3 sum(0.0f);
  // With a length of 200 the samples stand at 0, 20 and so on up to 180, so the end point is not
  // among them.
  for (int i = 0; i < 10; ++i) sum += ProgressToPos(lenght * 0.1f * static_cast<float>(i));
  return {(sum.x + sum.z) / 10.0f, sum.y / 10.0f, 0.0f};
}

}  // namespace vehicle
