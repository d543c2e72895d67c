/*
 * Checks how work posted from worker threads reaches the main thread: it waits in a queue that a
 * host object empties once per frame, after the components' updates. Frames are run by hand, so a
 * test can look at the state between posting and running. Util::Init sets up the host, and posts
 * made before that are lost.
 */
#include <atomic>
#include <thread>

#include "core/main_thread_process.h"
#include "core/util.h"
#include "core/worker_thread.h"
#include "test_support.h"

using testing_support::EngineTest;
using Velmo::Core::Util;

namespace {

class Marker : public engine::Component {
 public:
  // Not owned, and used without a check in Update, so it must be set before the first frame.
  std::vector<std::string>* out = nullptr;
  void Update() override { out->push_back("update"); }
};

}  // namespace

TEST_F(EngineTest, PostsFromThreadsRunInOneBatchInOrderAfterTheUpdates) {
  Util::Init();
  std::vector<std::string> seen;
  engine::Object::Create("m")->AddComponent<Marker>()->out = &seen;
  const auto mainId = std::this_thread::get_id();
  std::atomic<int> step{0};
  std::vector<std::shared_ptr<Velmo::Core::WorkerThread>> threads;
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the loop moves on while the thread runs. The rest is
    // captured by reference, which holds since the threads are joined in this function.
    threads.push_back(Util::Run_newThread([&, i] {
      while (step.load() != i) std::this_thread::yield();  // post strictly one after the other
      EXPECT_TRUE(Util::IsVelmoThread());
      Util::Run_mainThread([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        seen.push_back("post" + std::to_string(i));
        // Posted while the batch is running, so it must wait for the next frame instead of joining
        // the current batch.
        if (i == 2) Util::Run_mainThread([&] { seen.push_back("late"); });
      });
      step = i + 1;
    }));
  }
  // Joining first puts all three posts in the queue before the first frame, so a single batch has
  // to hold them.
  for (auto& t : threads) t->Join();
  EXPECT_FALSE(Util::IsVelmoThread());
  int raised = 0;
  Util::mainThreadProcess()->onUpdate.Subscribe([&] { ++raised; });
  engine::Loop::Frame(0.01f);
  EXPECT_EQ(seen, (std::vector<std::string>{"update", "post0", "post1", "post2"}));
  engine::Loop::Frame(0.01f);
  EXPECT_EQ(seen, (std::vector<std::string>{"update", "post0", "post1", "post2", "update", "late"}));
  EXPECT_EQ(raised, 2);  // raised in frames with and without work
}

TEST_F(EngineTest, WorkerFailureIsLoggedOnceThroughTheMainThread) {
  Util::Init();
  // The exception does not come out of Join; it ends up as a log entry.
  Util::Run_newThread([] { throw std::runtime_error("boom"); })->Join();
  EXPECT_EQ(log->Count("boom"), 0u);  // not yet: worker logs go through the queue
  engine::Loop::Frame(0.01f);
  EXPECT_EQ(log->Count("boom", engine::LogLevel::Error), 1u);
}

TEST_F(EngineTest, PostBeforeTheHostExistsIsDropped) {
  Util::Run_mainThread([] { engine::Log::Info("should not appear"); });
  Util::Init();
  engine::Loop::RunFrames(2, 0.01f);
  EXPECT_EQ(log->Count("should not appear"), 0u);
}

TEST_F(EngineTest, HostIsOneObjectKeptAcrossSceneLoads) {
  engine::SceneManager::Register("S", [] {});
  // This test makes no Init call of its own: asking for the host is enough to get one.
  auto* host = Util::mainThreadProcess();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->gameObject().name(), "VELMO_PROCESS");
  engine::SceneManager::LoadScene("S");
  engine::Loop::Frame(0.01f);
  EXPECT_EQ(Util::mainThreadProcess(), host);
  EXPECT_EQ(engine::Object::FindObjectsOfType<Velmo::Core::MainThreadProcess>().size(), 1u);
}
