/*
 * Keeps the tappable nodes and the pointer arrow over their map markers and turns presses into
 * taps. The marker and the UI camera are looked up once at the start, LateUpdate carries the
 * marker's position from the main camera to the UI camera, and the mouse handlers tell drag from
 * tap before calling OnTap. A tap on an unlocked node goes on to StoryMenu. codeName must be set
 * before Init or Start, since the marker is found by it.
 */
#include "campaign/map_mapper.h"

#include <cmath>

#include "campaign/story_menu.h"
#include "engine/input.h"
#include "ui/menu_sound_manager.h"
#include "ui/toast_manager.h"

namespace campaign {

namespace {

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}

engine::Camera* FindUICamera() {
  engine::Object* o = engine::Object::FindWithTag("UICamera");
  return o ? o->GetComponent<engine::Camera>() : nullptr;
}

// The point over a marker of the map, in the interface's world space (depth 0).
void Follow(engine::Transform& self, const MapDummy* dummy, engine::Camera* ui) {
  engine::Camera* main = engine::Camera::main();
  if (!dummy || !ui || !main) return;
  // Viewport coordinates are relative to the screen area, so a point can pass through them from
  // one camera to the other.
  engine::Vector3 viewport = main->WorldToViewportPoint(dummy->transform().position());
  engine::Vector3 p = ui->ViewportToWorldPoint(viewport);
  p.z = 0.0f;
  self.set_position(p);
}

void Click() {
  if (ui::MenuSoundManager* s = ui::MenuSoundManager::p()) s->PlayClick(3);
}

}  // namespace

// --- the shared node ---

void MapNode::Init() {
  dummy = MapDummy::Find(codeName);
  UICamera = FindUICamera();
}

// The count is ignored; the label is just emptied.
void MapNode::SetUnlockStars(int) {
  if (engine::TextMesh* t = stars.get()) t->text.clear();
}

void MapNode::LateUpdate() { Follow(transform(), dummy.get(), UICamera.get()); }

engine::Vector3 MapNode::PointerWorld() {
  // Tries again when Init found no camera. Without one, pixel coordinates are returned.
  if (!UICamera) UICamera = FindUICamera();
  engine::Camera* cam = UICamera.get();
  return cam ? cam->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Input::mousePosition();
}

void MapNode::OnMouseDown() {
  oldDragPos = dragPos = PointerWorld();
  dis = 0.0f;
}

void MapNode::OnMouseDrag() {
  dragPos = PointerWorld();
  // Adds up the path, not the distance from the start: 0.06 right and 0.06 back makes 0.12, over
  // the 0.1 limit. Vertical movement does not count.
  dis += std::fabs(dragPos.x - oldDragPos.x);
  if (dis > kDragLimit) dragged = true;
  oldDragPos = dragPos;
}

void MapNode::OnMouseUp() {
  if (dragged) {
    dragged = false;
    return;
  }
  OnTap();
}

// --- level node ---

void MapMapper::Init() {
  MapNode::Init();
  anim = GetComponent<engine::Animation>();
}

void MapMapper::SetUnlocked(int s, bool isNew) {
  isUnlock = true;
  SetActive(unlockView, true);
  SetActive(lockView, false);
  SetActive(newBadget, isNew);
  UpdateStars(s);
  // Must follow UpdateStars, which can switch the boxes on.
  if (isNew)
    for (auto& cb : starsCB)
      if (cb) cb->gameObject().SetActive(false);
}

void MapMapper::UpdateStars(int s) {
  earnedStars = s;
  // Five stars swap the row of boxes for the single star5 view. Below that, box k is ticked when k
  // is under s, so 3 ticks boxes 0 to 2.
  const bool all = s > 4;
  SetActive(star5, all);
  for (size_t k = 0; k < starsCB.size(); ++k) {
    ui::CheckBox* cb = starsCB[k].get();
    if (!cb) continue;
    cb->gameObject().SetActive(!all);
    if (!all) cb->SetValue(static_cast<int>(k) < s);
  }
}

void MapMapper::SetCharachter(const std::string& sprite) {
  const auto picture = engine::Sprites::Load(sprite);
  // Both views get the picture, so it is there before and after unlocking; a missing child is
  // skipped.
  for (const char* view : {"gameDisable", "gameEnable"}) {
    engine::Transform* v = transform().Find(view);
    if (!v) continue;
    if (engine::Transform* d = v->Find("default")) d->gameObject().SetActive(false);
    if (engine::Transform* c = v->Find("CharachterView")) {
      c->gameObject().SetActive(true);
      if (engine::Transform* r = c->Find("charachter"))
        if (auto* sr = r->gameObject().GetComponent<engine::SpriteRenderer>()) sr->sprite = picture;
    }
  }
}

