/*
 * Records a car's drive as ten curves over time and plays it back. In Record mode Craft samples
 * the car into its holder's CraftData; in Play mode it starts at the time PosToTime finds for the
 * car's first position and feeds the curves back to the car in each physics step. PosToTime
 * searches a tree of boxes that is built on demand and cached in the data. CraftDataHolder::Load
 * reads a drive through FromJson, the counterpart of ToJson, while Serialize writes a flat list of
 * values.
 */
#include "race/craft_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/util_old.h"
#include "engine/curve_tangents.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "vehicle/car.h"

namespace race {

namespace CurveUtil {

// Appends a key and gives it the automatic slope on both sides. The last key is taken to be the
// new one, so callers must add keys in rising time; earlier keys keep the tangents they were
// given.
void AddLSmoothKey(engine::AnimationCurve& curve, float time, float value) {
  curve.AddKey(time, value);
  auto& keys = curve.keys();
  const float slope = engine::AutoTangent(keys, keys.size() - 1);
  keys.back().inTangent = keys.back().outTangent = slope;
}

}  // namespace CurveUtil

// --- the drive ---

engine::AnimationCurve* CraftData::Curve(size_t i) {
  // The order must match kCurveNames, because Serialize, ToJson and FromJson pair curves and names
  // by index.
  engine::AnimationCurve* all[] = {&posX, &posY,  &posZ,  &forwardVelocity, &rotate,
                                   &move, &steer, &drift, &brake,           &nitro};
  return i < 10 ? all[i] : nullptr;
}

const engine::AnimationCurve* CraftData::Curve(size_t i) const { return const_cast<CraftData*>(this)->Curve(i); }

void CraftData::SetPosition(const engine::Vector3& p, float time) {
  CurveUtil::AddLSmoothKey(posX, time, p.x);
  CurveUtil::AddLSmoothKey(posY, time, p.y);
  CurveUtil::AddLSmoothKey(posZ, time, p.z);
}

// Unwraps the heading so that the curve never interpolates the long way round. Going from 350 to
// 10, the difference of 340 exceeds 40, offsetRot grows by 360 and the key holds 370; going back
// to 350 takes the 360 off again. A step of more than 40 degrees between two calls therefore
// counts as a wrap.
void CraftData::SetRotation(float heading, float time) {
  if (lastYRot - heading > 40.0f) offsetRot += 360.0f;
  if (lastYRot - heading < -40.0f) offsetRot -= 360.0f;
  lastYRot = heading;
  CurveUtil::AddLSmoothKey(rotate, time, offsetRot + heading);
}

void CraftData::Clear() {
  for (size_t i = 0; i < 10; ++i) *Curve(i) = engine::AnimationCurve();
  offsetRot = 0.0f;
  // No key count equals this value, so the next PosToTime on a refilled drive rebuilds its index.
  indexedKeys_ = static_cast<size_t>(-1);
}

namespace {

// The stride keeps the number of sampled keys at or below kMaxPosToTimeKeys; drives with fewer
// keys than that are sampled in full.
int SampleStep(int n) { return n / CraftData::kMaxPosToTimeKeys + 1; }

// The index penalty favours the earlier pass when a drive crosses the same spot twice: at equal
// distance, key 50 adds 0.5 and key 900 adds 9.0, so key 50 wins.
float KeyScore(const engine::Vector3& v, const engine::Vector3& key, int index) {
  return engine::Vec3::Distance(v, key) + 0.01f * static_cast<float>(index);
}

// Each axis adds only the part that lies outside the box, so a point inside has distance 0. No
// point in the box can be nearer than this.
float BoxDistance(const engine::Vector3& v, const engine::Vector3& lo, const engine::Vector3& hi) {
  const float dx = std::max({lo.x - v.x, 0.0f, v.x - hi.x});
  const float dy = std::max({lo.y - v.y, 0.0f, v.y - hi.y});
  const float dz = std::max({lo.z - v.z, 0.0f, v.z - hi.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The plain linear form of PosToTime: it scores the same sampled keys, and on a tie the earlier
// one stays. The result is -1 when no key scores below 10000.
float CraftData::PosToTimeScan(const engine::Vector3& v) const {
  const int n = posX.length();
  const int step = SampleStep(n);
  float best = 10000.0f, result = -1.0f;
  const auto& xs = posX.keys();
  const auto& ys = posY.keys();
  const auto& zs = posZ.keys();
  for (int i = 0; i < n; i += step) {
    const size_t k = static_cast<size_t>(i);
    const engine::Vector3 key(xs[k].value, k < ys.size() ? ys[k].value : 0.0f, k < zs.size() ? zs[k].value : 0.0f);
    const float score = KeyScore(v, key, i);
    if (score < best) best = score, result = xs[k].time;
  }
  return result;
}

// Builds a binary tree in an array: the root is node 1, the children of j are 2j and 2j + 1, and
// the leaves start at leaves_. Five samples give 8 leaves in nodes 8 to 15, the last three of them
// empty. It writes cached members although it is const, so concurrent calls on one object need a
// lock.
void CraftData::BuildIndex() const {
  const int n = posX.length();
  const int step = SampleStep(n);
  const auto& xs = posX.keys();
  const auto& ys = posY.keys();
  const auto& zs = posZ.keys();
  leafKey_.clear();
  for (int i = 0; i < n; i += step) leafKey_.push_back(i);
  leaves_ = 1;
  while (leaves_ < static_cast<int>(leafKey_.size())) leaves_ *= 2;
  tree_.assign(static_cast<size_t>(2 * leaves_), Node{});
  const float inf = std::numeric_limits<float>::infinity();
  for (int j = 0; j < leaves_; ++j) {
    Node& leaf = tree_[static_cast<size_t>(leaves_ + j)];
    if (j < static_cast<int>(leafKey_.size())) {
      const size_t k = static_cast<size_t>(leafKey_[static_cast<size_t>(j)]);
      const engine::Vector3 p(xs[k].value, k < ys.size() ? ys[k].value : 0.0f, k < zs.size() ? zs[k].value : 0.0f);
      leaf = {p, p, leafKey_[static_cast<size_t>(j)]};
    } else {
      // The inverted infinite box leaves the min and max of its parent unchanged, and the index n
      // marks it as holding no key.
      leaf = {engine::Vector3(inf), engine::Vector3(-inf), n};  // empty: never reached
    }
  }
  // Running downward has both children ready before their parent. first becomes the lowest key
  // index below the node, which the search needs for its bound.
  for (int j = leaves_ - 1; j >= 1; --j) {
    const Node& l = tree_[static_cast<size_t>(2 * j)];
    const Node& r = tree_[static_cast<size_t>(2 * j + 1)];
    tree_[static_cast<size_t>(j)] = {glm::min(l.lo, r.lo), glm::max(l.hi, r.hi), std::min(l.first, r.first)};
  }
  // The key count and buffer address are what PosToTime compares to see whether the index still
  // fits posX.
  indexedKeys_ = xs.size();
  indexedData_ = xs.data();
}

float CraftData::PosToTime(const engine::Vector3& v) const {
  examined_ = 0;
  const int n = posX.length();
  if (n == 0) return -1.0f;
  const auto& xs = posX.keys();
  // The stamp covers posX alone, so curves of unequal length are indexed anew on each call.
  if (indexedKeys_ != xs.size() || indexedData_ != xs.data() || posY.length() != n || posZ.length() != n) BuildIndex();
  // Best first over the boxes; a box's bound is its distance plus its lowest index's penalty,
  // so the search ends once no box can beat the best (score, index) pair found.
  float best = 10000.0f;
  int bestKey = -1;
  using Entry = std::pair<float, int>;  // bound, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  auto bound = [&](int node) {
    const Node& b = tree_[static_cast<size_t>(node)];
    // A lower limit for the scores below the node: a box 3 units away whose lowest key is 100
    // cannot hold a score under 3 + 1 = 4.
    return BoxDistance(v, b.lo, b.hi) + 0.01f * static_cast<float>(b.first);
  };
  open.push({bound(1), 1});
  while (!open.empty()) {
    const auto [lower, node] = open.top();
    open.pop();
    // The smallest bound comes off the queue first, so the rest cannot do better. An equal bound
    // is still opened, since it may hide a tie with a lower index.
    if (lower > best) break;
    if (node >= leaves_) {
      const Node& leaf = tree_[static_cast<size_t>(node)];
      if (leaf.first >= n) continue;
      ++examined_;
      const float score = KeyScore(v, leaf.lo, leaf.first);
      // On equal scores the lower index wins, as in PosToTimeScan, whatever order the leaves come
      // off the queue.
      if (score < best || (score == best && bestKey >= 0 && leaf.first < bestKey)) best = score, bestKey = leaf.first;
      continue;
    }
    for (int child : {2 * node, 2 * node + 1})
      if (tree_[static_cast<size_t>(child)].first < n) {
        const float b = bound(child);
        if (!(b > best)) open.push({b, child});
      }
  }
  return bestKey < 0 ? -1.0f : xs[static_cast<size_t>(bestKey)].time;
}

// --- stored and serialised forms ---

std::vector<uint8_t> CraftData::Serialize(float dt) const {
  FloatChannelList list;
  list.dt = dt;
  for (size_t i = 0; i < 10; ++i) {
    FloadChannel c;
    c.name = kCurveNames[i];
    // Key times are not written; dt is the only timing a reader gets, so it should be the spacing
    // of the keys.
    for (const auto& k : Curve(i)->keys()) c.data.push_back(k.value);
    list.channels.push_back(std::move(c));
  }
  return *Velmo::Core::Util_old::SerializeToByteArray(&list);
}

// Deserialize reads these fields in the same order and widths, so both must change together.
void FloatChannelList::Serialize(Velmo::Core::ByteWriter& w) const {
  w.WriteFloat(dt);
  w.WriteInt32(static_cast<int32_t>(channels.size()));
  for (const auto& c : channels) {
    w.WriteText(c.name);
    w.WriteInt32(static_cast<int32_t>(c.data.size()));
    for (float f : c.data) w.WriteFloat(f);
  }
}

FloatChannelList FloatChannelList::Deserialize(Velmo::Core::ByteReader& r) {
  FloatChannelList list;
  list.dt = r.ReadFloat();
  const int32_t count = r.ReadInt32();
  // Both counts are checked against the bytes left before they drive a loop or a reserve. With 100
  // bytes left, at most 25 floats can follow. A bad count throws, so callers must be ready to
  // catch.
  if (count < 0 || static_cast<size_t>(count) > r.Remaining()) throw std::runtime_error("bad channel count");
  for (int32_t i = 0; i < count; ++i) {
    FloadChannel c;
    c.name = r.ReadText();
    const int32_t values = r.ReadInt32();
    if (values < 0 || static_cast<size_t>(values) > r.Remaining() / 4) throw std::runtime_error("bad value count");
    c.data.reserve(static_cast<size_t>(values));
    for (int32_t k = 0; k < values; ++k) c.data.push_back(r.ReadFloat());
    list.channels.push_back(std::move(c));
  }
  return list;
}

nlohmann::json CraftData::ToJson() const {
  nlohmann::json curves = nlohmann::json::object();
  for (size_t i = 0; i < 10; ++i) {
    nlohmann::json keys = nlohmann::json::array();
    // Tangents are not stored; FromJson works them out again as it adds the keys.
    for (const auto& k : Curve(i)->keys()) keys.push_back({k.time, k.value});
    curves[kCurveNames[i]] = std::move(keys);
  }
  return {{"recordFrameRate", recordFrameRate}, {"curves", std::move(curves)}};
}

std::optional<CraftData> CraftData::FromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<CraftData> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!j.is_object()) return fail("a drive is a JSON object");
  CraftData d;
  if (const auto r = j.find("recordFrameRate"); r != j.end()) {
    // The range is tested as a 64-bit number, before the value is narrowed to int.
    if (!r->is_number_integer() || r->get<int64_t>() < 1 || r->get<int64_t>() > 1000)
      return fail("\"recordFrameRate\" is not a whole number from 1 to 1000");
    d.recordFrameRate = r->get<int>();
  }
  const auto curves = j.find("curves");
  if (curves == j.end() || !curves->is_object()) return fail("no \"curves\" object");
  for (size_t i = 0; i < 10; ++i) {
    const char* name = kCurveNames[i];
    const auto c = curves->find(name);
    if (c == curves->end()) continue;  // an empty curve
    if (!c->is_array()) return fail(std::string("curve \"") + name + "\" is not an array");
    if (c->size() > kMaxKeys) return fail(std::string("curve \"") + name + "\" has too many keys");
    float last = 0.0f;
    bool first = true;
    for (const auto& key : *c) {
      if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
        return fail(std::string("curve \"") + name + "\": a key is not [time, value]");
      const double t = key[0].get<double>(), value = key[1].get<double>();
      if (!std::isfinite(t) || !std::isfinite(value) || std::fabs(t) > 1e7 || std::fabs(value) > 1e7)
        return fail(std::string("curve \"") + name + "\": a key is not a finite number");
      const float ft = static_cast<float>(t);
      // The order is tested after narrowing, because two different doubles can become one float:
      // 1000.00001 and 1000.00002 both turn into 1000.
      if (!first && !(ft > last)) return fail(std::string("curve \"") + name + "\": key times do not rise");
      first = false;
      last = ft;
      // Rotation values go in directly and not through SetRotation, because ToJson wrote them
      // already unwrapped.
      CurveUtil::AddLSmoothKey(*d.Curve(i), ft, static_cast<float>(value));
    }
  }
  return d;
}

bool CraftDataHolder::Load(const std::string& name) {
  const auto text = engine::Resources::LoadText(name);
  if (!text) {
    engine::Log::Error("Drive \"" + name + "\": not in the content");
    return false;
  }
  if (text->size() > CraftData::kMaxBytes) {
    engine::Log::Error("Drive \"" + name + "\": too large");
    return false;
  }
  // With exceptions off, bad text gives a discarded value, and why keeps its first wording.
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  std::string why = "not JSON";
  auto drive = j.is_discarded() ? std::nullopt : CraftData::FromJson(j, &why);
  if (!drive) {
    engine::Log::Error("Drive \"" + name + "\" refused: " + why);
    return false;
  }
  // The held drive is replaced only here, so a failed load leaves the previous one in place.
  data = std::move(*drive);
  return true;
}

// --- the player and recorder on a car ---

void Craft::Awake() {
  car = GetComponent<vehicle::Car>();
  startW = 0.0f;
  // Play looks this position up in the drive, and Apply blends away from it.
  firstPos = transform().position();
}

void Craft::Record() {
  if (!holder) {
    engine::Object* o = engine::Object::Create("NEW_CRAFT_DATA");
    holder = o->AddComponent<CraftDataHolder>();
  }
  mode = CraftMode::Record;
  time = 0.0f;
  startW = 0.0f;
  holder->data.Clear();
}

void Craft::Stop() {
  time = 0.0f;
  mode = CraftMode::Stop;
  startW = 0.0f;
}

void Craft::Play() {
  CraftDataHolder* h = holder.get();
  if (!h) return;
  // An empty drive gives -1 here, as does one whose keys all score 10000 or more.
  time = h->data.PosToTime(firstPos);
  mode = CraftMode::Play;
}

void Craft::Play(CraftDataHolder* h) {
  holder = h;
  Play();
}

void Craft::Apply(const CraftData& data, float t, float w) {
  vehicle::Car* c = car.get();
  w = std::clamp(w, 0.0f, 1.0f);
  // Only the position is blended; the heading and inputs come straight from the drive. With
  // firstPos at 0 and a recorded position of 8 on one axis, a w of 0.25 puts the car at 2.
  c->SetPosition(firstPos + w * (data.GetPosition(t) - firstPos));
  c->SetRotation(data.GetRotation(t));
  c->SetInputMove(data.GetMove(t));
  c->SetInputSteer(data.GetSteer(t));
  c->SetInputBrake(data.GetBrake(t));
  c->SetInputDrift(data.GetDrift(t));
  if (c->canMove) c->SetInputNitro(data.GetNitro(t));
}

void Craft::FixedUpdate() {
  vehicle::Car* c = car.get();
  CraftDataHolder* h = holder.get();
  if (!c || !h) return;
  const float dt = engine::Time::fixedDeltaTime();
  switch (mode) {
    case CraftMode::ControledByAI: time += dt * startW; break;
    case CraftMode::Play:
      // startW scales the clock as well as the blend, so playback starts from rest: in the first
      // step it is 0, and the car stays at firstPos.
      time += dt * speed * startW;
      Apply(h->data, time, startW);
      break;
    case CraftMode::Record: {
      time += dt;
      a += dt;
      // The remainder is dropped at each key. At 20 keys per second and a step of 0.02 s, the
      // third step reaches 0.06 > 0.05, so keys fall 0.06 s apart, each stored with its actual
      // time.
      if (a > 1.0f / static_cast<float>(h->data.recordFrameRate)) {
        CraftData& d = h->data;
        d.SetPosition(c->GetPosition(), time);
        d.SetRotation(c->GetRotation(), time);
        d.SetMove(c->GetInputMove(), time);
        d.SetSteer(c->GetInputSteer(), time);
        d.SetDrift(c->GetInputDrift(), time);
        d.SetBrake(c->GetInputBrake(), time);
        d.SetNitro(c->GetInputNitro(), time);
        a = 0.0f;
      }
      break;
    }
    case CraftMode::Stop: break;
  }
  // Each step closes a fixed share of the gap to 1: with dt at 0.02 that is 0.8 percent, giving
  // 0.008, then about 0.016. Other modes reset it, so the next playback eases in again.
  if (mode == CraftMode::Play || mode == CraftMode::ControledByAI)
    startW = engine::Mathf::Lerp(startW, 1.0f, 0.4f * dt);
  else
    startW = 0.0f;
}

}  // namespace race
