/*
 * Settles the coin price of an item and whether a balance covers it. The coin checks compare
 * against GetCoin, so a blended price is what counts, while gem checks use the gold field
 * directly.
 */
#include "garage/cost.h"

#include <cmath>

#include "core/util_old.h"
#include "network/game_network.h"

namespace garage {

namespace {
constexpr int32_t kAccuracy = 500;
}

int32_t Cost::GetCoin() const {
  if (newCoin == 0) return coin;
  if (coin == 0) return Velmo::Core::Util_old::ReoundCost(newCoin, kAccuracy);
  // The remote parameter moves the price from old to new: coin 10000, newCoin 20000 and a
  // parameter of 23 give about 12300, which is stepped down to 12000.
  const float w = Zandrel::GameNetwork::RemoteParam_0_To_100() / 100.0f;
  const float blend = static_cast<float>(coin) + (static_cast<float>(newCoin) - static_cast<float>(coin)) * w;
  const float cut = std::trunc(blend);
  // Limits are tested on the float first, because an out-of-range cast is undefined.
  const int32_t p = cut >= 2147483647.0f ? INT32_MAX : cut <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(cut);
  return Velmo::Core::Util_old::ReoundCost(p, kAccuracy);
}

bool Cost::CanBuy(int64_t availableCoin, int64_t availableGold) const {
  switch (type) {
    case Enums::CostType::coin: return availableCoin >= GetCoin();
    case Enums::CostType::gold: return availableGold >= gold;
    // Either balance alone is enough.
    case Enums::CostType::both: return availableCoin >= GetCoin() || availableGold >= gold;
    case Enums::CostType::money: return false;
  }
  return false;
}

bool Item::CanBuyCoin() const {
  if (cost.type != Enums::CostType::coin && cost.type != Enums::CostType::both) return false;
  return Zandrel::GameNetwork::GetCoins() >= cost.GetCoin();
}

bool Item::CanBuyGem() const {
  if (cost.type != Enums::CostType::gold && cost.type != Enums::CostType::both) return false;
  return Zandrel::GameNetwork::GetGems() >= cost.gold;
}

}  // namespace garage
