// The global chat through the facade against the local backend: the history handed out on open,
// every later line once (the player's own only after the room's echo), nothing after a leave or
// a new login until the chat is opened again.
#include <gtest/gtest.h>

#include "social/game_network_social.h"
#include "social/social_fixture.h"
#include "social/velmo_server_chat_room.h"

using backend::VelmoServer;
using backend::VelmoServerHelper;
using social_test::json;
using social_test::PumpUntil;
using social_test::RawClient;
using Zandrel::ChatMessage;
using Zandrel::SocialNetwork;

namespace {

struct ChatHandler : Zandrel::NetworkEventHandler {
  std::vector<std::vector<ChatMessage>> opened;
  std::vector<ChatMessage> received;
  void OnOpenGlobalChat(const std::vector<ChatMessage>& messages) override { opened.push_back(messages); }
  void OnRecievedGlobalMessage(const ChatMessage& message) override { received.push_back(message); }
};

std::vector<std::string> Bodies(const std::vector<ChatMessage>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.data);
  return out;
}

class GlobalChatTest : public social_test::SocialTest {
 protected:
  static bool Say(RawClient& who, const std::string& body) {
    return who.Call("ChatRoom.SendMessage", {{"RoomId", "global"}, {"Type", ""}, {"Body", body}})["Status"] == 0;
  }
  bool Open() {
    const size_t before = handler.opened.size();
    SocialNetwork::OpenGlobalChat();
    return PumpUntil([&] { return handler.opened.size() == before + 1; });
  }
  // Every send the server saw, the raw client's included.
  size_t Sends() const { return recorder->Inputs("ChatRoom.SendMessage").size(); }
  std::optional<json> SendOf(const std::string& body) const {
    for (const auto& input : recorder->Inputs("ChatRoom.SendMessage"))
      if (input.value("Body", "") == body) return input;
    return std::nullopt;
  }
  ChatHandler handler;
};

}  // namespace

TEST_F(GlobalChatTest, OpenHandsOutTheHistoryThenEachLaterLineOnce) {
  ASSERT_TRUE(Login());
  Zandrel::GameNetwork::SetEventHandler(&handler);
  RawClient& other = Other();
  ASSERT_EQ(other.Call("ChatRoom.Join", {{"RoomId", "global"}})["Status"], 0);

  // Before any join there is no room to send to or leave.
  SocialNetwork::SendGlobalMessage("too early");
  SocialNetwork::CloseGlobalChat();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sends(), 0u);
  EXPECT_TRUE(recorder->Inputs("ChatRoom.Leave").empty());
  EXPECT_FALSE(SocialNetwork::globalChatRoom());

  ASSERT_TRUE(Say(other, "one"));
  ASSERT_TRUE(Say(other, "two"));
  ASSERT_TRUE(Open());
  EXPECT_EQ(Bodies(handler.opened[0]), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(handler.opened[0][0].accountId, other.accountId);
  EXPECT_TRUE(handler.received.empty());

  ASSERT_TRUE(Say(other, "three"));
  ASSERT_TRUE(PumpUntil([&] { return handler.received.size() == 1; }));
  EXPECT_EQ(handler.received[0].data, "three");
  EXPECT_EQ(handler.received[0].accountId, other.accountId);

  // The player's own line is shown only when the room pushes it back.
  SocialNetwork::SendGlobalMessage("mine");
  EXPECT_EQ(handler.received.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return handler.received.size() == 2; }));
  EXPECT_EQ(handler.received[1].data, "mine");
  EXPECT_EQ(handler.received[1].accountId, VelmoServer::AccountId());

  // A second open starts a new list with the whole history; a later line still comes once.
  ASSERT_TRUE(Open());
  EXPECT_EQ(Bodies(handler.opened[1]), (std::vector<std::string>{"one", "two", "three", "mine"}));
  ASSERT_TRUE(Say(other, "four"));
  ASSERT_TRUE(PumpUntil([&] { return handler.received.size() == 3; }));
  Frames(10);
  EXPECT_EQ(Bodies(handler.received), (std::vector<std::string>{"three", "mine", "four"}));
}

TEST_F(GlobalChatTest, AfterALeaveOrANewLoginNothingArrivesUntilTheChatIsOpenedAgain) {
  ASSERT_TRUE(Login());
  Zandrel::GameNetwork::SetEventHandler(&handler);
  RawClient& other = Other();
  ASSERT_EQ(other.Call("ChatRoom.Join", {{"RoomId", "global"}})["Status"], 0);
  ASSERT_TRUE(Open());

  // Left: the room stays the target of a send, but no line reaches the facade.
  SocialNetwork::CloseGlobalChat();
  ASSERT_TRUE(PumpUntil([] { return VelmoServerHelper::chatRooms().empty(); }));
  ASSERT_TRUE(Say(other, "unheard"));
  SocialNetwork::SendGlobalMessage("after leaving");
  ASSERT_TRUE(Settle());
  Frames(10);
  EXPECT_TRUE(handler.received.empty());
  const auto sent = SendOf("after leaving");
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["RoomId"], "global");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Say(other, "heard"));
  ASSERT_TRUE(PumpUntil([&] { return handler.received.size() == 1; }));
  EXPECT_EQ(handler.received[0].data, "heard");

  // A new login empties the registry: silent until the chat is opened again.
  VelmoServer::Disconnect(true);
  ASSERT_TRUE(PumpUntil([] { return !VelmoServer::IsConnected(); }));
  ASSERT_TRUE(Login());
  EXPECT_TRUE(VelmoServerHelper::chatRooms().empty());
  EXPECT_TRUE(SocialNetwork::globalChatRoom());
  ASSERT_TRUE(Say(other, "while away"));
  Frames(10);
  EXPECT_EQ(handler.received.size(), 1u);

  ASSERT_TRUE(Open());
  const auto history = Bodies(handler.opened.back());
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back(), "while away");
  ASSERT_TRUE(Say(other, "back"));
  ASSERT_TRUE(PumpUntil([&] { return handler.received.size() == 2; }));
  Frames(10);
  EXPECT_EQ(Bodies(handler.received), (std::vector<std::string>{"heard", "back"}));
}
