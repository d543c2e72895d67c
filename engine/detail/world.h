#pragma once
// The state of one run of the engine; internal to the engine library.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/scene.h"

namespace engine::detail {

struct PendingLoad {
  std::string name;
  LoadSceneMode mode = LoadSceneMode::Single;
  std::shared_ptr<AsyncOperation> op;  // none for a plain load
  int framesLeft = 0;
  bool unload = false;
};

struct World {
  std::vector<std::unique_ptr<Object>> objects;  // creation order
  // Per object, in the same order: the frame passes it may have calls for (all of them while
  // an enabled component of it has not started).
  std::vector<uint8_t> interest;
  std::vector<Object*> tagged;                    // those with a tag of their own, creation order
  uint64_t nextObjectSerial = 0;
  std::vector<std::unique_ptr<Component>> deadComponents;
  std::vector<Component*> componentsToDestroy;
  std::vector<std::pair<double, Ref<Object>>> objectsToDestroy;  // game time when due
  bool anyDeadObject = false;
  uint64_t activationEpoch = 0;  // grows with every activation change and every destruction
  // Grows with every change of what a frame pass would call: objects and components added,
  // destroyed or removed, enabled, disabled, started, activated or deactivated.
  uint64_t layoutVersion = 0;
  // The calls of one frame pass as they were at `version`, in the order the pass makes them.
  struct PassSlot {
    Component* component;
    uint32_t object;     // index in `objects`
    uint32_t index;      // of the component in its object
    uint32_t count;      // the object's components then
  };
  struct PassCalls {
    uint64_t version = ~uint64_t{0}, epoch = 0;
    size_t objectCount = 0;
    bool busy = false;  // a pass is walking `slots`
    std::vector<PassSlot> slots;
  };
  PassCalls passCalls[3];  // fixed update, update, late update

  std::map<std::string, std::function<void()>> builders;
  std::vector<Scene> loaded;
  int nextSceneHandle = 1;
  int activeScene = 0;
  int buildingScene = 0;
  std::vector<PendingLoad> pendingLoads;
  int asyncLoadFrames = 3;
  Event<Scene, LoadSceneMode> sceneLoaded;
  Event<Scene> sceneUnloaded;

  // The application's flags.
  bool quitRequested = false;
  bool quitting = false;
  bool paused = false;
  int targetFrameRate = 60;
};

// The world of the current run.
World& world();

// Life-cycle helpers shared by the object and loop code.
struct Lifecycle {
  static void ActivationCall(Component& c, bool nowActive);
  static void SetHierarchyActive(Object& o, bool active) {
    o.hierarchyActive_ = active;
    ++world().layoutVersion;
  }
  static void EnsureStarted(Component& c) {
    if (!c.started_) StartNow(c);
  }
  static void StartNow(Component& c);
  static void DestroyComponentCalls(Component& c, bool objectActive);
  static void DestroySubtree(Object& o, bool active);
  static void RunDestroyCalls(Object& object);  // the object and its subtree
  static void CollectDead();
  static bool Started(const Component& c) { return c.started_; }
  // Brings the object's entry in World::interest up to date.
  static void NoteInterest(const Object& o);
  // Sets or clears bits of the component's entry in its object's passes.
  static void NoteComponent(const Component& c, uint8_t set, uint8_t clear);
  static const std::vector<uint8_t>& Passes(const Object& o) { return o.passes_; }
};
void ProcessSceneLoads();
void ResetRoutines();
void RunPhysicsStepRoutines();
void RunFrameRoutines();
void RunEndOfFrameRoutines();

}  // namespace engine::detail
