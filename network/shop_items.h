#pragma once
// The facade's records of the shop catalogue: store packs, promotion bundles, gamble rewards,
// gifts, league prize rows and purchases, made from content entities. Amounts are plain
// integers kept in the older protected type.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/date_time.h"
#include "core/flex_data.h"
#include "core/protected_values.h"
#include "network/game_network.h"

namespace Velmo {
class Entity;
}

namespace Zandrel {

class GameNetwork::StoreItem {
 public:
  enum class Type { Coin = 0, Gem = 1 };
  Type type = Type::Coin;
  Velmo::Core::SInt_old costRials;
  Velmo::Core::SInt_old costRialsDiscount;
  std::string desc;
  std::string sku;
  std::string skuDiscount;
  int32_t discountPersent = 0;
  Velmo::Core::SInt_old count;
  Velmo::Core::SInt_old freeCount;
  bool firstByDiscount = false;
  bool showOnStartup = false;
  bool recommended = false;
  Velmo::Core::DateTime discountEndDateTime = Velmo::Core::DateTime::MinValue();

  // From the entity's properties; the group "ShopGem" (exact) makes a gem pack.
  static std::shared_ptr<StoreItem> Parse(const Velmo::Entity& entity);
  static std::shared_ptr<StoreItem> Pars(const nlohmann::json& obj);
  nlohmann::ordered_json ToJObject() const;
};

class GameNetwork::PromotionItem {
 public:
  std::string sku;
  Velmo::Core::SInt_old costRials;
  static std::shared_ptr<PromotionItem> Parse(const Velmo::Entity& entity);
  static std::shared_ptr<PromotionItem> Pars(const nlohmann::json& obj);
};

class GameNetwork::GambleItem {
 public:
  int32_t id = 0;
  Velmo::Core::SInt_old coins;
  Velmo::Core::SInt_old level;
  static std::shared_ptr<GambleItem> Parse(const Velmo::Entity& entity);
};

class GameNetwork::Gift {
 public:
  int32_t gem = 0;
  Velmo::Core::SInt_old coin;
  std::string car;  // a car's code name; empty for none
  // "gem", "coin" (integers) and "car" (text) of the node; missing children read 0 and "".
  static Gift Pars(Velmo::Data::FlexData& node);
};

class GameNetwork::LeagueGiftClass {
 public:
  int32_t fromRank = 0;
  int32_t toRank = 0;
  Gift gift;
  // "fromRank", "toRank", and the gift's "Gems", "Coins" and "Car".
  static std::shared_ptr<LeagueGiftClass> Parse(const Velmo::Entity& entity);
};

struct GameNetwork::Purchase {
  std::string sku;
  int32_t priceRials = 0;
  Purchase() = default;
  explicit Purchase(const nlohmann::json& obj);
  nlohmann::ordered_json ToJObject() const;
};

}  // namespace Zandrel
