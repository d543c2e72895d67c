/*
 * Builds the shop's catalogue objects from backend entities and from JSON, and writes some of them
 * back to JSON. The entity parsers go through three small readers that replace missing properties
 * with empty values, so an incomplete entity still yields an item. The catalogue getters fetch the
 * entities of a group and convert them anew on each call, so edits to a returned item are not seen
 * by the next caller. The two sources use different property names for the same field, and a
 * renamed field has to be followed in each.
 */
#include "network/shop_items.h"

#include <algorithm>

#include "backend/entity.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_content.h"
#include "backend/velmo_server_services.h"
#include "core/force_fix_util.h"
#include "core/util.h"

using backend::VelmoServer;

namespace Zandrel {

using nlohmann::json;
using Velmo::Core::ForceFixUtil;
using Velmo::Core::SInt_old;
using Velmo::Core::Util;

namespace {

// Property readers: a missing or unreadable property gives the type's empty value.
int32_t Int(const Velmo::Entity& e, std::string_view name) {
  const auto p = e.Item(name);
  if (!p || p->notExist) return 0;
  try {
    // Catching here keeps one malformed number from stopping the whole catalogue from loading.
    return p->AsInt();
  } catch (const std::exception&) {
    return 0;
  }
}

bool Bool(const Velmo::Entity& e, std::string_view name) {
  const auto p = e.Item(name);
  if (!p || p->notExist) return false;
  try {
    return p->AsBool();
  } catch (const std::exception&) {
    return false;
  }
}

std::string Text(const Velmo::Entity& e, std::string_view name) {
  const auto p = e.Item(name);
  return p && !p->notExist ? p->AsString() : std::string();
}

}  // namespace

// --- store packs ----------------------------------------------------------------------------------

std::shared_ptr<GameNetwork::StoreItem> GameNetwork::StoreItem::Parse(const Velmo::Entity& entity) {
  auto item = std::make_shared<StoreItem>();
  // Only the "ShopGem" group sets the type; an entity of another group keeps the member's default.
  if (entity.group == "ShopGem") item->type = Type::Gem;
  item->costRials = SInt_old(Int(entity, "CostPrice"));
  item->costRialsDiscount = SInt_old(Int(entity, "DiscountCostPrice"));
  item->desc = Text(entity, "Description");
  item->sku = Text(entity, "Sku");
  item->skuDiscount = Text(entity, "SkuDiscount");
  item->discountPersent = Int(entity, "DiscountPersent");
  item->count = SInt_old(Int(entity, "Count"));
  item->freeCount = SInt_old(Int(entity, "FreeCount"));
  item->firstByDiscount = Bool(entity, "FirstDiscount");
  item->showOnStartup = Bool(entity, "ShowOnStartup");
  item->recommended = Bool(entity, "Recommended");
  // A missing date and one that cannot be parsed both end up as MinValue.
  item->discountEndDateTime =
      ForceFixUtil::TryDateTimeParse(Text(entity, "DiscountEndDateTime")).value_or(Velmo::Core::DateTime::MinValue());
  return item;
}

// Reads the key names that ToJObject writes, which differ from the entity's: the price is
// "costRials" here and "CostPrice" there.
std::shared_ptr<GameNetwork::StoreItem> GameNetwork::StoreItem::Pars(const json& obj) {
  auto item = std::make_shared<StoreItem>();
  // Only 1 means gems; a missing type or another number gives coins.
  item->type = Util::AsIntDef(obj, "type", 0) == 1 ? Type::Gem : Type::Coin;
  item->costRials = SInt_old(Util::AsIntDef(obj, "costRials", 0));
  // The keys tested with contains leave the member's default in place when absent, while the other
  // fields are overwritten with the fallback given here.
  if (obj.contains("costRialsDiscount"))
    item->costRialsDiscount = SInt_old(Util::AsIntDef(obj, "costRialsDiscount", 0));
  item->desc = Util::AsStringDef(obj, "desc", "");
  item->sku = Util::AsStringDef(obj, "sku", "");
  item->skuDiscount = Util::AsStringDef(obj, "skuDiscount", "");
  item->discountPersent = Util::AsIntDef(obj, "discountPersent", 0);
  item->count = SInt_old(Util::AsIntDef(obj, "count", 0));
  // The free amount is stored under "freeCoin" for gem packs too, and ToJObject uses the same key,
  // so both must change together.
  item->freeCount = SInt_old(Util::AsIntDef(obj, "freeCoin", 0));
  item->firstByDiscount = Util::AsBoolDef(obj, "firstByDiscount", false);
  if (obj.contains("showOnStartup")) item->showOnStartup = Util::AsBoolDef(obj, "showOnStartup", false);
  if (obj.contains("recommended")) item->recommended = Util::AsBoolDef(obj, "recommended", false);
  if (obj.contains("discountEndDateTime"))
    item->discountEndDateTime = ForceFixUtil::TryDateTimeParse(Util::AsStringDef(obj, "discountEndDateTime", ""))
                                    .value_or(Velmo::Core::DateTime::MinValue());
  return item;
}

nlohmann::ordered_json GameNetwork::StoreItem::ToJObject() const {
  // A list of pairs that each start with a string becomes a JSON object, and the ordered type
  // keeps the keys in this order. "recommended" is written as the text "True" or "False", while
  // the other two flags are JSON booleans.
  return {{"type", static_cast<int>(type)},
          {"costRials", costRials.GetValue()},
          {"costRialsDiscount", costRialsDiscount.GetValue()},
          {"desc", desc},
          {"sku", sku},
          {"skuDiscount", skuDiscount},
          {"count", count.GetValue()},
          {"freeCoin", freeCount.GetValue()},
          {"discountPersent", discountPersent},
          {"firstByDiscount", firstByDiscount},
          {"showOnStartup", showOnStartup},
          {"discountEndDateTime", ForceFixUtil::DateTimeToString(discountEndDateTime)},
          {"recommended", recommended ? "True" : "False"}};
}

// --- promotions, gambles, gifts, prizes, purchases -----------------------------------------------

std::shared_ptr<GameNetwork::PromotionItem> GameNetwork::PromotionItem::Parse(const Velmo::Entity& entity) {
  auto item = std::make_shared<PromotionItem>();
  item->sku = Text(entity, "sku");
  item->costRials = SInt_old(Int(entity, "costRials"));
  return item;
}

std::shared_ptr<GameNetwork::PromotionItem> GameNetwork::PromotionItem::Pars(const json& obj) {
  auto item = std::make_shared<PromotionItem>();
  item->sku = Util::AsStringDef(obj, "sku", "");
  item->costRials = SInt_old(Util::AsIntDef(obj, "costRials", 0));
  return item;
}

std::shared_ptr<GameNetwork::GambleItem> GameNetwork::GambleItem::Parse(const Velmo::Entity& entity) {
  auto item = std::make_shared<GambleItem>();
  item->id = Int(entity, "id");
  item->coins = SInt_old(Int(entity, "coins"));
  item->level = SInt_old(Int(entity, "level"));
  return item;
}

// The keys here are "gem", "coin" and "car", whereas a league row's entity names the same three
// fields "Gems", "Coins" and "Car".
GameNetwork::Gift GameNetwork::Gift::Pars(Velmo::Data::FlexData& node) {
  Gift gift;
  gift.gem = node["gem"].asInt();
  gift.coin = SInt_old(node["coin"].asInt());
  gift.car = node["car"].asString();
  return gift;
}

// Flattens one entity into a rank range and its gift, filling the gift's fields directly instead
// of through Gift::Pars.
std::shared_ptr<GameNetwork::LeagueGiftClass> GameNetwork::LeagueGiftClass::Parse(const Velmo::Entity& entity) {
  auto row = std::make_shared<LeagueGiftClass>();
  row->fromRank = Int(entity, "fromRank");
  row->toRank = Int(entity, "toRank");
  row->gift.gem = Int(entity, "Gems");
  row->gift.coin = SInt_old(Int(entity, "Coins"));
  row->gift.car = Text(entity, "Car");
  return row;
}

// Takes the two keys that ToJObject writes, so a purchase can be restored from its own JSON.
// Missing keys give an empty sku and price 0.
GameNetwork::Purchase::Purchase(const json& obj)
    : sku(Util::AsStringDef(obj, "sku", "")), priceRials(Util::AsIntDef(obj, "priceRials", 0)) {}

nlohmann::ordered_json GameNetwork::Purchase::ToJObject() const { return {{"sku", sku}, {"priceRials", priceRials}}; }

// --- the facade's catalogue -----------------------------------------------------------------------

std::vector<std::shared_ptr<GameNetwork::StoreItem>> GameNetwork::GetStoreItems() {
  // Gem packs come first, then the coin packs that equal no entity already collected. The list
  // being searched grows with each added pack, so a coin pack repeated within its own group is
  // also dropped.
  auto entities = VelmoServer::EntityManager::GetEntities("ShopGem");
  for (const auto& coin : VelmoServer::EntityManager::GetEntities("ShopCoin"))
    if (std::none_of(entities.begin(), entities.end(), [&](const auto& e) { return *e == *coin; }))
      entities.push_back(coin);
  std::vector<std::shared_ptr<StoreItem>> items;
  for (const auto& e : entities) items.push_back(StoreItem::Parse(*e));
  return items;
}

// Compares the regular sku only, not skuDiscount, and the first match in catalogue order wins.
// Packs without a sku hold empty text, so an empty argument finds the first of those. Each call
// rebuilds the full list, so fetch the list once when looking up several skus.
std::shared_ptr<GameNetwork::StoreItem> GameNetwork::GetStoreItemBySku(const std::string& sku) {
  for (auto& item : GetStoreItems())
    if (item->sku == sku) return item;
  return nullptr;
}

std::vector<std::shared_ptr<GameNetwork::PromotionItem>> GameNetwork::GetPromotionItems() {
  std::vector<std::shared_ptr<PromotionItem>> items;
  // An empty group simply gives an empty list.
  for (const auto& e : VelmoServer::EntityManager::GetEntities("PromotionBundle"))
    items.push_back(PromotionItem::Parse(*e));
  return items;
}

std::vector<std::shared_ptr<GameNetwork::GambleItem>> GameNetwork::GetGambleItems() {
  std::vector<std::shared_ptr<GambleItem>> items;
  for (const auto& e : VelmoServer::EntityManager::GetEntities("Gamble")) items.push_back(GambleItem::Parse(*e));
  return items;
}

std::vector<GameNetwork::Purchase> GameNetwork::GetPurchases() {
  std::vector<Purchase> list;
  // Copies the market's records into the facade's own type, so callers do not depend on the
  // backend's type.
  for (const auto& p : VelmoServer::Market::Purchases()) {
    Purchase purchase;
    purchase.sku = p.sku;
    purchase.priceRials = p.priceRials;
    list.push_back(std::move(purchase));
  }
  return list;
}

}  // namespace Zandrel
