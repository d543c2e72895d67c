/*
 * Runs one numbered session over a succession of links. Connect and Try_Resume_Connection make a
 * link through NewLink; its first event leads to OpenStep or ResumeStep when it connects, and to
 * Disconnect or RetryStep when it fails. Bind then routes the link's data to OnLinkData, which
 * answers frames and raises the session's events, and routes its end back to
 * Try_Resume_Connection. The session, the bound link and the subscriptions are used under the
 * recursive sessionLock_, while current_ has a lock of its own so that it can be read without
 * waiting for the session. Link callbacks hold the session weakly, so a link does not keep it
 * alive.
 */
#include "core/sticky_connection.h"

#include "core/transport_threads.h"

namespace Velmo::Core {

namespace {

// None counts as resumable because Resume starts its attempt with that reason. FromClient and
// RemoteDisconnect are not in the list and so end the session.
bool Resumable(DisconnectReason r) {
  return r == DisconnectReason::ServerDown || r == DisconnectReason::NotFoundHost || r == DisconnectReason::None ||
         r == DisconnectReason::LowNetwork;
}

StickySession::Clock::time_point Now() { return StickySession::Clock::now(); }

}  // namespace

std::shared_ptr<StickyConnection> StickyConnection::Create() {
  // The constructor is private, which rules out make_shared. Ownership by a shared_ptr from the
  // start is what lets weak_from_this and shared_from_this work later.
  return std::shared_ptr<StickyConnection>(new StickyConnection());
}

StickyConnection::~StickyConnection() { Shutdown(); }

void StickyConnection::SetTimings(const Timings& t) {
  // Only stored here: links take the periods in NewLink, OpenStep and ResumeStep, and a retry
  // takes its delay when it is scheduled, so a link already bound keeps its old values.
  keepAliveTime_ = t.keepAliveTime;
  linkDisconnectTime_ = t.linkDisconnectTime;
  resumeRetryDelay_ = t.resumeRetryDelay;
}

std::optional<std::string> StickyConnection::Id() const {
  Lock lock(sessionLock_);
  return session_.Id();
}

std::optional<std::string> StickyConnection::ListenerId() const {
  Lock lock(sessionLock_);
  return listenerId_;
}

std::shared_ptr<Connection> StickyConnection::CurrentConnection() const {
  std::lock_guard lock(currentMutex_);
  return current_;
}

size_t StickyConnection::UnacknowledgedCount() const {
  Lock lock(sessionLock_);
  return session_.Unacknowledged().size();
}

int32_t StickyConnection::PacketNumber() const {
  Lock lock(sessionLock_);
  return session_.PacketNumber();
}

void StickyConnection::SetCurrent(std::shared_ptr<Connection> link) {
  std::lock_guard lock(currentMutex_);
  current_ = std::move(link);
}

// A new link whose first event (connected or ended) is forwarded once; later events are the
// business of the handlers bound by Bind.
std::shared_ptr<Connection> StickyConnection::NewLink(std::function<void(const std::shared_ptr<Connection>&)> onConnect,
                                                      std::function<void(DisconnectReason)> onDisconnect) {
  auto link = Connection::Create(traffic_);
  link->SetKeepAliveTime(keepAliveTime_);
  link->SetDisconnectTime(linkDisconnectTime_);
  struct Forward {
    std::mutex mutex;
    std::function<void(const std::shared_ptr<Connection>&)> onConnect;
    std::function<void(DisconnectReason)> onDisconnect;
  };
  auto forward = std::make_shared<Forward>();
  forward->onConnect = std::move(onConnect);
  forward->onDisconnect = std::move(onDisconnect);
  // The handler below is stored inside the link itself; a shared_ptr captured there would form a
  // cycle and the link would never be freed.
  std::weak_ptr<Connection> weakLink = link;
  link->OnConnected.Subscribe([forward, weakLink] {
    std::function<void(const std::shared_ptr<Connection>&)> connected;
    {
      std::lock_guard lock(forward->mutex);
      // Whichever event comes first takes its callback and clears both. A link that connects and
      // breaks later therefore finds onDisconnect empty here, and only the handler from Bind
      // reacts to the break. The callback runs after this mutex is let go.
      connected = std::move(forward->onConnect);
      forward->onConnect = nullptr;
      forward->onDisconnect = nullptr;
    }
    if (!connected) return;
    if (auto l = weakLink.lock()) connected(l);
  });
  link->OnDisconnect.Subscribe([forward](DisconnectReason r) {
    std::function<void(DisconnectReason)> ended;
    {
      std::lock_guard lock(forward->mutex);
      ended = std::move(forward->onDisconnect);
      forward->onConnect = nullptr;
      forward->onDisconnect = nullptr;
    }
    if (ended) ended(r);
  });
  return link;
}

// --- opening ------------------------------------------------------------------------------

void StickyConnection::Connect(std::string Hostname, int Port, std::string ServiceName) {
  ConnectionStatus expected = ConnectionStatus::Disconnected;
  // Only a disconnected session can start. Of two simultaneous calls one moves the status to
  // Connecting and the other returns without touching the host or the link.
  if (!status_.compare_exchange_strong(expected, ConnectionStatus::Connecting)) return;
  std::weak_ptr<StickyConnection> weak = weak_from_this();
  std::shared_ptr<Connection> link;
  {
    Lock lock(sessionLock_);
    hostname_ = std::move(Hostname);
    port_ = Port;
    serviceName_ = std::move(ServiceName);
    resumeing_ = false;
    link = NewLink(
        [weak](const std::shared_ptr<Connection>& l) {
          if (auto self = weak.lock()) self->OpenStep(l);
        },
        [weak](DisconnectReason r) {
          if (auto self = weak.lock()) self->Disconnect(r, false);
        });
    // Made current before it connects, so that a Disconnect by the client during the attempt
    // reaches this link.
    SetCurrent(link);
  }
  link->Connect(hostname_, port_, serviceName_, std::string("NONE"));
}

void StickyConnection::OpenStep(const std::shared_ptr<Connection>& link) {
  Lock lock(sessionLock_);
  // The session may have been ended while the link was still connecting; the link is then disposed
  // of instead of being bound to a finished session.
  if (status_ == ConnectionStatus::Disconnected) {
    link->Dispose();
    return;
  }
  listenerId_ = link->ListenerId();
  link->SetDisconnectTime(linkDisconnectTime_);
  link->SetConfig(bufferSize_, noDelay_);
  SetCurrent(link);
  // Bound before the open frame is sent, so that the server's answer cannot arrive with no handler
  // to take it. The status stays Connecting until that answer.
  Bind(link);
  link->Send(StickySession::OpenFrame());
}

void StickyConnection::Bind(const std::shared_ptr<Connection>& link) {
  Unbind();
  std::weak_ptr<StickyConnection> weak = weak_from_this();
  std::weak_ptr<Connection> from = link;
  dataSub_ = link->OnReceivedPacket.Subscribe([weak, from](std::span<const uint8_t> frame) {
    if (auto self = weak.lock()) self->OnLinkData(from, frame);
  });
  // The raw pointer is only compared with bound_, never dereferenced. The check is needed because
  // an event raises from a snapshot: this handler can still run once after Unbind has removed it,
  // and must not start a second resume.
  endSub_ = link->OnDisconnect.Subscribe([weak, raw = link.get()](DisconnectReason r) {
    auto self = weak.lock();
    if (!self) return;
    {
      Lock lock(self->sessionLock_);
      if (self->bound_.get() != raw) return;  // a link this session has already let go
    }
    self->Try_Resume_Connection(r);
  });
  udpSub_ = link->OnReceivedUDPPacket.Subscribe([weak](std::span<const uint8_t> data) {
    if (auto self = weak.lock()) self->OnReceivedUDPPacket.Raise(data);
  });
  bound_ = link;
}

void StickyConnection::Unbind() {
  if (!bound_) return;
  bound_->OnReceivedPacket.Unsubscribe(dataSub_);
  bound_->OnDisconnect.Unsubscribe(endSub_);
  bound_->OnReceivedUDPPacket.Unsubscribe(udpSub_);
  bound_.reset();
}

// --- receiving ----------------------------------------------------------------------------

void StickyConnection::OnLinkData(const std::weak_ptr<Connection>& from, std::span<const uint8_t> frame) {
  Lock lock(sessionLock_);
  const auto link = from.lock();
  // Data of a link that was replaced while its handler waited for the lock is dropped, so it
  // cannot change the numbering of the resumed session.
  if (!link || link != bound_) return;
  // A malformed frame throws here before anything changed; the link's reader ends the link.
  const StickySession::Received r = session_.Receive(frame);
  using Kind = StickySession::Received::Kind;
  switch (r.kind) {
    case Kind::Opened:
      // Set before the event is raised, so that a handler calling Send passes MaySendGuaranteed;
      // the recursive lock lets it enter again on this thread.
      status_ = ConnectionStatus::Connected;
      // What was sent before the server opened the session was only kept: it leaves now, in
      // order, ahead of anything sent later (the session lock keeps senders out meanwhile).
      for (const auto& entry : session_.Unacknowledged()) current_->Send(entry.frame);
      OnConnectedToServer.Raise();
      break;
    case Kind::ResumeAccepted:
      // Clearing the flag first does not let new frames overtake the kept ones, since senders wait
      // for the session lock until the loop below has queued them all.
      resumeing_ = false;
      current_->Send(StickySession::ResumeAnswerFrame());
      for (const auto& entry : session_.Unacknowledged()) current_->Send(entry.frame);
      break;
    case Kind::Messages:
      // The acknowledgement is handed to the link before the handlers run, so a slow handler does
      // not hold it back.
      if (r.ack) current_->Send(StickySession::AckFrame(*r.ack));
      for (const auto& message : r.messages) OnReceivedPacket.Raise(message);
      break;
    case Kind::Duplicate:
      if (r.ack) current_->Send(StickySession::AckFrame(*r.ack));
      if (r.bulk) Util::Log("Dublicate");
      break;
    case Kind::Acknowledged:
    case Kind::Ignored: break;
  }
}

// --- sending ------------------------------------------------------------------------------

// Guaranteed frames go on the wire only once the server has opened the session (frame 20):
// before that they are kept, and the open sends them. A frame sent ahead of the open could be
// taken by the server as the session's first and acknowledge the kept ones away unsent.
bool StickyConnection::MaySendGuaranteed() const {
  // Both tests are needed: the status stays Connected throughout a resume.
  return !resumeing_ && status_ == ConnectionStatus::Connected;
}

// The frame is numbered and queued on the link under the session lock, so frames leave in
// their numbering order; the write itself happens after the lock is let go.
void StickyConnection::Send(std::span<const uint8_t> Bytes, bool ctrPacket) {
  // Declared before the lock, so that on an exception the lock is let go first and the held writes
  // are destroyed after it.
  std::optional<Connection::HeldWrites> held;
  Lock lock(sessionLock_);
  // The frame gets its number even when it cannot leave yet. With the last number at 4, two sends
  // during a resume become 5 and 6 and go out when the server accepts the resume.
  const auto frame = session_.Guaranteed(Bytes, ctrPacket);
  if (!MaySendGuaranteed()) return;
  held.emplace(current_);
  current_->Send(frame);
  lock.unlock();
  held->Release();
}

void StickyConnection::BulkSend(const std::vector<std::vector<uint8_t>>& Packets, bool ctrPacket) {
  std::optional<Connection::HeldWrites> held;
  Lock lock(sessionLock_);
  const auto frame = session_.Bulk(Packets, ctrPacket);
  if (!MaySendGuaranteed()) return;
  held.emplace(current_);
  current_->Send(frame);
  lock.unlock();
  held->Release();
}

void StickyConnection::SendNoGuaranty(std::span<const uint8_t> Bytes) {
  std::optional<Connection::HeldWrites> held;
  Lock lock(sessionLock_);
  const auto frame = StickySession::NoGuaranty(Bytes);
  // These frames take no number and are not kept, so one sent during a resume is lost. Unlike
  // Send, there is no wait for the server to open the session.
  if (resumeing_) return;
  held.emplace(current_);
  current_->Send(frame);
  lock.unlock();
  held->Release();
}

void StickyConnection::UDPSend(std::span<const uint8_t> Bytes) { CurrentConnection()->UDPSend(Bytes); }

void StickyConnection::SetBackgroundMode(bool flag) {
  // Kept here as well as sent: when a link breaks, background mode without hold ends the session,
  // while with hold it is resumed.
  backgroundMode_ = flag;
  SendCtr(StickySession::ControlMessage("BackgroundMode", flag));
}

void StickyConnection::SetHold(bool flag) {
  hold_ = flag;
  SendCtr(StickySession::ControlMessage("HoldMode", flag));
}

void StickyConnection::SetConfig(int bufferSize, bool NoDelay) {
  bufferSize_ = bufferSize;
  noDelay_ = NoDelay;
  CurrentConnection()->SetConfig(bufferSize, NoDelay);
}

bool StickyConnection::IsLowConnection() const { return resumeing_ || CurrentConnection()->IsLowConnection(); }

// --- resuming -----------------------------------------------------------------------------

void StickyConnection::Try_Resume_Connection(DisconnectReason r) {
  Lock lock(sessionLock_);
  // From here on the broken link can no longer deliver data to the session, whichever way this
  // goes.
  Unbind();
  if (status_ == ConnectionStatus::Disconnected) return;
  // Without an id (the link broke before the server opened the session) there is nothing to
  // resume: the session ends with the link's reason.
  if ((backgroundMode_ && !hold_) || !Resumable(r) || !session_.Id()) {
    // Let go first, so that the handlers of OnDisconnect do not run under this lock.
    lock.unlock();
    Disconnect(r, false);
    return;
  }
  session_.BeginResume(Now());
  resumeing_ = true;
  SetCurrent(Connection::Create(traffic_));  // stores what is sent meanwhile; acks have nowhere to go
  std::weak_ptr<StickyConnection> weak = weak_from_this();
  auto link = NewLink(
      [weak](const std::shared_ptr<Connection>& l) {
        if (auto self = weak.lock()) self->ResumeStep(l);
      },
      [weak](DisconnectReason reason) {
        if (auto self = weak.lock()) self->RetryStep(reason);
      });
  const std::string host = hostname_;
  const std::string service = serviceName_;
  const auto listener = listenerId_;
  lock.unlock();
  link->Connect(host, port_, service, listener);
}

void StickyConnection::ResumeStep(const std::shared_ptr<Connection>& link) {
  Lock lock(sessionLock_);
  if (status_ == ConnectionStatus::Disconnected || !session_.Id()) {
    link->Dispose();
    return;
  }
  link->SetConfig(bufferSize_, noDelay_);
  link->SetDisconnectTime(linkDisconnectTime_);
  SetCurrent(link);
  Bind(link);
  // The resuming flag stays set although the link is up: until the server accepts the resume, Send
  // only keeps its frames, and nothing new goes ahead of the resent ones.
  link->Send(StickySession::ResumeFrame(*session_.Id()));
  session_.RestartResumeClock(Now());
}

void StickyConnection::RetryStep(DisconnectReason reason) {
  if (status_ == ConnectionStatus::Disconnected) return;
  if (reason == DisconnectReason::RemoteDisconnect) return Disconnect(DisconnectReason::RemoteDisconnect, false);
  bool passed = false;
  {
    Lock lock(sessionLock_);
    passed = session_.ResumeWindowPassed(Now(), disconnectTime_);
  }
  if (passed) return Disconnect(DisconnectReason::LowNetwork, false);
  // With the default timings the next attempt starts 2 s after a failure. The first failure past
  // the 15 s window ends the session with LowNetwork instead.
  StartResumeThread(reason, resumeRetryDelay_);
}

void StickyConnection::StartResumeThread(DisconnectReason reason, double delay) {
  uint64_t generation;
  {
    std::lock_guard lock(resumeMutex_);
    // Read before the thread starts, so a cancel at any later moment is noticed. If 3 is read here
    // and the cancel makes it 4, the wait ends at once, even when the bump came before the wait
    // began.
    generation = resumeGeneration_;
  }
  // The thread owns the session, so the session cannot be destroyed during the wait; a cancel cuts
  // that wait short.
  TransportThreads::Start([self = shared_from_this(), reason, delay, generation] {
    {
      std::unique_lock lock(self->resumeMutex_);
      const bool stopped = self->resumeCv_.wait_for(
          lock, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(delay)),
          [&] { return self->resumeGeneration_ != generation; });
      if (stopped) return;
    }
    self->Try_Resume_Connection(reason);
  });
}

