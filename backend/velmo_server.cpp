/*
 * Runs the backend client as a single component on a lasting object, with its shared data held in
 * the run's static state. Instance creates the component, which runs Awake, and then loads the
 * local data; Start removes duplicates. Connect replaces the game connection and subscribes this
 * client to it, and the connection's events come back through the GameConnection_on methods.
 * Update advances the clocks; LateUpdate syncs changed domains, flushes the link and saves local
 * data at set periods. Quitting saves what is pending, and both quitting and destruction detach
 * the handlers before closing the link.
 */
#include "backend/velmo_server.h"

#include <array>
#include <charconv>

#include "backend/detail/velmo_server_state.h"
#include "backend/entity.h"
#include "backend/velmo_config.h"
#include "backend/velmo_server_content.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_inbox.h"
#include "backend/velmo_server_match.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "core/connection.h"
#include "core/culture.h"
#include "core/game_connection.h"
#include "core/util.h"
#include "core/worker_thread.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace backend {

using Velmo::Core::DateTime;
using Velmo::Core::DisconnectReason;
using Velmo::Core::GameConnection;
using Velmo::Data::FlexData;

namespace {

// The order must match the values of Language: LanguageName uses the value as an index here, and
// LanguageFromName casts the index back. The names are also what the language preference holds, so
// renaming one makes stored preferences unknown.
constexpr std::array<const char*, 7> kLanguageNames = {"Farsi",   "English", "Arabic", "Russian",
                                                       "Deutsch", "French",  "Spanish"};

}  // namespace

// --- the static state of the run --------------------------------------------------------------

namespace detail {
// The lookup set in Awake reaches the run's state through Statics, so it must not outlive that
// state.
VelmoServerState::~VelmoServerState() { FlexData::EntityLookup = nullptr; }
}  // namespace detail

// The accessors below return references into this state, so callers can assign through most of
// them as well as read.
detail::VelmoServerState& VelmoServer::Statics() { return engine::State<detail::VelmoServerState>(); }

VelmoServer::EVENT& VelmoServer::OnConnectToServer() { return Statics().OnConnectToServer; }
VelmoServer::EVENT& VelmoServer::OnLoginToServer() { return Statics().OnLoginToServer; }
VelmoServer::EVENT& VelmoServer::OnForceUpdate() { return Statics().OnForceUpdate; }
VelmoServer::EVENT& VelmoServer::OnMaintenance() { return Statics().OnMaintenance; }
VelmoServer::EVENT& VelmoServer::OnNotFoundAccount() { return Statics().OnNotFoundAccount; }
VelmoServer::EVENT& VelmoServer::OnLimitedAccount() { return Statics().OnLimitedAccount; }
VelmoServer::EVENT& VelmoServer::OnChangeLanguage() { return Statics().OnChangeLanguage; }
VelmoServer::ERROR& VelmoServer::OnServerError() { return Statics().OnServerError; }
VelmoServer::ONDISCONNECT& VelmoServer::OnDisconnect() { return Statics().OnDisconnect; }
VelmoServer::EVENTSTR& VelmoServer::OnSaveFailed() { return Statics().OnSaveFailed; }

VelmoServer::Language& VelmoServer::language() { return Statics().language; }
float& VelmoServer::ServerVersion() { return Statics().ServerVersion; }
VelmoServer::StoreType& VelmoServer::Store() { return Statics().Store; }
int32_t& VelmoServer::RateScore() { return Statics().RateScore; }
FlexData::Ptr& VelmoServer::Avatar() { return Statics().Avatar; }
float& VelmoServer::LoginTimer() { return Statics().LoginTimer; }
float& VelmoServer::ServerTimer() { return Statics().ServerTimer; }
bool& VelmoServer::ServerTimerOnWallClock() { return Statics().ServerTimerOnWallClock; }
std::string& VelmoServer::AccountId() { return Statics().AccountId; }
std::string& VelmoServer::UniqueId() { return Statics().UniqueId; }
bool& VelmoServer::IsOnline() { return Statics().IsOnline; }
bool& VelmoServer::HasGameSession() { return Statics().HasGameSession; }
double& VelmoServer::LastVersionAvailable() { return Statics().LastVersionAvailable; }
bool& VelmoServer::IsUpdateAvailable() { return Statics().IsUpdateAvailable; }
double& VelmoServer::Version() { return Statics().Version; }
std::string& VelmoServer::PackageName() { return Statics().PackageName; }
GameConnection::Options& VelmoServer::ConnectionOptions() { return Statics().ConnectionOptions; }

