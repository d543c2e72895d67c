// The older server link: connect, handshake, send with delivery numbering, receive, keep-alive
// (on the connection's sender thread), silence and resume, disconnect, and the car samples.
#include "legacy/game_network_old.h"

#include <chrono>

#include "core/byte_codec.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/time.h"
#include "legacy/detail/link_connection.h"
#include "legacy/legacy_token.h"
#include "network/zandrel_resource.h"

namespace Zandrel {
namespace {

engine::Ref<GameNetworkOld> g_instance;

// Waiting for data counts as connected because the handshake frame itself has to go out in that
// state.
bool IsConnectedish(GameNetoworkStatus s) {
  return s == GameNetoworkStatus::Connected || s == GameNetoworkStatus::ConnectedWaitForData;
}

}  // namespace

engine::Event<> GameNetworkOld::onChangeNickname, GameNetworkOld::onChangeEmail, GameNetworkOld::onChangeAvatar,
    GameNetworkOld::onChangeCoins, GameNetworkOld::onChangeGems, GameNetworkOld::onChangeLevel,
    GameNetworkOld::onChangeExperience, GameNetworkOld::onChangeTrophy;

// One object for the whole program. Start copies it into the connection, so a changed keep-alive
// period or pause limit takes effect with the next connection.
GameNetworkOld::Options& GameNetworkOld::options() {
  static Options o;
  return o;
}

GameNetworkOld::GameNetworkOld() : shared_(std::make_shared<legacy::LinkShared>()) {}
GameNetworkOld::~GameNetworkOld() {
  if (connection_) connection_->Close();
}

// Creates nothing and may return null, so callers have to check; instance() finds or creates the
// object instead.
GameNetworkOld* GameNetworkOld::existing() { return g_instance.get(); }

GameNetworkOld* GameNetworkOld::instance() {
  if (GameNetworkOld* n = g_instance.get()) return n;
  if (GameNetworkOld* n = engine::Object::FindObjectOfType<GameNetworkOld>(true)) {
    g_instance = n;
    return n;
  }
  auto* n = engine::Object::Create("GAME_NETWORK")->AddComponent<GameNetworkOld>();
  g_instance = n;
  return n;
}

// Keeps an instance that is already registered. The session is created here so that gameSession
// can be read before the first connect.
void GameNetworkOld::Awake() {
  if (!g_instance) g_instance = this;
  gameSession = std::make_unique<GameSession>();
  googleAccount = {};
  connectionToken = "NONE";
  gameObject().set_name("Zandrel");
  engine::Object::DontDestroyOnLoad(&gameObject());
}

void GameNetworkOld::OnDestroy() {
  Close();
  // Another object may be the registered one, and it has to stay so.
  if (g_instance.get() == this) g_instance = nullptr;
}

// The state of the link itself, while status is what the game is shown. During a resume status
// stays Connected, while this one goes through Connecting and ConnectedWaitForData until OnResume
// sets Connected.
GameNetoworkStatus GameNetworkOld::realStatus() const {
  return static_cast<GameNetoworkStatus>(shared_->realStatus.load());
}
int64_t GameNetworkOld::receivedBytes() const { return shared_->receivedBytes; }
int64_t GameNetworkOld::sendBytes() const { return shared_->sendBytes; }

// --- connect --------------------------------------------------------------------------------

void GameNetworkOld::Connect() {
  GameNetworkOld* n = instance();
  n->loginToken = legacy::LegacyToken::Read();
  n->ConnectToServer(false);
}

// A fresh start wipes numbering, kept groups, seen ids and waiting actions. A resume leaves them,
// so that OnResume can send unacknowledged groups again and HandleGroup still knows which ids it
// has seen. Both raise the signature, which makes the results of earlier attempts stale.
void GameNetworkOld::ConnectToServer(bool resume) {
  const uint64_t signature = ++shared_->currentSigne;
  if (!resume) {
    disconnectTimer = 0;
    {
      std::lock_guard lock(shared_->sendLock);
      shared_->sendBuffer_frames.clear();
      shared_->packetIdTemp = 0;
    }
    {
      std::lock_guard lock(shared_->packetIdLock);
      shared_->packetIdSet.clear();
    }
    splitter_.Reset();
    std::lock_guard lock(shared_->actionsLock);
    // Drops whatever still waits, including actions from RunMainThreadAction. A batch that is
    // running now is not touched, as it was swapped out first.
    shared_->mainThreadActions.clear();
  }
  if (!resume) status = GameNetoworkStatus::Connecting;
  shared_->status = static_cast<int>(status);
  // Must leave Disconnected before the attempt starts: Disconnect returns at once in that state,
  // and a failed first attempt would go unreported.
  shared_->realStatus = static_cast<int>(GameNetoworkStatus::Connecting);

  ZandrelResource* resource = ZandrelResource::instance();
  address = resource->serverAddress;
  tcpPort = udpPort = resource->port;
  fileServerPort = resource->fileServerPort;
  const double timeout = options().connectTimeout;
  // The thread gets copies and the shared state but not this, because the object may be gone
  // before Open returns.
  auto shared = shared_;
  Velmo::Core::Util::Run_newThread([shared, signature, resume, host = address, tcp = tcpPort, udp = udpPort, timeout] {
    std::shared_ptr<legacy::LinkConnection> connection;
    std::optional<LinkError> error;
    try {
      connection = legacy::LinkConnection::Open(host, tcp, udp, timeout);
    } catch (const LinkError& e) {
      error = e;
    } catch (const std::exception& e) {
      error = LinkError{e.what(), false, 0};
    }
    if (shared->currentSigne != signature) return;  // a newer attempt started: drop this one
    shared->Post([signature, resume, connection, error](GameNetworkOld& n) {
      n.OnConnectAttemptDone(signature, resume, connection, error);
    });
  });
}

void GameNetworkOld::OnConnectAttemptDone(uint64_t signature, bool resume,
                                          std::shared_ptr<legacy::LinkConnection> connection,
                                          std::optional<LinkError> error) {
  // Checked again because a newer attempt or a Close can come between the post and this call. If
  // attempt 5 was posted and Close then raised currentSigne to 6, the new connection is shut here
  // and nothing else changes.
  if (shared_->currentSigne != signature) {
    if (connection) connection->Close();
    return;
  }
  if (error) {
    engine::Log::Warning(error->message);
    // A refused connection ends the link even during a resume. Other errors end only a first
    // attempt; a resume gets another try, subject to the wait mark.
    if (error->isSocketError && error->socketErrorCode == 10061)
      Disconnect(error);
    else if (resume)
      DisconnectAndTryConnect(error);
    else
      Disconnect(error);
    return;
  }
  // A resume keeps the timer running until bytes arrive, so links that open but stay silent still
  // reach giveUpAfter.
  if (!resume) dataTimer = 0;
  // Joins the old threads before the new ones start, so two senders never work for this object at
  // once.
  if (connection_) connection_->Close();
  connection_ = std::move(connection);
  // Part of a record left from the old stream would otherwise be joined to the first bytes of the
  // new one.
  splitter_.Reset();
  ++connectionId;
  // Has to be set before Start, since the sender ends its loop when this number is not its own.
  shared_->connectionId = connectionId;
  connection_->Start(shared_, connectionId, options());
  if (!resume) status = GameNetoworkStatus::ConnectedWaitForData;
  shared_->status = static_cast<int>(status);
  shared_->realStatus = static_cast<int>(GameNetoworkStatus::ConnectedWaitForData);
  OnConnectedToServer_c(resume);
  if (!resume) gameSession = std::make_unique<GameSession>();
}

// Queues the handshake frame: REGISTER when no login token is stored, even on a resume, else
// RESUME or LOGIN. It lands in pending_ and leaves with the next FlushPending. The device and
// build details go only with a fresh connection.
void GameNetworkOld::OnConnectedToServer_c(bool resume) {
  if (!resume) {
    hasClub = false;
    club.reset();
    status = GameNetoworkStatus::ConnectedWaitForData;
    shared_->status = static_cast<int>(status);
  }
  shared_->realStatus = static_cast<int>(GameNetoworkStatus::ConnectedWaitForData);
  engine::Log::Info("OnConnectedToServer_c");
  DataFrame frame;
  frame.SetValue("version", engine::Application::version);
  if (!resume) {
    const auto& o = options();
    frame.SetValue("buildGUID", o.buildGUID);
    frame.SetValue("deviceUniqueIdentifier", Velmo::Core::Util::GetVelmoId());
    frame.SetValue("graphicsDeviceType", std::string("Null"));
    frame.SetValue("graphicsDeviceName", std::string("Headless"));
    frame.SetValue("platform", engine::Application::platform);
    frame.SetValue("buildName", o.buildName);
    frame.SetValue("systemLanguage", o.systemLanguage);
  }
  loginToken = legacy::LegacyToken::Read();
  if (loginToken == "NONE") {
    frame.set_type("REGISTER");
  } else if (resume) {
    frame.set_type("RESUME");
    frame.SetValue("loginToken", loginToken);
    frame.SetValue("ConnectionToken", connectionToken);
  } else {
    frame.set_type("LOGIN");
    frame.SetValue("loginToken", loginToken);
  }
  pending_.AddFrame(std::move(frame));
}

void GameNetworkOld::SetEventHandler(GameNetworkOldEventHandler* handler) { instance()->eventHandler = handler; }

GameNetoworkStatus GameNetworkOld::GetStatus() { return instance()->status; }

// dataTimer is the time since stream bytes last came in, and disconnectTimer the time spent
// without a fully connected link; either one is enough.
bool GameNetworkOld::IsLowNetwork() {
  GameNetworkOld* n = instance();
  return n->dataTimer > options().lowNetworkAfter || n->disconnectTimer > options().lowNetworkAfter;
}

// --- sending ----------------------------------------------------------------------------------

void GameNetworkOld::SendFrame(DataFrame frame) { pending_.AddFrame(std::move(frame)); }

// Goes past pending_ straight to the sender's queue, and is dropped without notice when status is
// not connected. The test uses status, not realStatus, so during a resume a group with setId is
// still numbered and kept, and OnResume sends it later.
void GameNetworkOld::ForceSendFrame(GroupFrame group, bool setId) {
  GameNetworkOld* n = existing();
  if (!n || !IsConnectedish(n->status)) return;
  if (setId) n->shared_->NumberAndKeep(group);
  if (n->connection_) n->connection_->EnqueueRecord(EncodeRecord(group));
}

void GameNetworkOld::ForceSendFrame(DataFrame frame, bool setId) {
  GroupFrame group;
  group.AddFrame(std::move(frame));
  ForceSendFrame(std::move(group), setId);
}

void GameNetworkOld::FlushPending() {
  if (!IsConnectedish(realStatus()) || pending_.Count() == 0) return;
  // Taken out before sending, so a group that fails to encode is not tried again in the next
  // frame.
  GroupFrame group = std::move(pending_);
  pending_ = GroupFrame();
  try {
    ForceSendFrame(std::move(group), true);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    Disconnect(DisconnectReason::Error);
  }
}

// Sends the kept groups again under their old ids and in rising order, as the map is sorted: if 7,
// 8 and 9 were sent and only 8 was acknowledged, 7 and 9 go out.
void GameNetworkOld::OnResume() {
  disconnectTimer = 0;
  shared_->realStatus = static_cast<int>(GameNetoworkStatus::Connected);
  std::vector<GroupFrame> kept;
  {
    // Copied under the lock and encoded after it, because the decoder thread needs sendLock to
    // erase acknowledged groups.
    std::lock_guard lock(shared_->sendLock);
    for (auto& [id, group] : shared_->sendBuffer_frames) kept.push_back(group);
  }
  for (auto& group : kept) {
    engine::Log::Info("Resent packet > id :" + std::to_string(group.id));
    if (connection_) connection_->EnqueueRecord(EncodeRecord(group));
  }
}

void GameNetworkOld::RunMainThreadAction(std::function<void()> action) {
  if (GameNetworkOld* n = existing())
    n->shared_->Post([action = std::move(action)](GameNetworkOld&) {
      if (action) action();
    });
}

// Datagrams are neither numbered nor kept; before login they are dropped.
void GameNetworkOld::SendStreamData(std::vector<uint8_t> datagram) {
  GameNetworkOld* n = existing();
  if (!n || !n->isLogin || !n->connection_) return;
  n->connection_->SendDatagram(datagram);
}

// Stops the sender from ending a paused link once pauseLimit has passed. The hold also ends when
// the app comes back from a pause and in Close.
void GameNetworkOld::Hold() { instance()->shared_->isHold = true; }
void GameNetworkOld::ReleaseHold() { instance()->shared_->isHold = false; }

void GameNetworkOld::onLowConnectionEvent() {
  if (eventHandler && status == GameNetoworkStatus::Connected) eventHandler->OnLowConnection();
}

// --- frame steps ------------------------------------------------------------------------------

void GameNetworkOld::Update() {
  // Posted results run first, so a new connection or a disconnect is in force before this frame
  // reads. SilenceAndResume may drop connection_, hence the checks in the later steps.
  RunHandedOverActions();
  TimerPass();
  SilenceAndResume();
  ReadStream();
  if (status == GameNetoworkStatus::Connected && connection_) ReadDatagrams();
}

// Runs after Update, so frames queued there still leave in the same frame.
void GameNetworkOld::LateUpdate() {
  SendCarSample();
  FlushPending();
}

void GameNetworkOld::FixedUpdate() {
  if (!gameSession || !gameSession->isInSession || !gameSession->outputStream) return;
  const float step = engine::Time::fixedDeltaTime();
  sessionNetworkTimeFix += step;
  sessionNetworkTimeFix = LineValue::Lerp(sessionNetworkTimeFix, maxSessionNetworkTime, 0.1f * step);
  if (maxSessionNetworkTime - sessionNetworkTimeFix > 1.0f) sessionNetworkTimeFix = maxSessionNetworkTime;
}

void GameNetworkOld::RunHandedOverActions() {
  std::vector<std::function<void(GameNetworkOld&)>> batch;
  {
    std::lock_guard lock(shared_->actionsLock);
    // Swapped out so that the actions run without the lock. An action may post again, which would
    // otherwise block on the same mutex; the new one runs in the next Update.
    batch.swap(shared_->mainThreadActions);
  }
  for (auto& action : batch) {
    // Caught for each action, so that a failing one doesn't take the rest of the batch with it.
    try {
      action(*this);
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    } catch (...) {
      engine::Log::Error("older link action failed");
    }
  }
}

// Until this time neither silence nor an error starts another resume.
void GameNetworkOld::SetWaitMark(float seconds) { waitMarkUntil_ = engine::Time::timeAsDouble() + seconds; }

// Times the silence and decides between a resume and giving up. Only a link the game sees as
// connected gets that far; a first attempt in progress only has its timers counted.
void GameNetworkOld::SilenceAndResume() {
  const bool waitMarkPending = engine::Time::timeAsDouble() < waitMarkUntil_;
  if (status == GameNetoworkStatus::Disconnected && realStatus() == GameNetoworkStatus::Disconnected && !isLogin)
    return;
  const float dt = engine::Time::deltaTime();
  dataTimer += dt;
  if (status != GameNetoworkStatus::Disconnected && realStatus() != GameNetoworkStatus::Connected)
    disconnectTimer += dt;
  if (!IsConnectedish(status)) return;
  // A resume doesn't reset dataTimer, so without the wait mark a new attempt would start every
  // frame and make the one before it stale.
  if (dataTimer > options().resumeAfterSilence && !waitMarkPending) {
    ConnectToServer(true);
    SetWaitMark(options().resumeWaitAfterSilence);
  }
  // The last stored error supplies the reason. With none stored, Disconnect reports LowConnection.
  if (dataTimer > options().giveUpAfter || disconnectTimer > options().giveUpAfter)
    Disconnect(lastExeptionDisconnectTryConnection_);
}

// Makes one read of at most 4096 bytes per call and hands the payloads to the decoder thread.
// Bytes received reset dataTimer even when they complete no payload, so keep-alives from the
// server would count as life too.
void GameNetworkOld::ReadStream() {
  if (realStatus() == GameNetoworkStatus::Disconnected || !connection_ || connection_->closed()) return;
  uint8_t buffer[4096];
  try {
    const int n = connection_->ReadStream(buffer, sizeof(buffer));
    if (n < 0) return;
    // RequestStop makes closed() true, so the end of the stream is posted once and not in every
    // frame.
    if (n == 0) {
      connection_->RequestStop();  // read no more from it
      shared_->Post([](GameNetworkOld& self) { self.DisconnectAndTryConnect(std::nullopt); });
      return;
    }
    shared_->receivedBytes += n;
    dataTimer = 0;
    std::vector<std::vector<uint8_t>> payloads;
    splitter_.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), payloads);
    for (auto& p : payloads) connection_->EnqueuePayload(std::move(p));
  } catch (const LinkError& e) {
    shared_->Post([e](GameNetworkOld& self) { self.DisconnectAndTryConnect(e); });
  } catch (const std::exception& e) {
    connection_->RequestStop();
    const LinkError error{e.what(), false, 0};
    shared_->Post([error](GameNetworkOld& self) { self.DisconnectAndTryConnect(error); });
  }
}

