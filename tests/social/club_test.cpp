// Clubs end to end: the game client and other players in one club on the local backend, the chat
// road through the server's push, the shared client tree's one packet per frame, joining by the
// club's access mode, and who may remove whom.
#include <gtest/gtest.h>

#include "social/game_network_club.h"
#include "social/social_fixture.h"
#include "social/velmo_server_clan.h"

using backend::VelmoServer;
using social_test::json;
using social_test::PumpUntil;
using social_test::RawClient;
using Zandrel::Club;
using Zandrel::ClubData;
using Zandrel::ClubErrors;
using Zandrel::ClubNetwork;
using Clan = VelmoServer::Clan;

namespace {

// Records added members and received, removed and edited lines in order of arrival, and ignores
// the rest. Chat lines are kept as pointers, so a test can check that the club's list holds the
// very object the event delivered.
struct ClubEvents : Zandrel::ClubEventHandler {
  std::vector<Club::ClubUser> added;
  std::vector<Club::ChatPtr> received, removed, edited;
  void OnAddMember(const Club::ClubUser& u) override { added.push_back(u); }
  void OnAcceptMember(const Club::ClubUser&) override {}
  void OnLeftMember(const Club::ClubUser&) override {}
  void OnIgnoreMember(const Club::ClubUser&) override {}
  void OnChangeMemberData(const Club::ClubUser&) override {}
  void OnChangeClubInfo(const Club&) override {}
  void OnRemoveMember(const Club::ClubUser&) override {}
  void OnReceivedChatMessage(const Club::ChatPtr& m) override { received.push_back(m); }
  void OnRemoveChatMessage(const Club::ChatPtr& m) override { removed.push_back(m); }
  void OnEditMessage(const Club::ChatPtr& m) override { edited.push_back(m); }
};

class ClubTest : public social_test::SocialTest {
 protected:
  // The game client creates a club; true once the server has set it.
  bool CreateClub(ClubData::Type type = ClubData::Type::Public) {
    // The success callback and the clan's own push are separate, and GetClub is of use only after
    // the second, so both are awaited.
    bool created = false;
    ClubNetwork::CreateClub("Drifters", "night runs", "default:3", 0, type, [&] { created = true; });
    return PumpUntil([&] { return created && ClubNetwork::HasClub(); });
  }
  // Another player's club of that access mode (0 open, 1 by request, 2 closed).
  std::string ClubOf(RawClient& owner, int type) {
    // Sends the request as a bare client, so the club's owner is another player and the game
    // client's state is not touched.
    const json reply = owner.Call("Clan.CreateClan", {{"Name", "Club " + owner.accountId},
                                                      {"ClanType", type},
                                                      {"AvatarFlexData", json::object()},
                                                      {"ProfileFlexData", {{"desc", "x"}}},
                                                      {"MinClanResourceValue", 0.0}});
    // ASSERT cannot be used in a function that returns a value. A failed creation is reported
    // here, and the caller goes on with an empty id if the reply has none.
    EXPECT_EQ(reply["Data"]["Status"], 0) << reply;
    return reply["Data"].value("ClanId", "");
  }
  ClubEvents events;
};

}  // namespace

