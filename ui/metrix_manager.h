#pragma once
// MetrixManager: revenue events of the attribution service after a bought pack.
#include <string>

#include "engine/object.h"

namespace ui {

class MetrixManager : public engine::Component {
 public:
  // The attribution account's revenue event identifier, and whether a manager has started, in
  // the current run.
  static std::string& revenueEventId();
  static bool& IsInit();

  std::string AppId;  // scene data

  // One revenue event of the amount, in the service's currency 0; the slug is not sent.
  static void NewRevenue(const std::string& slug, double cost);

  void Start() override { IsInit() = true; }
};

}  // namespace ui