// Reads until nothing waits, so samples don't pile up between frames. The short form has 15 bytes:
// type 1, session id 4, player 1, server time 4, sample time 4 and ready flag 1. The full form
// adds 27 and reaches 42.
void GameNetworkOld::ReadDatagrams() {
  uint8_t buffer[256];
  for (;;) {
    const int n = connection_->ReadDatagram(buffer, sizeof(buffer));
    if (n < 0) return;
    shared_->receivedBytes += n;
    if (n < 15 || buffer[0] != 4) continue;
    Velmo::Core::ByteReader r(std::span<const uint8_t>(buffer + 1, static_cast<size_t>(n - 1)));
    if (r.ReadInt32() != gameSession->id2) continue;
    const int playerId = r.ReadByte();
    const float serverTime = r.ReadFloat();
    // Datagrams can arrive out of order, so the clock only moves forward. It is updated before the
    // player lookup, so a sample for an unknown player still counts.
    if (serverTime > maxSessionNetworkTime) maxSessionNetworkTime = serverTime;
    ZandrelPlayer* player = gameSession->GetPlayerById(playerId);
    if (!player) continue;
    auto& s = *player->inputStream;
    s.time = r.ReadFloat();
    s.isReady = r.ReadBool();
    // A ready sample that is too short leaves the earlier position and controls in place, but its
    // time is taken and OnUpdate still runs.
    if (s.isReady && n >= 42) {
      const float x = r.ReadFloat(), y = r.ReadFloat(), z = r.ReadFloat();
      s.position = {x, y, z};
      s.forwardVelocity = r.ReadFloat();
      s.rotation = r.ReadFloat();
      s.brake = r.ReadByte();
      s.nitro = r.ReadByte();
      s.steer = r.ReadInt16();
      s.move = r.ReadByte();
      // Sent in hundredths: 250 gives 2.5.
      s.drift = r.ReadInt16() / 100.0f;
    }
    s.OnUpdate();
  }
}

