// The my-club page against the local backend: the chat shown 30 lines at a time with older pages
// loaded at the top, the unread badges, and a friendly race row from the offer to the result.
#include <gtest/gtest.h>

#include "club_scene.h"
#include "backend/binary_frame.h"
#include "backend/binary_frame_channel.h"
#include "core/byte_codec.h"
#include "core/util.h"
#include "engine/json_reader.h"
#include "engine/prefs.h"
#include "social/velmo_server_clan.h"

using backend::VelmoServer;
using social_ui::MatchResultChatMessage;
using Zandrel::Club;
using Zandrel::ClubData;
using Zandrel::ClubNetwork;
using namespace social_ui_test;
using Clan = VelmoServer::Clan;

namespace {

// A member of a finished session as the backend records it.
json Member(const std::string& accountId, int team) {
  // Builds one entry of MembersInfo; the team number doubles as PlayerId, and the entry describes
  // a member who neither left nor gave up.
  return {{"AccountId", accountId}, {"TeamId", team}, {"PlayerId", team}, {"Type", 0}, {"Left", false}, {"Giveup", false}};
}

// A member's "Finish" control frame with its team's time.
std::vector<uint8_t> FinishFrame(int team, float time) {
  // The extra braces around the score make TeamsScore an array with one object, so each player's
  // frame reports only that player's own team.
  const std::string text = json{{"Type", "Finish"}, {"Info", {{"TeamsScore", {{{"TeamId", team}, {"Score", time}}}}}}}.dump();
  Velmo::Core::ByteWriter w;
  // The frame is one byte, then the JSON length in bytes as a 32-bit integer, then the JSON text
  // without a terminator. The length has to be that of the text written, so both come from the
  // same string.
  w.WriteByte(2);
  w.WriteInt32(static_cast<int32_t>(text.size()));
  w.WriteBytes(std::string_view(text));
  return w.Take();
}

// Holds the steps the club tests share: ClubWith must run after a login, and Lines needs the club
// that ClubWith made. Shown and Range give lists of the same form, so a whole chat view can be
// compared in one expectation.
class MyClubTest : public SocialUiTest {
 protected:
  // The game client owns a club that `other` has joined.
  void ClubWith(RawClient& other, ClubData::Type type = ClubData::Type::Public) {
    // Both conditions are awaited because the id used for joining is read from the game client's
    // own club state. The second wait, for two members, makes sure the client has seen the join
    // before a test goes on.
    bool created = false;
    ClubNetwork::CreateClub("Drifters", "night runs", "default:1", 0, type, [&] { created = true; });
    ASSERT_TRUE(PumpUntil([&] { return created && ClubNetwork::HasClub(); }));
    ASSERT_EQ(other.Call("Clan.Join", {{"ClanId", Clan::ClanId()}})["Data"]["Status"], 0);
    ASSERT_TRUE(PumpUntil([&] { return Clan::Members().size() == 2; }));
  }
  // `other` writes lines "m<first>".."m<first+n-1>" and the club view holds them.
  void Lines(RawClient& other, int first, int n) {
    // Counting from the present size lets a test call this more than once, as with 70 lines and
    // later one more.
    const size_t before = ClubNetwork::GetClub()->chats().size();
    for (int i = first; i < first + n; ++i)
      other.SendClan("NewMessage", {{"Type", "message"}, {"Message", "m" + std::to_string(i)}, {"FlexData", json::object()}});
    // The size must match exactly, so no other chat line may arrive while this waits: one extra
    // line would overshoot the count and run into the timeout.
    ASSERT_TRUE(PumpUntil([&] { return ClubNetwork::GetClub()->chats().size() == before + static_cast<size_t>(n); }));
  }
  // Reads the texts from top to bottom of the list. Entries without an item, and rows of another
  // kind such as race rows, are skipped, so the result can be shorter than the list.
  static std::vector<std::string> Shown(const social_ui::MyClubPage& page) {
    std::vector<std::string> texts;
    for (const auto& entry : page.chatList->items)
      if (auto* row = entry.item ? entry.item->GetComponent<social_ui::ClubChatItemView>() : nullptr)
        texts.push_back(row->item->data());
    return texts;
  }
  // Both ends are included: Range(40, 69) gives 30 texts.
  static std::vector<std::string> Range(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back("m" + std::to_string(i));
    return out;
  }
};

// Seventy lines, m0 to m69, split into pages of 30, 30 and 10, which covers a full page, a short
// one and finally an empty one.
TEST_F(MyClubTest, TheChatShowsTheNewestThirtyAndLoadsOlderPagesAtTheTop) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  ClubWith(other);
  Lines(other, 0, 70);
  ClubScene scene;
  Frames(1);
  scene.menu->Show();
  ASSERT_TRUE(scene.page->view->activeSelf());
  EXPECT_EQ(Shown(*scene.page), Range(40, 69)) << "the newest 30, oldest on top";
  // The club keeps its chats newest first while the list shows the oldest on top, so front() here
  // is the line at the bottom of the view, m69.
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastClubChatId"), ClubNetwork::GetClub()->chats().front()->id());
  EXPECT_TRUE(scene.page->notifSettingsView->visible) << "the first visit opens the switches";

