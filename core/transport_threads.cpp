#include "core/transport_threads.h"

#include <pthread.h>

#include <chrono>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <openssl/ssl.h>

#include "core/detail/transport_io.h"
#include "core/worker_thread.h"

namespace Velmo::Core {
namespace detail {
namespace {

std::atomic<int> g_active{0};

struct Pool {
  static constexpr int kThreads = 4;
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
  std::vector<std::thread> threads;

  Pool() {
    // OpenSSL first, so that its clean-up at exit runs after these threads have been joined
    // (each thread's OpenSSL state is freed as the thread ends).
    OPENSSL_init_ssl(0, nullptr);
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([this] {
        pthread_setname_np(pthread_self(), "transport-pool");
        for (;;) {
          try {
            io.run();
            return;
          } catch (...) {
            // A handler's failure never stops the pool.
          }
        }
      });
    }
  }
  void Stop() {
    guard.reset();
    io.stop();
    for (auto& t : threads) t.join();
    threads.clear();
  }
};

// At exit the pool's threads stop, but the io_context itself is never destroyed: detached
// worker threads may still hold sockets and strands bound to it.
struct PoolStopper {
  Pool* pool = new Pool;
  ~PoolStopper() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (g_active.load() > 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pool->Stop();
  }
};

Pool& ThePool() {
  static PoolStopper stopper;
  return *stopper.pool;
}

}  // namespace

boost::asio::io_context& TransportIo() { return ThePool().io; }

TransportActivity::TransportActivity() { ++g_active; }
TransportActivity::~TransportActivity() { --g_active; }

}  // namespace detail

std::shared_ptr<WorkerThread> TransportThreads::Start(std::function<void()> action) {
  auto activity = std::make_shared<detail::TransportActivity>();
  return Util::Run_newThread([activity = std::move(activity), action = std::move(action)]() mutable {
    auto done = std::move(activity);  // counted until the action and its captures are gone
    try {
      if (action) action();
    } catch (const std::exception& e) {
      Util::LogError(e);
    } catch (...) {
      Util::LogError(std::string_view("worker thread failed"));
    }
    action = nullptr;
  });
}

void TransportThreads::Post(std::function<void()> action) {
  auto activity = std::make_shared<detail::TransportActivity>();
  boost::asio::post(detail::TransportIo(), [activity = std::move(activity), action = std::move(action)]() mutable {
    auto done = std::move(activity);
    try {
      if (action) action();
    } catch (const std::exception& e) {
      Util::LogError(e);
    } catch (...) {
      Util::LogError(std::string_view("transport work failed"));
    }
    action = nullptr;
  });
}

int TransportThreads::Active() { return detail::g_active.load(); }

bool TransportThreads::WaitIdle(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Active() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace Velmo::Core