// One counter object for the life of the client; LinkOptions hands it to each new connection.
VelmoServer::VelmoServer() : traffic_(std::make_shared<Velmo::Core::LinkTraffic>()) {}
VelmoServer::~VelmoServer() = default;
float& VelmoServer::FlushPeriod() { return Statics().FlushPeriod; }
float& VelmoServer::SavePeriod() { return Statics().SavePeriod; }
const std::string& VelmoServer::Nickname() { return Statics().nickname; }
VelmoServer::SocialHooks& VelmoServer::Social() { return Statics().social; }

const char* VelmoServer::LanguageName(Language lan) {
  const auto i = static_cast<size_t>(lan);
  // A value outside the table, such as 7, falls back to Farsi instead of reading past the end.
  return i < kLanguageNames.size() ? kLanguageNames[i] : "Farsi";
}

std::optional<VelmoServer::Language> VelmoServer::LanguageFromName(std::string_view name) {
  for (size_t i = 0; i < kLanguageNames.size(); ++i)
    if (name == kLanguageNames[i]) return static_cast<Language>(i);
  return std::nullopt;
}

// --- the singleton -----------------------------------------------------------------------------

bool VelmoServer::HasInstance() { return Statics().instance != nullptr; }

void VelmoServer::Wakeup() {
  // Set first, so that it already applies if the next call creates the client and loads its data.
  Velmo::Core::Culture::SetUserInterface(&Velmo::Core::Culture::EnUS());
  Instance();
}

VelmoServer* VelmoServer::Instance() {
  if (Statics().instance) return Statics().instance;
  engine::Object* object = engine::Object::Create("VELMO");
  // Awake runs inside this call, while the static instance is still null, so Awake must not call
  // Instance: that would create another object.
  auto* server = object->AddComponent<VelmoServer>();  // the creation step runs now
  // Recorded before the local data is loaded, so code that asks for Instance during the load gets
  // this client and not a second one.
  Statics().instance = server;
  engine::Object::DontDestroyOnLoad(object);
  try {
    server->LoadVInitData();
    server->LoadVSaveData();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Loading the local data failed: ") + e.what());
  }
  // The rest of the client expects both documents to exist, whatever the files held.
  if (Statics().domains.empty()) server->RebuildDomains({}, {}, {}, {});
  return server;
}

// Sets up the component's own members first, which a duplicate gets too, and then the static
// state, which belongs to the running client alone.
void VelmoServer::Awake() {
  translator_ = TranslatorConfig::Load();
  CurrentSession = std::make_shared<Match>(-1);
  FDVelmoIdsVersions = FlexData::New();
  gameConnection_ = std::make_shared<GameConnection>(LinkOptions());
  // A duplicate destroys itself when it starts; until then it leaves the running client's
  // static state as it stands.
  if (Statics().instance && Statics().instance != this) return;
  Avatar() = FlexData::New();
  Maintenance::IsMaster() = true;
  // Stays 0.0 when the application version is not one plain number, since GetVersion then throws.
  Version() = 0.0;
  try {
    Version() = GetVersion();
  } catch (const std::exception&) {
  }
  LastVersionAvailable() = Version();
  // Entity references inside data trees ("group,name") resolve through this client's entities.
  FlexData::EntityLookup = [](const std::string& group, const std::string& name) -> std::shared_ptr<Velmo::Entity> {
    // The arguments change places: the lookup gets group first, GetEntity takes name first. After
    // the client has gone the answer is none.
    return HasInstance() ? EntityManager::GetEntity(name, group) : nullptr;
  };
  // An unknown name is logged and leaves the language as it was.
  const std::string name = engine::PlayerPrefs::GetString(kLanguagePref, "Farsi");
  if (const auto lan = LanguageFromName(name))
    language() = *lan;
  else
    engine::Log::Error("Unknown language in preference velmo_language: " + name);
}

void VelmoServer::Start() {
  if (Statics().instance != this) engine::Object::Destroy(&gameObject());
}

void VelmoServer::OnDestroy() {
  // Detached first, so that the forced disconnect below does not come back into this dying object
  // and raise OnDisconnect.
  DetachConnection();
  if (gameConnection_ && gameConnection_->Status() != GameConnection::ConnectionStatus::Disconnected)
    gameConnection_->Disconnect(true);
  WaitForWriters();
  // A duplicate being destroyed must not clear the pointer to the running client.
  if (Statics().instance == this) Statics().instance = nullptr;
}