  Frames(3);
  EXPECT_EQ(scene.page->chatList->items.size(), 30u) << "nothing more while the list is not at its top";
  // Moving to the top only asks for older lines; the page appears after the next frame. It brings
  // m10 to m39 above the 30 rows already there.
  scene.page->chatList->SetScroll(0);
  Frames(1);
  EXPECT_EQ(Shown(*scene.page), Range(10, 69)) << "page 2 above the first, in date order";
  // Besides keeping the reader's place, a scroll away from 0 stops the next page from loading at
  // once, which the three frames below confirm by the count staying at 60.
  EXPECT_GE(scene.page->chatList->GetScroll(), 1.0f) << "the rows shown stay in place";
  Frames(3);
  EXPECT_EQ(scene.page->chatList->items.size(), 60u);
  // The third page has just ten lines left, m0 to m9, which brings the list to all 70.
  scene.page->chatList->SetScroll(0);
  Frames(1);
  EXPECT_EQ(Shown(*scene.page), Range(0, 69));
  // With no older line left, this visit to the top adds nothing and must switch readMoreOnChat
  // off.
  scene.page->chatList->SetScroll(0);
  Frames(1);
  EXPECT_FALSE(scene.page->readMoreOnChat) << "an empty page ends the loading";
  EXPECT_EQ(scene.page->chatList->items.size(), 70u);

  // A line arriving now is appended and counts as seen.
  Lines(other, 70, 1);
  // The page is still open, so the new line gets its row without another Show, and the last seen
  // id moves on to it.
  EXPECT_EQ(Shown(*scene.page).back(), "m70");
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastClubChatId"), ClubNetwork::GetClub()->chats().front()->id());
}

// The 121 lines make index 120 valid, the largest unseen count tried. Because chats are newest
// first, storing the id of chats[n] as last seen leaves exactly n newer lines: chats[1] leaves one
// unread.
TEST_F(MyClubTest, UnreadBadgesCountTheLinesAfterTheLastSeenWithNinetyNinePlusFromAHundred) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  ClubWith(other);
  Lines(other, 0, 121);
  ClubScene scene;  // the tab stays hidden: lines get no row
  const auto chats = ClubNetwork::GetClub()->chats();  // newest first
  EXPECT_EQ(scene.page->GetBoudgetCount(), 0) << "a first visit counts nothing";
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastClubChatId"), chats.front()->id());

  struct Case {
    size_t unseen;
    // 99 is the last count written in full and 100 the first to be capped. The final case goes
    // back to 1 to show that the text leaves the capped form again.
    const char* text;
  } cases[] = {{99, "99"}, {100, "99+"}, {120, "99+"}, {1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unseen);
    // Writing the stored id directly stands for a player who stopped reading at that line; the
    // badges follow once UpdateBudgest runs.
    engine::PlayerPrefs::SetString("LastClubChatId", chats[c.unseen]->id());
    scene.page->UpdateBudgest();
    // Only the text is capped: for 120 unread lines the count stays 120 while both badges, on the
    // page and on the hub, read "99+".
    EXPECT_EQ(scene.page->GetBoudgetCount(), static_cast<int>(c.unseen));
    EXPECT_EQ(scene.page->unreadCountInMyClub->txt->text(), c.text);
    EXPECT_EQ(scene.hubBadge->txt->GetText(), c.text);
  }
  engine::PlayerPrefs::SetString("LastClubChatId", chats.front()->id());
  scene.page->UpdateBudgest();
  EXPECT_FALSE(scene.page->unreadCountInMyClub->gameObject().activeSelf()) << "hidden at 0";
}

