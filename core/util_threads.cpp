// Worker threads, the main-thread queue and logging from any thread.
#include <pthread.h>

#include <atomic>
#include <mutex>

#include "core/main_thread_process.h"
#include "core/util.h"
#include "core/worker_thread.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/scene.h"

namespace Velmo::Core {
namespace {

thread_local bool t_isVelmo = false;

// The queue outlives any host object, so a post from a worker never races with the host's
// destruction; posts are taken only while a host exists.
struct Queue {
  std::mutex sync;
  std::deque<std::function<void()>> actions;
  std::atomic<bool> queued{false};  // actions is not empty (set under sync; read without it)
  std::atomic<bool> hostExists{false};
  MainThreadProcess* host = nullptr;  // main thread only
  engine::Ref<MainThreadProcess> hostRef;
};

Queue& Q() {
  static Queue q;
  return q;
}

bool HostAlive() {
  Queue& q = Q();
  return q.host && q.hostRef.get() == q.host;
}

}  // namespace

// --- MainThreadProcess ------------------------------------------------------------------------

void MainThreadProcess::RegisterTask(std::function<void()> action) {
  std::lock_guard lock(Q().sync);
  Q().actions.push_back(std::move(action));
  Q().queued.store(true, std::memory_order_release);
}

size_t MainThreadProcess::PendingCount() const {
  std::lock_guard lock(Q().sync);
  return Q().actions.size();
}

void MainThreadProcess::LateUpdate() {
  std::deque<std::function<void()>> batch;
  // A frame with nothing posted takes no lock, so workers posting are never held up by it.
  if (Q().queued.load(std::memory_order_acquire)) {
    std::lock_guard lock(Q().sync);
    batch.swap(Q().actions);
    Q().actions.shrink_to_fit();
    Q().queued.store(false, std::memory_order_relaxed);
  }
  for (auto& action : batch) {
    if (!action) continue;
    try {
      action();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Main-thread action failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("Main-thread action failed");
    }
  }
  onUpdate.Raise();
}

void MainThreadProcess::OnApplicationQuit() { onApplicationQuit.Raise(); }

void MainThreadProcess::OnDestroy() {
  Queue& q = Q();
  if (q.host != this) return;
  q.host = nullptr;
  q.hostRef = nullptr;
  std::lock_guard lock(q.sync);
  q.hostExists = false;
  q.actions.clear();
  q.queued = false;
}

// --- WorkerThread -----------------------------------------------------------------------------

WorkerThread::~WorkerThread() {
  if (thread_.joinable()) thread_.detach();
}

void WorkerThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// --- Util -------------------------------------------------------------------------------------

bool Util::IsVelmoThread() { return t_isVelmo; }

MainThreadProcess* Util::mainThreadProcess() {
  Queue& q = Q();
  if (t_isVelmo || !engine::Runtime::IsMainThread()) {
    // Only what is known; the engine is touched on the main thread alone.
    return q.hostExists ? q.host : nullptr;
  }
  if (HostAlive()) return q.host;
  MainThreadProcess* host = engine::Object::FindObjectOfType<MainThreadProcess>(true);
  if (!host) {
    engine::Object* o = engine::Object::Create("VELMO_PROCESS");
    engine::Object::DontDestroyOnLoad(o);
    host = o->AddComponent<MainThreadProcess>();
  }
  q.host = host;
  q.hostRef = host;
  q.hostExists = true;
  return host;
}

void Util::Init() { mainThreadProcess(); }

std::shared_ptr<WorkerThread> Util::Run_newThread(std::function<void()> action) {
  if (!t_isVelmo) mainThreadProcess();
  std::thread t([action = std::move(action)] {
    t_isVelmo = true;
    pthread_setname_np(pthread_self(), kThreadName);
    if (!action) return;
    try {
      action();
    } catch (const std::exception& e) {
      Util::LogError(e);
    } catch (...) {
      Util::LogError(std::string_view("worker thread failed"));
    }
  });
  return std::make_shared<WorkerThread>(std::move(t));
}

void Util::Run_mainThread(std::function<void()> action) {
  Queue& q = Q();
  std::lock_guard lock(q.sync);
  if (!q.hostExists) return;  // nowhere to go before the host exists
  q.actions.push_back(std::move(action));
  q.queued.store(true, std::memory_order_release);
}

engine::RoutineHandle Util::StartRoutine(engine::Routine routine) {
  MainThreadProcess* host = mainThreadProcess();
  if (!host) return {};
  return host->StartRoutine(std::move(routine));
}

void Util::StopRoutine(engine::RoutineHandle handle) { engine::Routines::Stop(handle); }

namespace {

void LogAt(engine::LogLevel level, std::string line) {
  if (t_isVelmo) {
    Util::Run_mainThread([level, line = std::move(line)] { engine::Log::Write(level, line); });
    return;
  }
  if (engine::Runtime::IsMainThread()) Util::mainThreadProcess();
  engine::Log::Write(level, line);
}

}  // namespace

void Util::Log(std::string_view text) { LogAt(engine::LogLevel::Info, std::string(text) + "\n"); }

void Util::LogError(const std::exception& e) { LogAt(engine::LogLevel::Error, e.what()); }

void Util::LogError(std::string_view text) { LogAt(engine::LogLevel::Error, std::string(text)); }

}  // namespace Velmo::Core