// Writes 52 bytes: 14 up to the ready flag, nine floats for 36, and 2 for drift. This is not the
// layout ReadDatagrams reads, where brake, nitro, steer and move are bytes or 16-bit integers.
std::vector<uint8_t> EncodeCarSample(int32_t headerId, int32_t sessionId2, const NetworkPlayerStreamData& s) {
  Velmo::Core::ByteWriter w(52);
  w.WriteInt32(headerId);
  w.WriteByte(3);
  w.WriteInt32(sessionId2);
  w.WriteFloat(s.time);
  w.WriteBool(s.isReady);
  w.WriteFloat(s.position.x);
  w.WriteFloat(s.position.y);
  w.WriteFloat(s.position.z);
  w.WriteFloat(s.forwardVelocity);
  w.WriteFloat(s.rotation);
  w.WriteFloat(s.brake);
  w.WriteFloat(s.nitro);
  w.WriteFloat(s.steer);
  w.WriteFloat(s.move);
  // Cut toward zero, so 1.239 goes out as 123. The value has to stay within about 327 either way
  // to fit in 16 bits.
  w.WriteInt16(static_cast<int16_t>(s.drift * 100.0f));
  return w.Take();
}

void GameNetworkOld::SendCarSample() {
  const bool live =
      status == GameNetoworkStatus::Connected && gameSession && gameSession->isInSession && !gameSession->isClosed;
  if (!live) {
    timerUdpStream_ = 0;
    return;
  }
  // The floor of 1 prevents a division by zero. With a networkFramerate of 20, the timer must pass
  // 0.05.
  if (timerUdpStream_ > 1.0f / static_cast<float>(std::max(1, networkFramerate))) {
    // A sample that fails is given up, as a later one replaces it.
    try {
      SendStreamData(EncodeCarSample(udpHeaderId, gameSession->id2, *gameSession->outputStream));
    } catch (...) {
    }
    timerUdpStream_ = 0;
  }
  timerUdpStream_ += engine::Time::fixedDeltaTime();
}