// Follows one chat line through offer, running race and result, with the second player accepting
// over the raw protocol. Each stage waits for the backend's update to reach the row before
// anything is checked.
TEST_F(MyClubTest, AFriendlyRaceRowMovesFromTheOfferToTheRaceToTheWinnerByFinishTime) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  ClubWith(other);
  ClubScene scene;
  Frames(1);
  scene.menu->Show();
  scene.page->SendFriendlyMatchRequest();
  EXPECT_TRUE(scene.page->friendlyMatchRequested);
  EXPECT_TRUE(scene.page->friendlyMatchDarker->activeSelf());

  // This pointer is used until the end of the test, so the checks rely on the page updating the
  // same row at each stage and not replacing it.
  MatchResultChatMessage* row = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& e : scene.page->chatList->items)
      if (auto* r = e.item ? e.item->GetComponent<MatchResultChatMessage>() : nullptr) row = r;
    return row != nullptr;
  }));
  EXPECT_FLOAT_EQ(scene.page->chatList->items.back().width, 5.3f);
  EXPECT_TRUE(row->requestMatch->activeSelf());
  EXPECT_FALSE(row->resultMatch->activeSelf());
  auto* bubble = row->_matchRequestChatItemView.get();
  EXPECT_TRUE(bubble->cancelFriendlyMatchRequestBTN->activeSelf()) << "the player's own offer can be withdrawn";
  EXPECT_FALSE(bubble->acceptFriendlyMatchRequestBTN->activeSelf());
  // The other player accepts the offer by this line id, so it is taken from the row while the
  // offer is open.
  const std::string lineId = row->chatItem->id();

  // Back first closes the switches of the first visit, then waits for the offer.
  ASSERT_TRUE(scene.page->notifSettingsView->visible);
  // Clearing the log makes the toast checks below see only what the two Back calls produce.
  toasts.clear();
  scene.menu->Back();
  EXPECT_FALSE(scene.page->notifSettingsView->visible);
  EXPECT_FALSE(Toasted(social_ui::ClubMenu::kWaitingToast));
  scene.menu->Back();
  EXPECT_TRUE(Toasted(social_ui::ClubMenu::kWaitingToast));
  EXPECT_TRUE(scene.menu->rootView->activeSelf()) << "the page stays";

  // The other player must have received the offer before answering it.
  ASSERT_TRUE(other.WaitFor("Clan", "NewMessage"));
  // The reply carries the new GameSession, from which the session id and both team numbers are
  // read below.
  const json accepted = other.Call(
      "Clan.AcceptMatchRequest",
      {{"MessageId", lineId},
       {"MatchInputFlexData", {{"Coins", 0}, {"carScore", 0}, {"carData", "{}"}, {"Type", "MatchRequest"}}}});
  ASSERT_EQ(accepted["Status"], "Success") << accepted;
  ASSERT_TRUE(PumpUntil([&] { return row->resultMatch->activeSelf(); }));
  EXPECT_FALSE(row->requestMatch->activeSelf());
  EXPECT_EQ(row->outcome[0], MatchResultChatMessage::kPlaying);
  EXPECT_EQ(row->outcome[1], MatchResultChatMessage::kPlaying);
  EXPECT_TRUE(row->userIds.empty()) << "no profile opens from a race still on";

  // Both finish the race on the backend's session, the other player first: the backend writes
  // the result on the club line.
  const json session = accepted["GameSession"];
  const std::string sessionId = session.value("Id", "");
  int myTeam = 0, otherTeam = 0;
  // Any member who is not the other player sets myTeam. Both start at 0, so the inequality check
  // below also catches a session in which neither team number was found.
  for (const auto& m : session["Members"])
    (m.value("AccountId", "") == other.accountId ? otherTeam : myTeam) = m.value("TeamId", 0);
  ASSERT_NE(myTeam, otherTeam);
  // The finish frames are meant for a running race, so they wait until the backend reports the
  // session as started. Inspect may return nothing yet, hence the test of s first.
  ASSERT_TRUE(PumpUntil([&] {
    const auto s = service().RaceSessions().Inspect(sessionId);
    return s && s->started;
  }));
  // Frames name their session by this hash of its id, and both players must use the same one.
  const int32_t hash = Velmo::Core::Util::CalculateHash(sessionId);
  // The raw client has to wrap its frame for the session itself, while the game client hands the
  // hash and the bare frame to its channel. The other player's 38.7 beats the client's 41.2.
  other.SendBytes(Velmo::BinaryFrame::WriteSessionFrame(hash, FinishFrame(otherTeam, 38.7f)));
  const auto mine = FinishFrame(myTeam, 41.2f);
  Velmo::BinaryFrameChannel::Current().SendSessionFrame(hash, mine, false);
  ASSERT_TRUE(PumpUntil([&] { return row->outcome[0] != MatchResultChatMessage::kPlaying; }));
  EXPECT_EQ(row->slotAccount[0], VelmoServer::AccountId()) << "the player is shown first";
  EXPECT_EQ(row->outcome[0], MatchResultChatMessage::kLoser);
  EXPECT_EQ(row->outcome[1], MatchResultChatMessage::kWinner);
  // Medals are indexed by slot like the outcomes, so the other player's win lights medal 1.
  EXPECT_FALSE(row->WinMedals[0]->activeSelf());
  EXPECT_TRUE(row->WinMedals[1]->activeSelf());
  EXPECT_EQ(row->userIds, (std::vector<std::string>{VelmoServer::AccountId(), other.accountId}));
}

