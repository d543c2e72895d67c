// The local backend's store purchases: "Purchase.Verify" checks a paid purchase (a product of
// the catalogue and a token never verified before) and keeps it with the account;
// "Purchase.Consume" marks it granted. A verified purchase not yet consumed may be verified
// again by the same account (the game restarted before it granted it); a consumed token, or one
// another account verified, is refused.
#include <string>

#include "engine/log.h"
#include "server/backend_service.h"
#include "server/detail/json_text.h"
#include "server/server.h"

namespace korvask::server {

using nlohmann::json;
using detail::Text;

namespace {

constexpr size_t kMaxSku = 64;
constexpr size_t kMaxToken = 128;
constexpr size_t kMaxPurchases = 10000;

std::string Property(const json& entity, const char* name) {
  const auto props = entity.find("properties");
  if (props == entity.end() || !props->is_array()) return {};
  for (const auto& p : *props)
    if (p.is_object() && p.value("name", "") == name) {
      const auto& data = p.value("data", json());
      return data.is_string() ? data.get<std::string>() : data.dump();
    }
  return {};
}

int PriceNumber(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// The price in rials of a product the catalogue sells under that sku; none when it sells none.
std::optional<int> PriceOf(const json& entities, const std::string& sku) {
  if (!entities.is_array()) return std::nullopt;
  for (const auto& e : entities) {
    if (!e.is_object()) continue;
    const std::string group = e.value("group", "");
    if (group == "ShopCoin" || group == "ShopGem") {
      if (Property(e, "Sku") == sku) return PriceNumber(Property(e, "CostPrice"));
      if (Property(e, "SkuDiscount") == sku) return PriceNumber(Property(e, "DiscountCostPrice"));
    } else if (group == "PromotionBundle" && Property(e, "sku") == sku) {
      return PriceNumber(Property(e, "costRials"));
    }
  }
  return std::nullopt;
}

json Failure(const char* error) { return {{"Success", false}, {"Error", error}}; }

}  // namespace

json BackendService::PurchasesContent(const Account& account) {
  json list = json::array();
  const auto purchases = account.find("Purchases");
  if (purchases == account.end() || !purchases->is_array()) return list;
  for (const auto& p : *purchases)
    if (p.is_object()) list.push_back({{"sku", p.value("sku", "")}, {"priceRials", p.value("priceRials", 0)}});
  return list;
}

void BackendService::InstallPurchaseHandlers() {
  OnLoggedIn("Purchase.Verify", [this](const Session&, Account& account, const json& input, Reply reply) {
    const std::string sku = Text(input, "sku");
    const std::string token = Text(input, "token");
    if (sku.empty() || token.empty() || sku.size() > kMaxSku || token.size() > kMaxToken)
      return reply(Failure("BadPurchase"));
    const auto price = PriceOf(catalog_->Entities(), sku);
    if (!price) return reply(Failure("UnknownProduct"));
    const std::string id = account["AccountId"];
    for (const auto& [otherId, other] : accounts_->All()) {
      const auto purchases = other.find("Purchases");
      if (purchases == other.end() || !purchases->is_array()) continue;
      for (const auto& p : *purchases) {
        if (!p.is_object() || p.value("token", "") != token) continue;
        // Verified before: again only for its own account and product, while not consumed.
        if (otherId != id || p.value("sku", "") != sku || p.value("consumed", false))
          return reply(Failure("TokenUsed"));
        return reply({{"Success", true}, {"Repeated", true}, {"Purchase", {{"sku", sku}, {"priceRials", *price}}}});
      }
    }
    json& purchases = account["Purchases"];
    if (!purchases.is_array()) purchases = json::array();
    if (purchases.size() >= kMaxPurchases) return reply(Failure("TooManyPurchases"));
    purchases.push_back({{"sku", sku}, {"priceRials", *price}, {"token", token}, {"consumed", false}});
    MarkDirty(id);
    reply({{"Success", true}, {"Purchase", {{"sku", sku}, {"priceRials", *price}}}});
  });

  OnLoggedIn("Purchase.Consume", [this](const Session&, Account& account, const json& input, Reply reply) {
    const std::string token = Text(input, "token");
    auto purchases = account.find("Purchases");
    if (token.empty() || purchases == account.end() || !purchases->is_array()) return reply(Failure("NotFound"));
    for (auto& p : *purchases)
      if (p.is_object() && p.value("token", "") == token) {
        p["consumed"] = true;
        MarkDirty(account["AccountId"]);
        return reply({{"Success", true}});
      }
    reply(Failure("NotFound"));
  });
}

}  // namespace korvask::server
