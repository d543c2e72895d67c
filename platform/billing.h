#pragma once
// The in-app billing service of the build's store, answered locally. A purchase is answered on
// the main thread from an engine routine after the behaviour's delay (unscaled seconds): paid
// (with a fresh purchase token), cancelled, failed, or never. A paid purchase stays owned, in
// kOwnedFile of the data folder, until it is consumed, so a purchase paid before a restart is
// still there at the next start. Every call is appended as one JSON line to kFile.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Billing {
 public:
  static constexpr const char* kFile = "billing.jsonl";
  static constexpr const char* kOwnedFile = "billing_owned.json";
  static constexpr size_t kMaxOwned = 64;
  static constexpr size_t kMaxSku = 64;
  static constexpr size_t kMaxPayload = 4096;

  enum class Answer { Purchase, Cancel, Fail, Silent };
  struct Behaviour {
    double delay = 0.3;
    Answer answer = Answer::Purchase;
    std::string failMessage = "The payment failed";
    // When set, the token the next paid purchase carries (a test replaying an old token).
    std::string forcedToken;
  };
  // Taken at each call.
  static Behaviour& behaviour();

  struct Purchase {
    std::string sku;
    std::string token;
    std::string payload;  // what the game attached to the purchase
  };
  struct Listener {
    std::function<void(const Purchase&)> onPurchased;
    std::function<void()> onCancelled;
    std::function<void(const std::string& message)> onFailed;
  };

  // Starts the store's payment page for the product. An empty or too long sku or payload
  // fails at once (on the next answer) without a page.
  static void Buy(const std::string& sku, const std::string& payload, Listener listener);
  // Paid and not consumed, oldest first.
  static std::vector<Purchase> Owned();
  // Drops an owned purchase; false when no owned purchase has that token.
  static bool Consume(const std::string& token);
};

}  // namespace platform