TEST_F(ClubTest, AChatLineReachesEveryMemberThroughTheServerAndTheSenderOnlyByItsEcho) {
  ASSERT_TRUE(Login());
  ASSERT_TRUE(CreateClub());
  // The handler is set after the club exists, so the first added member it records is the other
  // player and not the creator.
  ClubNetwork::SetClubEventHandler(&events);
  const auto club = ClubNetwork::GetClub();
  ASSERT_TRUE(club);
  EXPECT_EQ(club->name(), "Drifters");
  EXPECT_EQ(club->desc(), "night runs");
  EXPECT_EQ(club->avatar(), "default:3");
  ASSERT_TRUE(club->me());
  EXPECT_EQ(club->me()->type(), Club::ClubUser::Type::Admin);  // the owner

  RawClient& other = Other();
  ASSERT_EQ(other.Call("Clan.Join", {{"ClanId", club->id()}})["Data"]["Status"], 0);
  ASSERT_TRUE(other.WaitFor("Clan.Set"));
  // The game client learns of the new member from a push, so it has to be pumped before the member
  // count is read.
  ASSERT_TRUE(PumpUntil([&] { return events.added.size() == 1; }));
  EXPECT_EQ(events.added[0].account_id(), other.accountId);
  EXPECT_EQ(club->membersCount(), 2);

  club->SendChatMessage("salam");
  // Read before any frame runs, so a line added locally at sending would be seen here.
  EXPECT_TRUE(club->chats().empty()) << "the sender's line shows only once the server echoes it";
  ASSERT_TRUE(PumpUntil([&] { return events.received.size() == 1; }));
  ASSERT_TRUE(other.WaitFor("Clan", "NewMessage"));
  // The first Data is the clan envelope with the inner Type, the second is the message itself.
  const json theirs = other.Pushes("Clan", "NewMessage")[0]["Data"]["Data"];
  EXPECT_EQ(theirs["Message"], "salam");
  EXPECT_EQ(theirs["Type"], "message");
  EXPECT_EQ(theirs["FromUser"], VelmoServer::AccountId());
  EXPECT_EQ(events.received[0]->data(), "salam");
  // Both ends hold the same id for the line, which is what lets a later removal by id find it in
  // each list.
  EXPECT_EQ(events.received[0]->id(), theirs["Id"]);

  other.SendClan("NewMessage", {{"Type", "message"}, {"Message", "dorood"}, {"FlexData", json::object()}});
  ASSERT_TRUE(PumpUntil([&] { return events.received.size() == 2; }));
  // The count of 2 covers both lines: the first from the game client and then the one this client
  // sent itself.
  ASSERT_TRUE(other.WaitFor("Clan", "NewMessage", 2)) << "the sender gets its own line back";
  EXPECT_EQ(events.received[1]->accountId(), other.accountId);
  EXPECT_EQ(events.received[1]->user().account_id(), other.accountId);
  // chats() gives the newest first, the reverse of a GetChats page, so lines[0] is "dorood", the
  // other player's line.
  const auto lines = club->chats();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], events.received[1]) << "newest first, one entry per message";

  // A line removed by its sender goes from every member's list.
  lines[0]->Remove();
  // Calling Remove on the entry does not shorten the local list by itself. The line goes only when
  // the push for its removal arrives.
  EXPECT_EQ(club->chats().size(), 2u);
  other.Call("Clan.RemoveMessage", {{"Id", events.received[1]->id()}});
  ASSERT_TRUE(PumpUntil([&] { return events.removed.size() == 1; }));
  // The removal event delivers the same object as the earlier receive event, so a caller can find
  // its entry by pointer.
  EXPECT_EQ(events.removed[0], events.received[1]);
  EXPECT_EQ(club->chats().size(), 1u);
}