// --- disconnect -------------------------------------------------------------------------------

void GameNetworkOld::DisconnectAndTryConnect(const std::optional<LinkError>& error) {
  // Stored even when no attempt follows, so that giving up later can still name the cause.
  if (error) lastExeptionDisconnectTryConnection_ = error;
  const bool waitMarkPending = engine::Time::timeAsDouble() < waitMarkUntil_;
  // Several failures can be posted for one broken link. The first starts the resume and sets the
  // wait mark; while it is pending, the others only update the stored error.
  if (status == GameNetoworkStatus::Connected && !waitMarkPending) {
    ConnectToServer(true);
    SetWaitMark(options().resumeWaitAfterError);
  }
}

// Turns a socket error into the reason shown to the game: 10061 becomes ServerMaintenance, while
// 10060 has no case and stays LowConnection, as do errors that are not from a socket.
void GameNetworkOld::Disconnect(const std::optional<LinkError>& error) {
  if (realStatus() == GameNetoworkStatus::Disconnected) return;
  DisconnectReason reason = DisconnectReason::LowConnection;
  if (error && error->isSocketError) {
    engine::Log::Info("socket error code " + std::to_string(error->socketErrorCode));
    switch (error->socketErrorCode) {
      case 10051: reason = DisconnectReason::NotFoundServer; break;
      case 10061: reason = DisconnectReason::ServerMaintenance; break;
      case 11001: reason = DisconnectReason::InternetSource; break;
      default: break;
    }
  }
  // The error may be a reference to lastExeptionDisconnectTryConnection_, which Close resets, so
  // it must not be read after this call.
  Disconnect(reason);
}

