/*
 * Draws a chapter as a map of level nodes, flies newly earned stars onto it and leads from a node
 * to the detail page. Init chooses between ShowChapter, which draws the chapter at its present
 * star total, and ReturnSequence, which draws it as it stood before the last game and then adds
 * the stars one by one. Both rebuild the map through BuildNodes and set showingChapter, which the
 * tap handlers pass on. The handlers do nothing while canOpenGame is false, as it is during the
 * sequence. Buttons reach the pages by method name, with the index sent as text.
 */
#include "campaign/story_menu.h"

#include <charconv>

#include "campaign/level_detail_menu.h"
#include "campaign/map_camera.h"
#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "frontend/first_menu.h"
#include "network/game_network.h"
#include "ui/main_menu_camera.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_manager.h"

namespace campaign {

namespace {

// Kept apart from the page: OnDestroy clears just the page pointer, so a result stored by
// SetLevelEarnedStars is still there for the next page's Init.
struct StoryState {
  engine::Ref<StoryMenu> p;
  StoryMenu::Returning returning;
  StoryMenu::Popups popups;
};
StoryState& State() { return engine::State<StoryState>(); }

// The whole text must be a number from 0 up: "12" gives 12, while "", "12a", "-3" and a value too
// large for int give nullopt.
std::optional<int> ParseIndex(const std::string& text) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

void ZoomTo(const engine::Vector3& point) {
  if (MapCamera* cam = MapCamera::p()) cam->gameObject().SendMessage("ZoomToPos", point);
}

void SetFov(float fov) {
  if (MapCamera* cam = MapCamera::p()) cam->fov = fov;
}

// A null node or one without a marker gives the origin, so callers need no check of their own.
engine::Vector3 MarkerPos(const MapNode* node) {
  const MapDummy* d = node ? node->dummy.get() : nullptr;
  return d ? d->transform().position() : engine::Vector3(0.0f);
}

ui::TutorialManager::TutorialState* Hint(const char* name) {
  ui::TutorialManager* t = ui::TutorialManager::p();
  return t ? t->GetState(name) : nullptr;
}

}  // namespace

StoryMenu::Returning& StoryMenu::returning() { return State().returning; }
StoryMenu::Popups& StoryMenu::popups() { return State().popups; }
StoryMenu* StoryMenu::p() { return State().p.get(); }

void StoryMenu::SetLevelEarnedStars(int32_t chapter, int32_t level, int32_t earned) {
  returning() = {chapter, level, earned};
}

void StoryMenu::Awake() { State().p = this; }
void StoryMenu::OnDestroy() {
  // If another page has registered since, its pointer is left in place.
  if (State().p == this) State().p = nullptr;
}

void StoryMenu::Init() {
  ChapterLevelManager::GetInstance();
  if (MapCamera* cam = MapCamera::p()) cam->canWork = true;
  if (engine::Camera* c = camera.get()) ui::MainMenuCamera::SetCamera(c, -1.0f);
  showingChapter = 0;
  if (frontend::FirstMenu::returninFromGame()) {
    const Returning r = returning();
    if (r.stars > 0)
      StartRoutine(ReturnSequence(r.chapter, r.level, r.stars), "ReturnSequence");
    else
      ShowChapter(r.chapter);
  } else {
    ShowChapter(0);
  }
  // Cleared once used, so opening the page later from a menu shows chapter 0 instead of the last
  // one played.
  frontend::FirstMenu::returninFromGame() = false;
  auto& chapters = ChapterLevelManager::GetInstance()->chapters;
  // Stops at the shorter list: with five buttons and three chapters, the last two buttons are left
  // as they were.
  for (size_t i = 0; i < chapterButtons.size() && i < chapters.size(); ++i)
    if (ChapterBTN* b = chapterButtons[i].get()) b->SetChapter(chapters[i]);
  if (auto* s = Hint("first_StroyMenu"); s && !s->shown) {
    ui::TutorialManager::TutorialStep(30, "FirstSession");
    if (!tutorials.empty() && tutorials[0]) tutorials[0]->Show();
  }
  ui::MainMenuCamera::SetActive(true);
}

void StoryMenu::Back() {
  if (MapCamera* cam = MapCamera::p()) cam->canWork = false;
  if (engine::Camera* c = gameModeMenuCamera.get()) ui::MainMenuCamera::SetCamera(c, -1.0f);
  // Makes the next ShowChapter place the camera afresh.
  animatedCameraToLast = false;
  Page::Back();
}

// Replaces the nodes with those of ch, locked or open as they would be with lockBelow stars, which
// ReturnSequence sets below the real total. Returns the marker of the last open level in list
// order, or of the first node when none is open. With levels needing 0, 3 and 6 stars and
// lockBelow 4, the first two are open and the second one's position is returned.
engine::Vector3 StoryMenu::BuildNodes(GameChapter& ch, int32_t lockBelow) {
  MapProgressLine* line = mapProgressLine.get();
  if (line) line->Reset();
  for (auto& n : mapItems)
    if (n) engine::Object::DestroyImmediate(&n->gameObject());
  for (auto& n : mapSecondaryItems)
    if (n) engine::Object::DestroyImmediate(&n->gameObject());
  mapItems.clear();
  mapSecondaryItems.clear();
  engine::Transform* root = rootView ? &rootView->transform() : &transform();
  const MapMapper* lastOpen = nullptr;
  for (GameLevel& gl : ch.levels) {
    // The level index as text; ReturnSequence and ShowLevel find a node again by comparing this
    // name.
    const std::string code = std::to_string(gl.level);
    if (line) line->AddLevel(gl.unlockStars, code);
    MapMapper* node = mapItemTemplate.InstantiateComponent<MapMapper>();
    if (!node) continue;
    node->transform().SetParent(root, false);
    node->codeName = code;
    node->Init();
    if (!gl.icon.empty()) node->SetCharachter(gl.icon);
    if (lockBelow < gl.unlockStars) {
      node->SetLocked(gl.unlockStars);
    } else {
      node->SetUnlocked(gl.getEarnedStars(), false);
      lastOpen = node;
    }
    node->SetUnlockStars(gl.unlockStars);
    mapItems.push_back(node);
  }
  for (SecondaryGameLevel& sg : ch.secondaryGames) {
    const std::string code = sg.GetCodeName();
    if (line) line->AddSecondaryGame(sg.level, code);
    MapSecondaryGames* node = mapSecondaryItemTemplate.InstantiateComponent<MapSecondaryGames>();
    if (!node) continue;
    node->transform().SetParent(root, false);
    node->codeName = code;
    node->secondaryIndex = sg.level;
    node->Init();
    node->SetItem(&sg);
    if (lockBelow < sg.unlockStars)
      node->SetLocked(sg.unlockStars);
    else
      node->SetUnlocked(false);
    node->SetUnlockStars(sg.unlockStars);
    mapSecondaryItems.push_back(node);
  }
  if (line) {
    // Drawn at 0 first and then at lockBelow, so the second update starts from an empty line
    // whatever was shown before.
    line->value = 0;
    line->UpdateView();
    line->value = lockBelow;
    line->UpdateView();
    line->StartAnims();
  }
  if (!lastOpen && !mapItems.empty()) lastOpen = mapItems.front().get();
  return MarkerPos(lastOpen);
}

void StoryMenu::PlaceCamera(const engine::Vector3& start) {
  MapCamera* cam = MapCamera::p();
  if (!cam) return;
  engine::Vector3 at = cam->transform().position();
  // Starts 20 units to the left and lets the zoom bring the camera in: a start at x 50 puts it at
  // x 30. The other two coordinates are kept.
  at.x = start.x - 20.0f;
  cam->transform().set_position(at);
  ZoomTo(start);
}

void StoryMenu::ShowChapter(int c) {
  canOpenGame = true;
  GameChapter* ch = ChapterLevelManager::GetChapterByIndex(c);
  // An unknown index leaves the present map in place.
  if (!ch) return;
  showingChapter = c;  // node taps open the levels of the chapter shown
  const int32_t earned = ch->getEarnedStars();
  if (ui::CustomTextMesh* t = chapterTitle.get()) t->SetText(ch->title);
  if (engine::TextMesh* t = chapterPogress.get()) t->text = std::to_string(earned) + "/" + std::to_string(ch->totalStars);
  const engine::Vector3 start = BuildNodes(*ch, earned);
  // Done once per visit; switching chapters afterwards leaves the camera where it is until Back
  // clears the flag.
  if (!animatedCameraToLast) {
    PlaceCamera(start);
    animatedCameraToLast = true;
  }
  FocusLastMapItem();
  AfterShow();
}

// Shows at most one popup: daily missions get their turn only if the level-up popup did not
// appear. Either callback may be unset.
void StoryMenu::AfterShow() {
  const Popups& pop = popups();
  if (pop.levelUpShowIfNeed && pop.levelUpShowIfNeed()) return;
  if (pop.dailyMissionsShowIfNeed) pop.dailyMissionsShowIfNeed();
}

// Focuses the first open level without stars and takes the focus off the others. With open levels
// at 3, 2 and 0 stars, the third gets it; if the open levels all have stars, none does.
void StoryMenu::FocusLastMapItem() {
  bool focused = false;
  for (auto& n : mapItems) {
    MapMapper* node = n.get();
    if (!node) continue;
    const bool here = !focused && node->isUnlock && node->GetEarnedStars() == 0;
    node->SetFocus(here);
    focused = focused || here;
  }
}

void StoryMenu::FisrtShow() {}

// Plays the return from a game as a routine, waiting between steps. With 12 stars now and 3 of
// them new, before is 9: the map is built for 9, the stars fly to stages 9, 10 and 11, and the
// unlock checks run at 10, 11 and 12.
engine::Routine StoryMenu::ReturnSequence(int32_t c, int32_t L, int32_t added) {
  canOpenGame = false;
  GameChapter* ch = ChapterLevelManager::GetChapterByIndex(c);
  if (!ch) {
    canOpenGame = true;
    co_return;
  }
  showingChapter = c;
  const int32_t earned = ch->getEarnedStars();
  const int32_t before = std::max(0, earned - added);
  if (ui::CustomTextMesh* t = chapterTitle.get()) t->SetText(ch->title);
  if (engine::TextMesh* t = chapterPogress.get()) t->text = std::to_string(earned) + "/" + std::to_string(ch->totalStars);
  // The result is used up here, so a later return without a new one does not play the same stars
  // again.
  returning().stars = 0;
  BuildNodes(*ch, before);
  // Held by reference: the page may rebuild its nodes (shown again) while the flight waits.
  engine::Ref<MapMapper> node;
  for (auto& n : mapItems)
    if (n && n->codeName == std::to_string(L)) node = n.get();
  const engine::Vector3 start = MarkerPos(node.get());
  // The node already counts the new stars, so they are taken off first: a level now at 3 with 2
  // added starts at 1 and climbs to 2, then 3.
  const int32_t nodeBefore = node ? node->GetEarnedStars() - added : 0;
  PlaceCamera(start);
  SetFov(30.0f);
  // Stars left over from an earlier run; the list must hold this run's stars alone, because the
  // second loop indexes it by star number.
  for (auto& s : earnedStarsList)
    if (s) engine::Object::DestroyImmediate(&s->gameObject());
  earnedStarsList.clear();
  if (node) node->UpdateStars(nodeBefore);
  co_await engine::WaitSeconds(0.5);

  const engine::Ref<MapProgressLine> line = mapProgressLine;
  // Gives null for a stage the line does not have; such a star flies without an end marker and
  // shrinks where it hovers.
  const auto starMarker = [line](int k) -> MapDummy* {
    if (!line || k < 0 || k >= static_cast<int>(line->stages.size())) return nullptr;
    return line->stages[k].get();
  };
  // First half: the stars rise from the node 0.15 seconds apart, while the node's own count goes
  // up with them.
  for (int i = 1; i <= added; ++i) {
    if (node) node->UpdateStars(nodeBefore + i);
    if (EarnedStar* star = earnedStarTemplate.InstantiateComponent<EarnedStar>()) {
      star->SetStartPos(node && node->dummy ? &node->dummy->gameObject() : nullptr);
      MapDummy* end = starMarker(before + i - 1);
      star->SetEndPos(end ? &end->gameObject() : nullptr);
      star->PlayShow();
      earnedStarsList.push_back(star);
    }
    co_await engine::WaitSeconds(0.15);
  }
  SetFov(40.0f);
  co_await engine::WaitSeconds(0.6);
  if (MapDummy* m = starMarker(before)) ZoomTo(m->transform().position());
  co_await engine::WaitSeconds(0.9);
  for (int j = 1; j <= added; ++j) {
    // The camera is already at the first star's stage and stays for the second; from the third on
    // it follows. With before at 9, star 3 moves it to stage 11.
    if (j >= 3)
      if (MapDummy* m = starMarker(before + j - 1)) ZoomTo(m->transform().position());
    // The list is shorter than added when the template produced no star.
    if (j - 1 < static_cast<int>(earnedStarsList.size()) && earnedStarsList[j - 1]) earnedStarsList[j - 1]->PlayHide();
    co_await engine::WaitSeconds(0.2);
    if (line) line->AddStar();
    // Every node these stars open, levels first, each with its own animation.
    const int32_t now = before + j;
    // A separate list of references, because a rebuild during the waits below would change
    // mapItems and mapSecondaryItems under a loop running over them directly.
    std::vector<engine::Ref<MapNode>> nodes;
    for (auto& n : mapItems) nodes.emplace_back(n.get());
    for (auto& n : mapSecondaryItems) nodes.emplace_back(n.get());
    for (const auto& ref : nodes) {
      MapNode* n = ref.get();
      // At 10 stars a node needing 10 opens now, and one needing 12 waits for a later star.
      if (!n || n->isUnlock || n->unlockStars > now) continue;
      co_await engine::WaitSeconds(0.3);
      // The node may have been destroyed during the wait, which makes the raw pointer n unusable;
      // the reference tells.
      if (!ref) continue;
      ZoomTo(MarkerPos(n));
      SetFov(35.0f);
      n->SetLockToUnlock();
      co_await engine::WaitSeconds(1.5);
      SetFov(40.0f);
    }
  }
  SetFov(40.0f);
  co_await engine::WaitSeconds(0.5);
  if (line) line->ResyncStarAnims();
  // Taps work again from here, once the last unlock animation is over.
  canOpenGame = true;
  FocusLastMapItem();

  // One follow-up at most, in this order: level-up, the stars hint, daily missions, the rating
  // page. Each one shown ends the chain.
  const Popups& pop = popups();
  if (pop.levelUpShowIfNeed && pop.levelUpShowIfNeed()) co_return;
  if (auto* s = Hint("first_ShowStars"); s && !s->shown) {
    s->SetShowed(true);
    if (tutorials.size() > 1 && tutorials[1]) tutorials[1]->Show();
    co_return;
  }
  using Zandrel::GameNetwork;
  const bool daily = pop.dailyMissionsShowIfNeed && pop.dailyMissionsShowIfNeed();
  // Level indexes 0 and 1 do not lead to the rating page.
  if (daily || GameNetwork::GetBoolean("CafeBazar5StarFreeCoinGot", false) || L <= 1) co_return;
  const auto rate = [this](const char* flag) {
    // Stored before the page opens, so a prompt counts as shown however the player leaves it.
    GameNetwork::SetBoolean(flag, true);
    if (ui::Page* r = rateStarMenu.get()) r->Show(this);
  };
  // Up to three prompts, one per return: the first from level index 2, the second from 10, the
  // third from 23. The order holds even for a late level: a first return from index 12 shows the
  // first prompt, and the next return from there shows the second.
  if (!GameNetwork::GetBoolean("CafeBazar5StarShow2", false)) {
    rate("CafeBazar5StarShow2");
  } else if (L > 9) {
    if (!GameNetwork::GetBoolean("CafeBazar5StarShow10", false))
      rate("CafeBazar5StarShow10");
    else if (L > 22 && !GameNetwork::GetBoolean("CafeBazar5StarShow23", false))
      rate("CafeBazar5StarShow23");
  }
}

void StoryMenu::ShowLevel(const std::string& text) {
  if (!canOpenGame) return;
  const auto level = ParseIndex(text);
  if (!level) return;
  const std::string names = ChapterLevelManager::GetRemaininBossNames(showingChapter, *level);
  // The text doubles as the test: no names means no boss stands in the way of this level.
  if (names.empty()) {
    Hide();
    if (LevelDetailMenu* d = levelDetail.get()) d->DisplayLevel(this, showingChapter, *level);
    return;
  }
  // Tells the player that the named bosses must be beaten first; the page stays open and the map
  // moves to the boss's node.
  ui::ToastManager::Show("اول باید " + names + " را شکست بدی");
  const int32_t boss = ChapterLevelManager::GetRemaininBossIndex(showingChapter, *level);
  for (auto& n : mapItems)
    if (n && n->codeName == std::to_string(boss)) {
      n->Focus();
      ZoomTo(MarkerPos(n.get()));
    }
}

void StoryMenu::GoToChapter(const std::string& text) {
  if (!canOpenGame) return;
  const auto index = ParseIndex(text);
  GameChapter* ch = index ? ChapterLevelManager::GetChapterByIndex(*index) : nullptr;
  ChapterMenu* list = chapterMenu.get();
  // Checked before Hide, so a locked or unknown chapter leaves the map on screen.
  if (!ch || !list || !ch->IsUnlocked()) return;
  Hide();
  list->DisplayChapter(this, *ch);
}

void StoryMenu::ShowSecondaryGame(int index) {
  if (!canOpenGame) return;
  Hide();
  if (SecondaryGameDetailMenu* d = secondaryGameDetal.get()) d->DisplaySecondaryGame(this, showingChapter, index);
}

const engine::MethodTable& StoryMenu::methods() const {
  // These names are the ones messages are sent by: ChapterBTN sends "GoToChapter", so a method
  // renamed here must be renamed there too.
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("ShowLevel", &StoryMenu::ShowLevel)
                                               .Add("ShowSecondaryGame", &StoryMenu::ShowSecondaryGame)
                                               .Add("ShowChapter", &StoryMenu::ShowChapter)
                                               .Add("GoToChapter", &StoryMenu::GoToChapter);
  return table;
}

// --- the flying star ---

void EarnedStar::Start() {
  MapCamera* cam = MapCamera::p();
  if (cam && cam->earnedStarPos) poses[1] = cam->earnedStarPos;
  // A small offset of its own for each star, up to 0.5 sideways and 0 to 0.2 down, so that several
  // do not hover on the same spot.
  randomPos = {engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(-0.1f, 0.1f) - 0.1f, 0.0f};
  // Attached to the camera before the position is set, so the star begins at its node in world
  // space and then moves along with the camera.
  if (cam) transform().SetParent(&cam->transform(), true);
  if (poses[0]) transform().set_position(poses[0]->transform().position());
}

void EarnedStar::PlayShow() {
  if (auto* a = GetComponent<engine::Animation>(); a && a->Play(kShow)) return;
  weight = 1.0f;  // without the clip the star is at once where the clip ends
}

void EarnedStar::PlayHide() {
  if (auto* a = GetComponent<engine::Animation>(); a && a->Play(kHide)) return;
  // 2 is the end of the second leg: the star is at its goal with size 0.
  weight = 2.0f;
}

// weight drives the whole flight: 0 to 1 goes from the start to the hover point while growing, 1
// to 2 from there to the end while shrinking. At 0.5 the target is halfway along the first leg at
// half size; at 1.5 the star is halfway along the second, at half size again.
void EarnedStar::LateUpdate() {
  engine::Object* from = poses[0].get();
  engine::Object* mid = poses[1].get();
  engine::Object* to = poses[2].get();
  if (!mid) return;
  engine::Transform& t = transform();
  // Worked out anew every frame, because the hover point can move with the camera.
  const engine::Vector3 midPos = mid->transform().position() + randomPos;
  const float w = std::clamp(weight, 0.0f, 1.0f);
  if (weight <= 1.0f) {
    const engine::Vector3 start = from ? from->transform().position() : midPos;
    const engine::Vector3 target = start + (midPos - start) * w;
    // The first leg follows its target through a spring, while the second is set directly from
    // weight.
    t.set_position(Velmo::Core::Util_old::SpringPosition(t.position(), target, buffer, 15.0f, 10.0f));
    if (from) t.set_rotation(engine::Quat::Slerp(from->transform().rotation(), mid->transform().rotation(), weight));
    t.set_localScale(mid->transform().localScale() * w);
  } else {
    const float w2 = std::clamp(weight - 1.0f, 0.0f, 1.0f);
    const engine::Vector3 end = to ? to->transform().position() : midPos;
    t.set_position(engine::Vec3::Lerp(midPos, end, w2));
    if (to) t.set_rotation(engine::Quat::Slerp(mid->transform().rotation(), to->transform().rotation(), weight - 1.0f));
    t.set_localScale(mid->transform().localScale() * (1.0f - w2));
  }
}

// --- the chapter list ---

void ChapterMenu::DisplayChapter(ui::Page* back, GameChapter& ch) {
  // Kept as a pointer and read later by ShowLevel, so the chapter must outlive this page's use of
  // it.
  chapter = &ch;
  if (ui::List* l = list.get()) l->Clear();
  for (GameLevel& gl : ch.levels) {
    LevelBTN* b = levelBTN.InstantiateComponent<LevelBTN>();
    if (!b) break;
    b->SetLevel(gl);
    // Makes this page the receiver of the button's "ShowLevel" message.
    b->SetObj(&gameObject());
    if (ui::List* l = list.get()) l->AddItem(&b->gameObject());
  }
  if (ui::CustomTextMesh* t = number.get()) t->SetText("Chapter " + std::to_string(ch.chapter + 1));
  if (ui::CustomTextMesh* t = title.get()) t->SetText(ch.title);
  if (engine::TextMesh* t = starsCompleted.get())
    t->text = std::to_string(ch.getEarnedStars()) + "/" + std::to_string(ch.totalStars);
  Show(back);
}

void ChapterMenu::ShowLevel(const std::string& text) {
  const auto level = ParseIndex(text);
  // Without a chapter from DisplayChapter there is nothing to open, and the page stays as it is.
  if (!level || !chapter) return;
  Hide();
  if (LevelDetailMenu* d = levelDetail.get()) d->DisplayLevel(this, chapter->chapter, *level);
}

const engine::MethodTable& ChapterMenu::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Page::methods()).Add("ShowLevel", &ChapterMenu::ShowLevel);
  return table;
}

