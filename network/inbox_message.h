#pragma once
// The player's inbox as the facade's screens see it: one record per backend message, with the
// link, picture link, gift and done mark its data document carries.
#include <memory>
#include <string>

#include "core/date_time.h"
#include "network/game_network.h"
#include "network/shop_items.h"

namespace backend {
class InboxMessage;  // the backend client's message (backend/velmo_server_inbox.h)
}

namespace Zandrel {

class GameNetwork::InboxMessage {
 public:
  enum class Type { Public = 0, Private = 1 };

  const std::shared_ptr<backend::InboxMessage>& inboxMessage() const { return inboxMessage_; }
  Type type() const { return Type::Private; }
  std::string id;
  std::string title;
  std::string description;
  std::string link;
  std::string imgLink;
  Gift gift;
  Velmo::Core::TimeSpan timeSpan;  // the message's age at conversion, on the server clock
  bool isDone = false;
  bool isRead = false;

  static std::shared_ptr<InboxMessage> Parse(const std::shared_ptr<backend::InboxMessage>& message);
  // Once: marks it read here and on the server (the reply is not awaited).
  void Read();
  // Locally only; the next login's list shows the stored mark again.
  void Done() { isDone = true; }
  // Newest first; read or done ones count a day older.
  double SortKey() const;

 private:
  std::shared_ptr<backend::InboxMessage> inboxMessage_;
};

}  // namespace Zandrel
