#pragma once
// Buying a store product: the store's payment (platform::Billing), the backend's check
// ("Purchase.Verify"), then the grant, the revenue event and the consume. A purchase paid
// but not yet granted (the game closed meanwhile) is checked and granted at the next start.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace campaign {

class StorePurchase {
 public:
  enum class Outcome { Granted, Cancelled, Failed, Refused, Pending };
  // What a purchase pays, told by its payload: {"kind": "pack"} grants the catalogue's pack of
  // the sku; {"kind": "bundle", "id": ...} the stored promotion bundle with that id and sku.
  // The grant runs only for a purchase the backend verified; false when there is nothing to
  // grant (then the purchase is dropped unpaid-for).
  using Granter = std::function<bool(const std::string& sku, const nlohmann::json& payload)>;
  static Granter& granter();

  // Refused at once (Failed) while another purchase is under way.
  static void Buy(const std::string& sku, const nlohmann::json& payload, std::function<void(Outcome)> done = {});
  // Checks and grants every paid purchase not yet consumed; `done` once per purchase.
  static void GrantOwned(std::function<void(Outcome)> done = {});
  static bool busy();
};

}  // namespace campaign
