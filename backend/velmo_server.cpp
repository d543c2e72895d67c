#include "backend/velmo_server.h"

#include <array>
#include <charconv>

#include "backend/entity.h"
#include "backend/velmo_config.h"
#include "backend/velmo_server_content.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_inbox.h"
#include "backend/velmo_server_match.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "core/connection.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/prefs.h"
#include "engine/time.h"

using Velmo::Core::DateTime;
using Velmo::Core::DisconnectReason;
using Velmo::Core::GameConnection;
using Velmo::Data::FlexData;

namespace {

constexpr std::array<const char*, 7> kLanguageNames = {"Farsi", "English", "Arabic", "Russian",
                                                        "Deutsch", "French", "Spanish"};

}  // namespace

// Static state starts afresh with every engine reset (each test gets a new client).
struct VelmoServerStatics {
  static void Reset() {
    VelmoServer::instance_ = nullptr;
    VelmoServer::nickname_.clear();
    VelmoServer::serverTime_ = DateTime();
    VelmoServer::social_ = {};
    VelmoServer::domains_.clear();
    VelmoServer::domainsToSync_.clear();
    VelmoServer::language = VelmoServer::Language::Farsi;
    VelmoServer::ServerVersion = 0.0f;
    VelmoServer::Store = VelmoServer::StoreType::Cafebazaar;
    VelmoServer::RateScore = -1;
    VelmoServer::Avatar.reset();
    VelmoServer::LoginTimer = VelmoServer::ServerTimer = 0.0f;
    VelmoServer::AccountId.clear();
    VelmoServer::UniqueId.clear();
    VelmoServer::IsOnline = VelmoServer::HasGameSession = VelmoServer::IsUpdateAvailable = false;
    VelmoServer::LastVersionAvailable = VelmoServer::Version = 0.0;
    VelmoServer::FlushPeriod = 0.033333335f;
    VelmoServer::SavePeriod = 1.0f;
    VelmoServer::ConnectionOptions = Velmo::Core::GameConnection::Options{};
    for (VelmoServer::EVENT* e : {&VelmoServer::OnConnectToServer, &VelmoServer::OnLoginToServer,
                                  &VelmoServer::OnForceUpdate, &VelmoServer::OnMaintenance,
                                  &VelmoServer::OnNotFoundAccount, &VelmoServer::OnLimitedAccount,
                                  &VelmoServer::OnChangeLanguage})
      e->Clear();
    VelmoServer::OnServerError.Clear();
    VelmoServer::OnDisconnect.Clear();
    VelmoServer::Maintenance::Reset();
    VelmoServer::Firebase::Reset();
    VelmoServer::Market::ShopProducts.reset();
    VelmoServer::PhoneNumber::Reset();
    VelmoServer::GooglePlay::Reset();
    VelmoServer::ABTesting::abTestingItems.clear();
    VelmoServer::Inbox::Reset();
    Velmo::Entity::ResetStatics();
    FlexData::EntityLookup = nullptr;
  }
};

namespace {
[[maybe_unused]] const int kResetHook = engine::Runtime::AddResetHook(&VelmoServerStatics::Reset);
}

const char* VelmoServer::LanguageName(Language lan) {
  const auto i = static_cast<size_t>(lan);
  return i < kLanguageNames.size() ? kLanguageNames[i] : "Farsi";
}

std::optional<VelmoServer::Language> VelmoServer::LanguageFromName(std::string_view name) {
  for (size_t i = 0; i < kLanguageNames.size(); ++i)
    if (name == kLanguageNames[i]) return static_cast<Language>(i);
  return std::nullopt;
}

// --- the singleton -----------------------------------------------------------------------------

bool VelmoServer::HasInstance() { return instance_ != nullptr; }

VelmoServer* VelmoServer::Instance() {
  if (instance_) return instance_;
  engine::Object* object = engine::Object::Create("VELMO");
  auto* server = object->AddComponent<VelmoServer>();  // the creation step runs now
  instance_ = server;
  engine::Object::DontDestroyOnLoad(object);
  try {
    server->LoadVInitData();
    server->LoadVSaveData();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Loading the local data failed: ") + e.what());
  }
  // The rest of the client expects both documents to exist, whatever the files held.
  if (domains_.empty()) server->RebuildDomains({}, {}, {}, {});
  return server;
}

void VelmoServer::Awake() {
  translator_ = TranslatorConfig::Load();
  CurrentSession = std::make_shared<Match>(-1);
  FDVelmoIdsVersions = FlexData::New();
  gameConnection_ = std::make_shared<GameConnection>(ConnectionOptions);
  // A duplicate destroys itself when it starts; until then it leaves the running client's
  // static state as it stands.
  if (instance_ && instance_ != this) return;
  Avatar = FlexData::New();
  Maintenance::IsMaster = true;
  Version = 0.0;
  try {
    Version = GetVersion();
  } catch (const std::exception&) {
  }
  LastVersionAvailable = Version;
  // Entity references inside data trees ("group,name") resolve through this client's entities.
  FlexData::EntityLookup = [](const std::string& group, const std::string& name) -> std::shared_ptr<Velmo::Entity> {
    return HasInstance() ? EntityManager::GetEntity(name, group) : nullptr;
  };
  const std::string name = engine::PlayerPrefs::GetString(kLanguagePref, "Farsi");
  if (const auto lan = LanguageFromName(name))
    language = *lan;
  else
    engine::Log::Error("Unknown language in preference velmo_language: " + name);
}

