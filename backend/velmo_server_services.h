#pragma once
// The small services of the backend client: maintenance state, the push-messaging token,
// analytics events, the advertising id and the entity lookups. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"

namespace Velmo {
class Entity;
}

struct VelmoServer::Maintenance {
  static inline bool InMaintenance = false;
  static inline Velmo::Core::DateTime EndDateTime;  // the earliest date until announced
  static inline std::string Desc;                    // as sent (a seven-language text's JSON)
  static inline Velmo::Data::LString LDesc;
  static inline bool IsMaster = true;  // this server instance is the master; set again at every connect
  static inline EVENT OnStart;
  static inline EVENT OnStop;
  static inline EVENTSTR OnChangeMasterServer;

  static void StartMaintenance() { OnStart.Raise(); }
  static void StopMaintenance() { OnStop.Raise(); }
  static void ChangeMasterServer(const std::string& instanceId);
  // {"Desc", "EndDateTime"}: takes both, sets the flag and raises OnStart. A description that is
  // not a seven-language text keeps the previous LDesc.
  static void Begin(const nlohmann::json& data);
  static void Reset();
};

struct VelmoServer::Firebase {
  // The token last handed to the server, or none.
  static const std::optional<std::string>& Token() { return token_; }
  // Connected: sent when it differs from the last one, then remembered; not connected: ignored.
  static void SetToken(const std::string& token);
  static void Reset() { token_.reset(); }

 private:
  static inline std::optional<std::string> token_;
};

struct VelmoServer::Analytics {
  // One-way "Analytics.AddEvent", uncompressed, with the next batch.
  static void AddEvent(const std::string& eventName, float value);
};

struct VelmoServer::Advertisement {
  // Asks the platform for the advertising id and sends "Advertisement.SetId" when it answers.
  static void SendAdvertisingId();
  static std::string Message(const std::string& advertisingId, bool trackingEnabled);
};

// Lookups in the backend client's entities; group and name ignore letter case.
struct VelmoServer::EntityManager {
  // "group>name"; none without ">" or when not listed.
  static std::shared_ptr<Velmo::Entity> GetEntity(std::string_view address);
  static std::shared_ptr<Velmo::Entity> GetEntity(std::string_view name, std::string_view group);
  static std::vector<std::shared_ptr<Velmo::Entity>> GetEntities(std::string_view group);
  static std::vector<std::shared_ptr<Velmo::Entity>> GetEntities();
};
