#pragma once
// The small services of the backend client: maintenance state, the push-messaging token,
// analytics events, the advertising id and the entity lookups. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/velmo_server.h"

namespace Velmo {
class Entity;
}

namespace backend {

struct VelmoServer::Maintenance {
  static bool& InMaintenance();
  static Velmo::Core::DateTime& EndDateTime();  // the earliest date until announced
  static std::string& Desc();                   // as sent (a seven-language text's JSON)
  static Velmo::Data::LString& LDesc();
  static bool& IsMaster();  // this server instance is the master (true at start); set again at every connect
  static EVENT& OnStart();
  static EVENT& OnStop();
  static EVENTSTR& OnChangeMasterServer();

  static void StartMaintenance() { OnStart().Raise(); }
  static void StopMaintenance() { OnStop().Raise(); }
  static void ChangeMasterServer(const std::string& instanceId);
  // {"Desc", "EndDateTime"}: takes both, sets the flag and raises OnStart. A description that is
  // not a seven-language text keeps the previous LDesc.
  static void Begin(const nlohmann::json& data);
};

struct VelmoServer::Firebase {
  // The token last handed to the server, or none.
  static const std::optional<std::string>& Token();
  // Connected: sent when it differs from the last one, then remembered; not connected: ignored.
  static void SetToken(const std::string& token);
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

}  // namespace backend