std::optional<Velmo::Data::LString> VelmoServer::Translator::Get(std::string_view key) {
  const VelmoServer* server = Instance();
  if (!server->translator_) return std::nullopt;
  const Velmo::Data::LString* text = server->translator_->Get(key);
  if (!text) return std::nullopt;
  return *text;
}

double VelmoServer::GetVersion() {
  const std::string& text = engine::Application::version;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: for 1.2.3 the reading stops after 1.2, so it throws instead
  // of passing for 1.2.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
    throw std::invalid_argument("The application version is not a number: " + text);
  return value;
}

// --- connection --------------------------------------------------------------------------------

void VelmoServer::Connect() {
  const auto config = VelmoConfig::Load();
  // Without a readable config nothing changes and the present connection stays in use.
  if (!config) return;
  Connect(config->ServerAddress(), config->Port(), config->ServiceName());
}

Velmo::Core::GameConnection::Options VelmoServer::LinkOptions() const {
  // A copy, so setting the traffic counter does not touch the shared options; later changes to
  // those reach the next connection, not this one.
  auto options = ConnectionOptions();
  options.traffic = traffic_;  // the counts go on across the connections of this client
  return options;
}

void VelmoServer::Connect(const std::string& hostname, int port, const std::string& serviceName) {
  VelmoServer* self = Instance();
  self->DetachConnection();
  self->gameConnection_ = std::make_shared<GameConnection>(self->LinkOptions());
  ++self->connectionSerial_;
  // Subscribed before connecting, so that no early event is missed.
  self->AttachConnection();
  self->gameConnection_->Connect(hostname, port, serviceName);
}

// The order of the subscriptions is fixed: DetachConnection gives them back by index, so a new
// handler needs a matching line and count there.
void VelmoServer::AttachConnection() {
  auto& c = *gameConnection_;
  engine::Ref<VelmoServer> self(this);
  // Each handler checks that this client still stands: events may be queued past its end.
  connectionSubscriptions_ = {
      c.OnConnectedToServer.Subscribe([self] {
        if (self) self->GameConnection_onConnectedToServer();
      }),
      c.OnDisconnect.Subscribe([self](DisconnectReason reason) {
        if (self) self->GameConnection_onDisconnect(reason);
      }),
      c.OnRecievedString.Subscribe([self](const std::string& text) {
        if (self) self->GameConnection_onRecievedString(text);
      }),
      c.OnRecievedBytes.Subscribe([self](const std::vector<uint8_t>& bytes) {
        if (self) self->GameConnection_onRecievedBytes(bytes);
      }),
  };
}

void VelmoServer::DetachConnection() {
  // Any count other than 4 means that AttachConnection has not run for this connection, as with
  // the unconnected one made in Awake.
  if (!gameConnection_ || connectionSubscriptions_.size() != 4) {
    connectionSubscriptions_.clear();
    return;
  }
  auto& c = *gameConnection_;
  c.OnConnectedToServer.Unsubscribe(connectionSubscriptions_[0]);
  c.OnDisconnect.Unsubscribe(connectionSubscriptions_[1]);
  c.OnRecievedString.Unsubscribe(connectionSubscriptions_[2]);
  c.OnRecievedBytes.Unsubscribe(connectionSubscriptions_[3]);
  connectionSubscriptions_.clear();
}

// Brings the client's own state up to date before raising the public event, so that its handlers
// see it offline, with the reason stored and the pending requests already failed.
void VelmoServer::GameConnection_onDisconnect(DisconnectReason reason) {
  IsOnline() = false;
  TakeSentChangesBack();
  lastDisconnect_ = reason;
  // The session is over for good (a resumed link never gets here): no reply can come.
  FailPendingRequests(reason);
  OnDisconnect().Raise(reason);
}

void VelmoServer::Disconnect(bool forceClose) {
  // Instance creates the client when there is none, here and in the calls below up to Flush.
  VelmoServer* self = Instance();
  if (self->gameConnection_) self->gameConnection_->Disconnect(forceClose);
}

void VelmoServer::Resume() {
  if (auto& c = Instance()->gameConnection_) c->Resume();
}

void VelmoServer::SetHoldMode(bool flag) {
  if (auto& c = Instance()->gameConnection_) c->SetHold(flag);
}

void VelmoServer::Send(std::span<const uint8_t> bytes, bool compress, bool addToFlush) {
  if (auto& c = Instance()->gameConnection_)
    c->Send(std::vector<uint8_t>(bytes.begin(), bytes.end()), compress, addToFlush);
}

