#pragma once
// The frame loop. One frame, in order: the frame-start hooks (input); the physics steps the game time owes (each: every
// enabled component's FixedUpdate, the physics hooks, then routines waiting for the step);
// Start and Update of every enabled component; routines waiting for the next frame or for
// seconds; LateUpdate; end-of-frame routines; then destruction and scene loads.
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct RunOptions {
  int targetFrameRate = 60;
  bool realtime = true;  // pace frames to the wall clock; else run as fast as possible
  std::optional<long> maxFrames;
  std::optional<double> maxSeconds;  // of unscaled engine time
  std::function<bool()> stop;        // polled after each frame
};

class Loop {
 public:
  static void Frame(float dt);
  static void RunFrames(int frames, float dt = 1.0f / 60.0f);
  static void RunSeconds(double seconds, float dt = 1.0f / 60.0f);
  // Runs until Application::Quit, a limit or the stop predicate; then sends the quit calls.
  static void Run(const RunOptions& options);

  // Called after the FixedUpdate calls of every physics step (the physics world's own step).
  static int AddPhysicsHook(std::function<void()> hook);
  static void RemovePhysicsHook(int id);
  // Called at the very start of every frame, before the physics steps (input and pointer events).
  static int AddFrameStartHook(std::function<void()> hook);
  static void RemoveFrameStartHook(int id);
};

class Application {
 public:
  // The quit request and the pause and quit flags belong to the run.
  static void Quit();
  static bool quitRequested();
  static bool isQuitting();
  // Sends OnApplicationQuit to every component (once).
  static void NotifyQuit();
  // Sends OnApplicationPause to every component.
  static void SetPaused(bool paused);
  static bool isPaused();
  static int& targetFrameRate();

  // The persistent data folder (settable, so each test gets its own). It, the version and the
  // platform are the program's, set before its run and kept across runs.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  static std::string version;
  static std::string platform;  // "Android", "Editor", "Headless"
};

class Runtime {
 public:
  // Destroys every object (with their destroy calls), stops every routine, then drops the
  // run's library states (the world, its scenes and scene builders, time, the random generator,
  // the application flags and the state of every library above): all start afresh.
  static void Reset();
  static bool IsMainThread();
  static void MarkMainThread();
};

}  // namespace engine