void StickyConnection::CancelResumeThread() {
  {
    std::lock_guard lock(resumeMutex_);
    ++resumeGeneration_;
  }
  resumeCv_.notify_all();
}

void StickyConnection::Resume() {
  if (resumeing_) {
    Util::Log("ERROR IN RESUMEING");
    return;
  }
  std::shared_ptr<Connection> old;
  {
    Lock lock(sessionLock_);
    // Taken before Unbind clears it, and unbound before it is disposed of, so that the old link's
    // end does not start a resume of its own.
    old = bound_;
    Unbind();
  }
  // The link let go is stopped too, so that it does not linger beside the new one.
  if (old) old->Dispose();
  StartResumeThread(DisconnectReason::None, 0);
}

// --- ending -------------------------------------------------------------------------------

void StickyConnection::Disconnect(bool mainThread) {
  if (status_ != ConnectionStatus::Disconnected) Disconnect(DisconnectReason::FromClient, mainThread);
}

void StickyConnection::Disconnect(DisconnectReason Resone, bool mainThread) {
  // The exchange lets one caller through, so racing ends raise OnDisconnect once. A resume attempt
  // that is still under way sees the new status and stops.
  if (status_.exchange(ConnectionStatus::Disconnected) == ConnectionStatus::Disconnected) return;
  resumeing_ = false;
  // Within this class the other reasons follow a link that has already failed, ended or been let
  // go, so only a client's request has to close the current one.
  if (Resone == DisconnectReason::FromClient) CurrentConnection()->Disconnect(mainThread);
  CancelResumeThread();
  OnDisconnect.Raise(Resone);
}

void StickyConnection::Shutdown() {
  status_ = ConnectionStatus::Disconnected;
  resumeing_ = false;
  CancelResumeThread();
  std::shared_ptr<Connection> link;
  {
    Lock lock(sessionLock_);
    Unbind();
    link = current_;
  }
  // Closed after the session lock is let go and after Unbind, so the link's end is not passed on
  // to this session.
  if (link && link->Status() != ConnectionStatus::Disconnected) link->Disconnect(false);
}

}  // namespace Velmo::Core
