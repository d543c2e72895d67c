/*
 * Takes a store purchase from payment to grant. Buy opens the billing, a paid purchase goes on to
 * Verify, and the backend's answer decides whether the granter runs and whether the token is
 * consumed. GrantOwned feeds the purchases that billing still lists as owned into the same Verify,
 * so both ways end in the same steps. They share the granter, the busy flag and the tokens waiting
 * for an answer. The granter has to be set before an answer arrives, since a verified purchase
 * without one is consumed and reported as Refused.
 */
#include "campaign/store_purchase.h"

#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"
#include "backend/velmo_server_content.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/billing.h"
#include "ui/metrix_manager.h"

namespace campaign {

using backend::VelmoServer;
using platform::Billing;

namespace {

struct PurchaseState {
  StorePurchase::Granter granter;
  bool busy = false;
  std::set<std::string> verifying;  // tokens asked about and not answered yet
};
PurchaseState& State() { return engine::State<PurchaseState>(); }

void Finish(const std::function<void(StorePurchase::Outcome)>& done, StorePurchase::Outcome outcome) {
  if (done) done(outcome);
}

// The backend's answer to a paid purchase, then the grant.
void Verify(const Billing::Purchase& purchase, std::function<void(StorePurchase::Outcome)> done) {
  // insert().second is false for a token already in the set, so a purchase met by both Buy and
  // GrantOwned has one request under way. The repeated call ends here, and the first request
  // reports the outcome.
  if (!State().verifying.insert(purchase.token).second) return;  // asked already
  nlohmann::ordered_json input = {{"sku", purchase.sku}, {"token", purchase.token}};
  VelmoServer::Request("Purchase.Verify", std::move(input),
                       [purchase, done](const VelmoServer::ResponseClass& response) {
                         // Both are cleared ahead of the branches, so whatever the outcome, a new
                         // Buy can start and the token can be asked about again.
                         State().busy = false;
                         State().verifying.erase(purchase.token);
                         if (response.failure) {
                           // No answer: the purchase stays owned and is checked at the next start.
                           engine::Log::Warning("Purchase " + purchase.sku + ": not verified yet (no connection)");
                           // Not consumed here: GrantOwned can find the purchase again just
                           // because billing still owns it.
                           return Finish(done, StorePurchase::Outcome::Pending);
                         }
                         const auto& r = response.result;
                         if (!r.is_object() || !r.value("Success", false)) {
                           const std::string error = r.is_object() ? r.value("Error", std::string("?")) : "?";
                           engine::Log::Error("Purchase " + purchase.sku + " refused by the backend: " + error);
                           Billing::Consume(purchase.token);
                           return Finish(done, StorePurchase::Outcome::Refused);
                         }
                         const auto payload = engine::ReadJson(purchase.payload);
                         const auto& grant = State().granter;
                         // Granting comes before Consume, so a game closed between the two leaves
                         // the purchase owned instead of used up with nothing given.
                         if (!grant || !grant(purchase.sku, payload)) {
                           engine::Log::Error("Purchase " + purchase.sku + ": verified, but nothing to grant");
                           Billing::Consume(purchase.token);
                           return Finish(done, StorePurchase::Outcome::Refused);
                         }
                         // Stays 0 when the answer carries no price; the revenue event is then
                         // sent with 0.
                         int priceRials = 0;
                         if (const auto p = r.find("Purchase"); p != r.end() && p->is_object())
                           priceRials = p->value("priceRials", 0);
                         // A purchase the backend reports as repeated is not listed a second time.
                         // A full list drops the entry, but the grant above stands.
                         if (!r.value("Repeated", false)) {
                           auto& list = VelmoServer::Market::Purchases();
                           if (list.size() < VelmoServer::Market::kMaxPurchases) list.push_back({purchase.sku, priceRials});
                         }
                         ui::MetrixManager::NewRevenue(purchase.sku, priceRials);
                         Billing::Consume(purchase.token);
                         // The answer is ignored, so a lost request does not change the outcome.
                         VelmoServer::Request("Purchase.Consume", nlohmann::ordered_json{{"token", purchase.token}},
                                              [](const VelmoServer::ResponseClass&) {});
                         Finish(done, StorePurchase::Outcome::Granted);
                       });
}

}  // namespace

StorePurchase::Granter& StorePurchase::granter() { return State().granter; }
bool StorePurchase::busy() { return State().busy; }

void StorePurchase::Buy(const std::string& sku, const nlohmann::json& payload, std::function<void(Outcome)> done) {
  if (State().busy) return Finish(done, Outcome::Failed);
  // Set before billing is called: a listener that answers within the call must find the flag set
  // and clear it, not have it set again afterwards.
  State().busy = true;
  Billing::Listener listener;
  // busy stays set after payment and is cleared when the backend answers.
  listener.onPurchased = [done](const Billing::Purchase& purchase) { Verify(purchase, done); };
  listener.onCancelled = [done] {
    State().busy = false;
    Finish(done, Outcome::Cancelled);
  };
  listener.onFailed = [done](const std::string& message) {
    State().busy = false;
    engine::Log::Warning("Purchase failed: " + message);
    Finish(done, Outcome::Failed);
  };
  // The payload goes out as text and comes back in the purchase, where Verify parses it for the
  // granter.
  Billing::Buy(sku, payload.dump(), std::move(listener));
}

void StorePurchase::GrantOwned(std::function<void(Outcome)> done) {
  State().busy = false;  // a payment page left without an answer does not block the store
  for (const auto& purchase : Billing::Owned()) Verify(purchase, done);
}

}  // namespace campaign
