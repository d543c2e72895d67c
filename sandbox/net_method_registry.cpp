/*
 * Keeps one process-wide table from exact component type to its registered methods, in
 * registration order; a lookup does not climb to base types.
 */
#include "sandbox/net_method_registry.h"

#include <unordered_map>

#include "sandbox/network_object.h"

namespace Velmo::GameNetwork::General {
namespace {

// Built on first use, so registration during another source file's static initialisation finds it
// ready.
std::unordered_map<std::type_index, NetMethodRegistry::MethodList>& Table() {
  static std::unordered_map<std::type_index, NetMethodRegistry::MethodList> table;
  return table;
}

}  // namespace

const NetMethodRegistry::MethodList* NetMethodRegistry::Find(std::type_index type) {
  const auto it = Table().find(type);
  return it == Table().end() ? nullptr : &it->second;
}

void NetMethodRegistry::Add(std::type_index type, NetMethodInfo info) {
  Table()[type].push_back(std::make_shared<const NetMethodInfo>(std::move(info)));
}

int32_t NetMethodRegistry::HashOf(const std::string& name) { return NetworkObject::NameToHash(name); }

}  // namespace Velmo::GameNetwork::General
