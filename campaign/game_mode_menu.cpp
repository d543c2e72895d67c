/*
 * Sends the player on to the story, online, duel or club page and holds back two of them by player
 * level. Init fills in the unlock levels and starts a coroutine that sets the glows, plays a
 * pending unlock animation and takes the locks away. The Show methods don't rely on that
 * coroutine: they read the level again at each tap and answer with a toast when it is too low.
 * Which unlocks have been played is kept in GameNetwork's booleans, outside the page.
 */
#include "campaign/game_mode_menu.h"

#include "engine/animation.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "ui/main_menu_camera.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_manager.h"

namespace campaign {

namespace {

struct ModeState {
  engine::Ref<GameModeMenu> p;
};
ModeState& State() { return engine::State<ModeState>(); }

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}

void HideLock(const engine::Ref<engine::Object>& entry) {
  if (engine::Object* o = entry.get())
    if (engine::Transform* lock = o->transform().Find("LockView")) lock->gameObject().SetActive(false);
}

void PlayUnlock(const engine::Ref<engine::Object>& entry) {
  if (engine::Object* o = entry.get())
    if (auto* anim = o->GetComponent<engine::Animation>()) anim->Play();
}

// The toast says that this section opens at the given level.
std::string LockedToast(int32_t level) { return "این قسمت در سطح " + std::to_string(level) + " فعال خواهد شد"; }

}  // namespace

GameModeMenu* GameModeMenu::p() { return State().p.get(); }
void GameModeMenu::Awake() { State().p = this; }
void GameModeMenu::OnDestroy() {
  // A newer page may already have taken the entry, and then it must stay.
  if (State().p == this) State().p = nullptr;
}

void GameModeMenu::Init() {
  if (engine::Camera* c = camera.get()) ui::MainMenuCamera::SetCamera(c, 10.0f);
  ui::TutorialManager::TutorialStep(29, "FirstSession");
  ui::MainMenuCamera::SetActive(true);
  if (ui::ShadowText* t = onlineModeUnlockTxt.get()) t->SetText(std::to_string(onlineModeUnlockLvl));
  if (ui::ShadowText* t = duelModeUnlockTxt.get()) t->SetText(std::to_string(duelModeUnlockLvl));
  StartRoutine(UnlockSequence(), "UnlockSequence");
  Page::Init();
}

// Online comes first and duels after it, so two pending unlocks play one after the other. With the
// default levels, a first visit at level 8 takes 1.1 + 1.0 seconds for each, 4.2 in all; at level
// 5 the coroutine ends after the online part. On later visits the locks vanish without a wait.
engine::Routine GameModeMenu::UnlockSequence() {
  using Zandrel::GameNetwork;
  const int32_t level = GameNetwork::GetLevel();
  if (level < onlineModeUnlockLvl) {
    SetActive(onlineGlow, false);
    SetActive(dastaniGlow, true);
  } else {
    SetActive(dastaniGlow, false);
    SetActive(onlineGlow, true);
    if (!GameNetwork::GetBoolean(kOnlineUnlocked, false)) {
      // Recorded before the waits, so leaving the page in the middle of the animation does not
      // make it play again.
      GameNetwork::SetBoolean(kOnlineUnlocked, true);
      co_await engine::WaitSeconds(1.1);
      PlayUnlock(onlineObject);
      co_await engine::WaitSeconds(1.0);
    }
    // Outside the inner test, because the lock has to be hidden on each visit, not just on the one
    // that plays the animation.
    HideLock(onlineObject);
  }
  if (level < duelModeUnlockLvl) co_return;
  if (!GameNetwork::GetBoolean(kDuelUnlocked, false)) {
    GameNetwork::SetBoolean(kDuelUnlocked, true);
    co_await engine::WaitSeconds(1.1);
    PlayUnlock(duelObject);
    co_await engine::WaitSeconds(1.0);
  }
  HideLock(duelObject);
}

void GameModeMenu::Open(ui::Page* page) {
  Hide();
  // This page is handed over as the one to go back to.
  if (page) page->Show(this);
}

void GameModeMenu::ShowStory() {
  Open(storyMenu.get());
  // Opening the story settles the first-visit hint, after which FirstShowTutorial no longer lights
  // the glow.
  if (ui::TutorialManager* t = ui::TutorialManager::p())
    if (auto* s = t->GetState("first_GameModeMenu"); s && !s->shown) s->SetShowed(true);
}

void GameModeMenu::ShowOnline() {
  // Reaching the level is enough: with the default of 5, level 4 gets the toast and level 5 opens
  // the page.
  if (Zandrel::GameNetwork::GetLevel() < onlineModeUnlockLvl) return ui::ToastManager::Show(LockedToast(onlineModeUnlockLvl));
  Open(onlineMenu.get());
}

void GameModeMenu::ShowDuel() {
  if (Zandrel::GameNetwork::GetLevel() < duelModeUnlockLvl) return ui::ToastManager::Show(LockedToast(duelModeUnlockLvl));
  Open(duelMenu.get());
}

void GameModeMenu::ShowClub() { Open(clubPage.get()); }

void GameModeMenu::FirstShowTutorial() {
  ui::TutorialManager* t = ui::TutorialManager::p();
  auto* s = t ? t->GetState("first_GameModeMenu") : nullptr;
  // Reads the hint without marking it, so the glow comes back until ShowStory has been used.
  // Without a tutorial manager it is off.
  SetActive(dastaniGlow, s && !s->shown);
}

const engine::MethodTable& GameModeMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("ShowStory", &GameModeMenu::ShowStory)
                                               .Add("ShowOnline", &GameModeMenu::ShowOnline)
                                               .Add("ShowDuel", &GameModeMenu::ShowDuel)
                                               .Add("ShowClub", &GameModeMenu::ShowClub)
                                               .Add("FirstShowTutorial", &GameModeMenu::FirstShowTutorial);
  return table;
}

}  // namespace campaign
