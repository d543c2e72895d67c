// Invitations and reports against the local backend: the inviter set once, told to both players
// and carried by the next login's content, the codes the server refuses; reports kept whole or
// refused whole.
#include <gtest/gtest.h>

#include "backend/velmo_server_inbox.h"
#include "social/social_fixture.h"
#include "social/velmo_server_invite.h"

using backend::VelmoServer;
using social_test::json;
using social_test::PumpUntil;
using social_test::RawClient;
using Invite = VelmoServer::Invite;

namespace {

class InviteTest : public social_test::SocialTest {
 protected:
  // Waits for the callback and returns its result, or an empty optional if no answer comes in
  // time.
  static std::optional<Invite::SetInviteResult> SetInviter(const std::string& uniqueId) {
    std::optional<Invite::SetInviteResult> result;
    Invite::SetMyInviter(uniqueId, [&](const Invite::SetInviteResult& r) { result = r; });
    PumpUntil([&] { return result.has_value(); });
    return result;
  }
  static std::vector<json> InvitePushes(const RawClient& who, const std::string& subType) {
    std::vector<json> out;
    for (const auto& m : who.Pushes("Invite"))
      if (m.value("subType", "") == subType) out.push_back(m);
    return out;
  }
};

}  // namespace

TEST_F(InviteTest, AnInviterIsSetOnceToldToBothAndKeptForTheNextLogin) {
  ASSERT_TRUE(Login());
  RawClient& inviter = Other();
  std::vector<std::string> heard;
  // Subscribed before the inviter is set, so the emptiness check below really covers that step.
  Invite::OnNewInvited().Subscribe([&](const Invite::MemberPtr& m) { heard.push_back(m->AccountId); });

  const auto set = SetInviter(inviter.uniqueId);
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->Success) << set->Message;
  // The call's result and the stored inviter may arrive at different moments, so success alone is
  // not enough to read MyInviter().
  ASSERT_TRUE(PumpUntil([] { return Invite::MyInviter() != nullptr; }));
  EXPECT_EQ(Invite::MyInviter()->AccountId, inviter.accountId);
  EXPECT_TRUE(heard.empty());  // the player's own inviter is no new invited member
  ASSERT_TRUE(PumpUntil([&] { return !InvitePushes(inviter, "OnInvitedUser").empty(); }));
  EXPECT_EQ(InvitePushes(inviter, "OnInvitedUser")[0]["Data"]["AccountId"], VelmoServer::AccountId());

  // Someone the game's player invited: heard at once.
  RawClient& friendOfMine = Other();
  ASSERT_EQ(friendOfMine.Call("SetMyInviter", {{"UniqueId", VelmoServer::UniqueId()}})["Success"], true);
  ASSERT_TRUE(PumpUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard[0], friendOfMine.accountId);
  ASSERT_EQ(Invite::InvitedMembers().size(), 1u);

  // Refused: a second inviter, an unknown or own code, an inviter's inviter named back.
  struct Case {
    RawClient* who;  // null: the game client
    std::string code;
    const char* message;
  };
  // Each case isolates one reason. The inviter has no inviter of its own, so its three refusals
  // come from the code given. The first case would also close a circle, as that friend was invited
  // by this player, yet "AlreadySet" is expected: that reason takes precedence.
  const Case refused[] = {
      {nullptr, friendOfMine.uniqueId, "AlreadySet"},
      {&inviter, "no such code", "NotFoundAccount"},
      {&inviter, inviter.uniqueId, "OwnCode"},
      {&inviter, VelmoServer::UniqueId(), "Cycle"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    // Stays null if the game client gets no answer. Null is not equal to false, so a lost reply
    // fails the check below and does not pass as a refusal.
    json reply;
    if (c.who) {
      reply = c.who->Call("SetMyInviter", {{"UniqueId", c.code}});
    } else if (const auto r = SetInviter(c.code)) {
      reply = {{"Success", r->Success}, {"Message", r->Message}};
    }
    EXPECT_EQ(reply["Success"], false);
    EXPECT_EQ(reply["Message"], c.message);
  }
  // Lets late pushes arrive, so a refused call that still changed the inviter or the members would
  // be noticed.
  Frames(5);
  EXPECT_EQ(Invite::MyInviter()->AccountId, inviter.accountId);
  EXPECT_EQ(Invite::InvitedMembers().size(), 1u);

  // A new start: the content brings back both.
  const std::string inviterId = inviter.accountId, invitedId = friendOfMine.accountId;
  Restart();
  // Shows that the restart emptied the client's memory, so what is found after the login must have
  // come from its content.
  ASSERT_TRUE(Invite::InvitedMembers().empty());
  ASSERT_TRUE(Login());
  ASSERT_TRUE(Invite::MyInviter());
  EXPECT_EQ(Invite::MyInviter()->AccountId, inviterId);
  ASSERT_EQ(Invite::InvitedMembers().size(), 1u);
  EXPECT_EQ(Invite::InvitedMembers()[0]->AccountId, invitedId);
}

TEST_F(InviteTest, ReportsOfEveryKindAreKeptOrRefusedWholeWhenTooLong) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  struct Kind {
    const char* name;
    const char* key;
  };
  // The order matters: reports are kept in the order sent, and the loop at the end pairs report i
  // with kind i to know which key to read.
  const Kind kinds[] = {{"Report.AccountReport", "AccountId"}, {"Report.ClanReport", "ClanId"},
                        {"Report.Clan", "ClanId"},             {"Report.GameSessionReport", "SessionId"},
                        {"Report.Clan.Message", "Id"},         {"Report.ChatRoom.Message", "Id"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // Two inputs per kind, each with a single field over its limit: a reason of 1025 characters,
    // then an id of 129. The accepted report after them has a reason of exactly 1024, which fixes
    // that limit from both sides.
    for (const json& input : {json{{k.key, "x"}, {"Reason", std::string(1025, 'r')}},
                              json{{k.key, std::string(129, 'i')}, {"Reason", "r"}}}) {
      const json reply = other.Call(k.name, input);
      EXPECT_EQ(reply["Success"], false);
      EXPECT_EQ(reply["Error"], "TextTooLong");
    }
    EXPECT_EQ(other.Call(k.name, {{k.key, "x"}, {"Reason", std::string(1024, 'r')}})["Success"], true);
  }
  const auto reports = service().Reports();
  // Six kinds make eighteen calls, of which only the six accepted ones may leave a report.
  ASSERT_EQ(reports.size(), std::size(kinds));
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].value(kinds[i].key, ""), "x") << kinds[i].name;
    EXPECT_EQ(reports[i].value("Reason", "").size(), 1024u) << kinds[i].name;
    // None of the inputs names a sender; the server fills in "From" from the account that made the
    // call.
    EXPECT_EQ(reports[i].value("From", ""), other.accountId) << kinds[i].name;
  }

  // The game's own report hears back even when refused, and nothing is kept.
  bool done = false;
  // This callback carries no outcome, so it only shows that the call has ended; the unchanged
  // report count shows the refusal.
  VelmoServer::Report::ClanReport("C1", std::string(2000, 'r'), [&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(service().Reports().size(), std::size(kinds));
}
