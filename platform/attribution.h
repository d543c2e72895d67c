#pragma once
// The attribution service, answered locally: revenue events appended as JSON lines to kFile in
// the data folder ({"kind": "revenue", "event", "amount", "currency", "time"}).
#include <string>

namespace platform {

class Attribution {
 public:
  static constexpr const char* kFile = "attribution.jsonl";

  // Refused (logged) without an event identifier or with an amount that is not a finite number.
  static void NewRevenue(const std::string& eventId, double amount, int currency);
};

}  // namespace platform
