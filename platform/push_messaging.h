#pragma once
// The push-messaging service, answered locally: the device's registration token (made once and
// kept in kFile in the data folder, like the topics it is subscribed to), token and message
// events raised on the main thread by engine routines, and topic subscription that completes
// after a short delay. While the service is unavailable every call throws, as a missing
// platform library would.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/event.h"

namespace platform {

struct PushMessage {
  std::string from;
  std::map<std::string, std::string> data;
};

class PushMessaging {
 public:
  static constexpr const char* kFile = "push_messaging.json";

  struct Behaviour {
    bool available = true;
    double tokenDelay = 0.5;      // from the first token subscriber to the token
    double subscribeDelay = 0.3;  // from a topic subscription to its outcome
    bool subscribeFails = false;
  };
  static Behaviour& behaviour();

  // The token event fires once a run for the first subscriber (after the token delay), and again
  // whenever the token changes.
  static engine::SubscriptionId SubscribeTokenReceived(std::function<void(const std::string& token)> handler);
  static void UnsubscribeTokenReceived(engine::SubscriptionId id);
  static engine::SubscriptionId SubscribeMessageReceived(std::function<void(const PushMessage& message)> handler);
  static void UnsubscribeMessageReceived(engine::SubscriptionId id);

  // Done (true, "") or (false, error) after the subscribe delay; the topic is kept on success.
  static void SubscribeTopic(const std::string& topic,
                             std::function<void(bool ok, const std::string& error)> done = {});
  static std::vector<std::string> Topics();

  // The device's current token (made on first use).
  static std::string Token();
  // The service replaces the token and tells the subscribers.
  static void RefreshToken();
  // A message arrives from the service.
  static void Deliver(const PushMessage& message);
};

}  // namespace platform
