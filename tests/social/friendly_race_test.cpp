// Friendly club races end to end: an offer in the club chat held by the server until another
// member accepts, then one session for both with the seed and scene the offer carried; offers
// withdrawn, expired or accepted by the wrong player match nobody.
#include <gtest/gtest.h>

#include "network/game_session.h"
#include "social/game_network_club.h"
#include "social/game_network_social.h"
#include "social/social_fixture.h"
#include "social/velmo_server_clan.h"

using backend::VelmoServer;
using social_test::json;
using social_test::PumpUntil;
using social_test::RawClient;
using Zandrel::ClubData;
using Zandrel::ClubNetwork;
using Zandrel::SocialNetwork;
using Clan = VelmoServer::Clan;
using Status = Clan::MatchRequestInClan::Status;

namespace {

// Gathers every session the facade reports as matched, so a test can assert that exactly one
// arrived or that none did.
struct Matched : Zandrel::NetworkEventHandler {
  std::vector<std::shared_ptr<Zandrel::GameSession>> sessions;
  void OnMatched(const std::shared_ptr<Zandrel::GameSession>& s) override { sessions.push_back(s); }
};

class FriendlyRaceTest : public social_test::SocialTest {
 protected:
  // Sets a 1.5 second wait for offers. Whatever a test does between making an offer and expecting
  // it to be still open has to fit in that time, including any frames it pumps.
  void Configure(korvask::server::LocalBackendOptions& o) override {
    o.backend.friendlyRaces.wait = std::chrono::milliseconds(1500);
  }
  // The game client owns a club that `other` has joined.
  bool ClubWith(RawClient& other) {
    bool created = false;
    ClubNetwork::CreateClub("Drifters", "", "default:1", 0, ClubData::Type::Public, [&] { created = true; });
    // Both conditions are needed before the club can be used: the creation callback has run and
    // the client itself reports a club.
    if (!PumpUntil([&] { return created && ClubNetwork::HasClub(); })) return false;
    // The join goes over the raw client's connection. A reply without a status yields a null
    // value, which also differs from 0, so a refused call ends here as a failure.
    if (other.Call("Clan.Join", {{"ClanId", Clan::ClanId()}})["Data"]["Status"] != 0) return false;
    // The reply above went to the other client; the game client learns of the join separately, so
    // this waits until its own list holds the owner and the joiner.
    return PumpUntil([&] { return Clan::Members().size() == 2; });
  }
  // The game client's offer as the club chat holds it.
  Clan::MessagePtr Offer() {
    const json car = {{"codeName", "r8"}, {"color", "red"}};
    // Counted before the offer is made, because the chat may already hold lines, such as the first
    // offer in the withdrawal test. The new line is recognised only by the list growing past this
    // count.
    const size_t before = Clan::Messages().size();
    SocialNetwork::MatchClan(0, 0, car);
    if (!PumpUntil([&] { return Clan::Messages().size() > before; })) return nullptr;
    const auto line = Clan::Messages().back();
    // Returns null when the newest line is of another kind, so callers must assert the result
    // before reading it.
    return line->sysMessageType == Clan::SysMessageType::MatchRequest ? line : nullptr;
  }
  // Scans all club pushes the client received and keeps the last one for this line. The metadata
  // is JSON inside a string, hence the second parse. Without a matching push the result is null,
  // on which contains() is false.
  static json Meta(const RawClient& other, const std::string& lineId) {
    json meta;
    for (const auto& p : other.Pushes("Clan"))
      if (p["Data"]["Data"].value("Id", "") == lineId) meta = json::parse(p["Data"]["Data"].value("MetaData", "{}"));
    return meta;
  }
  // Hands back the whole reply: callers read "Status" and "GameSession" after a success and
  // "error" after a refusal.
  json Accept(RawClient& who, const std::string& lineId) {
    return who.Call(
        "Clan.AcceptMatchRequest",
        {{"MessageId", lineId},
         {"MatchInputFlexData", {{"Coins", 0}, {"carScore", 0}, {"carData", "{}"}, {"Type", "MatchRequest"}}}});
  }
  Matched handler;
};

}  // namespace