void VelmoServer::Send(const std::string& message, bool compress, bool addToFlush) {
  if (auto& c = Instance()->gameConnection_) c->Send(message, compress, addToFlush);
}

void VelmoServer::Flush() {
  if (auto& c = Instance()->gameConnection_) c->Flush();
}

bool VelmoServer::IsConnected() {
  // Reads the static pointer directly, so asking about the connection does not create a client.
  if (!Statics().instance || !Statics().instance->gameConnection_) return false;
  return Statics().instance->gameConnection_->Status() == GameConnection::ConnectionStatus::Connected;
}

bool VelmoServer::IsLowConnection() {
  if (!Statics().instance || !Statics().instance->gameConnection_) return false;
  return Statics().instance->gameConnection_->IsLowConnection();
}

DateTime VelmoServer::ServerTime_utc() {
  if (!IsOnline()) return DateTime::UtcNow();
  // The last time set plus the seconds counted since: a time set at 12:00:00 with ServerTimer at
  // 90 gives 12:01:30. Offline, the local clock answers instead.
  return Statics().serverTime.AddSeconds(ServerTimer());
}

void VelmoServer::SetServerTime(DateTime utc) {
  Statics().serverTime = DateTime::SpecifyKind(utc, Velmo::Core::DateTimeKind::Utc);
  // Must go with the new base time, or the seconds already counted would be added to it again.
  ServerTimer() = 0.0f;
}

std::shared_ptr<VelmoServer::Match> VelmoServer::GetCurrentSessionMatch() { return Instance()->CurrentSession; }

// --- frame loop --------------------------------------------------------------------------------

void VelmoServer::Update() {
  // Skips a duplicate not yet destroyed, which would otherwise advance the shared timers twice per
  // frame.
  if (Statics().instance != this) return;
  sentBytes = traffic_->sent;
  receivedBytes = traffic_->received;
  const float dt = engine::Time::unscaledDeltaTime();
  LoginTimer() += dt;
  auto& state = Statics();
  if (!state.ServerTimerOnWallClock) {
    // Forgotten while frame time is in use, so that switching to the wall clock later does not add
    // the span since an old reading a second time.
    state.lastServerTimerStep.reset();
    ServerTimer() += dt;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // The first step has no earlier reading and takes the frame time; later ones take the steady
  // clock's difference, which changes to the system time do not affect.
  ServerTimer() += state.lastServerTimerStep ? std::chrono::duration<float>(now - *state.lastServerTimerStep).count() : dt;
  state.lastServerTimerStep = now;
}

void VelmoServer::LateUpdate() {
  if (Statics().instance != this) return;
  const float dt = engine::Time::unscaledDeltaTime();
  if (flushClock_.Tick(FlushPeriod(), dt)) {
    if (!Statics().domainsToSync.empty()) {
      SaveData_needForSave = true;
      SyncDomains();
    }
    // Runs on each flush tick, even with no domain to sync, because messages may have been queued
    // by Send.
    if (gameConnection_) gameConnection_->Flush();
  }
  // Checked before this frame's time is added: with a period of 5, one-second frames and a timer
  // at 0, the seventh frame sees 6 and saves.
  if (CheckSaveTimer_ > SavePeriod()) {
    if (SaveData_needForSave) {
      SaveData_needForSave = false;
      try {
        SaveVSaveData(true);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Saving the local data failed: ") + e.what());
      }
    }
    // Restarts even when nothing needed saving, so a change made just afterwards waits about a
    // full period.
    CheckSaveTimer_ = 0.0f;
  }
  CheckSaveTimer_ += dt;
}

void VelmoServer::OnApplicationPause(bool paused) {
  if (gameConnection_) gameConnection_->SetBackgroundMode(paused);
}

void VelmoServer::OnApplicationQuit() {
  if (Statics().instance == this) {
    try {
      // Must come before the save, so that changes still pending are part of what is written.
      KeepPendingChangesLocally();
      SaveVSaveData(false);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Saving the local data failed: ") + e.what());
    }
    // Cleared here already, so OnDestroy finds no instance to clear and Update and LateUpdate do
    // nothing if they still run.
    Statics().instance = nullptr;
    Statics().nickname.clear();
    IsOnline() = false;
    HasGameSession() = false;
  }
  if (gameConnection_) {
    // As in OnDestroy, handlers go first so that closing the link raises no OnDisconnect during
    // the quit.
    DetachConnection();
    gameConnection_->Disconnect(true);
  }
}

}  // namespace backend
