#pragma once
// VelmoServer::Resource: the client's copy of one named player resource ("Coin", "Gem", "Xp",
// "Level", "Trophy", "Flag", ...) and the static entry through which the game reads and changes
// resources. A change applies at once, raises the resource's event, marks the save data and is
// reported to the server as a one-way message; while the client is not logged in it is also summed
// into the offline delta that the next login carries. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "backend/velmo_server.h"
#include "core/date_time.h"
#include "core/protected_values.h"
#include "engine/event.h"

namespace backend {

class VelmoServer::Resource {
 public:
  enum class TimeLife { Permanent = 0, Monthly = 1, Weekly = 2, Daily = 3 };
  // (fromValue, toValue, modifier, Desc)
  using Change = engine::Event<float, float, Modifier, const std::string&>;

  Resource() = default;
  explicit Resource(float offlineDelta) : sOfflineDelta_(offlineDelta) {}
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  std::string Name;
  TimeLife ResetTimeLife = TimeLife::Permanent;
  Velmo::Core::DateTime ResetAtDateTime;
  Change OnChangeValue;

  float Value() const { return sValue_.Value(); }
  float OfflineDelta() const { return sOfflineDelta_.Value(); }
  float ResetFromValue() const { return sResetFromValue_.Value(); }
  float ResetToValue() const { return sResetToValue_.Value(); }
  // Raises OnChangeValue; a handler's exception is logged and ends the raising.
  void OnChange(float prevValue, float currentValue, Modifier modifier, const std::string& desc);
  // {"Name", "OfflineDelta", "Value"}
  nlohmann::ordered_json ToJObject() const;

  // --- the static entry ---
  // The listed resource of that name, made (all zero, Permanent) and appended when missing.
  static std::shared_ptr<Resource> GetResource(const std::string& name);
  // The value, or `alter` when no such resource is listed (nothing is made).
  static float Get(const std::string& name, float alter = 0.0f);
  static void Set(const std::string& name, float value, const std::string& desc = "");
  static void Earn(const std::string& name, float value, const std::string& desc = "");
  static void Inc(const std::string& name, const std::string& desc = "") { Earn(name, 1.0f, desc); }
  static void Dec(const std::string& name, const std::string& desc = "") { Earn(name, -1.0f, desc); }
  static void Drain(const std::string& name, float value, const std::string& desc = "") { Earn(name, -value, desc); }

  // Applies a "Resource.Set", "Resource.Earn" or "Resource.Reset" push.
  static void ApplyPush(const std::string& type, const nlohmann::json& message);
  // Rebuilds the list from the login content's "Resources.Detail" (throws on a malformed element).
  static void RebuildFromContent(const nlohmann::json& details);
  // Rebuilds the list from the save data's "Resources".
  static void RebuildFromSave(const nlohmann::json& saved);

 private:
  // Values are kept protected in memory.
  Velmo::Core::SFloat sValue_{0.0f};
  Velmo::Core::SFloat sResetFromValue_{0.0f};
  Velmo::Core::SFloat sResetToValue_{0.0f};
  Velmo::Core::SFloat sOfflineDelta_{0.0f};
};

}  // namespace backend