TEST_F(ClubTest, WritesToTheClubsClientTreeInOneFrameLeaveAsOnePacket) {
  ASSERT_TRUE(Login());
  ASSERT_TRUE(CreateClub());
  RawClient& other = Other();
  ASSERT_EQ(other.Call("Clan.Join", {{"ClanId", Clan::ClanId()}})["Data"]["Status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return Clan::Members().size() == 2; }));
  // Taken once both members are in, so creating and joining do not count towards the packets
  // checked below.
  const int before = service().MessageCount("Clan");

  // Writing to a key that is missing creates it, including the nested "event". The changes collect
  // in the tree until the frame sends them as one diff.
  auto& tree = *Clan::ClientFlexData();
  tree["goal"].asInt(5000);
  tree["event"]["name"].asString("winter");
  tree["open"].asBool(true);
  ASSERT_TRUE(other.WaitFor("Clan", "FlexData.Update"));
  // The extra frames give a second packet the chance to show up, such as one from changes that
  // were not cleared after sending.
  Frames(10);
  EXPECT_EQ(service().MessageCount("Clan"), before + 1) << "one packet for the frame, none for the frames after";
  const json diff = other.Pushes("Clan", "FlexData.Update")[0]["Data"]["Data"]["Diff"];
  // The diff keeps the shape of the tree, with "event" as a nested object, and holds only what was
  // written.
  EXPECT_EQ(diff, (json{{"goal", 5000}, {"event", {{"name", "winter"}}}, {"open", true}}));
  // The club's tree was empty before, so what the server has stored equals this first diff.
  EXPECT_EQ(service().Club(Clan::ClanId())->at("ClientFlexData"), diff);

  // The other member's change is merged here and not sent back.
  other.SendClan("FlexData.Update", {{"DomainName", "Client"}, {"Diff", {{"goal", 7000}}}});
  // Reads through Item rather than the index operator used for the writes above.
  ASSERT_TRUE(PumpUntil([&] { return Clan::ClientFlexData()->Item("goal")->asInt() == 7000; }));
  Frames(10);
  // The service counts packets from both players: one from here and one from the other member.
  // Sending the merged change back would make it before + 3.
  EXPECT_EQ(service().MessageCount("Clan"), before + 2);
  EXPECT_EQ(service().Club(Clan::ClanId())->at("ClientFlexData")["goal"], 7000);
}

TEST_F(ClubTest, JoiningFollowsTheClubsAccessMode) {
  ASSERT_TRUE(Login());
  struct Case {
    int clanType;
    bool joined;  // success reported
    std::optional<ClubErrors> error;
    bool inClub;
    std::optional<Club::ClubUser::Type> role;  // the player's role as the owner sees it
  };
  // A join by request reports success although the player is not in the club yet: the owner sees
  // the role Pending and HasClub stays false. A closed club reports an error and lists no role at
  // all.
  const std::vector<Case> cases = {
      {0, true, std::nullopt, true, Club::ClubUser::Type::Member},
      {1, true, std::nullopt, false, Club::ClubUser::Type::Pending},
      {2, false, ClubErrors::YouDontHavePermision, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("club type " + std::to_string(c.clanType));
    RawClient& owner = Other();
    const std::string id = ClubOf(owner, c.clanType);
    bool joined = false;
    std::optional<ClubErrors> error;
    ClubNetwork::JoinToClub(
        id, [&] { joined = true; }, [&](ClubErrors e) { error = e; });
    // Either callback ends the wait, so a wrong outcome fails in the comparisons below and not as
    // a timeout.
    ASSERT_TRUE(PumpUntil([&] { return joined || error; }));
    EXPECT_EQ(joined, c.joined);
    EXPECT_EQ(error, c.error);
    // The role is read from the owner's side, because a pending player has no club of their own to
    // look in.
    const json details = owner.Call("Clan.ClanDetails", {{"ClanId", id}})["Data"];
    std::optional<Club::ClubUser::Type> role;
    // If no entry matches, role stays unset, which is what the closed club expects.
    for (const auto& u : details["Users"])
      if (u["AccountId"] == VelmoServer::AccountId())
        role = ClubNetwork::RoleOf(static_cast<Clan::AccessMode>(u["Access"]));
    EXPECT_EQ(role, c.role);
    if (c.inClub) {
      ASSERT_TRUE(PumpUntil([] { return ClubNetwork::HasClub(); }));
    }
    // For the clubs that must not be entered there is nothing to wait for, so a few frames pass to
    // let a late clan push show up.
    Frames(5);
    EXPECT_EQ(ClubNetwork::HasClub(), c.inClub);

    // A player already in a club, even by request, cannot join another.
    if (c.joined) {
      RawClient& second = Other();
      std::optional<ClubErrors> again;
      // The second club is open, so only the player's existing membership or request can be the
      // reason for the refusal.
      ClubNetwork::JoinToClub(ClubOf(second, 0), {}, [&](ClubErrors e) { again = e; });
      ASSERT_TRUE(PumpUntil([&] { return again.has_value(); }));
      EXPECT_EQ(again, ClubErrors::YouAreJoinInClub);
    }
    // An accepted request makes the player a member.
    if (c.clanType == 1) {
      // Access 2 turns the pending entry into an ordinary member, and only then does the game
      // client receive its club.
      const json accept =
          owner.Call("Clan.ChangeMemberAccess", {{"TargetAccountId", VelmoServer::AccountId()}, {"Access", 2}});
      EXPECT_EQ(accept["Data"]["Status"], 0);
      ASSERT_TRUE(PumpUntil([] { return ClubNetwork::HasClub(); }));
      EXPECT_EQ(ClubNetwork::GetClub()->me()->type(), Club::ClubUser::Type::Member);
    }
    // Leaving is needed before the next case, since a player still in a club would be refused
    // there. The request case has been accepted just above, so GetClub is not null here.
    if (c.joined) {
      bool left = false;
      ClubNetwork::GetClub()->Leave([&] { left = true; });
      ASSERT_TRUE(PumpUntil([&] { return left && !ClubNetwork::HasClub(); }));
    }
  }
  // A club that does not exist.
  std::optional<ClubErrors> missing;
  ClubNetwork::JoinToClub("C999", {}, [&](ClubErrors e) { missing = e; });
  ASSERT_TRUE(PumpUntil([&] { return missing.has_value(); }));
  // An unknown club still calls the error handler, but with None. A caller must take the call
  // itself as the failure and not test the value.
  EXPECT_EQ(missing, ClubErrors::None);
}

TEST_F(ClubTest, OnlyOwnersAndAdminsRemoveMembersAndTheRemovedOneIsUnset) {
  ASSERT_TRUE(Login());
  RawClient& owner = Other();
  RawClient& admin = Other();
  RawClient& member = Other();
  const std::string id = ClubOf(owner, 0);
  for (RawClient* c : {&admin, &member}) ASSERT_EQ(c->Call("Clan.Join", {{"ClanId", id}})["Data"]["Status"], 0);
  // Both joined as ordinary members, so the admin has to be promoted before the cases, which
  // depend on that rank.
  ASSERT_EQ(
      owner.Call("Clan.ChangeMemberAccess", {{"TargetAccountId", admin.accountId}, {"Access", 1}})["Data"]["Status"],
      0);
  bool joined = false;
  ClubNetwork::JoinToClub(id, [&] { joined = true; });
  ASSERT_TRUE(PumpUntil([&] { return joined && ClubNetwork::HasClub(); }));
  bool unset = false;
  Clan::OnUnsetClan().Subscribe([&] { unset = true; });

  struct Case {
    RawClient* actor;
    std::string target;
    int status;  // 0 removed, 1 no permission
  };
  const std::string me = VelmoServer::AccountId();
  // The order matters: the refused removals come first, and the one that succeeds is last because
  // it takes the game client out of the club and ends its use as a target.
  const std::vector<Case> cases = {
      {&member, me, 1},              // a member removes nobody
      {&admin, owner.accountId, 1},  // an admin does not remove the owner
      {&member, admin.accountId, 1},
      {&admin, me, 0},  // an admin removes a member
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(c.actor->Call("Clan.RemoveMember", {{"TargetAccountId", c.target}})["Data"]["Status"], c.status);
  }
  // The game client did not ask to leave. It learns of the removal from the server's push, which
  // clears the members and the messages too.
  ASSERT_TRUE(PumpUntil([&] { return unset; }));
  EXPECT_FALSE(ClubNetwork::HasClub());
  EXPECT_FALSE(ClubNetwork::GetClub());
  EXPECT_TRUE(Clan::Members().empty());
  EXPECT_TRUE(Clan::Messages().empty());
  ASSERT_TRUE(owner.WaitFor("Clan", "User.Left"));
  // Those who remain are told with the same User.Left push as for a member who leaves, carrying
  // the removed player's id.
  EXPECT_EQ(owner.Pushes("Clan", "User.Left")[0]["Data"]["Data"]["AccountId"], me);

  // The owner removes an admin; the removed player is no longer in the club.
  EXPECT_EQ(owner.Call("Clan.RemoveMember", {{"TargetAccountId", admin.accountId}})["Data"]["Status"], 0);
  ASSERT_TRUE(admin.WaitFor("Clan.UnSet"));
  EXPECT_FALSE(service().ClubOf(admin.accountId));
  // Removing one player leaves the others in place: the ordinary member is still in the same club.
  EXPECT_EQ(service().ClubOf(member.accountId), id);
}

TEST_F(ClubTest, NamesAndLinesOverTheLimitsAreRefusedWithAClearError) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  const json tooLong = other.Call("Clan.CreateClan", {{"Name", std::string(33, 'n')},
                                                      {"ClanType", 0},
                                                      {"AvatarFlexData", json::object()},
                                                      {"ProfileFlexData", json::object()},
                                                      {"MinClanResourceValue", 0.0}});
  // The whole reply is compared, so a refused creation carries no ClanId or other data beside the
  // status and the error name.
  EXPECT_EQ(tooLong["Data"], (json{{"Status", 2}, {"Error", "NameTooLong"}}));
  // Persian letters count as one character each.
  std::string persian;
  // Each letter is two bytes, so the name is 64 bytes long but 32 characters. A limit counted in
  // bytes would refuse it, as 33 single-byte letters were refused above.
  for (int i = 0; i < 32; ++i) persian += "\xd8\xa8";
  std::optional<ClubErrors> error;
  bool created = false;
  ClubNetwork::CreateClub(std::string(40, 'x'), "", "", 0, ClubData::Type::Public, {},
                          [&](ClubErrors e) { error = e; });
  ASSERT_TRUE(PumpUntil([&] { return error.has_value(); }));
  // The facade has no error value of its own for a long name and passes None, so it is again the
  // call of the handler that tells of the failure.
  EXPECT_EQ(error, ClubErrors::None);
  ClubNetwork::CreateClub(persian, "", "", 0, ClubData::Type::Public, [&] { created = true; });
  // The refused attempt must leave no club behind, or this second creation would fail.
  ASSERT_TRUE(PumpUntil([&] { return created && ClubNetwork::HasClub(); }));
  EXPECT_EQ(ClubNetwork::GetClub()->name(), persian);

  ASSERT_EQ(other.Call("Clan.Join", {{"ClanId", Clan::ClanId()}})["Data"]["Status"], 0);
  std::vector<std::string> errors;
  // SendChatMessage is given no callback here, so a refused line can only be noticed through this
  // general error event, whose first argument is the error name.
  VelmoServer::OnServerError().Subscribe(
      [&](const std::string& e, const std::string&, const std::string&) { errors.push_back(e); });
  ClubNetwork::GetClub()->SendChatMessage(std::string(301, 'x'));
  ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(errors[0], "MessageTooLong");
  other.SendClan("NewMessage", {{"Message", std::string(400, 'y')}});
  // A bare client gets the refusal as an OnError push of its own, so the limit is enforced on the
  // server and not just by the game client.
  ASSERT_TRUE(other.WaitFor("OnError"));
  EXPECT_EQ(other.Pushes("OnError")[0]["Error"], "MessageTooLong");
  // Gives either refused line time to arrive by mistake before both sides are checked: no line in
  // the game client's clan and no NewMessage push to the other member.
  Frames(5);
  EXPECT_TRUE(Clan::Messages().empty());
  EXPECT_TRUE(other.Pushes("Clan", "NewMessage").empty());
}
