#pragma once
// The resource addresses of the objects that can be instantiated across the network, known by
// their name hash (the hash an instantiate request and an object creation carry). The code that
// defines a networked object registers its address at start-up, usually with the object
// template the handler copies when the server reports one created:
//   NetworkResources::Register("Props/Box", engine::ObjectTemplate([] {
//     engine::Object* o = engine::Object::Create("Box");
//     o->AddComponent<NetworkObject>();
//     o->AddComponent<NetworkTransform>();
//     return o;
//   }));
#include <cstdint>
#include <optional>
#include <string>

#include "engine/object_template.h"

namespace Velmo::GameNetwork::General {

class NetworkResources {
 public:
  // Makes the address known by its hash; returns the hash.
  static int32_t Register(const std::string& address);
  // The same, and registers the template under the address with the engine's templates.
  static int32_t Register(const std::string& address, engine::ObjectTemplate objectTemplate);
  static std::optional<std::string> AddressOf(int32_t hash);
};

}  // namespace Velmo::GameNetwork::General
