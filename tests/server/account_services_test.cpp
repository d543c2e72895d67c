// The local backend's leaderboards and small account services, on stored accounts.
#include <gtest/gtest.h>

#include <cctype>
#include <utility>
#include <vector>

#include "platform/sign_in_proof.h"
#include "server/detail/account_services.h"
#include "server/detail/leaderboards.h"
#include "test_support.h"

namespace {

using korvask::server::GiftCodes;
using korvask::server::GooglePlayLinks;
using korvask::server::InboxMessages;
using korvask::server::Leaderboards;
using korvask::server::PhoneNumbers;
using nlohmann::json;
using Velmo::Core::DateTime;
using Velmo::Core::DateTimeKind;

// Builds an account in its stored form: each plain number is wrapped as a Value with a TimeLife of
// 0, and the avatar is JSON kept as text. Passing {} gives a null value, which has no items, so
// Resources is still an empty object. Id "a1" yields the nickname "na1".
json Account(const std::string& id, json resources) {
  json r = json::object();
  for (const auto& [k, v] : resources.items()) r[k] = {{"Value", v}, {"TimeLife", 0}};
  return {{"AccountId", id},
          {"UniqueId", "u" + id},
          {"Nickname", "n" + id},
          {"Avatar", "{\"data\":\"img" + id + "\"}"},
          {"Resources", r}};
}

// One board with a fixed name, one that serves every resource name starting with its prefix, and
// one with neither, which the constructor reports and leaves out.
const json kBoards = json::parse(R"([
  {"LeaderboardName": "Global", "ResourceName": "Trophy", "TimeLife": "Weekly", "Tops": 3, "Nears": 3,
   "KeyEntitys": [{"Key": "Prize", "EntityGroup": "TrophyLeagueGits", "EntityName": "First"}]},
  {"Prefix": "TimeScore.", "TimeLife": "Permanent", "Tops": 2, "Nears": 2, "Order": "Ascending"},
  {"LeaderboardName": "Broken"}
])");

class LeaderboardsTest : public testing_support::EngineTest {
 protected:
  std::map<std::string, json> accounts;
  // The sources point at the fixture's accounts, so changes made between two Get calls are seen.
  // Only a1 is online, and the entity lookup answers null for everything but the one prize.
  Leaderboards::Sources Sources() {
    return {&accounts, [](const std::string& id) { return id == "a1"; },
            [](const std::string& g, const std::string& n) {
              return g == "TrophyLeagueGits" && n == "First" ? json{{"group", g}, {"name", n}} : json();
            }};
  }
  static std::vector<std::string> Ids(const json& rows) {
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r["Info"]["AccountId"]);
    return ids;
  }
  // 4 March 2024; the weekly tests count from here to the Saturday that follows.
  DateTime monday{2024, 3, 4, 10, 0, 0, DateTimeKind::Utc};
};

