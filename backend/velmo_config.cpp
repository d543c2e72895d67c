/*
 * Decodes the build's backend settings on demand and lets a process-wide override stand in for the
 * address and port. Load takes the JSON through FromJson, which stores the protected texts and
 * test-reads them; the getters decode again at each call. The override is looked up when a getter
 * runs, so it also affects config objects loaded before it was set.
 */
#include "backend/velmo_config.h"

#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace backend {

using Velmo::Core::SVariant;

namespace {

// Shared by every VelmoConfig object; the lock guards address, since getters and setters may run
// on different threads.
struct Override {
  std::mutex lock;
  std::optional<Velmo::Core::BackendAddress> address;
};

Override& O() {
  static Override o;
  return o;
}

}  // namespace

std::string VelmoConfig::Protect(std::string_view plain) { return SVariant::Encode(std::string(plain)).value(); }

std::string VelmoConfig::BuildName() const { return BuildName_.ToString(); }
std::string VelmoConfig::ServiceName() const { return ServiceName_.ToString(); }
double VelmoConfig::Version() const { return Version_.Value(); }
std::string VelmoConfig::ApiKey() const { return ApiKey_.ToString(); }

// The inner block ends the lock before the asset's own value is decoded.
std::string VelmoConfig::ServerAddress() const {
  {
    std::lock_guard lock(O().lock);
    if (O().address) return O().address->LinkHost();
  }
  return ServerAddress_.ToString();
}

int32_t VelmoConfig::Port() const {
  {
    std::lock_guard lock(O().lock);
    if (O().address) return O().address->port;
  }
  return Port_.Value();
}

VelmoConfig VelmoConfig::FromJson(const nlohmann::json& asset) {
  if (!asset.is_object()) throw std::invalid_argument("VelmoConfig is not an object");
  // The asset keeps each field's protected text, as the engine stores protected values.
  auto field = [&](const char* key, SVariant& into) {
    const auto it = asset.find(key);
    if (it == asset.end() || !it->is_string()) throw std::invalid_argument(std::string("VelmoConfig lacks ") + key);
    // The text is already protected, so it goes in as it is; encoding it here would protect it
    // twice.
    into.EncodeValue = it->get<std::string>();
  };
  VelmoConfig c;
  field("BuildName", c.BuildName_);
  field("ServerAddress", c.ServerAddress_);
  field("ServiceName", c.ServiceName_);
  field("Port", c.Port_);
  field("Version", c.Version_);
  field("ApiKey", c.ApiKey_);
  // Every value must read now, so a bad asset is found at load rather than in the middle of a login.
  c.BuildName_.Value();
  c.ServerAddress_.Value();
  c.ServiceName_.Value();
  c.ApiKey_.Value();
  c.Port_.Value();
  c.Version_.Value();
  return c;
}

std::optional<VelmoConfig> VelmoConfig::Load() {
  if (!engine::Resources::Exists(kResourceName)) return std::nullopt;
  const auto asset = engine::Resources::LoadJson(kResourceName);
  if (!asset) return std::nullopt;
  try {
    return FromJson(*asset);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("VelmoConfig cannot be read: ") + e.what());
    return std::nullopt;
  }
}

void VelmoConfig::SetBackendOverride(const Velmo::Core::BackendAddress& address) {
  std::lock_guard lock(O().lock);
  O().address = address;
}

bool VelmoConfig::SetBackendOverride(std::string_view url) {
  // Parsed before anything is stored, so a bad URL leaves the earlier override in place. The lock
  // is left to the overload called below, because one thread must not lock a std::mutex twice.
  const auto address = Velmo::Core::BackendAddress::Parse(url);
  if (!address) return false;
  SetBackendOverride(*address);
  return true;
}

void VelmoConfig::ClearBackendOverride() {
  std::lock_guard lock(O().lock);
  O().address.reset();
}

}  // namespace backend
