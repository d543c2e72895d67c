#pragma once
// VelmoConfig: the backend settings asset made with the build (content "VelmoConfig"): build
// name, server address, service name, port, version and API key. The asset keeps each value in
// its protected text form; values are decoded on every read. The address and port can be
// overridden at run time (the game's --backend option or KORVASK_BACKEND).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/backend_address.h"
#include "core/protected_values.h"

namespace backend {

class VelmoConfig {
 public:
  std::string BuildName() const;
  // Host of the backend link; a "ws" or "wss" scheme selects the WebSocket transport.
  std::string ServerAddress() const;
  std::string ServiceName() const;
  int32_t Port() const;
  double Version() const;
  std::string ApiKey() const;

  // The asset with any override applied; none when it is missing or unreadable (logged).
  static std::optional<VelmoConfig> Load();
  // Reads the asset's JSON form; throws std::invalid_argument when a field is missing or unreadable.
  static VelmoConfig FromJson(const nlohmann::json& asset);
  // Protected text form of a plain value, as the asset keeps it.
  static std::string Protect(std::string_view plain);

  static void SetBackendOverride(const Velmo::Core::BackendAddress& address);
  // The URL read as a Velmo::Core::BackendAddress; false when it is none (nothing changes then).
  static bool SetBackendOverride(std::string_view url);
  static void ClearBackendOverride();

  static constexpr const char* kResourceName = "VelmoConfig";

 private:
  Velmo::Core::SString BuildName_, ServerAddress_, ServiceName_, ApiKey_;
  Velmo::Core::SInt Port_;
  Velmo::Core::SDouble Version_;
};

}  // namespace backend
