/*
 * Keeps two mailbox counters and the new-message event in one shared state object, and wraps the
 * inbox and report requests to the server. Each call builds a JSON input, hands it to Request and
 * finishes in a callback when the reply comes. Replies and pushed packets become messages through
 * InboxMessage::Parse, while the counters are set from the login content and then adjusted by
 * pushes, read marks and removals. Read marks and removals go by a boolean Status, so StatusOf
 * decides whether their callers hear back. The reports share no state with the mailbox and only
 * signal that a reply arrived.
 */
#include "backend/velmo_server_inbox.h"

#include <optional>
#include <stdexcept>

#include "backend/detail/date_text.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;
using Velmo::Data::FlexData;

namespace {

struct InboxState {
  int32_t inboxMessages = 0;
  int32_t unreadMessages = 0;
  VelmoServer::Inbox::NewMessageEvent onNewMessage;
};

// The public accessors return references into this object, so ++InboxMessages() changes the stored
// counter itself and not a copy.
InboxState& State() { return engine::State<InboxState>(); }

}  // namespace

int32_t& VelmoServer::Inbox::InboxMessages() { return State().inboxMessages; }
int32_t& VelmoServer::Inbox::UnreadMessages() { return State().unreadMessages; }
VelmoServer::Inbox::NewMessageEvent& VelmoServer::Inbox::OnNewMessage() { return State().onNewMessage; }

// Never returns null: anything but an object gives a message with default fields, and a missing
// member falls back to its own default. Callers can use the result without a test.
std::shared_ptr<InboxMessage> InboxMessage::Parse(const json& obj) {
  auto m = std::make_shared<InboxMessage>();
  if (!obj.is_object()) return m;
  m->id = Util::AsStringDef(obj, "id", "");
  m->fromId = Util::AsStringDef(obj, "fromId", "");
  m->subject = Util::AsStringDef(obj, "subject", "");
  m->body = Util::AsStringDef(obj, "body", "");
  // The data may come as an object or as JSON text holding one; both end as a tree. Without the
  // member the empty tree from the field's initialiser stays.
  if (const auto it = obj.find("flexData"); it != obj.end())
    m->flexData = it->is_object() ? FlexData::Parse(*it) : FlexData::Parse(Util::AsStringDef(obj, "flexData", ""));
  m->dateTime = Velmo::detail::ReadJsonDate(obj, "dateTime").value_or(Velmo::Core::DateTime());
  m->isRead = Util::AsBoolDef(obj, "isRead", false);
  if (const auto it = obj.find("fromAccount"); it != obj.end() && it->is_object())
    m->fromAccount = VelmoServer::AccountInfo::Parse(*it);
  return m;
}

