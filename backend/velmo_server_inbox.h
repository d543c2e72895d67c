#pragma once
// The player's mailbox as the backend client sees it (the part the facade uses): the message
// record, the first page of messages, the pushed new ones, the counters from the login content,
// marking a message read, and the account report. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/static_event.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_account.h"
#include "core/date_time.h"
#include "core/flex_data.h"

namespace backend {

class InboxMessage : public std::enable_shared_from_this<InboxMessage> {
 public:
  std::string id;
  std::string fromId;
  std::string subject;
  std::string body;
  Velmo::Data::FlexData::Ptr flexData = Velmo::Data::FlexData::New();
  Velmo::Core::DateTime dateTime;
  bool isRead = false;
  std::shared_ptr<VelmoServer::AccountInfo> fromAccount;  // the sender's summary; none when not given

  static constexpr const char* kServer = "SERVER";
  bool IsFromServer() const { return fromId == kServer; }

  // {"id", "fromId", "subject", "body", "flexData" (JSON text of an object), "dateTime", "isRead",
  // "fromAccount" (an account summary, or null)}.
  static std::shared_ptr<InboxMessage> Parse(const nlohmann::json& obj);
  // "Inbox.ReadMessage" {"Id"}: "Status" true lowers the unread count; onResult gets it. A reply
  // without a boolean "Status" changes nothing and calls nothing.
  void Seen(std::function<void(bool)> onResult = {}) const;
  // "Inbox.ActionMessage" {"Id", "ActionName", "FlexData"}: unless the reply's "Data" is null,
  // its "updatedMessage" replaces this message's subject, body, data, read mark and sender, and
  // onResult gets "outputFlexData" as a tree.
  void Action(const std::string& actionName, Velmo::Data::FlexData::Ptr data,
              std::function<void(Velmo::Data::FlexData::Ptr)> onResult = {});
};

struct VelmoServer::Inbox {
  using MessageList = std::vector<std::shared_ptr<InboxMessage>>;
  using NewMessageEvent = StaticEvent<const std::shared_ptr<InboxMessage>&>;
  static int32_t& InboxMessages();
  static int32_t& UnreadMessages();
  static NewMessageEvent& OnNewMessage();

  // "Inbox.GetList" {"page", "perPage"}: each element of "Items" becomes a message.
  static void Get(int32_t page, int32_t perPage, std::function<void(const MessageList&)> onResult);
  // "Inbox.Get" {"messageId"}: "Item" as a message, none when the reply has none.
  static void Get(const std::string& messageId, std::function<void(const std::shared_ptr<InboxMessage>&)> onResult);
  // "Inbox.Send" {"accountId", "subject", "body", "flexData"}: onResult gets true on any reply.
  static void Send(const std::string& accountId, const std::string& subject, const std::string& body,
                   Velmo::Data::FlexData::Ptr flexData = nullptr, std::function<void(bool)> onResult = {});
  // "Inbox.Remove" {"Id"}: "Status" true lowers the message count; onResult gets it.
  static void Remove(const std::string& messageId, std::function<void(bool)> onResult = {});
  // An "Inbox.RawData" packet: "NewMessage" counts one more (unread) message and, while someone
  // listens, raises OnNewMessage with data's "message".
  static void ___RAW_PACKET___(const std::string& type, const nlohmann::json& data);
  // The login content's "Inbox" {"messageCount", "unreadMessageCount"}.
  static void FillFromContent(const nlohmann::json& inbox);
};

struct VelmoServer::Report {
  // "Report.AccountReport" {"AccountId", "Reason"}; OnSuccess runs on any reply.
  static void AccountReport(const std::string& AccountId, const std::string& Reason,
                            std::function<void()> OnSuccess = {}, engine::Object* Caller = nullptr);
  // "Report.ClanReport" {"ClanId", "Reason"}; OnSuccess runs on any reply.
  static void ClanReport(const std::string& ClanId, const std::string& Reason, std::function<void()> OnSuccess = {},
                         engine::Object* Caller = nullptr);
  // "Report.GameSessionReport" {"SessionId", "Reason"}; OnSuccess runs on any reply.
  static void GameSessionReport(const std::string& SessionId, const std::string& Reason,
                                std::function<void()> OnSuccess = {}, engine::Object* Caller = nullptr);
};

}  // namespace backend
