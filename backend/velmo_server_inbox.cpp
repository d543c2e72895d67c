#include "backend/velmo_server_inbox.h"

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

InboxState& State() { return engine::State<InboxState>(); }

}  // namespace

int32_t& VelmoServer::Inbox::InboxMessages() { return State().inboxMessages; }
int32_t& VelmoServer::Inbox::UnreadMessages() { return State().unreadMessages; }
VelmoServer::Inbox::NewMessageEvent& VelmoServer::Inbox::OnNewMessage() { return State().onNewMessage; }

std::shared_ptr<InboxMessage> InboxMessage::Parse(const json& obj) {
  auto m = std::make_shared<InboxMessage>();
  if (!obj.is_object()) return m;
  m->id = Util::AsStringDef(obj, "id", "");
  m->fromId = Util::AsStringDef(obj, "fromId", "");
  m->subject = Util::AsStringDef(obj, "subject", "");
  m->body = Util::AsStringDef(obj, "body", "");
  if (const auto it = obj.find("flexData"); it != obj.end())
    m->flexData = it->is_object() ? FlexData::Parse(*it) : FlexData::Parse(Util::AsStringDef(obj, "flexData", ""));
  m->dateTime = Velmo::detail::ReadJsonDate(obj, "dateTime").value_or(Velmo::Core::DateTime());
  m->isRead = Util::AsBoolDef(obj, "isRead", false);
  return m;
}

void InboxMessage::Seen(std::function<void(bool)> onResult) const {
  nlohmann::ordered_json input = {{"Id", id}};
  VelmoServer::Request("Inbox.ReadMessage", std::move(input),
                       [onResult = std::move(onResult)](const VelmoServer::ResponseClass& r) {
                         if (onResult) onResult(Util::AsBoolDef(r.result, "Status", false));
                       });
}

void VelmoServer::Inbox::Get(int32_t page, int32_t perPage, std::function<void(const MessageList&)> onResult) {
  nlohmann::ordered_json input = {{"page", page}, {"perPage", perPage}};
  Request("Inbox.GetList", std::move(input), [onResult = std::move(onResult)](const ResponseClass& r) {
    MessageList list;
    if (r.result.is_object())
      if (const auto items = r.result.find("Items"); items != r.result.end() && items->is_array())
        for (const auto& item : *items) list.push_back(InboxMessage::Parse(item));
    if (onResult) onResult(list);
  });
}

void VelmoServer::Inbox::___RAW_PACKET___(const std::string& type, const json& data) {
  if (type != "NewMessage") return;
  ++InboxMessages();
  ++UnreadMessages();
  if (!OnNewMessage().HasSubscribers()) return;
  const json message = data.is_object() ? data.value("message", json::object()) : json::object();
  OnNewMessage().Raise(InboxMessage::Parse(message));
}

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
