#include "engine/loop.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "engine/detail/clock.h"
#include "engine/detail/guarded_call.h"
#include "engine/detail/world.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace engine {

namespace detail {
World& world() { return State<World>(); }
}  // namespace detail

namespace {

// Calls installed by libraries for every frame and every physics step of every run: wiring of
// the program, like the types it links, so they outlive runs.
struct Hooks {
  std::vector<std::pair<int, std::function<void()>>> physics;
  std::vector<std::pair<int, std::function<void()>>> frameStart;
  int nextId = 1;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

std::thread::id& MainThreadId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

// Calls `call` on every enabled component of every active object that existed when the pass began.
// A frame pass (not kAllPasses) reads the object's passes first and skips, without touching
// them, disabled components and started ones whose type keeps the base class's method: the
// call would do nothing.
//
// The walk from object `i0`, component `k0` on (`n0` and `seen0` as when the walk reached that
// object), through the objects before `count`.
template <class F>
void WalkFrom(uint8_t pass, F& call, size_t count, size_t i0, size_t k0, size_t n0, uint64_t seen0) {
  using detail::Lifecycle;
  auto& objects = detail::world().objects;
  const auto& interest = detail::world().interest;  // as long as `objects`
  const uint64_t& epoch = detail::world().activationEpoch;
  const bool every = pass == detail::kAllPasses;
  for (size_t i = i0; i < count && i < objects.size(); ++i) {
    const bool resumed = i == i0 && k0 > 0;
    if (!resumed) {
      if (!every && (interest[i] & pass) == 0) continue;
      if (!objects[i]->activeInHierarchy()) continue;
    }
    Object& o = *objects[i];
    // Components are only appended during a pass (and removed after it): the first `n` are the
    // ones the pass began with. A call may deactivate or destroy the object; only then is its
    // activity asked again.
    const auto& comps = o.components();
    const auto& passes = Lifecycle::Passes(o);
    const size_t n = resumed ? n0 : comps.size();
    uint64_t seen = resumed ? seen0 : epoch;
    for (size_t k = resumed ? k0 : 0; k < n && k < comps.size(); ++k) {
      if (!every) {
        const uint8_t p = passes[k];
        if ((p & detail::kDisabledBit) || ((p & pass) == 0 && (p & detail::kStartedBit))) continue;
      }
      if (epoch != seen) {
        seen = epoch;
        if (!o.activeInHierarchy()) break;
      }
      Component* c = comps[k].get();
      if (!c->destroyed() && c->enabled()) call(*c);
    }
  }
}

// The calls the walk above would make now, without making them.
void ListCalls(uint8_t pass, detail::World::PassCalls& list) {
  using detail::Lifecycle;
  auto& w = detail::world();
  list.slots.clear();
  list.version = w.layoutVersion;
  list.epoch = w.activationEpoch;
  list.objectCount = w.objects.size();
  for (size_t i = 0; i < w.objects.size(); ++i) {
    if ((w.interest[i] & pass) == 0) continue;
    const Object& o = *w.objects[i];
    if (!o.activeInHierarchy()) continue;
    const auto& comps = o.components();
    const auto& passes = Lifecycle::Passes(o);
    for (size_t k = 0; k < comps.size(); ++k) {
      const uint8_t p = passes[k];
      if ((p & detail::kDisabledBit) || ((p & pass) == 0 && (p & detail::kStartedBit))) continue;
      Component* c = comps[k].get();
      if (!c->destroyed() && c->enabled())
        list.slots.push_back({c, static_cast<uint32_t>(i), static_cast<uint32_t>(k), static_cast<uint32_t>(comps.size())});
    }
  }
}

template <class F>
void ForEachEnabled(uint8_t pass, F&& call) {
  auto& w = detail::world();
  const size_t count = w.objects.size();
  const int which = pass == detail::kFixedUpdatePass ? 0 : pass == detail::kUpdatePass ? 1 : pass == detail::kLateUpdatePass ? 2 : -1;
  // Between changes of the objects and their components the pass makes the same calls as last
  // time: those are kept in a list. After a call changed anything, the walk goes on from there.
  if (which < 0 || w.passCalls[which].busy || count > UINT32_MAX) {
    WalkFrom(pass, call, count, 0, 0, 0, 0);
    return;
  }
  auto& list = w.passCalls[which];
  if (list.version != w.layoutVersion || list.epoch != w.activationEpoch || list.objectCount != count)
    ListCalls(pass, list);
  list.busy = true;
  struct Release {
    detail::World::PassCalls& list;
    ~Release() { list.busy = false; }
  } release{list};
  const uint64_t version = list.version, epoch = list.epoch;
  for (const auto& slot : list.slots) {
    call(*slot.component);
    if (w.layoutVersion != version || w.activationEpoch != epoch) {
      list.busy = false;
      list.version = ~uint64_t{0};
      WalkFrom(pass, call, count, slot.object, slot.index + 1, slot.count, epoch);
      return;
    }
  }
}

using detail::Guarded;

using HookList = std::vector<std::pair<int, std::function<void()>>>;

// Calls the hooks there are now; a hook may add or remove hooks meanwhile. The copies go in a
// list kept for the next time, unless a hook runs a frame itself.
void CallHooks(const HookList& hooks) {
  if (hooks.empty()) return;
  thread_local std::vector<std::function<void()>> spare;
  thread_local bool busy = false;
  if (busy) {
    const auto calls = hooks;
    for (const auto& [id, hook] : calls) hook();
    return;
  }
  busy = true;
  struct Release {
    ~Release() {
      spare.clear();
      busy = false;
    }
  } release;
  for (const auto& [id, hook] : hooks) spare.push_back(hook);
  for (const auto& hook : spare) hook();
}

std::string DefaultDataPath() {
  if (const char* env = std::getenv("KORVASK_DATA"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/korvask";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/korvask";
  return "korvask-data";
}

std::string& DataPath() {
  static std::string path = DefaultDataPath();
  return path;
}

}  // namespace

std::string Application::version = "1.0.0";
std::string Application::platform = "Headless";

const std::string& Application::persistentDataPath() { return DataPath(); }
void Application::SetPersistentDataPath(std::string path) { DataPath() = std::move(path); }

void Application::Quit() { detail::world().quitRequested = true; }
bool Application::quitRequested() { return detail::world().quitRequested; }
bool Application::isQuitting() { return detail::world().quitting; }
bool Application::isPaused() { return detail::world().paused; }
int& Application::targetFrameRate() { return detail::world().targetFrameRate; }

void Application::NotifyQuit() {
  auto& w = detail::world();
  if (w.quitting) return;
  w.quitting = true;
  ForEachEnabled(detail::kAllPasses,
                 [](Component& c) { Guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
}

void Application::SetPaused(bool paused) {
  detail::world().paused = paused;
  ForEachEnabled(detail::kAllPasses, [paused](Component& c) {
    Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
  });
}

void Loop::Frame(float dt) {
  if (!(dt >= 0.0f)) dt = 0.0f;
  const auto& h = hooks();
  detail::Clock& t = detail::clock();
  ++t.frameCount;
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;

  CallHooks(h.frameStart);

  // Physics steps owed by the game time.
  const double step = t.fixedDeltaTime;
  while (t.fixedTime + step <= t.time + 1e-7) {
    t.fixedTime += step;
    ++t.physicsStepCount;
    t.inPhysicsStep = true;
    const double frameTime = t.time;
    t.time = t.fixedTime;
    ForEachEnabled(detail::kFixedUpdatePass, [](Component& c) {
      detail::Lifecycle::EnsureStarted(c);
      if (!c.destroyed() && c.enabled()) Guarded(c, "FixedUpdate", [&] { c.FixedUpdate(); });
    });
    CallHooks(h.physics);
    detail::RunPhysicsStepRoutines();
    t.time = frameTime;
    t.inPhysicsStep = false;
  }

  ForEachEnabled(detail::kUpdatePass, [](Component& c) {
    detail::Lifecycle::EnsureStarted(c);
    if (!c.destroyed() && c.enabled()) Guarded(c, "Update", [&] { c.Update(); });
  });
  detail::RunFrameRoutines();
  ForEachEnabled(detail::kLateUpdatePass, [](Component& c) {
    if (detail::Lifecycle::Started(c)) Guarded(c, "LateUpdate", [&] { c.LateUpdate(); });
  });
  detail::RunEndOfFrameRoutines();
  detail::Lifecycle::CollectDead();
  detail::ProcessSceneLoads();
  detail::Lifecycle::CollectDead();
}

void Loop::RunFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Frame(dt);
}

void Loop::RunSeconds(double seconds, float dt) {
  const double end = Time::unscaledTimeAsDouble() + seconds - 1e-9;
  while (Time::unscaledTimeAsDouble() < end) Frame(dt);
}

void Loop::Run(const RunOptions& options) {
  using clock = std::chrono::steady_clock;
  const int fps = options.targetFrameRate > 0 ? options.targetFrameRate : 60;
  const auto period = std::chrono::duration<double>(1.0 / fps);
  auto last = clock::now();
  auto next = last + period;
  long frames = 0;
  const double start = Time::unscaledTimeAsDouble();
  while (!Application::quitRequested()) {
    float dt = static_cast<float>(1.0 / fps);
    if (options.realtime) {
      std::this_thread::sleep_until(next);
      const auto now = clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
      next += period;
      if (next < now) next = now + period;
    }
    Frame(dt);
    ++frames;
    if (options.maxFrames && frames >= *options.maxFrames) break;
    if (options.maxSeconds && Time::unscaledTimeAsDouble() - start >= *options.maxSeconds) break;
    if (options.stop && options.stop()) break;
  }
  Application::NotifyQuit();
}

int Loop::AddPhysicsHook(std::function<void()> hook) {
  auto& h = hooks();
  const int id = h.nextId++;
  h.physics.emplace_back(id, std::move(hook));
  return id;
}

void Loop::RemovePhysicsHook(int id) {
  std::erase_if(hooks().physics, [id](const auto& p) { return p.first == id; });
}

int Loop::AddFrameStartHook(std::function<void()> hook) {
  auto& h = hooks();
  const int id = h.nextId++;
  h.frameStart.emplace_back(id, std::move(hook));
  return id;
}

void Loop::RemoveFrameStartHook(int id) {
  std::erase_if(hooks().frameStart, [id](const auto& p) { return p.first == id; });
}

void Runtime::Reset() {
  for (Object* o : Object::All())
    if (!o->transform().parent()) detail::Lifecycle::RunDestroyCalls(*o);
  detail::Lifecycle::CollectDead();
  detail::ResetRoutines();
  if (Engine::HasCurrent()) Engine::Current().DropStates();
  MarkMainThread();
}

bool Runtime::IsMainThread() { return std::this_thread::get_id() == MainThreadId(); }
void Runtime::MarkMainThread() { MainThreadId() = std::this_thread::get_id(); }

}  // namespace engine
