/*
 * Loads and unloads scenes by name through a queue. The public calls only append a request;
 * ProcessSceneLoads takes the queue and completes each request, or puts an async load back while
 * it counts down or waits for activation. Completing runs the registered builder or the unload,
 * raises the scene event, then finishes the caller's operation. The state shared by these steps
 * lives in detail::world(), where an active handle of 0 means no scene is active.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/detail/world.h"
#include "engine/log.h"

namespace engine {

struct SceneLoads {
  static void Complete(detail::PendingLoad& load);
  // Progress never falls, whatever value is passed.
  static void RaiseProgress(AsyncOperation& op, float p) { op.progress_ = std::max(op.progress_, p); }
};

namespace {

Scene* FindLoaded(const std::string& name) {
  for (auto& s : detail::world().loaded)
    if (s.name == name) return &s;
  return nullptr;
}

void DestroySceneObjects(int handle, bool allButPersistent) {
  for (Object* o : Object::All()) {
    // Only root objects are picked; a child is passed over whatever its own scene handle says.
    if (o->transform().parent()) continue;
    const int scene = o->sceneHandle();
    if (allButPersistent ? scene != SceneManager::kPersistentScene : scene == handle)
      detail::Lifecycle::RunDestroyCalls(*o);
  }
}

void Build(const std::string& name, LoadSceneMode mode) {
  auto& w = detail::world();
  auto it = w.builders.find(name);
  // Checked before anything is unloaded, so an unknown name leaves the current scenes as they are.
  if (it == w.builders.end()) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return;
  }
  if (mode == LoadSceneMode::Single) {
    // The copy outlives the clearing below, so handlers are told of each old scene after all of
    // them have left the list.
    std::vector<Scene> unloaded = w.loaded;
    DestroySceneObjects(0, true);
    w.loaded.clear();
    for (const Scene& s : unloaded) w.sceneUnloaded.Raise(s);
  }
  Scene scene{w.nextSceneHandle++, name, true};
  w.loaded.push_back(scene);
  // An additive load becomes active only when no scene is.
  if (mode == LoadSceneMode::Single || w.activeScene == 0) w.activeScene = scene.handle;
  const int previousBuilding = w.buildingScene;
  w.buildingScene = scene.handle;
  try {
    it->second();
  } catch (const std::exception& e) {
    // A builder that throws is only logged: the scene stays in the list and sceneLoaded is still
    // raised.
    Log::Error("Scene '" + name + "' failed to build: " + e.what());
  }
  w.buildingScene = previousBuilding;
  w.sceneLoaded.Raise(scene, mode);
}

void Unload(const std::string& name) {
  auto& w = detail::world();
  Scene* s = FindLoaded(name);
  if (!s) return;
  // Copied because s points into the vector that is about to change, while the handle and the
  // event argument are needed afterwards.
  const Scene copy = *s;
  DestroySceneObjects(copy.handle, false);
  // Matches by handle, since the same name can be loaded additively more than once.
  w.loaded.erase(
      std::remove_if(w.loaded.begin(), w.loaded.end(), [&](const Scene& x) { return x.handle == copy.handle; }),
      w.loaded.end());
  // The first scene left takes over as the active one.
  if (w.activeScene == copy.handle) w.activeScene = w.loaded.empty() ? 0 : w.loaded.front().handle;
  w.sceneUnloaded.Raise(copy);
}

}  // namespace

void SceneLoads::Complete(detail::PendingLoad& load) {
  if (load.unload)
    Unload(load.name);
  else
    Build(load.name, load.mode);
  // Plain LoadScene requests carry no operation. The fields are set before the event, so its
  // handlers see a finished operation.
  if (load.op) {
    load.op->progress_ = 1.0f;
    load.op->isDone_ = true;
    load.op->completed.Raise();
  }
}

namespace detail {

void ProcessSceneLoads() {
  auto& w = world();
  if (w.pendingLoads.empty()) return;
  // Loads queued while these run wait for the next frame.
  auto loads = std::move(w.pendingLoads);
  w.pendingLoads.clear();
  std::vector<PendingLoad> waiting;
  for (auto& load : loads) {
    if (load.op && !load.unload) {
      if (load.framesLeft > 0) {
        --load.framesLeft;
        const float total = static_cast<float>(std::max(1, w.asyncLoadFrames));
        // With 3 load frames the passes report 0.3, 0.6 and 0.9, and the load can complete on the
        // fourth pass.
        SceneLoads::RaiseProgress(*load.op, 0.9f * (1.0f - static_cast<float>(load.framesLeft) / total));
        waiting.push_back(std::move(load));
        continue;
      }
      // The countdown is over, but the load is held at 0.9 until the caller allows activation.
      if (!load.op->allowSceneActivation) {
        SceneLoads::RaiseProgress(*load.op, 0.9f);
        waiting.push_back(std::move(load));
        continue;
      }
    }
    SceneLoads::Complete(load);
  }
  // Held loads go behind the ones queued during this pass.
  for (auto& l : waiting) w.pendingLoads.push_back(std::move(l));
}

}  // namespace detail

void SceneManager::Register(std::string name, std::function<void()> build) {
  // Registering a name again replaces its builder.
  detail::world().builders[std::move(name)] = std::move(build);
}

bool SceneManager::IsRegistered(const std::string& name) { return detail::world().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return;
  }
  detail::world().pendingLoads.push_back({name, mode, nullptr, 0, false});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // At least one frame of waiting, so an async load never completes on the first pass that sees
  // it.
  detail::world().pendingLoads.push_back({name, mode, op, std::max(1, detail::world().asyncLoadFrames), false});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  if (!FindLoaded(name)) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  detail::world().pendingLoads.push_back({name, LoadSceneMode::Additive, op, 0, true});
  return op;
}

Scene SceneManager::GetActiveScene() {
  auto& w = detail::world();
  for (const auto& s : w.loaded)
    if (s.handle == w.activeScene) return s;
  return {};
}

bool SceneManager::SetActiveScene(const std::string& name) {
  if (Scene* s = FindLoaded(name)) {
    detail::world().activeScene = s->handle;
    return true;
  }
  return false;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
  if (Scene* s = FindLoaded(name)) return *s;
  return {};
}

std::vector<Scene> SceneManager::LoadedScenes() { return detail::world().loaded; }

void SceneManager::set_asyncLoadFrames(int frames) { detail::world().asyncLoadFrames = std::max(1, frames); }

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return detail::world().sceneLoaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return detail::world().sceneUnloaded; }

}  // namespace engine
