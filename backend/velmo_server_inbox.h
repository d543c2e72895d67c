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
#include "core/date_time.h"
#include "core/flex_data.h"

namespace backend {

class InboxMessage {
 public:
  std::string id;
  std::string fromId;
  std::string subject;
  std::string body;
  Velmo::Data::FlexData::Ptr flexData = Velmo::Data::FlexData::New();
  Velmo::Core::DateTime dateTime;
  bool isRead = false;

  // {"id", "fromId", "subject", "body", "flexData" (JSON text of an object), "dateTime", "isRead"}.
  static std::shared_ptr<InboxMessage> Parse(const nlohmann::json& obj);
  // "Inbox.ReadMessage" {"Id"}: "Status" true lowers the unread count; onResult gets it.
  void Seen(std::function<void(bool)> onResult = {}) const;
};

struct VelmoServer::Inbox {
  using MessageList = std::vector<std::shared_ptr<InboxMessage>>;
  using NewMessageEvent = StaticEvent<const std::shared_ptr<InboxMessage>&>;
  static int32_t& InboxMessages();
  static int32_t& UnreadMessages();
  static NewMessageEvent& OnNewMessage();

  // "Inbox.GetList" {"page", "perPage"}: each element of "Items" becomes a message.
  static void Get(int32_t page, int32_t perPage, std::function<void(const MessageList&)> onResult);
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
};

}  // namespace backend
