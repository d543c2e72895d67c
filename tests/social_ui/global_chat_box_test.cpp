// The hub's global chat box against the local backend: sending opens at the remote level, the
// history arriving on open ends at the newest line, and a player scrolled away stays in place.
#include <gtest/gtest.h>

#include "engine/loop.h"
#include "frontend/menu_hooks.h"
#include "network/game_network.h"
#include "social_ui/global_chat_box.h"
#include "social_ui_fixture.h"

using social_ui::GlobalChatBox;
using social_ui::GlobalChatItemView;
using Zandrel::GameNetwork;
using namespace social_ui_test;

namespace {

// The menu scene's facade handler hands every room line to the box.
struct MenuChat : Zandrel::NetworkEventHandler {
  // The history comes as one batch and is passed on line by line in its own order, through the
  // same hook as a live line, so the box receives both in the same way.
  void OnOpenGlobalChat(const std::vector<Zandrel::ChatMessage>& messages) override {
    for (const auto& m : messages) frontend::MenuHooks::AddGlobalChatMessage(m);
  }
  void OnRecievedGlobalMessage(const Zandrel::ChatMessage& m) override { frontend::MenuHooks::AddGlobalChatMessage(m); }
};

// Shows the box over a real room: lines are sent by the box or by another player, and come back
// through the facade's handler. Each test must set chat as that handler after login, otherwise no
// line reaches the box.
class GlobalChatBoxTest : public SocialUiTest {
 protected:
  // A burst of 1000 is far above the 41 lines that the scrolling test sends one after another.
  void Configure(korvask::server::LocalBackendOptions& o) override { o.backend.chatRooms.burst = 1000; }
  // The object sleeps while its fields are set and then gets one frame awake before a test uses
  // it. It is not shown yet; that is left to the test.
  GlobalChatBox* Box() {
    engine::Object* o = Obj("GlobalChat");
    o->SetActive(false);
    auto* box = o->AddComponent<GlobalChatBox>();
    box->rootView = Obj("GlobalChatView");
    box->locker = Obj("Locker");
    box->lockTxt = Text();
    box->editText = Edit();
    box->list = List();
    box->chatMessageViewTemplate = engine::ObjectTemplate([] {
      engine::Object* row = engine::Object::Create("Bubble");
      auto* view = row->AddComponent<GlobalChatItemView>();
      view->messageTxt = Text(row);
      view->userNameTxt = Text(row);
      view->dialougBg = Obj("Bg")->AddComponent<engine::SpriteRenderer>();
      view->rootView = Obj("Root");
      return row;
    });
    o->SetActive(true);
    Frames(1);
    return box;
  }
  // True when the server took the line, so a refused one fails the test at once and not later as a
  // missing row.
  static bool Say(RawClient& who, const std::string& body) {
    return who.Call("ChatRoom.SendMessage", {{"RoomId", "global"}, {"Type", ""}, {"Body", body}})["Status"] == 0;
  }
  // Steps the engine with a fixed frame time and without waiting: 3 seconds are about 180 frames
  // of 1/60, however long they take to run.
  static void GameSeconds(float s) {
    for (float t = 0; t < s; t += 1.0f / 60.0f) engine::Loop::Frame(1.0f / 60.0f);
  }
  size_t Sends() const { return recorder->Inputs("ChatRoom.SendMessage").size(); }
  // A member, because the game is handed a pointer to it. It outlives TearDown, where the client
  // is reset.
  MenuChat chat;
};

TEST_F(GlobalChatBoxTest, SendingOpensAtTheRemoteLevelAndAnEmptyLineSendsNothing) {
  ASSERT_TRUE(Login());
  GameNetwork::SetEventHandler(&chat);
  // These two check the ground the test stands on: the remote level is 5 and the new player is
  // below it, so the box has to open locked.
  ASSERT_EQ(GameNetwork::RemoteKeyValueInt("GlobalChatUnlockLevel"), 5);
  ASSERT_LT(GameNetwork::GetLevel(), 5);
  GlobalChatBox* box = Box();
  box->Show();
  EXPECT_EQ(box->unlockLevel, 5);
  EXPECT_TRUE(box->locker->activeSelf());
  EXPECT_EQ(box->lockTxt->GetText(), "چت عمومی در سطح 5 فعال می شود");
  box->editText->SetText("salam");
  box->SendChatMessage();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sends(), 0u);
  EXPECT_EQ(box->editText->inputText, "salam") << "the line keeps its text";

  while (GameNetwork::GetLevel() < 5) GameNetwork::LevelUp();
  // Closed and opened again so that the locker is checked against the new level.
  box->Hide();
  box->Show();
  EXPECT_FALSE(box->locker->activeSelf());
  // The box is open now, so the emptiness of the line is what keeps it from being sent.
  box->editText->SetText("");
  box->SendChatMessage();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sends(), 0u);
  box->editText->SetText("salam");
  box->SendChatMessage();
  EXPECT_EQ(box->editText->inputText, "");
  // Waits for the line to return from the room. Exactly one item also shows that the box did not
  // add a copy of its own.
  ASSERT_TRUE(PumpUntil([&] { return box->list->items.size() == 1; }));
  auto* bubble = box->list->items[0].item->GetComponent<GlobalChatItemView>();
  EXPECT_TRUE(bubble->isMine) << "the sent line comes back through the room";
  EXPECT_EQ(bubble->message.data, "salam");

  box->Hide();
  // Closing the box leaves the room by a request, which needs some pumping to be recorded.
  ASSERT_TRUE(PumpUntil([&] { return !recorder->Inputs("ChatRoom.Leave").empty(); }));
}

TEST_F(GlobalChatBoxTest, TheHistoryEndsAtTheNewestLineAndAPlayerScrolledAwayStaysInPlace) {
  ASSERT_TRUE(Login());
  GameNetwork::SetEventHandler(&chat);
  RawClient& other = Other();
  ASSERT_EQ(other.Call("ChatRoom.Join", {{"RoomId", "global"}})["Status"], 0);
  // Sent before the box exists, so the 40 lines reach it as history when it opens.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(Say(other, "line " + std::to_string(i)));
  GlobalChatBox* box = Box();
  box->Show();
  ASSERT_TRUE(PumpUntil([&] { return box->list->items.size() == 40; }));
  // Time for the list to finish its scrolling, so that the position and the animate flag are read
  // at rest.
  GameSeconds(3.0f);
  EXPECT_TRUE(box->list->isScrolledEnd());
  EXPECT_FALSE(box->list->animate);
  auto* first = box->list->items[0].item->GetComponent<GlobalChatItemView>();
  EXPECT_FALSE(first->isMine);
  EXPECT_EQ(first->message.data, "line 0");

  // Scroll 0 is the far end from the newest line. The pause afterwards lets the list settle there
  // before something new arrives.
  box->list->SetScroll(0);
  GameSeconds(0.6f);
  // A long line from somebody else: the list grows by a row, yet the position must hold although
  // the newest line is out of view.
  ASSERT_TRUE(Say(other, std::string(120, 'x')));
  ASSERT_TRUE(PumpUntil([&] { return box->list->items.size() == 41; }));
  GameSeconds(1.0f);
  EXPECT_LT(box->list->GetScroll(), 1.0f) << "no jump to the new line";
  EXPECT_FALSE(box->list->isScrolledEnd());
}

}  // namespace
