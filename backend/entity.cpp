/*
 * Converts entity records to and from JSON, refreshes them from the server and carries their
 * remote calls. RPC makes a call id, stores the callback in the run's state, and sends a binary
 * message that starts with 1. ReceiveRpcReply decodes the answering message, which starts with 2,
 * and RPCCallBack uses the same id to find and run the callback. Update takes a separate path: a
 * named request whose JSON reply replaces the property list.
 */
#include "backend/entity.h"

#include <map>
#include <stdexcept>

#include "backend/detail/safe_what.h"
#include "backend/velmo_server.h"
#include "core/byte_codec.h"
#include "core/flex_data.h"
#include "core/guid.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/json_reader.h"

using backend::VelmoServer;

namespace Velmo {

namespace {

// The callbacks of the run's remote calls waiting for their reply, by call id.
struct PendingRpcs {
  // An entry is added only for a call that was given a callback, and is taken out when its reply
  // arrives.
  std::map<std::string, std::function<void(const RPCCallBack&)>> byCallId;
};

std::map<std::string, std::function<void(const RPCCallBack&)>>& RpcCallbacks() {
  return engine::State<PendingRpcs>().byCallId;
}

}  // namespace

// A name or group that is missing or not a string stays empty, and null properties count as none.
// Properties of another kind throw, and one element that Property::Parse rejects ends the whole
// parse, so no half-read entity is returned.
std::shared_ptr<Entity> Entity::Parse(const nlohmann::json& obj) {
  if (!obj.is_object()) throw std::invalid_argument("an entity is not an object");
  auto e = std::make_shared<Entity>();
  if (const auto it = obj.find("name"); it != obj.end() && it->is_string()) e->name = it->get<std::string>();
  if (const auto it = obj.find("group"); it != obj.end() && it->is_string()) e->group = it->get<std::string>();
  if (const auto it = obj.find("properties"); it != obj.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("entity properties are not an array");
    for (const auto& p : *it) e->properties.push_back(Property::Parse(p));
  }
  return e;
}

nlohmann::ordered_json Entity::ToJObject() const {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["group"] = group;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& p : properties) list.push_back(p->ToJObject());
  j["properties"] = std::move(list);
  return j;
}

// With duplicate names the first in the list wins. A placeholder is a new object on each call, so
// changes made to it never reach the entity.
std::shared_ptr<Property> Entity::Item(std::string_view propertyName) const {
  for (const auto& p : properties) {
    if (p->name == propertyName) {
      p->notExist = false;
      return p;
    }
  }
  auto placeholder = std::make_shared<Property>(std::string(propertyName), Property::Type::None, std::string());
  placeholder->notExist = true;
  return placeholder;
}

bool Entity::HasProperty(std::string_view propertyName) const {
  for (const auto& p : properties)
    if (p->name == propertyName) return true;
  return false;
}

// Uses just the two members that operator== compares, so equal entities always get equal hashes.
// Keep the two in step.
size_t Entity::Hash() const { return std::hash<std::string>()(group) * 31 + std::hash<std::string>()(name); }

void Entity::Update(std::function<void()> onDone, engine::Object* target) {
  // The reply finds this entity only while it still stands; one held by no shared owner is the
  // caller's to keep alive.
  const std::weak_ptr<Entity> self = weak_from_this();
  // Set only for an entity without a shared owner, whose weak reference is empty from the start.
  // For a shared one it stays null, so the reply cannot fall back to a raw pointer after the
  // entity is gone.
  Entity* const unowned = self.expired() ? this : nullptr;
  VelmoServer::Request(
      "Entity.Update", nlohmann::ordered_json{{"Name", name}, {"Group", group}},
      [self, unowned, onDone](const VelmoServer::ResponseClass& response) {
        // Holds the entity alive until the handler ends. If a shared entity is gone by then, both
        // pointers are null: the data is skipped, but onDone still runs.
        const std::shared_ptr<Entity> owned = self.lock();
        Entity* target = owned ? owned.get() : unowned;
        try {
          if (target && Core::Util::AsBoolDef(response.result, "Success", false)) {
            const auto data = response.result.find("Data");
            if (data != response.result.end()) {
              // "Data" may be the entity object or a string holding its JSON. It is read into a
              // separate entity first, so a malformed reply throws before the current properties
              // are touched.
              const auto fresh = Parse(data->is_string() ? engine::ParseJsonOrThrow(data->get<std::string>()) : *data);
              target->properties = std::move(fresh->properties);
            }
          }
        } catch (const std::exception& e) {
          engine::Log::Error("An updated entity cannot be read: " + detail::SafeWhat(e));
        }
        // Stands outside the try, so the caller is also told of a reply that failed or could not
        // be read.
        if (onDone) onDone();
      },
      target);
}