void ChapterListButton::Awake() {
  engine::Object* o = engine::Object::FindWithTag("UICamera");
  UICamera = o ? o->GetComponent<engine::Camera>() : nullptr;
}

void ChapterListButton::SetTexture(std::shared_ptr<const engine::Sprite> sprite) {
  if (engine::Transform* t = transform().Find("Texture"))
    if (auto* r = t->gameObject().GetComponent<engine::SpriteRenderer>()) r->sprite = std::move(sprite);
}

void ChapterListButton::Views(bool open) {
  if (engine::Object* o = normalView.get()) o->SetActive(open);
  if (engine::Object* o = lockedView.get()) o->SetActive(!open);
}

void ChapterListButton::OnMouseDown() {
  engine::Camera* cam = UICamera.get();
  // Without a UI camera the positions stay in screen units, and so does the distance compared with
  // kDragLimit.
  oldDragPos = dragPos = cam ? cam->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Input::mousePosition();
  dis = 0.0f;
}

void ChapterListButton::OnMouseDrag() {
  // Outside a list no movement counts as a drag, so the release is taken as a tap.
  if (!isInList) return;
  engine::Camera* cam = UICamera.get();
  dragPos = cam ? cam->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Input::mousePosition();
  // Adds up sideways movement in both directions: 0.3 right and 0.3 back makes 0.6, not 0. Once
  // past the limit, dragged stays set until the release.
  dis += std::fabs(dragPos.x - oldDragPos.x);
  if (dis > kDragLimit) dragged = true;
  oldDragPos = dragPos;
}

