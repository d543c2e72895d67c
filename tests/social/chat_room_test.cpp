// Chat rooms: the bounded message list, repeated pushes, the registry, and rooms on the local
// backend (club rooms for members only, lines over the length limit refused).
#include <gtest/gtest.h>

#include "social/social_fixture.h"
#include "social/velmo_server_chat_room.h"
#include "social/velmo_server_clan.h"

using backend::VelmoServer;
using backend::VelmoServerHelper;
using social_test::json;
using social_test::PumpUntil;
using ChatRoom = VelmoServer::ChatRoom;

namespace {

// The ids follow the number, so Line(1000) is L1000 from A1000 and cannot clash with the lines a
// room is joined with, which stop at L119 in these tests.
json Line(int i) { return {{"id", "L" + std::to_string(i)}, {"accountId", "A" + std::to_string(i)}, {"body", "b"}}; }

// Builds the room through Parse, as a join reply would carry it, so its lines L0 to L(n-1) are
// present from the start, oldest first, and raise no event.
ChatRoom::Ptr RoomWith(int lines) {
  json messages = json::array();
  for (int i = 0; i < lines; ++i) messages.push_back(Line(i));
  return ChatRoom::Parse({{"Id", "global"}, {"Messages", messages}});
}

class ChatRoomTest : public social_test::SocialTest {};

}  // namespace

TEST_F(ChatRoomTest, ARoomKeepsAtMostAHundredPushedLinesAndShowsARepeatedOneOnce) {
  struct Case {
    int joinedWith;
    size_t kept;
    std::string oldest;
  };
  // A push adds one line and drops at most one. With 100 joined lines, L1000 makes 101, L0 goes
  // and 100 remain from L1 on. With 120 the list is not cut down to 100: L0 goes, L1000 comes, and
  // 120 remain.
  for (const auto& c : std::vector<Case>{{0, 1, "L1000"}, {100, 100, "L1"}, {120, 120, "L1"}}) {
    SCOPED_TRACE(c.joinedWith);
    const auto room = RoomWith(c.joinedWith);
    int raised = 0;
    room->OnNewMessage.Subscribe([&](const ChatRoom::Ptr& r, const ChatRoom::MessagePtr& m) {
      ++raised;
      EXPECT_EQ(r, room);
      // A message refers to its room weakly, so the pointer has to be locked before it can be
      // compared.
      EXPECT_EQ(m->Room.lock(), room);
    });
    room->_InternalPacket("sendMessage", {{"message", Line(1000)}});
    // The same id again is dropped before the event: raised stays at 1 and no further old line is
    // pushed out.
    room->_InternalPacket("sendMessage", {{"message", Line(1000)}});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(room->messages.size(), c.kept);
    EXPECT_EQ(room->messages.front()->Id, c.oldest);
    EXPECT_EQ(room->messages.back()->Id, "L1000");
  }

  const auto room = RoomWith(0);
  int changes = 0;
  room->OnChangeOnlines.Subscribe([&](const ChatRoom::Ptr&) { ++changes; });
  room->_InternalPacket("changeOnlineUsers", {{"value", 7}});
  EXPECT_EQ(room->Onlines(), 7);
  EXPECT_EQ(changes, 1);
  room->_InternalPacket("sendMessage", {{"message", Line(1)}});
  // A sender comes in two shapes: flat, with accountId beside the line's own fields, or as a
  // nested user object with id, nickname and avatar. Both end in User, and the flat shape leaves
  // the avatar empty.
  room->_InternalPacket("sendMessage",
                        {{"message", {{"id", "U"}, {"user", {{"id", "A5"}, {"nickname", "five"}, {"avatar", "x"}}}}}});
  EXPECT_EQ(room->messages.back()->User.AccountId, "A5");
  EXPECT_EQ(room->messages.back()->User.Avatar, "x");
  EXPECT_EQ(room->messages.front()->User.AccountId, "A1");
  EXPECT_TRUE(room->messages.front()->User.Avatar.empty());
}

TEST_F(ChatRoomTest, JoinedRoomsHearTheirPushesUntilTheNextLogin) {
  ASSERT_TRUE(Login());
  std::vector<ChatRoom::Ptr> joined;
  for (int i = 0; i < 2; ++i)
    ChatRoom::Join("global", [&](const ChatRoom::Result<ChatRoom::Ptr>& r) {
      // ASSERT returns from this callback only, so the size check after the loop is what stops the
      // test when a join fails.
      ASSERT_TRUE(r.Success) << r.ErrorMessage;
      joined.push_back(r.Item);
    });
  ASSERT_TRUE(PumpUntil([&] { return joined.size() == 2; }));
  ASSERT_EQ(VelmoServerHelper::chatRooms().size(), 1u);
  EXPECT_EQ(VelmoServerHelper::chatRooms()[0], joined[1]) << "the newer join replaces the older";

  std::optional<ChatRoom::Result<bool>> sent;
  joined[1]->SendMessage("hello", [&](const ChatRoom::Result<bool>& r) { sent = r; });
  EXPECT_TRUE(joined[1]->messages.empty()) << "nothing is added before the room's push";
  // The room's push and the reply to the request are separate messages, so the wait covers both
  // and assumes no order between them.
  ASSERT_TRUE(PumpUntil([&] { return !joined[1]->messages.empty() && sent.has_value(); }));
  ASSERT_TRUE(sent && sent->Success);
  EXPECT_EQ(joined[1]->messages[0]->Body, "hello");
  EXPECT_TRUE(joined[1]->messages[0]->User.IsOwner());
  // The replaced room is still alive through this vector, but pushes are routed by the registry
  // and no longer reach it.
  EXPECT_TRUE(joined[0]->messages.empty());

  const std::string tooLong(301, 'x');
  std::optional<ChatRoom::Result<bool>> refused;
  joined[1]->SendMessage(tooLong, [&](const ChatRoom::Result<bool>& r) { refused = r; });
  ASSERT_TRUE(PumpUntil([&] { return refused.has_value(); }));
  EXPECT_FALSE(refused->Success);
  EXPECT_NE(refused->ErrorMessage.find("MessageTooLong"), std::string::npos);

  // A club's room is its members' only.
  std::optional<ChatRoom::Result<ChatRoom::Ptr>> clubRoom;
  ChatRoom::Join("C1", [&](const ChatRoom::Result<ChatRoom::Ptr>& r) { clubRoom = r; });
  ASSERT_TRUE(PumpUntil([&] { return clubRoom.has_value(); }));
  EXPECT_FALSE(clubRoom->Success);

  // After a new login the registry is empty: the room hears nothing more.
  backend::VelmoServer::Disconnect(true);
  // The disconnect has to take effect before the next login, or the old connection would still
  // count as connected.
  ASSERT_TRUE(PumpUntil([] { return !VelmoServer::IsConnected(); }));
  ASSERT_TRUE(Login());
  EXPECT_TRUE(VelmoServerHelper::chatRooms().empty());
  auto& other = Other();
  ASSERT_EQ(other.Call("ChatRoom.Join", {{"RoomId", "global"}})["Status"], 0);
  ASSERT_EQ(other.Call("ChatRoom.SendMessage", {{"RoomId", "global"}, {"Type", ""}, {"Body", "late"}})["Status"], 0);
  // A push that must not arrive gives nothing to wait for, so a fixed number of frames passes
  // before the count is read. The one line left is "hello".
  Frames(10);
  EXPECT_EQ(joined[1]->messages.size(), 1u);
}