void MapMapper::SetLockToUnlock() {
  if (isUnlock) return;
  SetActive(star5, false);
  isUnlock = true;
  SetActive(unlockView, true);
  // Both views are on as the clip starts, unlike SetUnlocked, which hides the lock at once.
  SetActive(lockView, true);
  if (engine::Animation* a = anim.get()) a->Play("MapItemUnlock");
  for (auto& cb : starsCB)
    if (cb) cb->gameObject().SetActive(false);
}

void MapMapper::SetLocked(int n) {
  isUnlock = false;
  SetActive(unlockView, false);
  SetActive(lockView, true);
  if (engine::TextMesh* t = unlockStarTxt.get()) t->text = std::to_string(n);
  // Kept for the message OnTap shows on a locked node.
  unlockStars = n;
}

void MapMapper::SetFocus(bool on) { SetActive(focusArrow, on); }

void MapMapper::Focus() {
  if (engine::Animation* a = anim.get()) a->Play("MapItemClick");
}

void MapMapper::OnTap() {
  Focus();
  Click();
  if (isUnlock)
    StartRoutine(OpenLevel(), "OpenLevel");
  else
    ui::ToastManager::Show("برای باز شدن این مرحله " + std::to_string(unlockStars) + " تا ستاره لازم است");
}

engine::Routine MapMapper::OpenLevel() {
  co_await engine::WaitSeconds(0.3);
  // The menu is fetched after the wait, as it may have closed meanwhile.
  if (StoryMenu* story = StoryMenu::p()) story->ShowLevel(codeName);
}

// --- side-game node ---

void MapSecondaryGames::SetItem(SecondaryGameLevel* record) {
  // Stored first, because SetGameType reads the rewards through it. The record is not owned and
  // must outlive its use here.
  gameLevel = record;
  if (record) SetGameType(record->type);
}

void MapSecondaryGames::SetGameType(race::GameProperty::GameType type) {
  using T = race::GameProperty::GameType;
  if (engine::SpriteRenderer* r = spriteRenderer.get())
    r->sprite = type == T::offlineSpeed ? speedCam : type == T::offlinedrift ? drift : type == T::offlineLader ? ladder : nullptr;
  // Speed and drift tick their boxes from scoreRewards, ladder from laderGameDatas. Another type
  // gets no picture and leaves the boxes as they are.
  if (type == T::offlineSpeed || type == T::offlinedrift) SetScoreRewards();
  if (type == T::offlineLader) SetLaderGameData();
}

void MapSecondaryGames::ShowBoxes(const std::vector<bool>& done) {
  const bool completed = gameLevel && gameLevel->IsCompleted();
  SetActive(tik, completed);
  // More boxes than entries: the boxes without an entry stay empty.
  for (size_t k = 0; k < scoreRewardCbs.size(); ++k) {
    ui::CheckBox* cb = scoreRewardCbs[k].get();
    if (!cb) continue;
    cb->gameObject().SetActive(!completed);
    if (!completed) cb->SetValue(k < done.size() && done[k]);
  }
}

void MapSecondaryGames::SetScoreRewards() {
  std::vector<bool> done;
  if (gameLevel)
    for (const auto& r : gameLevel->scoreRewards) done.push_back(r.isDone);
  ShowBoxes(done);
}

void MapSecondaryGames::SetLaderGameData() {
  std::vector<bool> done;
  if (gameLevel)
    for (const auto& r : gameLevel->laderGameDatas) done.push_back(r.isDone);
  ShowBoxes(done);
}

void MapSecondaryGames::SetUnlocked(bool isNew) {
  isUnlock = true;
  SetActive(unlockView, true);
  SetActive(lockView, false);
  SetActive(newBadget, isNew);
}

void MapSecondaryGames::SetLocked(int n) {
  isUnlock = false;
  SetActive(unlockView, false);
  // A locked side game shows neither view, where a locked MapMapper shows its lock.
  SetActive(lockView, false);
  if (engine::TextMesh* t = unlockStarTxt.get()) t->text = std::to_string(n);
  unlockStars = n;
}

void MapSecondaryGames::SetLockToUnlock() {
  if (isUnlock) return;
  isUnlock = true;
  SetActive(unlockView, true);
  SetActive(lockView, false);
  if (auto* a = GetComponent<engine::Animation>()) a->Play("MapSecondaryItemUnlock");
}

void MapSecondaryGames::OnTap() {
  Click();
  // A locked node makes the click sound but opens nothing and shows no message.
  if (!isUnlock) return;
  if (StoryMenu* story = StoryMenu::p()) story->ShowSecondaryGame(secondaryIndex);
}

// --- pointer ---

void ArrowSnapMapItem::Start() {
  // Done in Start, while the nodes wait for a call to Init.
  dummy = MapDummy::Find(codeName);
  UICamera = FindUICamera();
}

void ArrowSnapMapItem::LateUpdate() { Follow(transform(), dummy.get(), UICamera.get()); }

}  // namespace campaign
