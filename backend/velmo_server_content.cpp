/*
 * Holds the client state that arrives with the login content and converts that content into it.
 * One ContentState object, reached through State(), backs the accessors, which return references,
 * so the request code writes to the same values the fill methods set. The list fills build a local
 * list and move it in at the end, so an exception halfway leaves the previous list in place.
 * Malformed catalogue, Google Play or A/B test data throws to the caller, whereas malformed
 * purchases are logged and skipped.
 */
#include "backend/velmo_server_content.h"

#include <stdexcept>

#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/json_reader.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

// What the login content filled, for the run.
struct ContentState {
  // Empty optional and empty list differ: the first means no catalogue was ever filled, the second
  // that the catalogue had no products.
  std::optional<std::vector<VelmoServer::Market::Product>> shopProducts;
  std::optional<std::string> phoneNumber;
  bool isVerifyPhoneNumber = false;
  bool googlePlayConnected = false;
  std::optional<std::string> googlePlayEmail;
  std::optional<std::string> googlePlayUserId;
  std::vector<VelmoServer::ABTesting::Item> abTestingItems;
  // A plain list, so "not filled yet" and "no purchases" look the same to a reader.
  std::vector<VelmoServer::Market::Purchase> purchases;
};

ContentState& State() { return engine::State<ContentState>(); }

}  // namespace

std::optional<std::vector<VelmoServer::Market::Product>>& VelmoServer::Market::ShopProducts() {
  return State().shopProducts;
}
std::optional<std::string>& VelmoServer::PhoneNumber::phoneNumber() { return State().phoneNumber; }
bool& VelmoServer::PhoneNumber::isVerifyPhoneNumber() { return State().isVerifyPhoneNumber; }
bool& VelmoServer::GooglePlay::IsConnect() { return State().googlePlayConnected; }
std::optional<std::string>& VelmoServer::GooglePlay::CurrentEmail() { return State().googlePlayEmail; }
std::optional<std::string>& VelmoServer::GooglePlay::CurrentUserId() { return State().googlePlayUserId; }
std::vector<VelmoServer::ABTesting::Item>& VelmoServer::ABTesting::abTestingItems() { return State().abTestingItems; }

void VelmoServer::PhoneNumber::Reset() {
  phoneNumber().reset();
  isVerifyPhoneNumber() = false;
}

VelmoServer::Market::Product VelmoServer::Market::Product::Parse(const json& obj) {
  Product p;
  // One element that is no object rejects the whole catalogue, because FillFromContent lets this
  // exception pass. Missing fields inside an object only fall back to defaults.
  if (!obj.is_object()) throw std::invalid_argument("a store product is not an object");
  p.ProductId = Util::AsStringDef(obj, "ProductId", "");
  p.IRR_Price = Util::AsDoubleDef(obj, "IRR_Price", 0.0);
  p.Dullers_Price = Util::AsDoubleDef(obj, "Dullers_Price", 0.0);
  // Key entries are optional: without an array the product simply has none, and elements that are
  // not objects are passed over silently.
  if (const auto keys = obj.find("KeyEntitys"); keys != obj.end() && keys->is_array())
    for (const auto& k : *keys)
      if (k.is_object()) p.KeyEntitys.push_back(Velmo::KeyEntityData::Parse(k));
  return p;
}

std::shared_ptr<Velmo::Entity> VelmoServer::Market::Product::GetEntity(const std::string& key) const {
  for (const auto& k : KeyEntitys) {
    if (k.Key != key) continue;
    for (const auto& e : VelmoServer::Instance()->entities)
      if (e->name == k.EntityName && e->group == k.EntityGroup) return e;
    // The first entry with the key decides. If its entity is not known to the client the search
    // ends here, even when a later entry with the same key would match.
    return nullptr;
  }
  return nullptr;
}