// The winner of a finished race, from the line's members and finish record.
class FriendlyRaceRowTest : public testing_support::EngineTest {};

// A time of 0 means no finish, not the fastest finish: with 0 and 52, member 1 wins. A tie at 40
// goes to member 0, and two zeros leave no winner.
TEST_F(FriendlyRaceRowTest, TheFirstFinisherWithATimeWinsAndThePlayerTakesTheFirstSlot) {
  struct Case {
    const char* name;
    float time0, time1;
    int winner;  // member index, -1 for none
  } cases[] = {
      {"faster member 1", 41.2f, 38.7f, 1},
      {"member 0 without a finish", 0.0f, 52.0f, 1},
      {"member 1 without a finish", 52.0f, 0.0f, 0},
      {"equal times keep member 0", 40.0f, 40.0f, 0},
      {"nobody finished", 0.0f, 0.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A time reaches its player in two steps: MembersInfo ties account "a" to team 1, and
    // TeamsInfo gives team 1 its score, time0. Likewise "b" gets time1 through team 2.
    const json meta = {{"Status", "Result"},
                       {"Members", {{{"AccountId", "a"}}, {{"AccountId", "b"}}}},
                       {"Result",
                        {{"TeamsInfo", {{{"TeamId", 1}, {"Score", c.time0}}, {{"TeamId", 2}, {"Score", c.time1}}}},
                         {"MembersInfo", {Member("a", 1), Member("b", 2)}}}}};
    const auto message = Clan::MessageInClan::Parse(
        {{"Id", "M1"}, {"FromUser", "a"}, {"Type", "MatchRequest"}, {"SysMessageType", 1}, {"MetaData", meta}});
    const auto players = MatchResultChatMessage::BuildPlayers(std::make_shared<Club::ChatMessage>(message));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_FLOAT_EQ(players[0].finishTime, c.time0);
    EXPECT_FLOAT_EQ(players[1].finishTime, c.time1);
    // The winner has order 1 and the other 0; a winner of -1 matches neither index, so both are
    // expected to be 0.
    EXPECT_EQ(players[0].order, c.winner == 0 ? 1 : 0);
    EXPECT_EQ(players[1].order, c.winner == 1 ? 1 : 0);
  }
}

// Each car record is JSON text inside a string, so its nesting counts only when that string is
// read, not when the line itself is parsed. One member's bad record must not disturb the other's.
TEST_F(FriendlyRaceRowTest, AMembersCarRecordPastTheReadersDepthLimitIsLeftEmpty) {
  const size_t depth = engine::JsonLimits::kMaxDepth + 1;
  const std::string deep = "{\"name\":\"deep\",\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  const auto member = [](const char* account, const std::string& car) {
    return json{{"AccountId", account}, {"MatchInputFlexData", {{"carData", car}}}};
  };
  const json meta = {{"Status", "InMatching"}, {"Members", {member("a", deep), member("b", "{\"name\":\"pejvak\"}")}}};
  const auto message = Clan::MessageInClan::Parse(
      {{"Id", "M1"}, {"FromUser", "a"}, {"Type", "MatchRequest"}, {"SysMessageType", 1}, {"MetaData", meta}});
  const auto players = MatchResultChatMessage::BuildPlayers(std::make_shared<Club::ChatMessage>(message));
  ASSERT_EQ(players.size(), 2u);
  // The whole record is dropped, including the readable name "deep" that precedes the nested part.
  EXPECT_EQ(players[0].carData, json::object());
  EXPECT_EQ(players[1].carData, (json{{"name", "pejvak"}}));
}

}  // namespace