void ChapterListButton::OnMouseUp() {
  // The release that ends a drag resets the flag and sends nothing, leaving the next press free to
  // be a tap.
  if (dragged) {
    dragged = false;
    return;
  }
  engine::Object* target = obj.get();
  // A tap on a locked button does nothing.
  if (!IsOpen() || !target || func.empty()) return;
  // An empty param selects the message form without an argument.
  if (param.empty())
    target->SendMessage(func);
  else
    target->SendMessage(func, param);
}

void ChapterBTN::SetChapter(GameChapter& ch) {
  chapter = &ch;
  if (ui::CustomTextMesh* t = number.get()) t->SetText("Chapter " + std::to_string(ch.chapter + 1));
  if (ui::CustomTextMesh* t = title.get()) t->SetText(ch.title);
  if (ui::CustomTextMesh* t = desc.get()) t->SetText(ch.desc);
  if (engine::TextMesh* t = starsCompleted.get())
    t->text = std::to_string(ch.getEarnedStars()) + "/" + std::to_string(ch.totalStars);
  if (engine::TextMesh* t = unlockStars.get()) t->text = std::to_string(ch.unlockStars);
  SetFunc("GoToChapter");
  // The index is sent as it is, while the label counts from 1: chapter index 2 reads "Chapter 3"
  // and sends "2".
  SetParam(std::to_string(ch.chapter));
  Views(ch.IsUnlocked());
}

void LevelBTN::SetLevel(GameLevel& gl) {
  level = &gl;
  if (ui::CustomTextMesh* t = number.get()) t->SetText("Level " + std::to_string(gl.level + 1));
  if (ui::CustomTextMesh* t = title.get()) t->SetText(gl.title);
  if (ui::CustomTextMesh* t = desc.get()) t->SetText(gl.desc);
  if (engine::TextMesh* t = starsCompleted.get())
    t->text = std::to_string(gl.getEarnedStars()) + "/" + std::to_string(gl.gettotalStars());
  if (engine::TextMesh* t = unlockStars.get()) t->text = std::to_string(gl.unlockStars);
  // Handled by the page given to SetObj; ChapterMenu passes itself and adds its own chapter index
  // to the level sent here.
  SetFunc("ShowLevel");
  SetParam(std::to_string(gl.level));
  Views(gl.IsUnlocked());
}

}  // namespace campaign
