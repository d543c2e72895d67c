/*
 * Runs one-against-one races offered in a club's chat. An offer is posted as a chat line and kept
 * in offers_ under that line's id, with the offerer's reply held back. Accept takes it out, hands
 * both players to the match maker and moves the line to racing_ under the session id, where Tick
 * polls for the result; offers that end otherwise go through End. The line's MetaData text is
 * written anew from meta at each change, so meta is the copy to edit.
 */
#include "server/detail/friendly_races.h"

#include <algorithm>

#include "server/detail/json_text.h"

namespace korvask::server {

using nlohmann::json;
using detail::Characters;
using detail::Text;

namespace {

// An optional object member: {} when missing or null, none when of another type or too big.
std::optional<json> Tree(const json& obj, const char* key, size_t maxBytes) {
  const auto it = obj.is_object() ? obj.find(key) : obj.end();
  if (!obj.is_object() || it == obj.end() || it->is_null()) return json::object();
  if (!it->is_object() || it->dump().size() > maxBytes) return std::nullopt;
  return *it;
}

}  // namespace

FriendlyRaces::FriendlyRaces(FriendlyRaceOptions options, Context context)
    : options_(options), context_(std::move(context)) {}

json FriendlyRaces::Failure(const std::string& error) { return {{"Status", "Faild"}, {"error", error}}; }

json FriendlyRaces::Member(const json& account, const json& input) const {
  // Flattens each resource to its bare number: {"Coin": {"Value": 50}} becomes {"Coin": 50}, and
  // one that is not an object counts as 0.
  json resources = json::object();
  if (account.contains("Resources") && account["Resources"].is_object())
    for (const auto& [name, r] : account["Resources"].items())
      resources[name] = r.is_object() ? r.value("Value", 0.0) : 0.0;
  return {{"Nickname", account.value("Nickname", "")},
          {"Avatar", account.value("Avatar", "{}")},
          {"AccountId", account.value("AccountId", "")},
          {"FlexData", input},
          {"Resource", resources}};
}

void FriendlyRaces::Offer(const json& account, const json& input, Reply reply, Clock::time_point now) {
  const std::string accountId = account.value("AccountId", "");
  const auto clanId = context_.clubOf(accountId);
  if (!clanId) return reply(Failure("NoClan"));
  const std::string matchName = Text(input, "MatchName");
  const std::string tag = Text(input, "Type");
  if (matchName.empty() || Characters(matchName) > options_.maxNameLength || Characters(tag) > options_.maxNameLength)
    return reply(Failure("BadMatchName"));
  const auto matchInput = Tree(input, "MatchInputFlexData", options_.maxInputBytes);
  const auto messageData = Tree(input, "MessageFlexData", options_.maxInputBytes);
  if (!matchInput || !messageData) return reply(Failure("BadFlexData"));

  // One open offer per member: a new one replaces the last.
  for (auto it = offers_.begin(); it != offers_.end(); ++it)
    if (it->second.accountId == accountId) {
      // Reached only after the checks above, so a request they refuse leaves the earlier offer
      // open. End erases the entry and invalidates the iterator, hence the break.
      End(it, "Replaced");
      break;
    }

  // Drawn now rather than on acceptance, so the seed and scene in the posted line are the ones
  // Accept later passes to FormNow.
  const auto [seed, scene] = context_.matches->DrawRace();
  json meta = {{"MatchConfig", {{"Name", matchName}, {"Teams", 2}, {"TeamMembers", 1}, {"NetworkMode", 2}}},
               {"Members", json::array({{{"AccountId", accountId}, {"MatchInputFlexData", *matchInput}}})},
               {"SessionId", ""},
               {"Status", "InMatching"},
               {"Result", nullptr},
               {"Seed", seed},
               {"Scene", scene}};
  json line = context_.post(*clanId, {{"SysMessageType", "MatchRequest"},
                                      {"FromUser", accountId},
                                      {"Nickname", account.value("Nickname", "")},
                                      {"Type", tag},
                                      {"Message", ""},
                                      {"FlexData", messageData->dump()},
                                      {"MetaData", meta.dump()}});
  if (!line.is_object()) return reply(Failure("NoClan"));
  Pending offer;
  offer.accountId = accountId;
  offer.clanId = *clanId;
  offer.matchName = matchName;
  offer.line = line;
  offer.meta = std::move(meta);
  // The reply is stored, not called: the offerer gets no answer until the offer is accepted or
  // ended.
  offer.entrant = {accountId, Member(account, *matchInput), std::move(reply)};
  offer.seed = seed;
  offer.scene = scene;
  offer.since = now;
  offers_[Text(line, "Id")] = std::move(offer);
}

void FriendlyRaces::Accept(const json& account, const json& input, Reply reply, Clock::time_point now) {
  const std::string accountId = account.value("AccountId", "");
  const auto it = offers_.find(Text(input, "MessageId"));
  if (it == offers_.end()) return reply(Failure("NotFoundRequest"));
  Pending& offer = it->second;
  // Tick may not have run since the offer expired, so its age is checked here too. End answers the
  // offerer and erases the entry, after which the offer reference must not be used.
  if (now - offer.since >= options_.wait) {
    End(it, "TimeOut");
    return reply(Failure("TimeOut"));
  }
  if (offer.accountId == accountId) return reply(Failure("OwnRequest"));
  if (context_.clubOf(accountId) != offer.clanId) return reply(Failure("NotInClan"));
  const auto matchInput = Tree(input, "MatchInputFlexData", options_.maxInputBytes);
  if (!matchInput) return reply(Failure("BadFlexData"));

  // Taken out of the map before the match is formed, so a second acceptance of the same line finds
  // nothing.
  Pending taken = std::move(offer);
  offers_.erase(it);
  std::string sessionId;
  // Captures the local sessionId by reference, so FormNow has to call this reply before it
  // returns. The id stays empty when the result has no GameSession, and the race is then not
  // followed.
  MatchMaker::Entrant accepting{accountId, Member(account, *matchInput), [&sessionId, reply](const json& result) {
                                  if (result.contains("GameSession")) sessionId = result["GameSession"].value("Id", "");
                                  reply(result);
                                }};
  std::vector<MatchMaker::Entrant> entrants;
  entrants.push_back(std::move(taken.entrant));
  entrants.push_back(std::move(accepting));
  context_.matches->FormNow(taken.matchName, std::move(entrants), taken.seed, taken.scene);

  taken.meta["Status"] = "InGame";
  taken.meta["SessionId"] = sessionId;
  taken.meta["Members"].push_back({{"AccountId", accountId}, {"MatchInputFlexData", *matchInput}});
  taken.line["MetaData"] = taken.meta.dump();
  context_.update(taken.clanId, taken.line);
  if (!sessionId.empty() && context_.finishResult)
    racing_[sessionId] = Race{taken.clanId, std::move(taken.line), std::move(taken.meta), now};
}

// Searches open offers only, so an accepted race can no longer be cancelled. The offerer's held
// reply gets "Cancelled" through End, apart from the result returned here.
json FriendlyRaces::Cancel(const std::string& accountId) {
  for (auto it = offers_.begin(); it != offers_.end(); ++it)
    if (it->second.accountId == accountId) {
      End(it, "Cancelled");
      return {{"Data", {{"Success", true}}}};
    }
  return {{"Data", {{"Success", false}, {"Error", "NotFoundRequest"}}}};
}

void FriendlyRaces::Drop(const std::string& accountId) {
  for (auto it = offers_.begin(); it != offers_.end(); ++it)
    if (it->second.accountId == accountId) return End(it, "Cancelled");
}

void FriendlyRaces::Tick(Clock::time_point now) {
  for (auto it = offers_.begin(); it != offers_.end();) {
    // Fetched first because End erases the current entry; a map's other iterators stay valid.
    auto next = std::next(it);
    if (now - it->second.since >= options_.wait) End(it, "TimeOut");
    it = next;
  }
  for (auto it = racing_.begin(); it != racing_.end();) {
    // An object is the final result, no value drops the race at once, and any other value means
    // waiting on until raceWait has passed since acceptance. A dropped race leaves its chat line
    // as it was.
    const auto result = context_.finishResult ? context_.finishResult(it->first) : std::nullopt;
    if (result && result->is_object()) {
      Race& race = it->second;
      race.meta["Status"] = "Result";
      race.meta["Result"] = *result;
      race.line["MetaData"] = race.meta.dump();
      context_.update(race.clanId, race.line);
      it = racing_.erase(it);
    } else if (!result || now - it->second.since >= options_.raceWait) {
      it = racing_.erase(it);
    } else {
      ++it;
    }
  }
}

void FriendlyRaces::End(std::map<std::string, Pending>::iterator it, const std::string& error) {
  // Moved out and erased before update and reply run, so code they call back into no longer meets
  // this offer. The line gets the status "TimeOut" whatever the cause; only the reply carries the
  // specific error.
  Pending offer = std::move(it->second);
  offers_.erase(it);
  offer.meta["Status"] = "TimeOut";
  offer.line["MetaData"] = offer.meta.dump();
  context_.update(offer.clanId, offer.line);
  if (offer.entrant.reply) offer.entrant.reply(Failure(error));
}

}  // namespace korvask::server
