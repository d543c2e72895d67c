#pragma once
// FirebaseInit: starts push messaging when its scene starts: listens for the registration
// token and for messages, and subscribes the device to the topic "all". The token goes to the
// backend through the facade and is kept as the player pref "FirebaseId".
#include <string>

#include "engine/event.h"
#include "engine/object.h"
#include "platform/push_messaging.h"

namespace ui {

class FirebaseInit : public engine::Component {
 public:
  static constexpr const char* kTopic = "all";

  void Start() override;
  void OnDestroy() override;

  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const platform::PushMessage& message);

 private:
  engine::SubscriptionId tokenSubscription_ = 0;
  engine::SubscriptionId messageSubscription_ = 0;
};

}  // namespace ui