TEST_F(FriendlyRaceTest, AnAcceptedOfferMatchesBothIntoOneSessionWithTheOffersSeedAndScene) {
  ASSERT_TRUE(Login());
  Zandrel::GameNetwork::SetEventHandler(&handler);
  RawClient& other = Other();
  ASSERT_TRUE(ClubWith(other));

  const auto line = Offer();
  ASSERT_TRUE(line);
  ASSERT_TRUE(line->MatchRequest);
  EXPECT_EQ(line->MatchRequest->status, Status::InMatching);
  ASSERT_EQ(line->MatchRequest->Members.size(), 1u);
  EXPECT_EQ(line->MatchRequest->Members[0].AccountId, VelmoServer::AccountId());
  EXPECT_EQ(line->MatchRequest->Members[0].MatchInputFlexData->Item("Type")->asString(), "MatchRequest");
  EXPECT_EQ(json::parse(line->MatchRequest->Members[0].MatchInputFlexData->Item("carData")->asString())["codeName"],
            "r8");
  // The raw client receives the chat line over its own connection, so seeing it in the game
  // client's chat doesn't mean it has arrived here too.
  ASSERT_TRUE(other.WaitFor("Clan", "NewMessage"));
  const json offered = Meta(other, line->Id);
  // Must stop the test when a key is missing, since indexing a const json object with an absent
  // key is undefined.
  ASSERT_TRUE(offered.contains("Seed") && offered.contains("Scene")) << offered;
  // Gives a match made too early the chance to show up; without these frames the emptiness check
  // below would prove little.
  Frames(10);
  EXPECT_TRUE(handler.sessions.empty()) << "the offer waits for an accept";
  // The client's own match request stays unanswered for as long as the server holds the offer.
  EXPECT_EQ(VelmoServer::Instance()->PendingRequestCount(), 1);

  const json accepted = Accept(other, line->Id);
  ASSERT_EQ(accepted["Status"], "Success") << accepted;
  const json session = accepted["GameSession"];
  ASSERT_EQ(session["Members"].size(), 2u);
  EXPECT_EQ(session["Members"][0]["FlexData"]["seed"], offered["Seed"]);
  EXPECT_EQ(session["Members"][0]["FlexData"]["scene"]["name"], offered["Scene"]);

  ASSERT_TRUE(PumpUntil([&] { return handler.sessions.size() == 1; }));
  const auto& mine = handler.sessions[0];
  // Compares pointers, so the handler must have been given the very object the facade holds as its
  // current session.
  EXPECT_EQ(mine, Zandrel::GameNetwork::GetSession());
  EXPECT_EQ(mine->id, session["Id"]);
  EXPECT_EQ(mine->id2, Velmo::Core::Util::CalculateHash(mine->id));
  EXPECT_EQ(mine->type, Zandrel::MatchType::MatchRequest);
  EXPECT_EQ(mine->seed, offered["Seed"].get<int>());
  EXPECT_EQ(mine->sceneName, offered["Scene"]);
  EXPECT_EQ(mine->players.size(), 2u);
  EXPECT_EQ(mine->ownerPlayerId, session["Members"][0]["PlayerId"]);
  EXPECT_TRUE(service().InSession(VelmoServer::AccountId()));
  EXPECT_TRUE(service().InSession(other.accountId));

  // The club line now tells the race is on.
  ASSERT_TRUE(PumpUntil([&] { return line->MatchRequest && line->MatchRequest->status == Status::InGame; }));
  // The line pointer was taken before the accept, so these checks also show that the held message
  // is updated in place and not replaced by a new one.
  EXPECT_EQ(line->MatchRequest->SessionId, mine->id);
  EXPECT_EQ(line->MatchRequest->Members.size(), 2u);
  EXPECT_EQ(service().OpenFriendlyRaces(), 0u);
}

TEST_F(FriendlyRaceTest, WithdrawnExpiredOrWronglyAcceptedOffersMatchNobody) {
  ASSERT_TRUE(Login());
  Zandrel::GameNetwork::SetEventHandler(&handler);
  RawClient& other = Other();
  ASSERT_TRUE(ClubWith(other));
  // Logged in but never joined to the club. The earlier reference to the first client is still
  // used below, so adding a client must not invalidate it.
  RawClient& stranger = Other();

  // Withdrawn: the offer's own request ends "Faild" and a late accept finds nothing.
  auto line = Offer();
  ASSERT_TRUE(line);
  std::optional<VelmoServer::CancelledMatchResult> cancelled;
  Clan::CancelRequestMatch([&](const VelmoServer::CancelledMatchResult& r) { cancelled = r; });
  // Settle() runs only once the cancel callback has fired, so the warning checked below has had
  // time to be logged.
  ASSERT_TRUE(PumpUntil([&] { return cancelled.has_value() && Settle(); }));
  EXPECT_TRUE(cancelled->Success);
  EXPECT_TRUE(Warned("Match.Make Status : Faild"));
  EXPECT_EQ(Accept(other, line->Id)["error"], "NotFoundRequest");
  // A withdrawn offer ends with the same TimeOut status as an expired one.
  ASSERT_TRUE(PumpUntil([&] { return line->MatchRequest && line->MatchRequest->status == Status::TimeOut; }));

  // Accepted by its own member or by a player of no club: refused, the offer still waits.
  line = Offer();
  ASSERT_TRUE(line);
  std::optional<VelmoServer::MatchResult> own;
  Clan::AcceptRequestMatch(line->Id, nullptr, [&](const VelmoServer::MatchResult& r) { own = r; });
  ASSERT_TRUE(PumpUntil([&] { return own.has_value(); }));
  EXPECT_EQ(own->Status, VelmoServer::Status::Faild);
  EXPECT_EQ(own->Error, "OwnRequest");
  EXPECT_EQ(Accept(stranger, line->Id)["error"], "NotInClan");
  // Neither refusal may use up the offer. This has to run before the 1.5 second wait ends, or the
  // count would already be 0.
  EXPECT_EQ(service().OpenFriendlyRaces(), 1u);

  // Expired: nobody accepted within the wait.
  ASSERT_TRUE(PumpUntil([&] { return line->MatchRequest && line->MatchRequest->status == Status::TimeOut; }, 5));
  // This player is a club member who could have accepted in time, so the error comes from the
  // expiry and not from membership.
  EXPECT_EQ(Accept(other, line->Id)["error"], "NotFoundRequest");
  ASSERT_TRUE(Settle());

  EXPECT_TRUE(handler.sessions.empty());
  EXPECT_FALSE(service().InSession(VelmoServer::AccountId()));
  EXPECT_FALSE(service().InSession(other.accountId));
  EXPECT_FALSE(service().InSession(stranger.accountId));
  EXPECT_EQ(service().OpenFriendlyRaces(), 0u);
}