void VelmoServer::Market::FillFromContent(const std::string& productsText) {
  // Both the text parse and the array check throw before ShopProducts() is touched.
  const json array = engine::ParseJsonOrThrow(productsText);
  if (!array.is_array()) throw std::invalid_argument("StoreProducts is not an array");
  std::vector<Product> products;
  for (const auto& element : array) products.push_back(Product::Parse(element));
  ShopProducts() = std::move(products);
}

std::vector<VelmoServer::Market::Purchase>& VelmoServer::Market::Purchases() { return State().purchases; }

void VelmoServer::Market::FillPurchasesFromContent(const json& purchases) {
  std::vector<Purchase> list;
  if (!purchases.is_array()) {
    // A null value is an ordinary "no purchases" and is not logged. Either way the earlier list is
    // replaced by an empty one.
    if (!purchases.is_null()) engine::Log::Error("Purchases in the content is no array; none read");
    Purchases() = std::move(list);
    return;
  }
  for (const auto& p : purchases) {
    // Counts accepted entries only: with 3 unreadable ones among 1003, the remaining 1000 are all
    // kept.
    if (list.size() >= kMaxPurchases) break;
    const auto sku = p.is_object() ? p.find("sku") : p.end();
    const auto price = p.is_object() ? p.find("priceRials") : p.end();
    // The end checks must stand first, as they keep the type checks from dereferencing a missing
    // member. A price written as 5000.0 is a floating-point value in JSON and is skipped, while
    // 5000 is accepted.
    if (sku == p.end() || price == p.end() || !sku->is_string() || !price->is_number_integer()) {
      engine::Log::Error("An unreadable purchase in the content was skipped");
      continue;
    }
    list.push_back({sku->get<std::string>(), price->get<int32_t>()});
  }
  Purchases() = std::move(list);
}

void VelmoServer::PhoneNumber::FillFromContent(const json& content) {
  // The presence of the key decides. Without it the number is reset, so one from an earlier login
  // does not stay behind.
  if (content.contains("phoneNumber")) {
    phoneNumber() = Util::AsStringDef(content, "phoneNumber", "");
    isVerifyPhoneNumber() = Util::AsBoolDef(content, "isVerifyPhoneNumber", false);
  } else {
    Reset();
  }
}

void VelmoServer::GooglePlay::FillFromContent(const json& googlePlay) {
  // Throws before any state changes, so the previous link stays as it was.
  if (!googlePlay.is_object()) throw std::invalid_argument("GooglePlay is not an object");
  IsConnect() = Util::AsBoolDef(googlePlay, "Exist", false);
  // Flag and identity move together here: without a linked account both identity values are
  // cleared, not set to empty text.
  if (IsConnect()) {
    CurrentEmail() = Util::AsStringDef(googlePlay, "Email", "");
    CurrentUserId() = Util::AsStringDef(googlePlay, "UserId", "");
  } else {
    CurrentEmail().reset();
    CurrentUserId().reset();
  }
}

VelmoServer::ABTesting::GroupType VelmoServer::ABTesting::GroupFromName(const std::string& name) {
  if (name == "A") return GroupType::A;
  if (name == "B") return GroupType::B;
  if (name == "C") return GroupType::C;
  if (name == "D") return GroupType::D;
  // Matching is exact, so "a" or an empty name also ends as None.
  return GroupType::None;
}

void VelmoServer::ABTesting::FillFromContent(const json& items) {
  if (!items.is_array()) throw std::invalid_argument("ABTestings is not an array");
  std::vector<Item> list;
  for (const auto& element : items) {
    // Stops the whole fill; the tests read so far are discarded with the local list and the
    // earlier ones remain.
    if (!element.is_object()) throw std::invalid_argument("an A/B test is not an object");
    list.push_back(Item{Util::AsStringDef(element, "Name", ""), GroupFromName(Util::AsStringDef(element, "Group", "")),
                        Util::AsStringDef(element, "Dimension", "")});
  }
  abTestingItems() = std::move(list);
}

}  // namespace backend
