/*
 * LoadScene creates the overlay on first use, shows it and stores the requested name. A routine
 * then opens the small intermediate scene, whose page calls ContinueLoadScene to load the stored
 * scene and finally hide the overlay. The loading flag spans both steps and is cleared on success
 * as well as on failure, since a flag left set would block later loads. Update only moves the
 * displayed percentage towards pLerpTarget.
 */
#include "ui/loading_manager.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/object_template.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"
#include "engine/time.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"

namespace ui {

namespace {

struct LoadingState {
  std::string levelName;  // the scene the last load asked for
};

std::string& LevelName() { return engine::State<LoadingState>().levelName; }

}  // namespace

LoadingManager* LoadingManager::instance() { return detail::StaticRef<LoadingManager>().get(); }
const std::string& LoadingManager::levelName() { return LevelName(); }

void LoadingManager::LoadScene(const std::string& name) {
  if (!instance()) {
    engine::Object* o = engine::Templates::Load(kTemplatePath).Instantiate();
    LoadingManager* m = o ? o->GetComponentInChildren<LoadingManager>(true) : nullptr;
    if (!m) {
      engine::Log::Error("The loading overlay '" + std::string(kTemplatePath) + "' has no LoadingManager");
      if (o) engine::Object::Destroy(o);
      return;
    }
    // Registered here, so instance() below finds the manager at once.
    detail::StaticRef<LoadingManager>() = m;
  }
  LoadingManager* m = instance();
  // The name of a refused request is dropped, not queued.
  if (m->loading) return;  // one load at a time
  m->Show();
  LevelName() = name;
  m->loading = true;
}

void LoadingManager::Init() {
  if (inited) return;
  inited = true;
  // The overlay has to outlive two scene changes, and the routines that drive the load run on it.
  engine::Object::DontDestroyOnLoad(&gameObject());
  if (auto* r = root.get()) anim = r->GetComponent<engine::Animation>();
}

void LoadingManager::Show() {
  Init();
  StopRoutine(hiding_);
  pLerp = 0.0f;
  pLerpTarget = 0.3f;
  if (auto* t = prcentTxt.get()) t->text.clear();
  if (auto* t = tipTxt.get(); t && !tips.empty())
    t->SetText(tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tips.size())))]);
  if (auto* r = root.get()) r->SetActive(true);
  if (auto* a = anim.get()) a->Play("Show");
  StartRoutine(LoadLoadingScene());
}

engine::Routine LoadingManager::LoadLoadingScene() {
  // Gives the show animation time to cover the screen before the scene changes.
  co_await engine::WaitSeconds(0.5);
  if (!engine::SceneManager::LoadSceneAsync(kLoadingScene)) {
    // Without the "Loading" scene the load cannot go on; end it so later loads still work.
    loading = false;
    Hide();
  }
}

void LoadingManager::ContinueLoadScene() {
  // Does nothing without an overlay, for instance when the intermediate scene was opened directly.
  if (LoadingManager* m = instance()) m->StartRoutine(m->ContinueRoutine(LevelName()));
}

// The name is taken by value so that the routine owns its copy across the waits.
engine::Routine LoadingManager::ContinueRoutine(std::string name) {
  auto op = engine::SceneManager::LoadSceneAsync(name);
  if (!op) {
    // An unknown scene: the error is logged by the scene manager; end the load.
    loading = false;
    Hide();
    co_return;
  }
  while (!op->isDone()) {
    // Progress is scaled so that 0.9 counts as complete: 0.45 gives 0.5. The maximum stops the bar
    // from falling back, so 0.18, which gives 0.2, leaves the target at 0.3.
    pLerpTarget = std::max(pLerpTarget, op->progress() / 0.9f);
    co_await engine::EndOfFrame();
  }
  loading = false;
  Hide();
}

void LoadingManager::Hide() {
  StopRoutine(hiding_);
  hiding_ = StartRoutine(HideRoutine());
}

engine::Routine LoadingManager::HideRoutine() {
  engine::Animation* a = anim.get();
  if (a) a->Play("Hide");
  // The root stays active until the clip has played; switching it off earlier would cut the
  // animation short.
  co_await engine::WaitSeconds(a ? a->GetClipLength("Hide") : 0.0f);
  if (auto* r = root.get()) r->SetActive(false);
}

void LoadingManager::Update() {
  const float dt = engine::Time::deltaTime();
  // Up to the first target of 0.3 the number creeps; once real progress raises the target it
  // follows five times as fast.
  pLerp = engine::Mathf::Lerp(pLerp, pLerpTarget, pLerpTarget <= 0.3f ? dt : dt * 5.0f);
  if (auto* t = prcentTxt.get()) t->text = std::to_string(static_cast<long>(std::lround(pLerp * 100.0f))) + " %";
}

}  // namespace ui
