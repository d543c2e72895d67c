#pragma once
// The thread that finishes the backend's transactions: the rows are written on the io thread,
// the commit (a full sync) runs here, so the io thread serves other clients meanwhile. One
// commit at a time; the database is not touched by the io thread while one runs.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/detail/backend_db.h"

namespace korvask::server {

class StoreCommitter {
 public:
  struct Result {
    bool stored = false;
    std::string error;
  };

  explicit StoreCommitter(BackendDatabase& db) : db_(db), thread_([this] { Run(); }) {}
  ~StoreCommitter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  StoreCommitter(const StoreCommitter&) = delete;
  StoreCommitter& operator=(const StoreCommitter&) = delete;

  // Commits the open transaction; `done` runs on the committer thread once the result is in.
  void Start(std::function<void()> done) {
    {
      std::lock_guard lock(mutex_);
      running_ = true;
      result_.reset();
      done_ = std::move(done);
    }
    wake_.notify_all();
  }
  // Waits until the commit started last has its result.
  void Wait() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !running_; });
  }
  // The result of the commit started last, once it is in; taken only once.
  std::optional<Result> Take() {
    std::lock_guard lock(mutex_);
    if (running_ || !result_) return std::nullopt;
    auto r = std::move(result_);
    result_.reset();
    return r;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || (running_ && !result_); });
      if (running_ && !result_) {
        auto done = std::move(done_);
        done_ = nullptr;
        lock.unlock();
        Result r;
        r.stored = db_.Commit(&r.error);
        lock.lock();
        result_ = std::move(r);
        running_ = false;
        wake_.notify_all();
        if (done) {
          lock.unlock();
          done();
          lock.lock();
        }
        continue;
      }
      if (stop_) return;
    }
  }

  BackendDatabase& db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool running_ = false;
  std::optional<Result> result_;
  std::function<void()> done_;
  std::thread thread_;  // last, so that it starts after the rest is made
};

}  // namespace korvask::server
