#include "ui/metrix_manager.h"

#include "platform/attribution.h"

void MetrixManager::NewRevenue(const std::string&, double cost) {
  platform::Attribution::NewRevenue(revenueEventId, cost, 0);
}
