/*
 * Turns the backend client's events and the race relay's callbacks into calls on one installed
 * handler, and passes the static operations on to whichever side does the work. Awake builds the
 * timers, inbox and relay links before it subscribes, because the event callbacks use them. A
 * login then renews the resource watches, the timers and the inbox before the handler hears of it.
 * The instance reference and the change events live in engine state outside the component, while
 * subscriptions and the handler belong to the component. OnDestroy takes these links apart again,
 * and Update and LateUpdate drive the timers and the relay in between.
 */
#include "network/game_network.h"

#include <algorithm>

#include "backend/velmo_server.h"
#include "backend/velmo_server_inbox.h"
#include "backend/velmo_server_match.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "core/culture.h"
#include "core/disconnect_reason.h"
#include "core/server_time.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "network/account_link.h"
#include "network/game_session.h"
#include "network/game_session_relay.h"
#include "network/inbox_message.h"
#include "network/online_timer.h"
#include "network/shop_items.h"
#include "network/zandrel_resource.h"

using backend::VelmoServer;

namespace Zandrel {

namespace {

// The facade of the run and its change events.
struct FacadeState {
  engine::Ref<GameNetwork> instance;
  GameNetwork::VOID onChangeNickname, onChangeAvatar, onChangeCoins, onChangeGems, onChangeLevel, onChangeExperience,
      onChangeTrophy;
};

// The events sit here and not in the component, so code can subscribe without a facade being made,
// and destroying the component does not drop those subscribers.
FacadeState& Facade() { return engine::State<FacadeState>(); }

}  // namespace

GameNetwork::VOID& GameNetwork::onChangeNickname() { return Facade().onChangeNickname; }
GameNetwork::VOID& GameNetwork::onChangeAvatar() { return Facade().onChangeAvatar; }
GameNetwork::VOID& GameNetwork::onChangeCoins() { return Facade().onChangeCoins; }
GameNetwork::VOID& GameNetwork::onChangeGems() { return Facade().onChangeGems; }
GameNetwork::VOID& GameNetwork::onChangeLevel() { return Facade().onChangeLevel; }
GameNetwork::VOID& GameNetwork::onChangeExperience() { return Facade().onChangeExperience; }
GameNetwork::VOID& GameNetwork::onChangeTrophy() { return Facade().onChangeTrophy; }

int GameNetwork::GetLanguage() { return static_cast<int>(backend::VelmoServer::language()); }
// Unlike the events above, this one belongs to the backend client, so nothing in FacadeState
// mirrors it and subscribers hear the client directly.
GameNetwork::VOID& GameNetwork::onChangeLanguage() { return backend::VelmoServer::OnChangeLanguage(); }
std::optional<Velmo::Data::LString> GameNetwork::Translate(std::string_view key) {
  return backend::VelmoServer::Translator::Get(key);
}

// --- the instance ---------------------------------------------------------------------------------

GameNetwork* GameNetwork::instance() {
  // Three steps, cheapest first: the remembered facade, one found in the scene, then a new one.
  // The destroyed() test keeps a facade that is on its way out from being handed to callers.
  if (GameNetwork* g = Facade().instance.get(); g && !g->destroyed()) return g;
  if (auto* found = engine::Object::FindObjectOfType<GameNetwork>(true)) {
    Facade().instance = found;
    return found;
  }
  // Awake renames the object to "Zandrel", so this name does not last beyond it.
  engine::Object* object = engine::Object::Create("GAME_NETWORK");
  auto* made = object->AddComponent<GameNetwork>();
  Facade().instance = made;
  return made;
}

// Asks without side effects, whereas instance() would create a facade just by being called.
bool GameNetwork::HasInstance() { return Facade().instance.get() != nullptr; }

// The member is a copy taken at construction; GetNetworkFramerate asks the relay at the time of
// the call.
GameNetwork::GameNetwork() : networkFramerate(GameSessionRelay::networkFramerate) {}
GameNetwork::~GameNetwork() = default;

std::shared_ptr<GameSession>& GameNetwork::gameSession() { return GameSessionRelay::Current().gameSession; }
// Needs Awake to have run, since timers_ is null until then.
int GameNetwork::TimerOptimizer() const { return timers_->TimerOptimizer; }

int32_t GameNetwork::GetNetworkFramerate() { return GameSessionRelay::GetNetworkFramerate(); }

// This and the following internal_ calls hand the race event to the relay, which can report back
// through the handler callbacks that LinkRaceRelay installs.
void GameNetwork::internal_inGame_OnLeftPlayer(const std::shared_ptr<ZandrelPlayer>& p) {
  GameSessionRelay::Current().internal_inGame_OnLeftPlayer(p);
}

void GameNetwork::internal_inGame_OnFinishedPlayer(const std::shared_ptr<ZandrelPlayer>& p) {
  GameSessionRelay::Current().internal_inGame_OnFinishedPlayer(p);
}

void GameNetwork::internal_inGame_OnFinishedGame(const std::string& text) {
  GameSessionRelay::Current().internal_inGame_OnFinishedGame(text);
}

void GameNetwork::internal_inGame_OnInternalMessage(const std::shared_ptr<ZandrelPlayer>& p,
                                                    const std::string& message) {
  GameSessionRelay::Current().internal_inGame_OnInternalMessage(p, message);
}

void GameNetwork::internal_inGame_CarStream(const std::shared_ptr<ZandrelPlayer>& p, float time, bool isReady,
                                            const engine::Vector3& position, float forwardVelocity, float rotation,
                                            float brake, float nitro, float steer, float move, float drift) {
  GameSessionRelay::Current().internal_inGame_CarStream(p, time, isReady, position, forwardVelocity, rotation, brake,
                                                        nitro, steer, move, drift);
}

void GameNetwork::Awake() {
  // The first facade keeps the slot: a later one that wakes while it is taken does not replace it.
  if (!Facade().instance.get()) Facade().instance = this;
  status = GameNetoworkStatus::Disconnected;
  // The race record of an empty session is made by the race session's code when it is linked in.
  googleAccount_ = std::make_unique<GoogleAccount>();
  invite_ = std::make_unique<Invite>();
  // The list must exist before any subscription, because the push callback in FetchInbox appends
  // to it without a null test.
  inbox_ = std::make_shared<std::vector<std::shared_ptr<InboxMessage>>>();
  LinkRaceRelay();
  // The list receives functions instead of values, so it can read the document and the clock as
  // they stand when it needs them, not as they were at Awake, before any login.
  timers_ =
      OnlineTimerList::Make([] { return VelmoServer::ClientFlexData(); }, [] { return VelmoServer::ServerTime_utc(); });
  connectionToken = "NONE";
  gameObject().set_name("Zandrel");
  engine::Object::DontDestroyOnLoad(&gameObject());
  Velmo::Core::ServerTime::SetSource([] { return VelmoServer::ServerTime_utc(); });
  // Last on purpose: a login event uses timers_ and a pushed message uses inbox_, so both have to
  // be in place before events can arrive.
  Subscribe();
}

void GameNetwork::Start() {}

void GameNetwork::Update() { timers_->FrameCheck(); }

// The flag is true after the login alone; while the connection waits for data the relay is still
// told false.
void GameNetwork::LateUpdate() { GameSessionRelay::Current().AfterFrame(status == GameNetoworkStatus::Connected); }

// The callbacks capture no facade and look up the handler when they run, so a handler installed
// later is heard without linking again. With no handler the event is dropped.
void GameNetwork::LinkRaceRelay() {
  auto& relay = GameSessionRelay::Current();
  relay.gameSession = std::make_shared<GameSession>();
  relay.timerUdpStream = 0.0f;
  relay.handler.OnMatched = [](const std::shared_ptr<GameSession>& s) {
    if (auto* h = GetEventHandler()) h->OnMatched(s);
  };
  relay.handler.OnLeftPlayer = [](const ZandrelPlayer::Ptr& p) {
    if (auto* h = GetEventHandler()) h->OnLeftPlayer(p);
  };
  relay.handler.OnPlayerFinishedGame = [](const ZandrelPlayer::Ptr& p) {
    if (auto* h = GetEventHandler()) h->OnPlayerFinishedGame(p);
  };
  relay.handler.OnFinishedGameResult = [](const SessionResult& r) {
    if (auto* h = GetEventHandler()) h->OnFinishedGameResult(r);
  };
  relay.handler.OnSessionMessage = [](const ZandrelPlayer::Ptr& p, const std::string& m) {
    if (auto* h = GetEventHandler()) h->OnSessionMessage(p, m);
  };
  relay.account.ProfileFlexData = [] { return VelmoServer::ProfileFlexData(); };
  relay.account.GetResource = [](const std::string& name, double fallback) {
    // The relay counts in double and the resources in float, so values are converted in both
    // directions. A float holds whole numbers exactly up to 16,777,216; 16,777,217 would be stored
    // as 16,777,216.
    return static_cast<double>(VelmoServer::Resource::Get(name, static_cast<float>(fallback)));
  };
  relay.account.SetResource = [](const std::string& name, double value) {
    VelmoServer::Resource::Set(name, static_cast<float>(value));
  };
  relay.account.EarnResource = [](const std::string& name, double amount) {
    VelmoServer::Resource::Earn(name, static_cast<float>(amount));
  };
}

void GameNetwork::Match(int32_t coins, int32_t carScore, const nlohmann::json& car,
                        std::function<void(const VelmoServer::MatchResult&)> onResult, MatchType type) {
  GameSessionRelay::Current().Match(coins, carScore, car, std::move(onResult), type);
}

std::shared_ptr<GameNetwork::GameSession> GameNetwork::GetSession() { return GameSessionRelay::Current().gameSession; }

// Every facade removes its own subscriptions, but the shared clock source and relay links are
// cleared by the registered one alone, so destroying a spare facade leaves the active one working.
void GameNetwork::OnDestroy() {
  Unsubscribe();
  if (Facade().instance.get() == this) {
    Facade().instance = nullptr;
    Velmo::Core::ServerTime::SetSource({});
    auto& relay = GameSessionRelay::Current();
    // The relay is shared and not owned by this component. Left in place, these callbacks would
    // reach instance() through GetEventHandler, and a late race event could create a new facade
    // during shutdown.
    relay.handler = {};
    relay.account = {};
  }
}

// Each number paired with a subscription id names its event and must match the case in
// Unsubscribe; a new event needs an entry in both. The callbacks hold a bare this, so Unsubscribe
// has to run before the component goes away.
void GameNetwork::Subscribe() {
  // The backend client's events, in this order; the facade keeps them for its whole life.
  backendSubscriptions_ = {
      {0, VelmoServer::OnConnectToServer().Subscribe([this] { OnConnectToServer(); })},
      {1, VelmoServer::OnLoginToServer().Subscribe([this] { OnLoginToServer(); })},
      {2, VelmoServer::OnDisconnect().Subscribe([this](Velmo::Core::DisconnectReason r) { OnDisconnect(r); })},
      {3, VelmoServer::OnLimitedAccount().Subscribe([this] { OnRefusal(DisconnectReason::Kick); })},
      {4, VelmoServer::OnNotFoundAccount().Subscribe([this] { OnRefusal(DisconnectReason::RestoreAccount); })},
      {5, VelmoServer::OnMaintenance().Subscribe([this] { OnRefusal(DisconnectReason::ServerMaintenance); })},
      {6, VelmoServer::OnForceUpdate().Subscribe([this] { OnRefusal(DisconnectReason::ForceUpdate); })},
  };
}

void GameNetwork::Unsubscribe() {
  for (const auto& [which, id] : backendSubscriptions_) {
    switch (which) {
      case 0: VelmoServer::OnConnectToServer().Unsubscribe(id); break;
      case 1: VelmoServer::OnLoginToServer().Unsubscribe(id); break;
      case 2: VelmoServer::OnDisconnect().Unsubscribe(id); break;
      case 3: VelmoServer::OnLimitedAccount().Unsubscribe(id); break;
      case 4: VelmoServer::OnNotFoundAccount().Unsubscribe(id); break;
      case 5: VelmoServer::OnMaintenance().Unsubscribe(id); break;
      case 6: VelmoServer::OnForceUpdate().Unsubscribe(id); break;
    }
  }
  backendSubscriptions_.clear();
  for (auto& undo : resourceWatches_) undo();
  resourceWatches_.clear();
  // Zero means not subscribed. Resetting it below lets FetchInbox subscribe again and makes a
  // second Unsubscribe harmless.
  if (inboxSubscription_) VelmoServer::Inbox::OnNewMessage().Unsubscribe(inboxSubscription_);
  inboxSubscription_ = 0;
}

// --- status and events ----------------------------------------------------------------------------

void GameNetwork::Connect() {
  // Set before the call, so that an event raised while connecting moves the status on and is not
  // overwritten by Connecting afterwards.
  instance()->status = GameNetoworkStatus::Connecting;
  VelmoServer::Connect();
}

GameNetoworkStatus GameNetwork::GetStatus() { return instance()->status; }

void GameNetwork::SetEventHandler(GameNetworkEventHandler* handler) {
  GameNetwork* self = instance();
  self->handler_ = handler;
  // A null handler gives a null component here, so passing null clears the handler and its token
  // together.
  const auto* component = dynamic_cast<engine::Component*>(handler);
  self->handlerIsComponent_ = component != nullptr;
  // A component is followed through its life token. A handler of another kind has none, so its
  // owner must keep it alive or install another before deleting it.
  self->handlerToken_ = component ? component->lifeToken() : std::weak_ptr<engine::LifeToken>();
}

GameNetworkEventHandler* GameNetwork::GetEventHandler() {
  GameNetwork* self = instance();
  // An empty weak_ptr also counts as expired, so the flag is what tells a destroyed component from
  // a plain handler that never had a token. Without it, plain handlers would be dropped on the
  // first lookup.
  if (self->handlerIsComponent_ && self->handlerToken_.expired()) {
    self->handler_ = nullptr;
    self->handlerIsComponent_ = false;
  }
  return self->handler_;
}

bool GameNetwork::IsLowNetwork() { return VelmoServer::IsLowConnection(); }

DisconnectReason GameNetwork::MapReason(Velmo::Core::DisconnectReason reason) {
  using In = Velmo::Core::DisconnectReason;
  switch (reason) {
    case In::NotFoundHost: return DisconnectReason::NotFoundServer;
    case In::None: return DisconnectReason::None;
    case In::Error: return DisconnectReason::ServerError;
    case In::LowNetwork: return DisconnectReason::LowConnection;
    // Reasons without a counterpart reach the handler as None. Refusals do not pass through here;
    // Subscribe gives them their facade reason directly.
    default: return DisconnectReason::None;
  }
}

bool GameNetwork::isLogin() const { return VelmoServer::IsOnline(); }
std::string GameNetwork::loginToken() const { return VelmoServer::LoginToken(); }
std::string GameNetwork::lastUpdateVersion() const {
  // The version is a number, so its text follows the culture's decimal mark: 1.5 may read "1,5".
  return Velmo::Core::Culture::Device().FormatDouble(VelmoServer::LastVersionAvailable());
}
int GameNetwork::fileServerPort() const { return ZandrelResource::instance()->fileServerPort; }
void GameNetwork::set_fileServerPort(int port) { ZandrelResource::instance()->fileServerPort = port; }

void GameNetwork::OnConnectToServer() {
  status = GameNetoworkStatus::ConnectedWaitForData;
  if (auto* h = GetEventHandler()) h->OnConnected();
}

void GameNetwork::OnDisconnect(Velmo::Core::DisconnectReason reason) {
  // Changed before the handler is called, so a handler that asks GetStatus, or calls Connect at
  // once, is not working against the old status.
  status = GameNetoworkStatus::Disconnected;
  if (auto* h = GetEventHandler()) h->OnDisconnect(MapReason(reason));
}

void GameNetwork::OnRefusal(DisconnectReason reason) {
  if (auto* h = GetEventHandler()) h->OnDisconnect(reason);
}

// The status, watches and timers are renewed first, so the handler can use them from its first
// call. The inbox is merely requested by then, and its list is replaced when the reply comes.
void GameNetwork::OnLoginToServer() {
  status = GameNetoworkStatus::Connected;
  WatchResources();
  timers_->Rebuild();
  FetchInbox();
  if (auto* h = GetEventHandler()) {
    h->OnLoginToServer(LoginData{VelmoServer::LoginToken(), false});
    // The first call may have installed another handler.
    if (auto* next = GetEventHandler()) next->OnGetContent();
  }
}

void GameNetwork::WatchResources() {
  // A login can happen more than once in a facade's life. Without undoing the earlier watches, the
  // second login would make one coin change raise onChangeCoins twice.
  for (auto& undo : resourceWatches_) undo();
  resourceWatches_.clear();
  const std::pair<const char*, VOID*> watches[] = {{"Gem", &onChangeGems()},
                                                   {"Coin", &onChangeCoins()},
                                                   {"Level", &onChangeLevel()},
                                                   {"Xp", &onChangeExperience()},
                                                   {"Trophy", &onChangeTrophy()}};
  for (const auto& [name, event] : watches) {
    auto resource = VelmoServer::Resource::GetResource(name);
    // A plain pointer for the lambda to copy. It points at the event in FacadeState, which
    // outlives this function, and not into the local array.
    VOID* raised = event;
    const auto id = resource->OnChangeValue.Subscribe(
        [raised](float, float, VelmoServer::Modifier, const std::string&) { raised->Raise(); });
    // The undo holds the resource weakly, so it neither keeps it alive nor touches it once it is
    // gone.
    resourceWatches_.push_back([weak = std::weak_ptr<VelmoServer::Resource>(resource), id] {
      if (auto r = weak.lock()) r->OnChangeValue.Unsubscribe(id);
    });
  }
}

void GameNetwork::FetchInbox() {
  VelmoServer::Inbox::Get(1, 50, [self = engine::Ref<GameNetwork>(this)](const VelmoServer::Inbox::MessageList& list) {
    // The reply may come after the facade is destroyed; the reference then gives null and the list
    // is discarded.
    GameNetwork* g = self.get();
    if (!g) return;
    auto fresh = std::make_shared<std::vector<std::shared_ptr<InboxMessage>>>();
    for (const auto& m : list) fresh->push_back(InboxMessage::Parse(m));
    // Parsing is finished before the lock is taken, so the lock covers just the exchange of the
    // pointer. Code that still holds the old list keeps it intact.
    std::lock_guard lock(g->inboxMutex_);
    g->inbox_ = std::move(fresh);
  });
  // One subscription for the facade's life: a second login must not add each push twice.
  if (!inboxSubscription_)
    inboxSubscription_ = VelmoServer::Inbox::OnNewMessage().Subscribe(
        [self = engine::Ref<GameNetwork>(this)](const std::shared_ptr<backend::InboxMessage>& m) {
          GameNetwork* g = self.get();
          if (!g || !m) return;
          std::lock_guard lock(g->inboxMutex_);
          g->inbox_->push_back(InboxMessage::Parse(m));
        });
}

// --- small requests -------------------------------------------------------------------------------

GameNetwork::Invite& GameNetwork::invite() { return *instance()->invite_; }
// The reference is to an object the facade owns, so it should not be kept beyond the facade's
// life.
GameNetwork::GoogleAccount& GameNetwork::GetGoogleAccount() { return *instance()->googleAccount_; }

void GameNetwork::ReportAccount(const std::string& AccountId, const std::string& Reason) {
  engine::Log::Info("account id : " + AccountId + "       reason : " + Reason);
  VelmoServer::Report::AccountReport(AccountId, Reason, [] { engine::Log::Info("report success"); });
}

void GameNetwork::SetLeaderboardScore(const std::string& tag, int64_t score) {
  // Without a tag there is no resource to write, so the call does nothing.
  if (tag.empty()) return;
  VelmoServer::Resource::Set(tag, static_cast<float>(score));
}

void GameNetwork::SetFirebaseToken(const std::string& token) { VelmoServer::Firebase::SetToken(token); }

// --- NetworkEventHandler --------------------------------------------------------------------------

void NetworkEventHandler::OnLoginToServer(const LoginData&) { engine::Log::Info("OnLogin"); }
// Mapped disconnects and backend refusals both arrive through this one call, so an override should
// tell them apart by the reason.
void NetworkEventHandler::OnDisconnect(DisconnectReason) { engine::Log::Info("OnDisconnected"); }

}  // namespace Zandrel