// Layout: 1, group, name, call id, method, then a tag byte and value for each argument, and a
// closing 0. For the arguments int32_t 7 and true, the part after the method is tag 1, the integer
// 7, tag 3, byte 1, then 0.
std::vector<uint8_t> Entity::BuildRpcMessage(const Entity& entity, std::string_view callId, std::string_view method,
                                             const std::vector<Argument>& args) {
  Core::ByteWriter w;
  // Puts the byte count, not the character count, in front as a 32-bit integer. ReceiveRpcReply
  // reads the reply's value in the same form.
  auto longText = [&w](std::string_view text) {
    w.WriteInt32(static_cast<int32_t>(text.size()));
    for (const char c : text) w.WriteByte(static_cast<uint8_t>(c));
  };
  w.WriteByte(1);
  w.WriteText(entity.group);
  w.WriteText(entity.name);
  w.WriteText(callId);
  w.WriteText(method);
  for (const auto& arg : args) {
    std::visit(
        [&w, &longText](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The tags are part of the message format, so existing numbers must not change, and 0 is
          // taken by the end mark. A monostate matches no branch and writes nothing.
          if constexpr (std::is_same_v<T, int32_t>) {
            w.WriteByte(1);
            w.WriteInt32(v);
          } else if constexpr (std::is_same_v<T, float>) {
            w.WriteByte(2);
            w.WriteFloat(v);
          } else if constexpr (std::is_same_v<T, bool>) {
            w.WriteByte(3);
            w.WriteByte(v ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::string>) {
            w.WriteByte(4);
            longText(v);
          } else if constexpr (std::is_same_v<T, engine::Vector3>) {
            w.WriteByte(5);
            w.WriteFloat(v.x);
            w.WriteFloat(v.y);
            w.WriteFloat(v.z);
          } else if constexpr (std::is_same_v<T, engine::Vector2>) {
            w.WriteByte(6);
            w.WriteFloat(v.x);
            w.WriteFloat(v.y);
          } else if constexpr (std::is_same_v<T, int64_t>) {
            w.WriteByte(7);
            w.WriteInt64(v);
          } else if constexpr (std::is_same_v<T, uint8_t>) {
            w.WriteByte(8);
            w.WriteByte(v);
          } else if constexpr (std::is_same_v<T, std::shared_ptr<Data::FlexData>>) {
            // Leaves only the visitor, not the loop: a null pointer writes neither tag nor value,
            // and the next argument follows directly.
            if (!v) return;
            w.WriteByte(9);
            longText(v->ToJObject().dump());
          } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            // A JSON value that is neither object nor array is left out, tag included.
            if (v.is_object()) {
              w.WriteByte(10);
              longText(v.dump());
            } else if (v.is_array()) {
              w.WriteByte(11);
              longText(v.dump());
            }
          }
        },
        arg);
  }
  // No argument has tag 0, so this byte marks the end of a list whose length is not sent.
  w.WriteByte(0);
  return w.Take();
}

std::string Entity::RPC(std::string_view method, std::function<void(const Velmo::RPCCallBack&)> callback,
                        const std::vector<Argument>& args) {
  const std::string callId = Core::Util::CalculateMD5Hash(Core::Guid::NewGuid().ToString()).substr(0, 8);
  // Stored before the message is sent, so the callback is already in place whenever the reply
  // comes.
  if (callback) RpcCallbacks()[callId] = std::move(callback);
  const auto message = BuildRpcMessage(*this, callId, method, args);
  VelmoServer::Send(message, false, true);
  return callId;
}

// The callback is moved out and its entry erased before it runs. A repeated reply therefore finds
// nothing, and the callback may start new calls while it runs. What it throws as a std::exception
// is logged and does not reach the reader of the message.
void Entity::RPCCallBack(const std::string& callId, const Velmo::RPCCallBack& reply) {
  const auto it = RpcCallbacks().find(callId);
  if (it == RpcCallbacks().end()) return;
  auto callback = std::move(it->second);
  RpcCallbacks().erase(it);
  try {
    callback(reply);
  } catch (const std::exception& e) {
    engine::Log::Error("Remote call callback failed: " + detail::SafeWhat(e));
  }
}

// Already false while the callback itself runs, since its entry is erased first.
bool Entity::HasPendingRpc(const std::string& callId) { return RpcCallbacks().count(callId) != 0; }

void Entity::ReceiveRpcReply(const std::vector<uint8_t>& bytes) {
  Core::ByteReader r(bytes);
  if (r.ReadByte() != 2) throw std::invalid_argument("not a remote call reply");
  const std::string callId = r.ReadText();
  Velmo::RPCCallBack reply;
  reply.Success = r.ReadBool();
  reply.Error = r.ReadText();
  const int32_t length = r.ReadInt32();
  // Checked before reserving memory: a count of 10 with 4 bytes left throws here instead of sizing
  // the buffer from a wrong number.
  if (length < 0 || static_cast<size_t>(length) > r.Remaining()) throw std::out_of_range("truncated remote call reply");
  reply.Value.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) reply.Value.push_back(static_cast<char>(r.ReadByte()));
  // Reached only after the whole message was read, so a malformed one leaves the stored callback
  // waiting.
  RPCCallBack(callId, reply);
}

KeyEntityData KeyEntityData::Parse(const nlohmann::json& obj) {
  KeyEntityData k;
  k.Key = Core::Util::AsStringDef(obj, "Key", "");
  k.EntityGroup = Core::Util::AsStringDef(obj, "EntityGroup", "");
  k.EntityName = Core::Util::AsStringDef(obj, "EntityName", "");
  return k;
}

nlohmann::ordered_json KeyEntityData::ToJObject() const {
  nlohmann::ordered_json j;
  j["Key"] = Key;
  j["EntityGroup"] = EntityGroup;
  j["EntityName"] = EntityName;
  return j;
}

}  // namespace Velmo
