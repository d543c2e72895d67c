#pragma once
// Velmo::Entity: a named record of remote content in a named group ("Global>Params"), holding an
// ordered list of typed properties as text. The backend client keeps the list of entities; a
// pushed update replaces an entity's properties but keeps the object, so subscribers keep it.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/property.h"
#include "engine/event.h"
#include "engine/math.h"

namespace Velmo::Data {
class FlexData;
}
namespace engine {
class Object;
}

namespace Velmo {

// The reply of an entity remote call.
struct RPCCallBack {
  std::string Error;
  bool Success = false;
  std::string Value;
};

class Entity : public std::enable_shared_from_this<Entity> {
 public:
  using ONCHANGE = engine::Event<Entity&>;
  // One argument of a remote call; none (monostate) writes nothing.
  using Argument = std::variant<std::monostate, int32_t, float, bool, std::string, engine::Vector3, engine::Vector2,
                                int64_t, uint8_t, std::shared_ptr<Data::FlexData>, nlohmann::json>;

  std::string name;
  std::string group;
  std::vector<std::shared_ptr<Property>> properties;
  ONCHANGE OnUpdate;
  ONCHANGE OnRemove;

  // {"name", "group", "properties": [...]}; a missing "properties" gives none. Throws
  // std::invalid_argument when the object is no object or a member has the wrong type.
  static std::shared_ptr<Entity> Parse(const nlohmann::json& obj);
  nlohmann::ordered_json ToJObject() const;

  // The first property of that name, or a placeholder (notExist, empty, type None) not added.
  std::shared_ptr<Property> Item(std::string_view propertyName) const;
  std::shared_ptr<Property> operator[](std::string_view propertyName) const { return Item(propertyName); }
  bool HasProperty(std::string_view propertyName) const;

  // Asks the server for this entity again ("Entity.Update"); on a successful reply its properties
  // are replaced. `onDone` runs after every reply, success or not. OnUpdate is not raised.
  void Update(std::function<void()> onDone = {}, engine::Object* target = nullptr);

  // A remote call of a method of this entity on the server (a binary message of kind 1, sent
  // uncompressed with the batch). The callback, when given, waits for its reply by call id.
  // Returns the call's id.
  std::string RPC(std::string_view method, std::function<void(const Velmo::RPCCallBack&)> callback = {},
                  const std::vector<Argument>& args = {});
  // The kind-1 message of a call (exposed for the binary-frame reader and tests).
  static std::vector<uint8_t> BuildRpcMessage(const Entity& entity, std::string_view callId, std::string_view method,
                                              const std::vector<Argument>& args);
  // Hands a reply to the callback stored under the call id (forgotten first); unknown ids are ignored.
  static void RPCCallBack(const std::string& callId, const Velmo::RPCCallBack& reply);
  static bool HasPendingRpc(const std::string& callId);
  // Reads a kind-2 binary message (the reply of a call) and hands it on; throws when malformed.
  static void ReceiveRpcReply(const std::vector<uint8_t>& bytes);

  void _SetOnUpdate() { OnUpdate.Raise(*this); }
  void _SetOnRemove() { OnRemove.Raise(*this); }

  // Equal when names and groups are equal (exact comparison).
  bool operator==(const Entity& other) const { return name == other.name && group == other.group; }
  size_t Hash() const;
};

// A key naming the entity found at a group and name.
struct KeyEntityData {
  std::string Key;
  std::string EntityGroup;
  std::string EntityName;
  static KeyEntityData Parse(const nlohmann::json& obj);
  nlohmann::ordered_json ToJObject() const;
};

}  // namespace Velmo
