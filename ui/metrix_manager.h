#pragma once
// MetrixManager: revenue events of the attribution service after a bought pack.
#include <string>

#include "engine/object.h"

class MetrixManager : public engine::Component {
 public:
  // The attribution account's revenue event identifier.
  static inline std::string revenueEventId = "qzvrk";
  static inline bool IsInit = false;

  std::string AppId;  // scene data

  // One revenue event of the amount, in the service's currency 0; the slug is not sent.
  static void NewRevenue(const std::string& slug, double cost);

  void Start() override { IsInit = true; }
};
