/*
 * Maps name hashes back to resource addresses in one mutex-guarded table held in the engine's
 * state; Register fills it and AddressOf reads it.
 */
#include "sandbox/network_resources.h"

#include <mutex>
#include <unordered_map>

#include "engine/runtime.h"
#include "sandbox/network_object.h"

namespace Velmo::GameNetwork::General {
namespace {

struct Registry {
  std::mutex sync;
  std::unordered_map<int32_t, std::string> byHash;
};

Registry& R() { return engine::State<Registry>(); }

}  // namespace

int32_t NetworkResources::Register(const std::string& address) {
  const int32_t hash = NetworkObject::NameToHash(address);
  Registry& r = R();
  std::lock_guard lock(r.sync);
  // A later address with the same hash replaces the earlier one.
  r.byHash[hash] = address;
  return hash;
}

int32_t NetworkResources::Register(const std::string& address, engine::ObjectTemplate objectTemplate) {
  // The template goes in first, so it is already there once this call makes the hash known.
  engine::Templates::Register(address, std::move(objectTemplate));
  return Register(address);
}

std::optional<std::string> NetworkResources::AddressOf(int32_t hash) {
  Registry& r = R();
  std::lock_guard lock(r.sync);
  const auto it = r.byHash.find(hash);
  if (it == r.byHash.end()) return std::nullopt;
  // The string is copied while the lock is still held.
  return it->second;
}

}  // namespace Velmo::GameNetwork::General
