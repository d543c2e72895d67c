#pragma once
// The analytics service, answered locally: every event is appended as one JSON line to kFile
// in the data folder, with its kind ("design", "resource", "progression", "business"), its
// fields and the device time ("time", milliseconds since 1970 UTC). Events with an empty id
// or name are refused with a logged error.
#include <optional>
#include <string>

namespace platform {

class Analytics {
 public:
  static constexpr const char* kFile = "analytics.jsonl";

  enum class FlowType { Source = 1, Sink = 2 };
  enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

  static void Initialize();
  static bool initialized();

  // An id of colon-separated parts, such as "Share:Car:" + code name.
  static void DesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt);
  static void ResourceEvent(FlowType flow, const std::string& currency, double amount, const std::string& itemType,
                            const std::string& itemId);
  static void ProgressionEvent(ProgressionStatus status, const std::string& progression01,
                               const std::string& progression02, std::optional<int> score = std::nullopt);
  static void BusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                            const std::string& itemId, const std::string& cartType);
};

}  // namespace platform