void VelmoServer::Start() {
  if (instance_ != this) engine::Object::Destroy(&gameObject());
}

void VelmoServer::OnDestroy() {
  DetachConnection();
  if (gameConnection_ && gameConnection_->Status() != GameConnection::ConnectionStatus::Disconnected)
    gameConnection_->Disconnect(true);
  WaitForWriters();
  if (instance_ == this) instance_ = nullptr;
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
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
    throw std::invalid_argument("The application version is not a number: " + text);
  return value;
}

// --- connection --------------------------------------------------------------------------------

void VelmoServer::Connect() {
  const auto config = VelmoConfig::Load();
  if (!config) return;
  Connect(config->ServerAddress(), config->Port(), config->ServiceName());
}

void VelmoServer::Connect(const std::string& hostname, int port, const std::string& serviceName) {
  VelmoServer* self = Instance();
  self->DetachConnection();
  self->gameConnection_ = std::make_shared<GameConnection>(ConnectionOptions);
  self->AttachConnection();
  self->gameConnection_->Connect(hostname, port, serviceName);
}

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

void VelmoServer::GameConnection_onDisconnect(DisconnectReason reason) {
  IsOnline = false;
  OnDisconnect.Raise(reason);
}

void VelmoServer::Disconnect(bool forceClose) {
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
  if (auto& c = Instance()->gameConnection_) c->Send(std::vector<uint8_t>(bytes.begin(), bytes.end()), compress, addToFlush);
}

void VelmoServer::Send(const std::string& message, bool compress, bool addToFlush) {
  if (auto& c = Instance()->gameConnection_) c->Send(message, compress, addToFlush);
}

void VelmoServer::Flush() {
  if (auto& c = Instance()->gameConnection_) c->Flush();
}

bool VelmoServer::IsConnected() {
  if (!instance_ || !instance_->gameConnection_) return false;
  return instance_->gameConnection_->Status() == GameConnection::ConnectionStatus::Connected;
}

bool VelmoServer::IsLowConnection() {
  if (!instance_ || !instance_->gameConnection_) return false;
  return instance_->gameConnection_->IsLowConnection();
}

DateTime VelmoServer::ServerTime_utc() {
  if (!IsOnline) return DateTime::UtcNow();
  return serverTime_.AddSeconds(ServerTimer);
}

void VelmoServer::SetServerTime(DateTime utc) {
  serverTime_ = DateTime::SpecifyKind(utc, Velmo::Core::DateTimeKind::Utc);
  ServerTimer = 0.0f;
}

std::shared_ptr<VelmoServer::Match> VelmoServer::GetCurrentSessionMatch() { return Instance()->CurrentSession; }

// --- frame loop --------------------------------------------------------------------------------

void VelmoServer::Update() {
  if (instance_ != this) return;
  sentBytes = Velmo::Core::Connection::SentBytes();
  receivedBytes = Velmo::Core::Connection::ReceivedBytes();
  const float dt = engine::Time::unscaledDeltaTime();
  LoginTimer += dt;
  ServerTimer += dt;
}

void VelmoServer::LateUpdate() {
  if (instance_ != this) return;
  const float dt = engine::Time::unscaledDeltaTime();
  if (flushTimer_ > FlushPeriod) {
    if (!domainsToSync_.empty()) {
      SaveData_needForSave = true;
      SyncDomains();
    }
    if (gameConnection_) gameConnection_->Flush();
    flushTimer_ = 0.0f;
  }
  flushTimer_ += dt;
  if (CheckSaveTimer_ > SavePeriod) {
    if (SaveData_needForSave) {
      SaveData_needForSave = false;
      try {
        SaveVSaveData(true);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Saving the local data failed: ") + e.what());
      }
    }
    CheckSaveTimer_ = 0.0f;
  }
  CheckSaveTimer_ += dt;
}

void VelmoServer::OnApplicationPause(bool paused) {
  if (gameConnection_) gameConnection_->SetBackgroundMode(paused);
}

void VelmoServer::OnApplicationQuit() {
  if (instance_ == this) {
    try {
      KeepPendingChangesLocally();
      SaveVSaveData(false);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Saving the local data failed: ") + e.what());
    }
    instance_ = nullptr;
    nickname_.clear();
    IsOnline = false;
    HasGameSession = false;
  }
  if (gameConnection_) {
    DetachConnection();
    gameConnection_->Disconnect(true);
  }
}