TEST_F(LeaderboardsTest, RanksTopsAndTheRowsAroundThePlayer) {
  std::string error;
  // The broken entry is reported through error, but the other boards still load and answer below.
  Leaderboards boards(kBoards, &error);
  EXPECT_NE(error.find("without a name"), std::string::npos);
  for (int i = 1; i <= 8; ++i)
    accounts["a" + std::to_string(i)] = Account("a" + std::to_string(i), {{"Trophy", 100 - i * 10}});
  accounts["none"] = Account("none", json::object());  // holds no trophies: not ranked
  // Scores run from 90 for a1 down to 20 for a8. Player a6 is sixth, and three near rows mean one
  // neighbour on each side.
  const json data = boards.Get("Global", "a6", Sources(), monday);
  EXPECT_EQ(data["Status"], true);
  EXPECT_EQ(Ids(data["Tops"]), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(Ids(data["Nears"]), (std::vector<std::string>{"a5", "a6", "a7"}));
  EXPECT_EQ(data["Nears"][1]["Rank"], 6);
  EXPECT_EQ(data["Tops"][0]["Info"]["IsOnline"], true);
  // The rows carry the bare number, not the stored object with Value and TimeLife.
  EXPECT_EQ(data["Tops"][0]["Info"]["Resources"]["Trophy"], 90);
  EXPECT_EQ(data["Tops"][0]["Score"], 90);
  // Saturday 00:00 UTC starts the week: from Monday 10:00 that is 4 days 14 hours away.
  EXPECT_EQ(data["ResetAfter"], "4.14:00:00");
  EXPECT_EQ(data["Config"]["TimeLife"], "Weekly");
  // The entry comes from the board's KeyEntitys, resolved through the lookup in Sources.
  ASSERT_EQ(data["DataEntities"].size(), 1u);
  EXPECT_EQ(data["DataEntities"][0]["name"], "First");
  // The last ranked player's window is moved up so it stays full.
  EXPECT_EQ(Ids(boards.Get("Global", "a8", Sources(), monday)["Nears"]), (std::vector<std::string>{"a6", "a7", "a8"}));
  // A player without the resource has no rank, so there is no row to centre the window on.
  EXPECT_TRUE(boards.Get("Global", "none", Sources(), monday)["Nears"].empty());
}

TEST_F(LeaderboardsTest, PrefixBoardsRankTheirOwnResourceAscending) {
  Leaderboards boards(kBoards);
  accounts["a"] = Account("a", {{"TimeScore.Chapter1.Level2", 41.5}});
  accounts["b"] = Account("b", {{"TimeScore.Chapter1.Level2", 38.25}});
  // This score would win if the whole prefix were one board. It belongs to another level's
  // resource, so c must not show up in the ranking.
  accounts["c"] = Account("c", {{"TimeScore.Chapter1.Level3", 10}});
  const json data = boards.Get("TimeScore.Chapter1.Level2", "a", Sources(), monday);
  EXPECT_EQ(Ids(data["Tops"]), (std::vector<std::string>{"b", "a"}));
  // The configuration names the resource that was asked for, as the prefix entry itself has no
  // ResourceName.
  EXPECT_EQ(data["Config"]["ResourceName"], "TimeScore.Chapter1.Level2");
  // A permanent board never resets; the value is the largest .NET TimeSpan in its usual text form.
  EXPECT_EQ(data["ResetAfter"], "10675199.02:48:05.4775807");
}

TEST_F(LeaderboardsTest, UnknownBoardsAnswerWithAFailedStatus) {
  Leaderboards boards(kBoards);
  // Names match by exact case, a bare prefix names no resource, and the entry refused at load
  // cannot be reached by its name.
  for (const char* name : {"Nope", "global", "TimeScore.", "Broken", ""}) {
    const json data = boards.Get(name, "a", Sources(), monday);
    EXPECT_EQ(data["Status"], false) << name;
    EXPECT_EQ(data["Error"], "NotFoundLeaderboard") << name;
    // Even a failed answer carries Tops as an array, so a reader can loop over it without a check.
    EXPECT_TRUE(data["Tops"].is_array() && data["Tops"].empty());
  }
}

TEST_F(LeaderboardsTest, ANewPeriodKeepsTheLastTopsAndTheChangeOfPlace) {
  json state;
  accounts["a"] = Account("a", {{"Trophy", 10}});
  accounts["b"] = Account("b", {{"Trophy", 20}});
  {
    Leaderboards boards(kBoards);
    // No period has ended yet, so there are no previous tops. This Get must come before State
    // below, because it is what makes the board record the current ranking.
    EXPECT_TRUE(boards.Get("Global", "a", Sources(), monday)["PrevTops"].empty());
    EXPECT_TRUE(boards.TakeChanged());
    state = boards.State();
  }
  accounts["a"]["Resources"]["Trophy"]["Value"] = 30;
  Leaderboards reopened(kBoards);  // the stored state survives a restart of the server
  reopened.Load(state);
  // Six days on is Sunday 10 March, past the reset on Saturday the 9th. The new object never saw
  // the old scores, so PrevTops can come only from the loaded state.
  const json next = reopened.Get("Global", "a", Sources(), monday.AddDays(6));
  EXPECT_EQ(Ids(next["PrevTops"]), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Ids(next["Tops"]), (std::vector<std::string>{"a", "b"}));
  // Delta is the old place minus the new one: 2 - 1 = 1 for a climb, 1 - 2 = -1 for a fall.
  EXPECT_EQ(next["Tops"][0]["Delta"], 1);   // a: 2nd → 1st
  EXPECT_EQ(next["Tops"][1]["Delta"], -1);  // b: 1st → 2nd
}

TEST(LeaderboardPeriods, StartsAndResets) {
  // The last second of a leap day, so that the daily, weekly and monthly borders are all tested
  // close to an edge.
  const DateTime t(2024, 2, 29, 23, 59, 59, DateTimeKind::Utc);  // a Thursday
  EXPECT_EQ(Leaderboards::PeriodStart("Daily", t), DateTime(2024, 2, 29, DateTimeKind::Utc));
  EXPECT_EQ(Leaderboards::PeriodStart("Weekly", t), DateTime(2024, 2, 24, DateTimeKind::Utc));
  EXPECT_EQ(Leaderboards::NextReset("Monthly", t), DateTime(2024, 3, 1, DateTimeKind::Utc));
  const DateTime saturday(2024, 3, 2, 0, 0, 0, DateTimeKind::Utc);
  // The border instant belongs to the period it starts: Saturday midnight is its own week's start,
  // not the end of the week before.
  EXPECT_EQ(Leaderboards::PeriodStart("Weekly", saturday), saturday);
  // A permanent board has no next reset, and the result tests as false instead of holding a
  // far-off date.
  EXPECT_FALSE(Leaderboards::NextReset("Permanent", t));
}

TEST(GiftCodesTest, EachCodeOnceAndOnlyWhileValid) {
  const GiftCodes codes(json::parse(R"([
    {"Code": "WELCOME", "FlexData": {"Coin": 500}},
    {"Code": "OLD", "FlexData": {}, "ExpireDateTime": "2024-01-01T00:00:00Z"},
    {"Code": "ONE", "FlexData": {"Gem": 5}, "MaxUses": 1}
  ])"));
  std::map<std::string, json> accounts{{"a", Account("a", {})}, {"b", Account("b", {})}};
  const DateTime now(2024, 6, 1, DateTimeKind::Utc);
  // The whole map goes in next to the user's own account, since MaxUses limits a code across
  // accounts while the once-only rule looks at one.
  auto use = [&](const char* who, json input) { return codes.Use(accounts, accounts[who], input, now); };
  const json first = use("a", {{"Code", "WELCOME"}});
  EXPECT_EQ(first, (json{{"Status", "Success"}, {"FlexData", {{"Coin", 500}}}}));
  struct Case {
    const char* who;
    json input;
    const char* error;
  };
  // The first row repeats the code that a has just used. Case matters, and a missing, empty or
  // non-text code gets the same answer as an unknown one; a known code past its date is told
  // apart.
  for (const Case& c : std::vector<Case>{{"a", {{"Code", "WELCOME"}}, "Finished"},
                                         {"a", {{"Code", "welcome"}}, "UnValid"},
                                         {"a", {{"Code", ""}}, "UnValid"},
                                         {"a", json::object(), "UnValid"},
                                         {"a", {{"Code", 5}}, "UnValid"},
                                         {"a", {{"Code", "OLD"}}, "ExpiredTime"}}) {
    const json r = use(c.who, c.input);
    EXPECT_EQ(r["Status"], "Faild") << c.input;
    EXPECT_EQ(r["Error"], c.error) << c.input;
  }
  EXPECT_EQ(use("b", {{"Code", "ONE"}})["Status"], "Success");
  EXPECT_EQ(use("a", {{"Code", "ONE"}})["Error"], "Finished");  // the one use is gone
  // WELCOME has no MaxUses, so a's use does not take it away from b.
  EXPECT_EQ(use("b", {{"Code", "WELCOME"}})["Status"], "Success");
}

TEST(PhoneNumbersTest, VerifiesWithTheSentCodeWithinItsTries) {
  // Codes live for 60 seconds and allow 2 wrong tries; the steps below run into both limits.
  PhoneNumbers phones({60, 2});
  json account = Account("p", {});
  const DateTime now(2024, 6, 1, DateTimeKind::Utc);
  EXPECT_EQ(phones.RequestVerifyCode(account, now)["Error"], "NoPhoneNumber");
  // In turn: empty, too short, with spaces, with letters, and with 16 digits after the plus sign.
  for (const char* bad : {"", "12345", "+98 912 000 0000", "0912abc4567", "+1234567890123456"})
    EXPECT_EQ(phones.SetPhoneNumber(account, {{"phoneNumber", bad}})["Error"], "InvalidPhoneNumber") << bad;
  EXPECT_EQ(phones.SetPhoneNumber(account, {{"phoneNumber", "+989120000000"}})["Success"], true);
  EXPECT_EQ(phones.RequestVerifyCode(account, now)["Success"], true);
  // The test reads the code back from the service because nothing here receives a message. The
  // fallback to an empty text makes the size check below fail cleanly if no code was made.
  const std::string code = phones.LastCode("p").value_or("");
  ASSERT_EQ(code.size(), 5u);
  // The guess changes if the real code happens to be 00000, so it is always wrong. One wrong try
  // still leaves the code usable, as the next line shows.
  EXPECT_EQ(phones.SetVerifyCode(account, {{"code", code == "00000" ? "11111" : "00000"}}, now)["Error"], "WrongCode");
  EXPECT_EQ(phones.SetVerifyCode(account, {{"code", code}}, now)["Success"], true);
  json content = json::object();
  PhoneNumbers::AddToContent(account, content);
  EXPECT_EQ(content, (json{{"phoneNumber", "+989120000000"}, {"isVerifyPhoneNumber", true}}));
  // Too many wrong tries, or too late, and the code is gone.
  EXPECT_EQ(phones.SetPhoneNumber(account, {{"phoneNumber", "09120000001"}})["Success"], true);
  phones.RequestVerifyCode(account, now);
  const std::string second = *phones.LastCode("p");
  const std::string wrong = second == "00000" ? "11111" : "00000";
  phones.SetVerifyCode(account, {{"code", wrong}}, now);
  phones.SetVerifyCode(account, {{"code", wrong}}, now);
  // The second wrong try used the code up, so even the right one now answers NoCode and not
  // WrongCode.
  EXPECT_EQ(phones.SetVerifyCode(account, {{"code", second}}, now)["Error"], "NoCode");
  phones.RequestVerifyCode(account, now);
  // A new request brings a new code after the tries ran out. At 61 seconds it is one second past
  // its life, and the right code no longer helps.
  EXPECT_EQ(phones.SetVerifyCode(account, {{"code", *phones.LastCode("p")}}, now.AddSeconds(61))["Error"], "NoCode");
  EXPECT_EQ(PhoneNumbers::RemovePhoneNumber(account)["Success"], true);
  content = json::object();
  PhoneNumbers::AddToContent(account, content);
  // After removal the content gets neither the number nor the verified mark, rather than empty
  // values.
  EXPECT_TRUE(content.empty());
}

TEST(GooglePlayLinksTest, AnIdentityLinksToOneAccount) {
  std::map<std::string, json> accounts{{"a", Account("a", {})}, {"b", Account("b", {})}};
  const json id = {{"Email", "x@example.com"}, {"UserId", "g-1"}};
  EXPECT_EQ(GooglePlayLinks::SignIn(accounts, accounts["a"], {{"Email", ""}, {"UserId", "g"}})["Error"], "BadIdentity");
  EXPECT_EQ(GooglePlayLinks::SignIn(accounts, accounts["a"], id)["Success"], true);
  // The identity is already linked to a, so b cannot take it over until a signs out, which the end
  // of this test does.
  EXPECT_EQ(GooglePlayLinks::SignIn(accounts, accounts["b"], id)["Error"], "LinkedToAnotherAccount");
  EXPECT_EQ(GooglePlayLinks::Content(accounts["a"]),
            (json{{"Exist", true}, {"Email", "x@example.com"}, {"UserId", "g-1"}}));
  int issued = 0;
  // The counter lets the tests prove how many tokens were asked for, not just what the answers
  // contained.
  const auto token = [&](const std::string& accountId) { return ++issued, "token-of-" + accountId; };
  const auto profile = [](const json& account, bool) { return json{{"Nickname", account["Nickname"]}}; };
  const std::string key = "shared-key";
  json proven = id;
  proven["Proof"] = platform::SignInProof::Make(key, "x@example.com", "g-1");
  // b asks, but the answer holds the token and profile of a, the account the identity is linked
  // to. The callback returns only the nickname, so Owner is added by FindAccount.
  const json found = GooglePlayLinks::FindAccount(accounts, accounts["b"], proven, key, token, profile);
  EXPECT_EQ(
      found,
      (json{{"Exist", true}, {"LoginToken", "token-of-a"}, {"ProfileData", {{"Nickname", "na"}, {"Owner", false}}}}));
  // Same email with another user id and a valid proof: the answer is a plain Exist false with no
  // Error, because the proof holds but no account has that identity. The email alone does not find
  // a.
  json other = {{"Email", "x@example.com"}, {"UserId", "g-2"}};
  other["Proof"] = platform::SignInProof::Make(key, "x@example.com", "g-2");
  EXPECT_EQ(GooglePlayLinks::FindAccount(accounts, accounts["b"], other, key, token, profile), (json{{"Exist", false}}));
  EXPECT_EQ(issued, 1);  // no token for an identity that is not linked
  GooglePlayLinks::SignOut(accounts["a"]);
  EXPECT_EQ(GooglePlayLinks::Content(accounts["a"]), (json{{"Exist", false}}));
  EXPECT_EQ(GooglePlayLinks::SignIn(accounts, accounts["b"], id)["Success"], true);
}

// A claimed identity restores nothing without the sign-in service's proof of exactly it.
TEST(GooglePlayLinksTest, FindingAnAccountNeedsTheSignInServicesProof) {
  std::map<std::string, json> accounts{{"a", Account("a", {})}, {"b", Account("b", {})}};
  const json id = {{"Email", "x@example.com"}, {"UserId", "g-1"}};
  ASSERT_EQ(GooglePlayLinks::SignIn(accounts, accounts["a"], id)["Success"], true);
  int issued = 0;
  const auto token = [&](const std::string& accountId) { return ++issued, "token-of-" + accountId; };
  const std::string key = "shared-key";
  const std::string good = platform::SignInProof::Make(key, "x@example.com", "g-1");
  std::string flipped = good;
  // Whatever the first digit is, it ends up different, so this proof cannot equal the good one by
  // chance.
  flipped[0] = flipped[0] == '0' ? '1' : '0';
  const std::vector<std::pair<const char*, json>> refused = {
      {"no proof", json()},
      {"empty", ""},
      {"not a text", 42},
      {"one digit changed", flipped},
      {"cut short", good.substr(0, good.size() - 1)},
      {"upper case", [&] {
         std::string s = good;
         for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return s;
       }()},
      {"another key", platform::SignInProof::Make("other-key", "x@example.com", "g-1")},
      {"another identity", platform::SignInProof::Make(key, "x@example.comg", "-1")},
  };
  for (const auto& [why, proof] : refused) {
    json input = id;
    // A null row stands for leaving the Proof key out altogether, which differs from sending an
    // empty text.
    if (!proof.is_null()) input["Proof"] = proof;
    EXPECT_EQ(GooglePlayLinks::FindAccount(accounts, accounts["b"], input, key, token, nullptr),
              (json{{"Exist", false}, {"Error", "InvalidProof"}}))
        << why;
  }
  // Every refusal must come before the token callback is called, not merely hide the token in the
  // answer.
  EXPECT_EQ(issued, 0);
  json input = id;
  input["Proof"] = good;
  EXPECT_EQ(GooglePlayLinks::FindAccount(accounts, accounts["b"], input, key, token, nullptr)["LoginToken"], "token-of-a");
  // No key on the server: nothing can be proven.
  EXPECT_EQ(GooglePlayLinks::FindAccount(accounts, accounts["b"], input, "", token, nullptr)["Error"], "InvalidProof");
  // The good proof issued the one token; the call with an empty server key was refused although
  // its input was the same.
  EXPECT_EQ(issued, 1);
}

// Requests come off the network: any page, size or id gives a list or a refusal, never a fault.
TEST(InboxMessagesTest, PagesNewestFirstAndReadMarksByTheServersIds) {
  json account = Account("a", {});
  const DateTime now{2024, 3, 4, 10, 0, 0, DateTimeKind::Utc};
  std::vector<std::string> ids;
  // Messages go in from s0 to s4. Each sends its own id, "mine", which must not be kept, and ids
  // collects the ones that Add returned.
  for (int i = 0; i < 5; ++i)
    ids.push_back(InboxMessages::Add(
        account, {{"id", "mine"}, {"subject", "s" + std::to_string(i)}, {"flexData", {{"k", i}}}}, now)["id"]);
  EXPECT_NE(ids[0], "mine");  // the server names its messages
  EXPECT_NE(ids[0], ids[1]);
  // An object given as flexData is stored as JSON text, not as a nested object.
  EXPECT_EQ(account["Inbox"][0]["flexData"], "{\"k\":0}");
  EXPECT_EQ(account["Inbox"][0]["dateTime"], now.ToRoundTripString());
  auto subjects = [&](const json& input) {
    std::vector<std::string> out;
    const json list = InboxMessages::GetList(account, input);
    for (const auto& m : list["Items"]) out.push_back(m["subject"]);
    return out;
  };
  using V = std::vector<std::string>;
  // With five messages and two per page, page 3 holds only the oldest and page 4 is empty. Values
  // of the wrong type fall back to defaults, under which all five fit on the first page. For page
  // 2^62, multiplying by 100 would overflow 64 bits, so the offset cannot simply be computed; the
  // expected answer is an empty list.
  const std::pair<json, V> pages[] = {
      {{{"page", 1}, {"perPage", 2}}, V{"s4", "s3"}},
      {{{"page", 3}, {"perPage", 2}}, V{"s0"}},
      {{{"page", 4}, {"perPage", 2}}, V{}},
      {{{"page", 0}, {"perPage", 0}}, V{"s4"}},  // raised to page 1 of one
      {{{"page", -7}, {"perPage", 1000}}, V{"s4", "s3", "s2", "s1", "s0"}},
      {{{"page", int64_t{1} << 62}, {"perPage", 100}}, V{}},
      {{{"page", "2"}, {"perPage", "x"}}, V{"s4", "s3", "s2", "s1", "s0"}},
      {json("not an object"), V{"s4", "s3", "s2", "s1", "s0"}},
  };
  for (const auto& [input, expected] : pages) EXPECT_EQ(subjects(input), expected) << input;

  EXPECT_EQ(InboxMessages::Content(account), (json{{"messageCount", 5}, {"unreadMessageCount", 5}}));
  EXPECT_EQ(InboxMessages::ReadMessage(account, {{"Id", ids[2]}}), (json{{"Status", true}}));
  // An unknown, empty, numeric or missing id, or an input that is no object, is refused, and the
  // count below shows that just the one real read was marked.
  for (const json& bad : {json{{"Id", "nope"}}, json{{"Id", ""}}, json{{"Id", 3}}, json::object(), json(nullptr)})
    EXPECT_EQ(InboxMessages::ReadMessage(account, bad)["Status"], false) << bad;
  EXPECT_EQ(InboxMessages::Content(account), (json{{"messageCount", 5}, {"unreadMessageCount", 4}}));
  // A damaged stored entry counts as unread and breaks nothing.
  account["Inbox"].push_back("garbage");
  EXPECT_EQ(InboxMessages::Content(account), (json{{"messageCount", 6}, {"unreadMessageCount", 5}}));
  // Looking up a real message still works with the damaged entry in the list.
  EXPECT_EQ(InboxMessages::ReadMessage(account, {{"Id", ids[0]}})["Status"], true);
  // This account never had an Inbox, which reads as an empty list and not as an error.
  EXPECT_TRUE(InboxMessages::GetList(Account("b", {}), {{"page", 1}})["Items"].empty());
}

}  // namespace
