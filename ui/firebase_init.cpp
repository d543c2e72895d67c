/*
 * Subscribes to the push service on Start, passes what arrives to the member handlers and
 * unsubscribes on destruction; a failed start only costs a warning.
 */
#include "ui/firebase_init.h"

#include "engine/log.h"
#include "ui/platform_facade.h"

namespace ui {

void FirebaseInit::Start() {
  // The callbacks hold a Ref instead of this, so one that arrives after the component is gone does
  // nothing.
  const engine::Ref<FirebaseInit> self(this);
  try {
    tokenSubscription_ = platform::PushMessaging::SubscribeTokenReceived([self](const std::string& token) {
      if (FirebaseInit* me = self.get()) me->OnTokenReceived(token);
    });
    messageSubscription_ = platform::PushMessaging::SubscribeMessageReceived([self](const platform::PushMessage& m) {
      if (FirebaseInit* me = self.get()) me->OnMessageReceived(m);
    });
    platform::PushMessaging::SubscribeTopic(kTopic);
  } catch (const std::exception& e) {
    // The game goes on without push. A subscription made before the throw keeps its id, so
    // OnDestroy still removes it.
    engine::Log::Warning(std::string("Push messaging did not start: ") + e.what());
  } catch (...) {
    engine::Log::Warning("Push messaging did not start");
  }
}

void FirebaseInit::OnDestroy() {
  // An id of 0 means no subscription was made.
  if (tokenSubscription_) platform::PushMessaging::UnsubscribeTokenReceived(tokenSubscription_);
  if (messageSubscription_) platform::PushMessaging::UnsubscribeMessageReceived(messageSubscription_);
  tokenSubscription_ = messageSubscription_ = 0;
}

void FirebaseInit::OnTokenReceived(const std::string& token) {
  // Only this heading is logged, not the token itself.
  engine::Log::Info("Received Registration Token: ");
  PlatformFacade::SetFirebaseToken(token);
  PlatformFacade::SetString("FirebaseId", token);
}

void FirebaseInit::OnMessageReceived(const platform::PushMessage& message) {
  engine::Log::Info("Received a new message from: " + message.from);
}

}  // namespace ui
