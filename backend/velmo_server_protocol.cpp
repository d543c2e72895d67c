// The JSON protocol of the backend client: requests and their pending table, the dispatcher of
// every text message from the server, and the answers to the server's own requests.
#include <string>

#include "backend/binary_frame.h"
#include "backend/binary_frame_channel.h"
#include "backend/detail/safe_what.h"
#include "backend/detail/velmo_server_state.h"
#include "backend/entity.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_inbox.h"
#include "backend/velmo_server_lobby.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "backend/web_request.h"
#include "core/game_connection.h"
#include "core/guid.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/json_reader.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::DateTime;
using Velmo::Core::Util;
using Velmo::detail::SafeWhat;

namespace {

const json* Member(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// A member that must be an object; none otherwise.
const json* ObjectMember(const json& obj, const char* key) {
  const json* m = Member(obj, key);
  return m && m->is_object() ? m : nullptr;
}

std::string Text(const json& obj, const char* key) { return Util::AsStringDef(obj, key, ""); }

}  // namespace

// --- requests ----------------------------------------------------------------------------------

std::string VelmoServer::NewRequestId() {
  return Util::CalculateMD5Hash(Velmo::Core::Guid::NewGuid().ToString()).substr(0, 10);
}

std::string VelmoServer::Request(std::string_view name, nlohmann::ordered_json input, ResponseCallback onResponse,
                                 engine::Object* target) {
  VelmoServer* self = Instance();
  const std::string id = NewRequestId();
  if (!input.is_object()) input = nlohmann::ordered_json::object();
  nlohmann::ordered_json data;
  data["name"] = name;
  data["id"] = id;
  data["input"] = std::move(input);
  nlohmann::ordered_json envelope;
  envelope["type"] = "Request";
  envelope["data"] = std::move(data);
  self->requests_[id] = RequestClass{std::move(onResponse), engine::Ref<engine::Object>(target), DateTime::Now()};
  if (self->gameConnection_) {
    if (self->gameConnection_->Status() == Velmo::Core::ConnectionStatus::Disconnected) {
      // The connection has ended and nothing sent on it can be answered: fail in a later frame,
      // so the caller never runs inside its own Request call.
      engine::Ref<VelmoServer> ref(self);
      const auto reason = self->lastDisconnect_;
      Util::Run_mainThread([ref, id, reason] {
        if (ref) ref->FailRequest(id, reason);
      });
    } else {
      auto& entry = self->requests_[id];
      entry.connection = self->connectionSerial_;
      entry.order = ++self->sendOrder_;
      self->gameConnection_->Send(envelope.dump(), true, true);
    }
  }
  return id;
}

namespace {

VelmoServer::ResponseClass FailureResponse(Velmo::Core::DisconnectReason reason, const DateTime& made) {
  VelmoServer::ResponseClass response;
  response.result = {{"Success", false},
                     {"Status", "Faild"},
                     {"Error", "Disconnected"},
                     {"Reason", std::string(Velmo::Core::ToString(reason))}};
  response.delay = DateTime::Now() - made;
  response.failure = reason;
  return response;
}

}  // namespace

void VelmoServer::RunCallback(RequestClass entry, ResponseClass response) {
  try {
    if (!entry.action) throw std::runtime_error("the request has no callback");
    entry.action(response);
  } catch (const std::exception& e) {
    engine::Log::Error("Request callback failed: " + SafeWhat(e));
  } catch (...) {
    engine::Log::Error("Request callback failed");
  }
}

void VelmoServer::FailPendingRequests(Velmo::Core::DisconnectReason reason) {
  // The table is taken whole first: a callback that makes a new request adds to a fresh table
  // (and that request fails in a later frame), so this loop always ends.
  std::map<std::string, RequestClass> failed;
  failed.swap(requests_);
  if (!failed.empty())
    engine::Log::Warning("The session ended (" + std::string(Velmo::Core::ToString(reason)) + "): " +
                         std::to_string(failed.size()) + " pending request(s) failed");
  for (auto& [id, entry] : failed) {
    const DateTime made = entry.datetime;
    RunCallback(std::move(entry), FailureResponse(reason, made));
  }
}

void VelmoServer::FailRequest(const std::string& id, Velmo::Core::DisconnectReason reason) {
  const auto it = requests_.find(id);
  if (it == requests_.end()) return;
  RequestClass entry = std::move(it->second);
  requests_.erase(it);
  const DateTime made = entry.datetime;
  RunCallback(std::move(entry), FailureResponse(reason, made));
}

void VelmoServer::CompleteRequest(const json& message) {
  const json* data = ObjectMember(message, "data");
  if (!data) return;
  const json* idMember = Member(*data, "id");
  if (!idMember || !idMember->is_string()) return;
  const auto it = requests_.find(idMember->get<std::string>());
  if (it == requests_.end()) return;
  RequestClass entry = std::move(it->second);
  requests_.erase(it);
  ResponseClass response;
  if (const json* result = Member(*data, "result")) response.result = *result;
  // A reply the server could not store (its "NotStored") confirms nothing sent before it.
  const bool stored = !(response.result.is_object() && response.result.value("Error", json()) == "NotStored");
  if (stored) ConfirmChangesBefore(entry.connection, entry.order);
  response.delay = DateTime::Now() - entry.datetime;
  RunCallback(std::move(entry), std::move(response));
}

// --- the dispatcher ----------------------------------------------------------------------------

void VelmoServer::GameConnection_onRecievedString(const std::string& message) {
  // One bad message is logged and skipped; the next one is handled as usual.
  try {
    const json parsed = engine::ParseJsonOrThrow(message);
    if (!parsed.is_object()) throw std::invalid_argument("the message is not a JSON object");
    Dispatch(parsed);
  } catch (const std::exception& e) {
    engine::Log::Error("Bad message from the server: " + SafeWhat(e));
  }
}

void VelmoServer::Dispatch(const json& message) {
  const json* typeMember = Member(message, "type");
  if (!typeMember || !typeMember->is_string()) return;
  const std::string& type = typeMember->get_ref<const std::string&>();
  const SocialHooks& social = Social();
  const auto& domains = Statics().domains;

  if (type == "Response") {
    CompleteRequest(message);
  } else if (type == "Request") {
    const json* input = ObjectMember(message, "Input");
    StartRoutine(IERequest(Text(message, "Name"), Text(message, "Id"), input ? *input : json::object()));
  } else if (type == "OnError") {
    const std::string error = Text(message, "Error"), text = Text(message, "Message"),
                      stack = Text(message, "StackTrace");
    engine::Log::Info("On server error : \n Message :" + text + "\n StackTrace :" + stack);
    OnServerError().Raise(error, text, stack);
  } else if (type == "Entity.Update") {
    ApplyEntityUpdate(message);
  } else if (type == "FlexData.Update") {
    const json* diff = ObjectMember(message, "Diff");
    const auto domain = domains.find(Text(message, "DomainName"));
    if (diff && domain != domains.end()) domain->second->ApplyServerDiff(*diff);
  } else if (type == "Timer.OnFinished") {
    const json* data = ObjectMember(message, "data");
    engine::Log::Info("On Finished timer : " + (data ? Text(*data, "id") : std::string()));
  } else if (type == "Maintenance.Start") {
    const json* data = ObjectMember(message, "data");
    Maintenance::Begin(data ? *data : json::object());
  } else if (type == "Maintenance.Stop") {
    Maintenance::InMaintenance() = false;
    Maintenance::StopMaintenance();
  } else if (type == "Maintenance.ChangeMasterServer") {
    Maintenance::ChangeMasterServer(Text(message, "MasterInstanceId"));
  } else if (type == "Resource.Set" || type == "Resource.Earn" || type == "Resource.Reset") {
    Resource::ApplyPush(type, message);
  } else if (type == "Clan.Set") {
    if (social.clanInitData) {
      const json* data = Member(message, "Data");
      social.clanInitData(true, data);
    }
  } else if (type == "Clan.UnSet") {
    if (social.clanInitData) social.clanInitData(false, nullptr);
  } else if (type == "Clan") {
    const json* data = ObjectMember(message, "Data");
    if (data && social.clanExist && social.clanExist() && social.clanRawPacket)
      social.clanRawPacket(Text(*data, "Type"), data->value("Data", json()));
  } else if (type == "Inbox.RawData") {
    const json* data = ObjectMember(message, "Data");
    if (data) {
      Inbox::___RAW_PACKET___(Text(*data, "Type"), data->value("Data", json()));
      if (social.inboxRawPacket) social.inboxRawPacket(Text(*data, "Type"), data->value("Data", json()));
    }
  } else if (type == "Lobby.Set" || type == "Lobby.UnSet" || type == "Lobby") {
    Lobby::ApplyPush(type, message);
  } else if (type == "Friends") {
    const json* data = ObjectMember(message, "Data");
    if (data && social.friendsRawPacket) social.friendsRawPacket(Text(*data, "Type"), data->value("Data", json()));
  } else if (type == "Invite") {
    if (social.inviteRawPacket) social.inviteRawPacket(Text(message, "subType"), message);
  } else if (type == "chatRoom.internal") {
    if (social.chatRoomPacket)
      social.chatRoomPacket(Text(message, "roomId"), Text(message, "dataType"), message.value("data", json()));
  }
  // Any other type is ignored.
}

void VelmoServer::ApplyEntityUpdate(const json& message) {
  const std::string name = Text(message, "Name"), group = Text(message, "Group");
  const json* data = Member(message, "Data");
  if (data && !data->is_null()) {
    const json parsed = data->is_string() ? engine::ParseJsonOrThrow(data->get<std::string>()) : *data;
    const auto fresh = Velmo::Entity::Parse(parsed);
    for (const auto& listed : entities) {
      if (listed->name == fresh->name && listed->group == fresh->group) {
        listed->properties = std::move(fresh->properties);
        listed->_SetOnUpdate();
        return;
      }
    }
    entities.push_back(fresh);
    fresh->_SetOnUpdate();
    return;
  }
  for (auto it = entities.begin(); it != entities.end(); ++it) {
    if ((*it)->name == name && (*it)->group == group) {
      const auto removed = *it;
      entities.erase(it);
      removed->_SetOnRemove();
      return;
    }
  }
}

// --- the server's requests ---------------------------------------------------------------------

engine::Routine VelmoServer::IERequest(std::string name, std::string id, json input) {
  if (name != "WebRequest:GET") {
    SendServerRequestAnswer(id, std::nullopt, std::string("NotFoundRequestName"));
    co_await engine::NextFrame();
    co_return;
  }
  std::shared_ptr<WebRequest> request =
      WebRequest::Get(Text(input, "Url"), {{"Content-Type", "application/json"}, {"Accept", "text/json"}});
  // A named awaitable: the compiler mishandles temporaries with captures in a co_await.
  const engine::WaitUntil done([request] { return request->isDone(); });
  co_await done;
  const std::optional<std::string> error = request->error();
  const std::string body = request->text();
  SendServerRequestAnswer(id, error ? std::nullopt : std::optional<std::string>(body), error);
  co_await engine::NextFrame();
}

void VelmoServer::SendServerRequestAnswer(const std::string& id, const std::optional<std::string>& result,
                                          const std::optional<std::string>& error) {
  json data = {{"Id", id}, {"Result", nullptr}, {"Error", nullptr}};
  if (result) data["Result"] = *result;
  if (error) data["Error"] = *error;
  Send(json{{"type", "Response"}, {"Data", std::move(data)}}.dump(), true, true);
}

// --- binary messages ---------------------------------------------------------------------------

void VelmoServer::GameConnection_onRecievedBytes(const std::vector<uint8_t>& bytes) {
  // Kind 10, a frame of the race session; kind 2, the reply of an entity remote call.
  if (!bytes.empty() && bytes[0] == Velmo::BinaryFrame::kSessionFrame) {
    Velmo::BinaryFrameChannel::Current().Receive(bytes);
    return;
  }
  if (bytes.empty() || bytes[0] != 2) return;
  try {
    Velmo::Entity::ReceiveRpcReply(bytes);
  } catch (const std::exception& e) {
    engine::Log::Error("Bad binary message from the server: " + SafeWhat(e));
  }
}

}  // namespace backend
