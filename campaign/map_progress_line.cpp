/*
 * Lays a chapter out over one fixed row of map markers. Reset refills stages with every marker,
 * AddLevel then takes some out to serve as level nodes, and UpdateView lights the first `value` of
 * those left. The rotation clip runs on each marker at its own time offset, so the turning travels
 * along the path like a wave.
 */
#include "campaign/map_progress_line.h"

#include <cmath>

namespace campaign {

namespace {

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}

void SetScale(const engine::Ref<engine::Object>& o, float s) {
  if (engine::Object* obj = o.get()) obj->transform().set_localScale(engine::Vector3(s));
}

}  // namespace

MapDummy* MapDummy::Find(const std::string& codeName) {
  if (codeName.empty()) return nullptr;
  for (MapDummy* d : engine::Object::FindObjectsOfType<MapDummy>(true))
    if (d->codeName == codeName) return d;
  return nullptr;
}

engine::Animation* MapDummy::anim() {
  // Set even when nothing is found, so the search runs once; unlockView has to be assigned before
  // the first call.
  if (!looked_) {
    looked_ = true;
    if (engine::Object* view = unlockView.get()) anim_ = view->GetComponent<engine::Animation>();
  }
  return anim_.get();
}

void MapDummy::SetMode(bool lit) {
  SetActive(star, lit);
  SetScale(circleActive, 0.3f);
  SetActive(unlockView, lit);
  SetActive(lockView, !lit);
}

void MapDummy::SetLevel(bool) {
  SetActive(lockView, false);
  SetActive(star, false);
  SetActive(unlockView, true);
  SetScale(circleActive, 0.4f);
}

void MapDummy::ShowStar() {
  SetMode(true);
  if (engine::Animation* a = anim()) a->Play("ShowStar");
}

void MapDummy::StartStarAnim() {
  if (engine::Animation* a = anim()) a->Play(kStarRotate);
}

float MapDummy::GetAnimTime() {
  engine::Animation* a = anim();
  const engine::AnimationState* s = a ? a->GetState(kStarRotate) : nullptr;
  return s ? s->time : 0.0f;
}

void MapDummy::SetAnimTime(float t) {
  engine::Animation* a = anim();
  if (engine::AnimationState* s = a ? a->GetState(kStarRotate) : nullptr) s->time = t;
}

void MapProgressLine::Reset() {
  stages.clear();
  for (auto& d : allStages)
    if (MapDummy* m = d.get()) {
      // Without this, Find could still return a marker by a code name given to it earlier.
      m->codeName.clear();
      stages.push_back(d);
    }
}

void MapProgressLine::AddLevel(int unlockStars, const std::string& codeName) {
  if (unlockStars < 0 || unlockStars >= static_cast<int>(stages.size())) return;
  if (MapDummy* m = stages[unlockStars].get()) {
    m->SetLevel(true);
    m->codeName = codeName;
  }
  // Later positions move down by one, so the next index counts only what is left: AddLevel(0)
  // twice takes the first and then the second marker.
  stages.erase(stages.begin() + unlockStars);
}

void MapProgressLine::AddSecondaryGame(int index, const std::string& codeName) {
  if (index < 0 || index >= static_cast<int>(secondaryGamesStages.size())) return;
  if (MapDummy* m = secondaryGamesStages[index].get()) {
    m->SetLevel(true);
    m->codeName = codeName;
  }
}

void MapProgressLine::UpdateView() {
  if (value == prevValue) return;
  prevValue = value;
  for (size_t k = 0; k < stages.size(); ++k)
    if (MapDummy* m = stages[k].get()) m->SetMode(static_cast<int>(k) < value);
}

void MapProgressLine::AddStar() {
  const int at = value;
  ++value;
  // Raised together with value so that UpdateView sees no change and does not repaint over the
  // ShowStar clip.
  ++prevValue;
  if (at >= 0 && at < static_cast<int>(stages.size()))
    if (MapDummy* m = stages[at].get()) m->ShowStar();
}

void MapProgressLine::StartAnims() {
  for (auto& d : allStages) {
    MapDummy* m = d.get();
    if (!m || !m->star || !m->star->activeSelf()) continue;
    m->StartStarAnim();
    // Index 10 starts at 1 - 0.3 = 0.7.
    m->SetAnimTime(1.0f - std::fmod(static_cast<float>(m->index) * 0.03f, 1.0f));
  }
}

void MapProgressLine::ResyncStarAnims() {
  if (allStages.empty() || !allStages[0]) return;
  const float t0 = allStages[0]->GetAnimTime();
  for (size_t i = 1; i < allStages.size(); ++i) {
    MapDummy* m = allStages[i].get();
    if (!m) continue;
    float t = t0 - 0.03f * static_cast<float>(i);
    // With t0 = 0.1, marker 5 gets 0.1 - 0.15 = -0.05, wrapped to 0.95.
    if (t < 0.0f) t += 1.0f;
    m->StartStarAnim();
    m->SetAnimTime(t);
  }
}

}  // namespace campaign
