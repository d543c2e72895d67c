/*
 * Plays the part of the push service inside the game, with its token, topics and events in one
 * State object. raw() hands that object out as it is, for calls that need only the behaviour or
 * the events; state() first loads the file and makes a token if there is none. Events and topic
 * outcomes are raised from routines that wait first, not directly by the public calls. Each change
 * to the token or topics is saved as it is made.
 */
#include "platform/push_messaging.h"

#include <algorithm>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/routine.h"
#include "platform/detail/data_files.h"

namespace platform {
namespace {

struct State {
  PushMessaging::Behaviour behaviour;
  bool loaded = false;
  bool tokenAnnounced = false;  // the first token event of the run is on its way or done
  std::string token;
  std::vector<std::string> topics;
  engine::Event<const std::string&> tokenReceived;
  engine::Event<const PushMessage&> messageReceived;
};

State& raw() { return engine::State<State>(); }

void Save(const State& s) {
  const nlohmann::json j = {{"token", s.token}, {"topics", s.topics}};
  detail::WriteFileAtomic(detail::DataFile(PushMessaging::kFile), j.dump(1));
}

// Draws 152 characters and puts a colon after the first 22, so the token has 22 + 1 + 130 = 153.
// The alphabet holds 64 characters, which is why the remainder by 64 reaches each of them.
std::string NewToken() {
  static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
  std::random_device device;
  std::string token;
  for (int i = 0; i < 152; ++i) token += kChars[device() % 64];
  return token.substr(0, 22) + ":" + token.substr(22);
}

State& state() {
  State& s = raw();
  if (!s.loaded) {
    // Set before the read, so a missing or unusable file is tried only once a run.
    s.loaded = true;
    if (const auto j = detail::LoadJsonObject(detail::DataFile(PushMessaging::kFile))) {
      const auto token = j->find("token");
      // Values of the wrong type are skipped: a file with a number as its token gets a new token
      // below but keeps its topics.
      if (token != j->end() && token->is_string()) s.token = token->get<std::string>();
      const auto topics = j->find("topics");
      if (topics != j->end() && topics->is_array())
        for (const auto& t : *topics)
          if (t.is_string()) s.topics.push_back(t.get<std::string>());
    }
    if (s.token.empty()) {
      s.token = NewToken();
      Save(s);
    }
  }
  return s;
}

// Uses raw() so that a refused call neither loads nor creates the file.
void RequireAvailable(const char* what) {
  if (!raw().behaviour.available) throw std::runtime_error(std::string("push messaging is unavailable: ") + what);
}

engine::Routine AnnounceToken(double delay) {
  co_await engine::WaitRealSeconds(delay);
  // Read after the wait, so a RefreshToken during the delay makes both announcements carry the new
  // token. The copy keeps the string steady if a handler refreshes the token again.
  const std::string token = state().token;
  raw().tokenReceived.Raise(token);
}

engine::Routine FinishSubscribe(double delay, std::string topic, bool fails,
                                std::function<void(bool, const std::string&)> done) {
  co_await engine::WaitRealSeconds(delay);
  // `fails` holds the setting from the time of the SubscribeTopic call; changing it during the
  // delay has no effect on this outcome.
  if (fails || topic.empty()) {
    if (done) done(false, topic.empty() ? "no topic" : "topic subscription failed");
    co_return;
  }
  State& s = state();
  // A topic already held succeeds without a second entry or another save.
  if (std::find(s.topics.begin(), s.topics.end(), topic) == s.topics.end()) {
    s.topics.push_back(topic);
    Save(s);
  }
  if (done) done(true, "");
}

engine::Routine DeliverLater(PushMessage message) {
  co_await engine::NextFrame();
  raw().messageReceived.Raise(message);
}

}  // namespace

PushMessaging::Behaviour& PushMessaging::behaviour() { return raw().behaviour; }

engine::SubscriptionId PushMessaging::SubscribeTokenReceived(std::function<void(const std::string&)> handler) {
  RequireAvailable("token events");
  State& s = state();
  const auto id = s.tokenReceived.Subscribe(std::move(handler));
  // With a delay of 0.5, a second subscriber at 0.2 seconds shares the event at 0.5; one who joins
  // after it hears nothing until the token is refreshed.
  if (!s.tokenAnnounced) {
    s.tokenAnnounced = true;
    engine::Routines::Start(AnnounceToken(s.behaviour.tokenDelay));
  }
  return id;
}

void PushMessaging::UnsubscribeTokenReceived(engine::SubscriptionId id) { raw().tokenReceived.Unsubscribe(id); }

engine::SubscriptionId PushMessaging::SubscribeMessageReceived(std::function<void(const PushMessage&)> handler) {
  RequireAvailable("message events");
  return state().messageReceived.Subscribe(std::move(handler));
}

void PushMessaging::UnsubscribeMessageReceived(engine::SubscriptionId id) { raw().messageReceived.Unsubscribe(id); }

void PushMessaging::SubscribeTopic(const std::string& topic, std::function<void(bool, const std::string&)> done) {
  RequireAvailable("topics");
  State& s = state();
  engine::Routines::Start(
      FinishSubscribe(s.behaviour.subscribeDelay, topic, s.behaviour.subscribeFails, std::move(done)));
}

std::vector<std::string> PushMessaging::Topics() { return state().topics; }

std::string PushMessaging::Token() { return state().token; }

void PushMessaging::RefreshToken() {
  State& s = state();
  s.token = NewToken();
  Save(s);
  // Counts as the first announcement of the run, so a later first subscriber does not start
  // another.
  s.tokenAnnounced = true;
  engine::Routines::Start(AnnounceToken(0.0));
}

void PushMessaging::Deliver(const PushMessage& message) { engine::Routines::Start(DeliverLater(message)); }

}  // namespace platform
