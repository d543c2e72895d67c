/*
 * Keeps the revenue event identifier and the started flag in per-run state; NewRevenue reads the
 * identifier at each call, so a changed one applies from the next event.
 */
#include "ui/metrix_manager.h"

#include "engine/runtime.h"
#include "platform/attribution.h"

namespace ui {

namespace {

struct MetrixState {
  std::string revenueEventId = "qzvrk";
  bool isInit = false;
};

}  // namespace

std::string& MetrixManager::revenueEventId() { return engine::State<MetrixState>().revenueEventId; }
bool& MetrixManager::IsInit() { return engine::State<MetrixState>().isInit; }

void MetrixManager::NewRevenue(const std::string&, double cost) {
  platform::Attribution::NewRevenue(revenueEventId(), cost, 0);
}

}  // namespace ui