void GameNetworkOld::Disconnect(DisconnectReason reason) {
  // The first call wins: the handler is told once, and later reasons are dropped.
  if (realStatus() == GameNetoworkStatus::Disconnected) return;
  try {
    // Set before the handler runs, so that it sees the link as ended and a Disconnect made from
    // inside it returns at once.
    status = GameNetoworkStatus::Disconnected;
    shared_->status = static_cast<int>(status);
    shared_->realStatus = static_cast<int>(GameNetoworkStatus::Disconnected);
    engine::Log::Info("OnDisconnected (" + ToString(reason) + ")");
    if (eventHandler) eventHandler->OnDisconnect(reason);
    Close();
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

// Can be called again or without a connection. It tells no handler, which is left to Disconnect.
void GameNetworkOld::Close() {
  shared_->isHold = false;
  status = GameNetoworkStatus::Disconnected;
  shared_->status = static_cast<int>(status);
  shared_->realStatus = static_cast<int>(GameNetoworkStatus::Disconnected);
  ++shared_->currentSigne;  // results of attempts still running are dropped
  dataTimer = disconnectTimer = 0;
  lastExeptionDisconnectTryConnection_.reset();
  isLogin = false;
  pending_.Clear();
  {
    std::lock_guard lock(shared_->sendLock);
    shared_->sendBuffer_frames.clear();
  }
  {
    std::lock_guard lock(shared_->packetIdLock);
    shared_->packetIdSet.clear();
  }
  if (connection_) {
    // Waits for both threads, so no lock they take may be held here. The decoder uses sendLock and
    // packetIdLock, which is why the blocks above release them first.
    connection_->Close();
    connection_.reset();
  }
}

// --- app life cycle ---------------------------------------------------------------------------

void GameNetworkOld::OnApplicationPause(bool paused) {
  DataFrame frame("OnApplicationPause");
  frame.SetValue("state", paused);
  // Sent at once and not through pending_, since LateUpdate may not run while the app is paused.
  ForceSendFrame(std::move(frame));
  if (paused) {
    shared_->pause = true;
    // Has to come from the same clock as in SenderLoop, which subtracts it from its own count to
    // find how long the pause has lasted.
    shared_->lastPauseSteadyNs = std::chrono::steady_clock::now().time_since_epoch().count();
  } else {
    shared_->isHold = false;
    shared_->pause = false;
  }
}

// Only queues the frame; the sender thread does the writing, and nothing here waits for it.
void GameNetworkOld::OnApplicationQuit() { ForceSendFrame(DataFrame("DISCONNECT")); }

}  // namespace Zandrel
