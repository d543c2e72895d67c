/*
 * Turns backend messages into the inbox records the screens use and hands them out in display
 * order. Parse keeps the backend message in the record so that Read can report to it later.
 */
#include "network/inbox_message.h"

#include <algorithm>

#include "backend/velmo_server.h"
#include "backend/velmo_server_inbox.h"

using backend::VelmoServer;

namespace Zandrel {

std::shared_ptr<GameNetwork::InboxMessage> GameNetwork::InboxMessage::Parse(
    const std::shared_ptr<backend::InboxMessage>& message) {
  auto m = std::make_shared<InboxMessage>();
  m->inboxMessage_ = message;
  if (!message) return m;
  // An empty document stands in for a missing one, so the lookups below need no null checks.
  auto data = message->flexData ? message->flexData : Velmo::Data::FlexData::New();
  m->id = message->id;
  m->title = message->subject;
  m->description = message->body;
  m->link = (*data)["link"].asString();
  m->imgLink = (*data)["imgLink"].asString();
  m->gift = Gift::Pars((*data)["gift"]);
  m->timeSpan = VelmoServer::ServerTime_utc() - message->dateTime;
  m->isDone = (*data)["_meta_isDone"].asBool();
  m->isRead = message->isRead;
  return m;
}

void GameNetwork::InboxMessage::Read() {
  if (isRead) return;
  isRead = true;
  if (inboxMessage_) inboxMessage_->Seen();
}

double GameNetwork::InboxMessage::SortKey() const {
  // A message read at 0.5 days gives 2.5 and comes after an unread one at 1.2 days, which gives
  // 2.2.
  return (isRead || isDone ? 1.0 : 0.0) + timeSpan.TotalDays() + 1.0;
}

std::vector<std::shared_ptr<GameNetwork::InboxMessage>> GameNetwork::GetInboxMessages() {
  GameNetwork* self = instance();
  std::lock_guard lock(self->inboxMutex_);
  // Sorting works on a copy, so the shared list keeps its order; the pointers still lead to the
  // same records.
  auto list = *self->inbox_;
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->SortKey() < b->SortKey(); });
  return list;
}

int32_t GameNetwork::GetUnreadInboxCount() { return VelmoServer::Inbox::UnreadMessages(); }

}  // namespace Zandrel
