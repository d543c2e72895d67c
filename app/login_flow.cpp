/*
 * Carries a login through its attempts, driven by the backend client's events and by Tick. Connect
 * opens an attempt and clears what the previous one left; OnLogin ends it as a success, and a
 * refusal, an unknown account or a disconnect ends it as a failure. Only OnDisconnect schedules a
 * retry, by setting retryAt_, which a later Tick turns into the next Connect. Until Start,
 * connections, logins and disconnects are merely reported as start-up, and after Stop the On
 * methods and Tick return at once. Nothing is locked, so events and Tick have to arrive on one
 * thread.
 */
#include "app/login_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "network/game_network.h"

using backend::VelmoServer;
using Velmo::Core::DisconnectReason;

namespace korvask::app {
namespace {

constexpr double kFirstDelay = 1.0;
constexpr double kLongestDelay = 30.0;
// Counted from the start of the attempt, so it covers making the connection as well as logging in.
constexpr auto kLongestLogin = std::chrono::seconds(60);
constexpr size_t kLongestServerText = 200;

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// A text from the backend as it may be printed: printable characters only, bounded.
std::string Printable(const std::string& text) {
  // Control bytes become spaces, so a backend text cannot break a line or send escape sequences to
  // a terminal. The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
  // there, compare below 0x20 and be blanked.
  std::string out;
  for (const char c : text.substr(0, kLongestServerText))
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  return out;
}

std::string Summary() {
  std::ostringstream out;
  out << "logged in: account " << VelmoServer::AccountId() << " (unique id " << VelmoServer::UniqueId()
      << "), nickname " << VelmoServer::Nickname() << "; resources:";
  const auto& resources = VelmoServer::Instance()->resources;
  if (resources.empty()) out << " none";
  for (const auto& r : resources) out << " " << r->Name << " " << r->Value();
  // Either document can be null, and then counts as 0 keys.
  const auto client = VelmoServer::ClientFlexData(), profile = VelmoServer::ProfileFlexData();
  out << "; documents: Client " << (client ? client->Children().size() : 0) << " keys, Profile "
      << (profile ? profile->Children().size() : 0) << " keys";
  return out.str();
}

}  // namespace

// The events call back into this object through `this`, so each token is kept to be unsubscribed
// later. The index ties a token to its event, and the destructor relies on the same numbering.
LoginFlow::LoginFlow(Velmo::Core::BackendAddress target, Say say)
    : target_(std::move(target)), say_(std::move(say)), random_(std::random_device{}()) {
  subscriptions_[0] = VelmoServer::OnConnectToServer().Subscribe([this] { OnConnected(); });
  subscriptions_[1] = VelmoServer::OnLoginToServer().Subscribe([this] { OnLogin(); });
  subscriptions_[2] = VelmoServer::OnDisconnect().Subscribe([this](DisconnectReason r) { OnDisconnect(r); });
  subscriptions_[3] =
      VelmoServer::OnForceUpdate().Subscribe([this] { OnRefused("the backend asks for a newer version of the game"); });
  subscriptions_[4] = VelmoServer::OnMaintenance().Subscribe([this] { OnRefused("the backend is under maintenance"); });
  subscriptions_[5] = VelmoServer::OnNotFoundAccount().Subscribe([this] { OnUnknownAccount(); });
  subscriptions_[6] =
      VelmoServer::OnLimitedAccount().Subscribe([this] { OnRefused("the backend has limited this account"); });
  subscriptions_[7] = VelmoServer::OnServerError().Subscribe(
      [this](const std::string& error, const std::string& message, const std::string&) {
        // Only remembered, not reported: Words uses it if the connection then ends with
        // ServerError. The error itself stands in for an empty message.
        serverError_ = Printable(message.empty() ? error : message);
      });
}

// Without this an event raised later would call into a destroyed object.
LoginFlow::~LoginFlow() {
  VelmoServer::OnConnectToServer().Unsubscribe(subscriptions_[0]);
  VelmoServer::OnLoginToServer().Unsubscribe(subscriptions_[1]);
  VelmoServer::OnDisconnect().Unsubscribe(subscriptions_[2]);
  VelmoServer::OnForceUpdate().Unsubscribe(subscriptions_[3]);
  VelmoServer::OnMaintenance().Unsubscribe(subscriptions_[4]);
  VelmoServer::OnNotFoundAccount().Unsubscribe(subscriptions_[5]);
  VelmoServer::OnLimitedAccount().Unsubscribe(subscriptions_[6]);
  VelmoServer::OnServerError().Unsubscribe(subscriptions_[7]);
}

double LoginFlow::RetryDelay(int failures, double jitter) {
  // Three failures with jitter 1.1 give 1 * 2^2 = 4, so 4.4 s. Six give 32, cut to 30 before the
  // jitter: 0.8 makes it 24 s, and 1.2 makes 36, which the outer min cuts to 30 again. The clamp
  // keeps the exponent between 0 and 15, so a count of 0 acts like 1.
  const double base = kFirstDelay * std::ldexp(1.0, std::clamp(failures, 1, 16) - 1);
  return std::min(kLongestDelay, std::min(base, kLongestDelay) * std::clamp(jitter, 0.8, 1.2));
}

std::string LoginFlow::Words(DisconnectReason reason, bool linked) const {
  const std::string where = target_.host + ":" + std::to_string(target_.port);
  // `linked` changes the words only for LowNetwork and None, where the same reason can mean a lost
  // connection or one that was never made.
  switch (reason) {
    case DisconnectReason::ServerDown: return "nothing accepts connections at " + where + " (is the backend running?)";
    case DisconnectReason::NotFoundHost: return "the host " + target_.host + " was not found or cannot be reached";
    case DisconnectReason::LowNetwork:
      return linked ? "the connection was lost and could not be resumed in time"
                    : "the connection to " + where + " timed out";
    case DisconnectReason::RemoteDisconnect: return "the backend closed the connection";
    case DisconnectReason::FromClient: return "the game closed the connection";
    case DisconnectReason::None:
      return linked ? "the connection was lost" : "the connection to " + where + " could not be made";
    case DisconnectReason::Error: return "the login could not be completed";
    case DisconnectReason::ServerError:
      return serverError_ ? "the backend refused the login: " + *serverError_
                          : "the backend answered the login with a server error";
    case DisconnectReason::ServiceClosed: return "the backend closed the service";
    case DisconnectReason::NotFoundProxyServer: return "no proxy server was found";
    case DisconnectReason::NotFoundInstanceListener: return "the backend has no listener of the instance asked for";
    case DisconnectReason::TimeOut: return "the connection timed out";
  }
  return "the connection ended";
}

void LoginFlow::Start(bool connect) {
  if (started_) return;
  // Set before Connect, so an event raised during the call already counts as part of the attempt
  // and not as start-up.
  started_ = true;
  Connect(connect);
}

// Final, as nothing clears stopped_ again. It does not close a connection that is open.
void LoginFlow::Stop() {
  stopped_ = true;
  retryAt_.reset();
}

// All state is set before the connecting call, because an event may come while that call is still
// running. With `call` false only the bookkeeping is done and the caller's screen connects.
void LoginFlow::Connect(bool call) {
  ++attempt_;
  attemptOpen_ = true;
  linked_ = false;
  serverError_.reset();
  overrideReason_.reset();
  attemptStart_ = Clock::now();
  say_("connecting to " + target_.ToString() + (attempt_ > 1 ? " (attempt " + std::to_string(attempt_) + ")" : ""));
  if (!call) return;
  if (connect_)
    connect_();
  else
    Zandrel::GameNetwork::Connect();
}

void LoginFlow::Tick() {
  if (stopped_) return;
  const auto now = Clock::now();
  if (retryAt_ && now >= *retryAt_) {
    // Cleared first: OnDisconnect ignores events while a retry is pending, so a failure during
    // Connect would otherwise go unnoticed and end the retries.
    retryAt_.reset();
    Connect();
    return;
  }
  if (online_) {
    const bool low = VelmoServer::IsLowConnection();
    // Compared with the last state told, so a change is reported once and not on every frame.
    if (low != lowNoted_) {
      lowNoted_ = low;
      say_(low ? "the link dropped; resuming the session" : "the session was resumed");
    }
  }
  if (attemptOpen_ && !refusal_ && now - attemptStart_ > kLongestLogin) {
    // Set before Disconnect, so that OnDisconnect gives this as the reason and not the one the
    // forced close brings.
    overrideReason_ = "the login did not finish within " + std::to_string(kLongestLogin.count()) + " s";
    attemptStart_ = now;  // once: the disconnect event follows from the connection
    VelmoServer::Disconnect(true);
  }
}

void LoginFlow::OnConnected() {
  if (stopped_) return;
  if (started_ && pageReconnects_) {
    // The attempt the login page made by itself.
    ++attempt_;
    attemptOpen_ = true;
    serverError_.reset();
    overrideReason_.reset();
    attemptStart_ = Clock::now();
    pageReconnects_ = false;
    say_("connected by the login page (attempt " + std::to_string(attempt_) + ")");
  }
  linked_ = true;
  const char* how = VelmoServer::HasLoginToken() ? "logging in with the stored token" : "registering a new account";
  if (!started_) {
    say_(std::string("start-up: connected for the copy of the previous version's account; ") + how);
    return;
  }
  say_(std::string("connected; ") + how);
}

void LoginFlow::OnLogin() {
  if (stopped_) return;
  if (!started_) {
    say_("start-up: logged in as account " + VelmoServer::AccountId() + "; copying the previous version's account");
    return;
  }
  attemptOpen_ = false;
  online_ = true;
  loggedInOnce_ = true;
  lowNoted_ = false;
  // The wait after a later disconnect starts from about 1 s again. attempt_ is not reset and goes
  // on counting.
  failures_ = 0;
  say_(Summary());
}

void LoginFlow::OnRefused(const char* why) {
  if (stopped_) return;
  attemptOpen_ = false;
  retryAt_.reset();
  // Nothing clears this again. While it is set, OnDisconnect schedules no retry and Tick does not
  // apply its time limit.
  refusal_ = why;
  lastReason_ = why;
  say_(std::string("refused: ") + why);
}

void LoginFlow::OnUnknownAccount() {
  if (stopped_ || !started_) return;
  attemptOpen_ = false;
  // A retry of our own would compete with the one the login page makes.
  retryAt_.reset();
  pageReconnects_ = true;
  lastReason_ = "the backend does not know the account of this device's login token";
  say_("not logged in: " + lastReason_ + "; the login page connects again by itself in 1 s");
}

void LoginFlow::OnDisconnect(DisconnectReason reason) {
  if (stopped_) return;
  if (!started_) {
    if (reason != DisconnectReason::FromClient)
      say_("start-up: the copy's connection ended: " + Words(reason, linked_));
    return;
  }
  const bool wasOnline = online_;
  online_ = false;
  attemptOpen_ = false;
  // The close that follows a reason already reported (a server error closes the connection).
  if (retryAt_ || refusal_) return;
  // The close of the login the backend refused: the page still connects again by itself.
  if (pageReconnects_ && linked_) {
    // Only the first close is swallowed. If the page's own attempt then fails before linking, the
    // next event finds linked_ false and goes on to the retry below.
    linked_ = false;
    return;
  }
  pageReconnects_ = false;  // the page's attempt failed before its link: tried again from here
  lastReason_ = overrideReason_ ? *overrideReason_ : Words(reason, linked_);
  say_((wasOnline ? "disconnected: " : "not logged in: ") + lastReason_);
  // Raised before the delay is worked out, so the first failure passes 1: with jitter 0.9 it waits
  // 0.9 s, and the second failure in a row 1.8 s.
  ++failures_;
  const double delay = RetryDelay(failures_, std::uniform_real_distribution<double>(0.8, 1.2)(random_));
  // A floating-point duration does not convert implicitly to the clock's integer ticks, hence the
  // cast.
  retryAt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
  say_("trying again in " + Seconds(delay) + " (attempt " + std::to_string(attempt_ + 1) + ")");
}

}  // namespace korvask::app