namespace {

// A boolean "Status" of the reply; none when there is no such member.
std::optional<bool> StatusOf(const json& result) {
  // Three outcomes: true, false or none. A reply of {"Status": 1} gives none, since a number is no
  // boolean, and callers then leave counters and callbacks alone.
  if (!result.is_object()) return std::nullopt;
  const auto it = result.find("Status");
  if (it == result.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

json TreeJson(const FlexData::Ptr& tree) { return tree ? tree->ToJObject() : json::object(); }

}  // namespace

// The callback captures onResult but not this, so the message may be destroyed before the reply
// arrives. The counter goes down before onResult runs, so the listener reads the new value.
void InboxMessage::Seen(std::function<void(bool)> onResult) const {
  nlohmann::ordered_json input = {{"Id", id}};
  VelmoServer::Request("Inbox.ReadMessage", std::move(input),
                       [onResult = std::move(onResult)](const VelmoServer::ResponseClass& r) {
                         const auto status = StatusOf(r.result);
                         if (!status) return;
                         if (*status) --VelmoServer::Inbox::UnreadMessages();
                         if (onResult) onResult(*status);
                       });
}

void InboxMessage::Action(const std::string& actionName, FlexData::Ptr data,
                          std::function<void(FlexData::Ptr)> onResult) {
  nlohmann::ordered_json input;
  input["Id"] = id;
  input["ActionName"] = actionName;
  input["FlexData"] = TreeJson(data);
  // A weak reference lets the message go while the request is under way. It locks only for a
  // message owned by a shared_ptr, as those from Parse are; otherwise the update below is skipped
  // and onResult still gets the output.
  std::weak_ptr<InboxMessage> self = weak_from_this();
  VelmoServer::Request("Inbox.ActionMessage", std::move(input),
                       [self, onResult = std::move(onResult)](const VelmoServer::ResponseClass& r) {
                         const auto d = r.result.is_object() ? r.result.find("Data") : r.result.end();
                         if (!r.result.is_object() || d == r.result.end() || d->is_null()) return;
                         if (!d->is_object()) throw std::invalid_argument("the action reply's Data is no object");
                         const auto out = d->find("outputFlexData");
                         FlexData::Ptr output = out == d->end()    ? FlexData::New()
                                                : out->is_object() ? FlexData::Parse(*out)
                                                : out->is_string() ? FlexData::Parse(out->get<std::string>())
                                                                   : FlexData::New();
                         const auto updated = d->find("updatedMessage");
                         if (auto message = self.lock(); message && updated != d->end() && updated->is_object()) {
                           // The record is parsed anew and then copied field by field, so the
                           // object that other holders share stays the same one. A member the
                           // reply leaves out resets its field to the default; id, fromId and
                           // dateTime keep their values.
                           const auto fresh = InboxMessage::Parse(*updated);
                           message->subject = fresh->subject;
                           message->body = fresh->body;
                           message->flexData = fresh->flexData;
                           message->isRead = fresh->isRead;
                           message->fromAccount = fresh->fromAccount;
                         }
                         if (onResult) onResult(output);
                       });
}

void VelmoServer::Inbox::Get(int32_t page, int32_t perPage, std::function<void(const MessageList&)> onResult) {
  nlohmann::ordered_json input = {{"page", page}, {"perPage", perPage}};
  Request("Inbox.GetList", std::move(input), [onResult = std::move(onResult)](const ResponseClass& r) {
    MessageList list;
    // A reply without an Items array still reaches onResult, as an empty list, so a caller can't
    // tell it from an empty page.
    if (r.result.is_object())
      if (const auto items = r.result.find("Items"); items != r.result.end() && items->is_array())
        for (const auto& item : *items) list.push_back(InboxMessage::Parse(item));
    if (onResult) onResult(list);
  });
}

void VelmoServer::Inbox::Get(const std::string& messageId,
                             std::function<void(const std::shared_ptr<InboxMessage>&)> onResult) {
  Request("Inbox.Get", nlohmann::ordered_json{{"messageId", messageId}},
          [onResult = std::move(onResult)](const ResponseClass& r) {
            std::shared_ptr<InboxMessage> message;
            if (r.result.is_object())
              if (const auto item = r.result.find("Item"); item != r.result.end() && item->is_object())
                message = InboxMessage::Parse(*item);
            if (onResult) onResult(message);
          });
}

void VelmoServer::Inbox::Send(const std::string& accountId, const std::string& subject, const std::string& body,
                              FlexData::Ptr flexData, std::function<void(bool)> onResult) {
  nlohmann::ordered_json input;
  input["accountId"] = accountId;
  input["subject"] = subject;
  input["body"] = body;
  input["flexData"] = TreeJson(flexData);
  Request("Inbox.Send", std::move(input), [onResult = std::move(onResult)](const ResponseClass&) {
    if (onResult) onResult(true);
  });
}

void VelmoServer::Inbox::Remove(const std::string& messageId, std::function<void(bool)> onResult) {
  Request("Inbox.Remove", nlohmann::ordered_json{{"Id", messageId}},
          [onResult = std::move(onResult)](const ResponseClass& r) {
            const auto status = StatusOf(r.result);
            if (!status) return;
            if (*status) --InboxMessages();
            if (onResult) onResult(*status);
          });
}

void VelmoServer::Inbox::___RAW_PACKET___(const std::string& type, const json& data) {
  if (type != "NewMessage") return;
  // Both counters rise before the listener test, so a packet counts even while nobody is
  // subscribed; the message is parsed only when someone will get it.
  ++InboxMessages();
  ++UnreadMessages();
  if (!OnNewMessage().HasSubscribers()) return;
  // value() throws on a non-object, hence the test. A packet without a message raises the event
  // with a default message rather than a null one.
  const json message = data.is_object() ? data.value("message", json::object()) : json::object();
  OnNewMessage().Raise(InboxMessage::Parse(message));
}

// Overwrites the counters rather than adding to them; a count the content lacks becomes 0.
void VelmoServer::Inbox::FillFromContent(const json& inbox) {
  InboxMessages() = Util::AsIntDef(inbox, "messageCount", 0);
  UnreadMessages() = Util::AsIntDef(inbox, "unreadMessageCount", 0);
}

void VelmoServer::Report::AccountReport(const std::string& AccountId, const std::string& Reason,
                                        std::function<void()> OnSuccess, engine::Object* Caller) {
  nlohmann::ordered_json input = {{"AccountId", AccountId}, {"Reason", Reason}};
  Request(
      "Report.AccountReport", std::move(input),
      [OnSuccess = std::move(OnSuccess)](const ResponseClass&) {
        if (OnSuccess) OnSuccess();
      },
      Caller);
}

}  // namespace backend

namespace backend {

namespace {

// key names the member that carries the id: ClanReport passes "ClanId" and GameSessionReport
// "SessionId", while the reason and the callback are handled alike.
void ReportRequest(const char* name, const char* key, const std::string& id, const std::string& reason,
                   std::function<void()> onSuccess, engine::Object* caller) {
  nlohmann::ordered_json input;
  input[key] = id;
  input["Reason"] = reason;
  VelmoServer::Request(
      name, std::move(input),
      [onSuccess = std::move(onSuccess)](const VelmoServer::ResponseClass&) {
        if (onSuccess) onSuccess();
      },
      caller);
}

}  // namespace

void VelmoServer::Report::ClanReport(const std::string& ClanId, const std::string& Reason,
                                     std::function<void()> OnSuccess, engine::Object* Caller) {
  ReportRequest("Report.ClanReport", "ClanId", ClanId, Reason, std::move(OnSuccess), Caller);
}

void VelmoServer::Report::GameSessionReport(const std::string& SessionId, const std::string& Reason,
                                            std::function<void()> OnSuccess, engine::Object* Caller) {
  ReportRequest("Report.GameSessionReport", "SessionId", SessionId, Reason, std::move(OnSuccess), Caller);
}

}  // namespace backend
