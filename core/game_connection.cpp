/*
 * Carries messages between callers and the resumable session. A send becomes a task in a queue,
 * which one job at a time drains; each task numbers and encodes its message, then hands it to the
 * session or adds it to the batch that Flush sends as a group. Received packets are decoded where
 * they arrive and posted to the main thread as events. The working data sits in a shared State
 * that can outlive the connection object, while a weak token tells posted events whether that
 * object still exists.
 */
#include "core/game_connection.h"

#include <deque>
#include <functional>
#include <mutex>

#include "core/message_codec.h"
#include "core/single_thread_pool.h"
#include "core/transport_threads.h"
#include "core/util.h"
#include "core/worker_thread.h"
#include "engine/utf8.h"

namespace Velmo::Core {

namespace {

// The batch lock, shared by every message connection.
std::mutex& lockObj() {
  // A function-local static is built on first use, and the language makes that safe when several
  // threads arrive together.
  static std::mutex m;
  return m;
}

// Text as the UTF-8 decoder would give it: malformed bytes become U+FFFD.
std::string DecodeUtf8(std::vector<uint8_t>&& data) {
  std::string text(data.begin(), data.end());
  bool ascii = true;
  // Bytes below 0x80 mean the same in ASCII and UTF-8, so plain text skips the round trip through
  // code points.
  for (const uint8_t b : data) {
    if (b >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return text;
  return engine::Utf::FromCodePoints(engine::Utf::ToCodePoints(text));
}

}  // namespace

// Holds a bare pointer to the connection. The connection has the lasting strong reference, so once
// it lets go, locking the weak copy in State fails.
struct GameConnection::Token {
  GameConnection* owner;
};

// Everything that queued sends and session callbacks touch. It is held by shared_ptr, so a task
// still running after the connection is destroyed works on live data.
struct GameConnection::State {
  explicit State(double senderIdle) : pool(senderIdle) {}

  std::atomic<ConnectionStatus> status{ConnectionStatus::Disconnected};
  std::shared_ptr<StickyConnection> sticky = StickyConnection::Create();
  std::atomic<int32_t> packetNumber{0};

  // A send task; `compresses` when it gzips, work kept off the caller's thread.
  struct Task {
    std::function<void()> run;
    bool compresses = false;
  };
  std::mutex actionMutex;  // guards actionBuffer and writing
  std::deque<Task> actionBuffer;
  // True from the moment a job takes the queue until that job has finished. This keeps a second
  // job from overtaking the first and so preserves the order of messages.
  bool writing = false;

  std::mutex inflationMutex;  // guards inflation (a resumed link may read on another thread)
  InflationBudget inflation;  // what received packets may inflate

  // Guarded by lockObj().
  std::vector<uint8_t> FlushBufferBytes;
  int32_t FlushBufferCount = 0;

  SingleThreadPool pool;
  std::mutex threadMutex;
  std::shared_ptr<WorkerThread> connectionThread;
  std::weak_ptr<Token> token;

  // Runs fn with the owner on the main thread, if the owner still exists then.
  void Post(std::function<void(GameConnection&)> fn) const {
    // The token is checked when the task runs, not when it is posted, so a connection destroyed in
    // between gets no event.
    Util::Run_mainThread([token = token, fn = std::move(fn)] {
      if (auto t = token.lock()) fn(*t->owner);
    });
  }

  // Takes all waiting tasks as one job, unless a job is already under way; that job then picks up
  // the newcomers when it ends. The tasks run outside actionMutex, so other threads can go on
  // queueing meanwhile.
  static void Call_Queue_Process(const std::shared_ptr<State>& self) {
    std::vector<std::function<void()>> tasks;
    bool compresses = false;
    {
      std::lock_guard lock(self->actionMutex);
      if (self->writing || self->actionBuffer.empty()) return;
      tasks.reserve(self->actionBuffer.size());
      for (auto& t : self->actionBuffer) {
        // One compressing task sends the whole job to the sender thread, since splitting the job
        // could change the order of messages.
        compresses = compresses || t.compresses;
        tasks.push_back(std::move(t.run));
      }
      self->actionBuffer.clear();
      self->writing = true;
    }
    // The caller's thread may spare the hop to the sender thread, but compression always runs
    // on the sender thread (never on the main thread, which sends most messages).
    auto job = [self, tasks = std::move(tasks)]() mutable {
      for (auto& task : tasks) {
        // An exception that escaped here would skip the reset of writing below, and no later send
        // would ever start.
        try {
          task();
        } catch (const std::exception& e) {
          Util::LogError(e);
        } catch (...) {
          Util::LogError(std::string_view("send task failed"));
        }
        // Frees the message held by this task now instead of when the whole job ends.
        task = nullptr;
      }
      bool more = false;
      {
        // Both steps share one lock, so no task is stranded: one queued earlier shows up in more,
        // and one queued later finds writing false and starts its own job.
        std::lock_guard lock(self->actionMutex);
        more = !self->actionBuffer.empty();
        self->writing = false;
      }
      if (more) Call_Queue_Process(self);
    };
    if (compresses) {
      self->pool.TaskQueue(std::move(job));
    } else {
      self->pool.TaskRunOrQueue(std::move(job));
    }
  }

  void InternalSend(MType type, std::span<const uint8_t> bytes, bool compress, bool AddToFlush) {
    // Single messages and groups draw from the same counter. Three batched messages numbered 1 to
    // 3 and then a flush give the group number 4.
    const int32_t number = ++packetNumber;
    const auto packet = MessageCodec::Encode(static_cast<uint8_t>(type), compress, number, bytes);
    if (AddToFlush) {
      // Bytes and count change under one lock, so Flush takes a count that matches its entries.
      std::lock_guard lock(lockObj());
      MessageCodec::AppendEntry(FlushBufferBytes, packet);
      ++FlushBufferCount;
      return;
    }
    sticky->Send(packet);
  }

  void Received(std::span<const uint8_t> bytes) {
    // Decoded whole first: a packet that fails anywhere delivers nothing (and ends the link).
    std::vector<MessageCodec::Message> messages;
    {
      std::lock_guard lock(inflationMutex);
      size_t inflated = 0;
      // The allowance is read and the inflated size charged under the same lock, so two packets
      // cannot both be measured against the same remaining budget.
      messages = MessageCodec::Decode(bytes, inflation.ForPacket(), &inflated);
      inflation.Spend(inflated);
    }
    for (auto& m : messages) {
      // Whatever is not of kind Bytes is delivered as text.
      if (m.kind == static_cast<uint8_t>(MType::Bytes)) {
        Post([data = std::move(m.data)](GameConnection& owner) { owner.OnRecievedBytes.Raise(data); });
      } else {
        Post([text = DecodeUtf8(std::move(m.data))](GameConnection& owner) { owner.OnRecievedString.Raise(text); });
      }
    }
  }

  void Dispose() {
    std::lock_guard lock(threadMutex);
    connectionThread.reset();  // the connect thread only starts the session; it is let go
  }
};

GameConnection::GameConnection() : GameConnection(Options{}) {}

GameConnection::GameConnection(const Options& options)
    : state_(std::make_shared<State>(options.senderIdleTime)),
      token_(std::make_shared<Token>(Token{this})),
      flushPeriod_(options.flushPeriod) {
  // Set before the session can start, because every posted event looks for its owner through this
  // token.
  state_->token = token_;
  state_->sticky->SetTimings(options.link);
  state_->sticky->SetDisconnectTime(options.resumeWindow);
  // Without a traffic object from the options, the connection gets one of its own.
  state_->sticky->SetTraffic(options.traffic ? options.traffic : std::make_shared<LinkTraffic>());
}

GameConnection::~GameConnection() {
  // The token goes first, so events already waiting in the main-thread queue, and those the
  // shutdown may cause, find no owner.
  token_.reset();
  {
    std::lock_guard lock(lockObj());
    state_->FlushBufferBytes.clear();
    state_->FlushBufferCount = 0;
  }
  state_->status = ConnectionStatus::Disconnected;
  state_->sticky->Shutdown();
}

void GameConnection::Connect(std::string hostname, int port, std::string serviceName) {
  ConnectionStatus expected = ConnectionStatus::Disconnected;
  // The exchange lets one caller move from Disconnected to Connecting; a call made while
  // connecting or connected returns here.
  if (!state_->status.compare_exchange_strong(expected, ConnectionStatus::Connecting)) return;
  // The session object is kept across reconnects, so subscribing again would raise each event
  // twice.
  if (!isInit) {
    // The state owns the session and the session holds these handlers. A strong pointer here would
    // close a cycle and neither would be freed.
    std::weak_ptr<State> weak = state_;
    auto& sticky = *state_->sticky;
    sticky.OnConnectedToServer.Subscribe([weak] {
      auto s = weak.lock();
      if (!s) return;
      // The status changes at once but the event waits for the main thread, so Status() can say
      // Connected before the handlers have run.
      s->status = ConnectionStatus::Connected;
      s->Post([](GameConnection& owner) { owner.OnConnectedToServer.Raise(); });
    });
    sticky.OnDisconnect.Subscribe([weak](DisconnectReason resone) {
      auto s = weak.lock();
      if (!s) return;
      s->status = ConnectionStatus::Disconnected;
      s->Dispose();
      s->Post([resone](GameConnection& owner) { owner.OnDisconnect.Raise(resone); });
    });
    sticky.OnReceivedPacket.Subscribe([weak](std::span<const uint8_t> bytes) {
      if (auto s = weak.lock()) s->Received(bytes);
    });
    isInit = true;
  }
  auto thread = TransportThreads::Start(
      [sticky = state_->sticky, hostname = std::move(hostname), port, serviceName = std::move(serviceName)]() mutable {
        sticky->Connect(std::move(hostname), port, std::move(serviceName));
      });
  std::lock_guard lock(state_->threadMutex);
  state_->connectionThread = std::move(thread);
}

void GameConnection::Queue(MType type, std::shared_ptr<std::string> text, std::vector<uint8_t> bytes, bool compress,
                           bool AddToFlush) {
  {
    std::lock_guard lock(state_->actionMutex);
    // The task shares ownership of the state, so a send queued shortly before the connection is
    // destroyed still has what it needs.
    state_->actionBuffer.push_back(
        {[state = state_, type, text = std::move(text), bytes = std::move(bytes), compress, AddToFlush]() mutable {
           if (text) bytes.assign(text->begin(), text->end());  // the text's UTF-8 bytes, made on the sender thread
           state->InternalSend(type, bytes, compress, AddToFlush);
         },
         compress});
  }
  State::Call_Queue_Process(state_);
}

void GameConnection::Send(std::string msg, bool compress, bool AddToFlush) {
  Queue(MType::String, std::make_shared<std::string>(std::move(msg)), {}, compress, AddToFlush);
}

void GameConnection::Send(std::vector<uint8_t> bytes, bool compress, bool AddToFlush) {
  Queue(MType::Bytes, nullptr, std::move(bytes), compress, AddToFlush);
}

void GameConnection::Flush() {
  std::vector<uint8_t> entries;
  int32_t count = 0;
  int32_t number = 0;
  {
    std::lock_guard lock(lockObj());
    if (state_->FlushBufferCount < 1) return;
    // Drawn under the batch lock, after every entry was numbered, so the group's number is higher
    // than those of its messages.
    number = ++state_->packetNumber;
    count = state_->FlushBufferCount;
    entries.swap(state_->FlushBufferBytes);  // the batch's memory goes with it
    state_->FlushBufferCount = 0;
  }
  // Encoding and sending happen outside the lock, which all connections share; holding it here
  // would make their batches wait too.
  state_->sticky->Send(MessageCodec::EncodeGroup(number, count, entries));
}

bool GameConnection::FlushIfDue(float unscaledDeltaTime) {
  // With a period of 0.1 and frames of 0.06 the clock reads 0, 0.06 and 0.12, so the third frame
  // flushes and leaves it at 0.06. The result is true even if the batch was empty.
  if (!flushClock_.Tick(flushPeriod_, unscaledDeltaTime)) return false;
  Flush();
  return true;
}

void GameConnection::Disconnect(bool mainThread) {
  if (state_->status == ConnectionStatus::Disconnected) return;
  {
    std::lock_guard lock(lockObj());
    state_->FlushBufferBytes = {};
    state_->FlushBufferCount = 0;
  }
  // The status is not changed here; the OnDisconnect handler set up in Connect does that when the
  // session reports its end.
  state_->sticky->Disconnect(mainThread);
}

void GameConnection::Resume() { state_->sticky->Resume(); }
void GameConnection::SetBackgroundMode(bool flag) { state_->sticky->SetBackgroundMode(flag); }
void GameConnection::SetHold(bool flag) { state_->sticky->SetHold(flag); }
bool GameConnection::IsLowConnection() const { return state_->sticky->IsLowConnection(); }
GameConnection::ConnectionStatus GameConnection::Status() const { return state_->status; }
void GameConnection::Dispose() { state_->Dispose(); }
StickyConnection& GameConnection::stickyConnection() const { return *state_->sticky; }
int32_t GameConnection::PacketNumber() const { return state_->packetNumber; }

int32_t GameConnection::FlushBufferCount() const {
  std::lock_guard lock(lockObj());
  return state_->FlushBufferCount;
}

bool GameConnection::SenderThreadAlive() const { return state_->pool.ThreadIsAlive(); }
int GameConnection::SenderThreadsStarted() const { return state_->pool.ThreadsStarted(); }

}  // namespace Velmo::Core
