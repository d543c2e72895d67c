#pragma once
// Scenes are built in code: a builder registered under the scene's name creates its objects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

struct Scene {
  int handle = 0;
  std::string name;
  bool isLoaded = false;
  bool IsValid() const { return handle != 0; }
};

// A scene load spread over a few frames; progress rises to 0.9 and reaches 1 when it is done.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  bool allowSceneActivation = true;
  Event<> completed;

 private:
  friend class SceneManager;
  friend struct SceneLoads;
  float progress_ = 0.0f;
  bool isDone_ = false;
};

class SceneManager {
 public:
  static constexpr int kPersistentScene = -1;

  static void Register(std::string name, std::function<void()> build);
  static bool IsRegistered(const std::string& name);
  // The load happens at the end of the current frame. An unknown name is logged.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // None (and an error logged) for an unknown name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  static Scene GetActiveScene();
  static bool SetActiveScene(const std::string& name);
  static Scene GetSceneByName(const std::string& name);
  static std::vector<Scene> LoadedScenes();
  static int sceneCount() { return static_cast<int>(LoadedScenes().size()); }
  // Frames an asynchronous load takes before it activates (at least 1).
  static void set_asyncLoadFrames(int frames);

  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
};

}  // namespace engine
