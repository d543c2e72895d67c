#pragma once
// Prices: what a car item costs in coins, gems or both, how long its delivery takes, and the
// items that carry a price (upgrade levels, body parts, paints, wheels).
#include <cstdint>
#include <string>

#include "core/ctime.h"

namespace garage {

class Enums {
 public:
  enum class CostType : int32_t { coin = 0, gold = 1, both = 2, money = 3 };
};

class Cost {
 public:
  std::string codeName;
  Enums::CostType type = Enums::CostType::coin;
  int32_t coin = 0;
  int32_t newCoin = 0;  // replacement coin price; 0 means none
  int32_t gold = 0;
  Velmo::Core::CTime deliverTime;  // after a coin purchase; zero means at once

  // The coin price paid: `coin` itself without a replacement, else the replacement (or the
  // blend toward it) stepped down to a multiple of 500.
  int32_t GetCoin() const;
  bool CanBuy(int64_t availableCoin, int64_t availableGold) const;
};

class Item {
 public:
  virtual ~Item() = default;
  std::string iconSprite;
  Cost cost;
  bool bought = false;

  bool isBought() const { return bought; }
  void Setbought(bool b) { bought = b; }
  // Against the player's coins or gems as the facade holds them.
  bool CanBuyCoin() const;
  bool CanBuyGem() const;
  virtual void Sell() {}
};

// One level of an upgrade group: its stat steps.
class UpgradeItem : public Item {
 public:
  int32_t topSpeed = 0, acceleration = 0, Handling = 0, nitros = 0;
};

}  // namespace garage
