#include "server/detail/account_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "core/guid.h"
#include "platform/sign_in_proof.h"
#include "engine/json_reader.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::DateTime;

namespace {

std::string Text(const json& obj, const char* key) {
  if (!obj.is_object()) return "";
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

json Fail(const char* error) { return {{"Success", false}, {"Error", error}}; }
json Ok() { return {{"Success", true}, {"Error", ""}}; }

// "yyyy-MM-ddTHH:mm:ss" with an optional fraction and "Z"; UTC.
std::optional<DateTime> IsoDate(const std::string& text) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  char t = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &t, &h, &mi, &s) < 3) return std::nullopt;
  return DateTime::TryMake(y, mo, d, h, mi, s, 0, Velmo::Core::DateTimeKind::Utc);
}

}  // namespace

// --- Google Play ----------------------------------------------------------------------------------

json GooglePlayLinks::SignIn(const Accounts& accounts, json& account, const json& input) {
  const std::string email = Text(input, "Email"), userId = Text(input, "UserId");
  if (email.empty() || userId.empty()) return Fail("BadIdentity");
  const std::string self = Text(account, "AccountId");
  for (const auto& [id, other] : accounts) {
    if (id == self) continue;
    const auto link = other.find("GooglePlay");
    if (link != other.end() && link->is_object() && Text(*link, "Email") == email && Text(*link, "UserId") == userId)
      return Fail("LinkedToAnotherAccount");
  }
  account["GooglePlay"] = {{"Email", email}, {"UserId", userId}};
  return Ok();
}

json GooglePlayLinks::SignOut(json& account) {
  account.erase("GooglePlay");
  return Ok();
}

json GooglePlayLinks::FindAccount(const Accounts& accounts, const json& asking, const json& input,
                                  const std::string& signInKey, const IssueToken& issueToken,
                                  const ProfileOf& profileOf) {
  const std::string email = Text(input, "Email"), userId = Text(input, "UserId");
  if (email.empty() || userId.empty()) return {{"Exist", false}};
  const auto proof = input.find("Proof");
  if (proof == input.end() || !proof->is_string() ||
      !platform::SignInProof::Check(signInKey, email, userId, proof->get<std::string>()))
    return {{"Exist", false}, {"Error", "InvalidProof"}};
  for (const auto& [id, other] : accounts) {
    const auto link = other.find("GooglePlay");
    if (link == other.end() || !link->is_object() || Text(*link, "Email") != email || Text(*link, "UserId") != userId)
      continue;
    const bool owner = id == Text(asking, "AccountId");
    json profile = profileOf ? profileOf(other, owner) : json::object();
    profile["Owner"] = owner;
    return {{"Exist", true}, {"LoginToken", issueToken ? issueToken(id) : ""}, {"ProfileData", profile}};
  }
  return {{"Exist", false}};
}

json GooglePlayLinks::Content(const json& account) {
  const auto link = account.find("GooglePlay");
  if (link == account.end() || !link->is_object()) return {{"Exist", false}};
  return {{"Exist", true}, {"Email", Text(*link, "Email")}, {"UserId", Text(*link, "UserId")}};
}

// --- phone number ---------------------------------------------------------------------------------

bool PhoneNumbers::ValidNumber(const std::string& number) {
  const size_t start = !number.empty() && number[0] == '+' ? 1 : 0;
  const size_t digits = number.size() - start;
  return digits >= 6 && digits <= 15 &&
         std::all_of(number.begin() + static_cast<std::ptrdiff_t>(start), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

json PhoneNumbers::SetPhoneNumber(json& account, const json& input) {
  const std::string number = Text(input, "phoneNumber");
  if (!ValidNumber(number)) return Fail("InvalidPhoneNumber");
  account["PhoneNumber"] = {{"Number", number}, {"Verified", false}};
  codes_.erase(Text(account, "AccountId"));
  return Ok();
}

json PhoneNumbers::RequestVerifyCode(json& account, DateTime now) {
  const auto phone = account.find("PhoneNumber");
  if (phone == account.end() || !phone->is_object()) return Fail("NoPhoneNumber");
  if (phone->value("Verified", false)) return Fail("AlreadyVerified");
  std::uniform_int_distribution<int> digit(0, 9);
  std::string code;
  for (int i = 0; i < 5; ++i) code += static_cast<char>('0' + digit(random_));
  codes_[Text(account, "AccountId")] = {code, now.AddSeconds(options_.codeLifetimeSeconds), options_.maxAttempts};
  return Ok();
}

json PhoneNumbers::SetVerifyCode(json& account, const json& input, DateTime now) {
  const auto phone = account.find("PhoneNumber");
  if (phone == account.end() || !phone->is_object()) return Fail("NoPhoneNumber");
  const std::string id = Text(account, "AccountId");
  const auto it = codes_.find(id);
  if (it == codes_.end() || now > it->second.expires) {
    codes_.erase(id);
    return Fail("NoCode");
  }
  if (Text(input, "code") != it->second.code) {
    if (--it->second.attemptsLeft <= 0) codes_.erase(it);
    return Fail("WrongCode");
  }
  codes_.erase(it);
  (*phone)["Verified"] = true;
  return Ok();
}

json PhoneNumbers::RemovePhoneNumber(json& account) {
  account.erase("PhoneNumber");
  return Ok();
}

void PhoneNumbers::AddToContent(const json& account, json& content) {
  const auto phone = account.find("PhoneNumber");
  if (phone == account.end() || !phone->is_object()) return;
  content["phoneNumber"] = Text(*phone, "Number");
  content["isVerifyPhoneNumber"] = phone->value("Verified", false);
}

std::optional<std::string> PhoneNumbers::LastCode(const std::string& accountId) const {
  const auto it = codes_.find(accountId);
  if (it == codes_.end()) return std::nullopt;
  return it->second.code;
}

// --- gift codes -----------------------------------------------------------------------------------

GiftCodes::GiftCodes(const json& codes) {
  if (!codes.is_array()) return;
  for (const auto& c : codes) {
    const std::string code = Text(c, "Code");
    if (code.empty()) continue;
    Entry e;
    e.flexData = c.is_object() && c.contains("FlexData") && c["FlexData"].is_object() ? c["FlexData"] : json::object();
    if (const std::string expires = Text(c, "ExpireDateTime"); !expires.empty()) e.expires = IsoDate(expires);
    e.maxUses = c.is_object() ? std::max(0, c.value("MaxUses", 0)) : 0;
    codes_[code] = std::move(e);
  }
}

json GiftCodes::Use(const std::map<std::string, json>& accounts, json& account, const json& input, DateTime now) const {
  auto fail = [](const char* error) { return json{{"Status", "Faild"}, {"Error", error}}; };
  const std::string code = Text(input, "Code");
  const auto it = codes_.find(code);
  if (code.empty() || it == codes_.end()) return fail("UnValid");
  const Entry& entry = it->second;
  if (entry.expires && now >= *entry.expires) return fail("ExpiredTime");
  auto used = [&](const json& a) {
    const auto list = a.find("RedeemedCodes");
    return list != a.end() && list->is_array() && std::find(list->begin(), list->end(), json(code)) != list->end();
  };
  if (used(account)) return fail("Finished");
  if (entry.maxUses > 0) {
    int uses = 0;
    for (const auto& [id, other] : accounts) uses += used(other) ? 1 : 0;
    if (uses >= entry.maxUses) return fail("Finished");
  }
  if (!account["RedeemedCodes"].is_array()) account["RedeemedCodes"] = json::array();
  account["RedeemedCodes"].push_back(code);
  return {{"Status", "Success"}, {"FlexData", entry.flexData}};
}

// --- inbox ----------------------------------------------------------------------------------------

json InboxMessages::Add(json& account, const json& message, DateTime now) {
  json& inbox = account["Inbox"];
  if (!inbox.is_array()) inbox = json::array();
  const auto text = [&](const char* key) { return message.is_object() ? Text(message, key) : std::string(); };
  const std::string date = text("dateTime");
  const json flexData = message.is_object() ? message.value("flexData", json()) : json();
  json stored = {{"id", Velmo::Core::Guid::NewGuid().ToString()},
                 {"fromId", text("fromId")},
                 {"subject", text("subject")},
                 {"body", text("body")},
                 {"flexData", flexData.is_string()   ? flexData.get<std::string>()
                              : flexData.is_object() ? flexData.dump()
                                                     : "{}"},
                 {"dateTime", date.empty() ? now.ToRoundTripString() : date},
                 {"isRead", false}};
  inbox.push_back(stored);
  return stored;
}

json InboxMessages::GetList(const json& account, const json& input) {
  const auto number = [&](const char* key, int64_t def) {
    return input.is_object() && input.contains(key) && input[key].is_number_integer() ? input[key].get<int64_t>() : def;
  };
  const int64_t page = std::clamp<int64_t>(number("page", 1), 1, 1'000'000'000);
  const int64_t perPage = std::clamp<int64_t>(number("perPage", 20), 1, 100);
  json items = json::array();
  const auto it = account.find("Inbox");
  if (it != account.end() && it->is_array()) {
    const int64_t count = static_cast<int64_t>(it->size());
    // Newest first: the last stored is item 0.
    for (int64_t i = (page - 1) * perPage; i < std::min(count, page * perPage); ++i)
      items.push_back((*it)[count - 1 - i]);
  }
  return {{"Items", items}};
}

json InboxMessages::ReadMessage(json& account, const json& input) {
  const std::string id = Text(input, "Id");
  const auto it = account.find("Inbox");
  if (!id.empty() && it != account.end() && it->is_array())
    for (auto& m : *it)
      if (m.is_object() && Text(m, "id") == id) {
        m["isRead"] = true;
        return {{"Status", true}};
      }
  return {{"Status", false}, {"Error", "NotFoundMessage"}};
}

json InboxMessages::Content(const json& account) {
  int count = 0, unread = 0;
  const auto it = account.find("Inbox");
  if (it != account.end() && it->is_array())
    for (const auto& m : *it) {
      ++count;
      const auto read = m.is_object() ? m.find("isRead") : m.end();
      if (read == m.end() || !read->is_boolean() || !read->get<bool>()) ++unread;
    }
  return {{"messageCount", count}, {"unreadMessageCount", unread}};
}

namespace {

json* MessageById(json& account, const std::string& id) {
  const auto it = account.find("Inbox");
  if (id.empty() || it == account.end() || !it->is_array()) return nullptr;
  for (auto& m : *it)
    if (m.is_object() && Text(m, "id") == id) return &m;
  return nullptr;
}

json DataOf(const json& message) {
  const json data = engine::ReadJson(Text(message, "flexData"));
  return data.is_object() ? data : json::object();
}

}  // namespace

json InboxMessages::Get(const json& account, const json& input) {
  const std::string id = Text(input, "messageId");
  const auto it = account.find("Inbox");
  if (!id.empty() && it != account.end() && it->is_array())
    for (const auto& m : *it)
      if (m.is_object() && Text(m, "id") == id) return {{"Item", m}};
  return {{"Error", "NotFoundMessage"}};
}

json InboxMessages::Remove(json& account, const json& input) {
  const std::string id = Text(input, "Id");
  const auto it = account.find("Inbox");
  if (!id.empty() && it != account.end() && it->is_array())
    for (size_t i = 0; i < it->size(); ++i)
      if ((*it)[i].is_object() && Text((*it)[i], "id") == id) {
        it->erase(i);
        return {{"Status", true}};
      }
  return {{"Status", false}, {"Error", "NotFoundMessage"}};
}

json InboxMessages::Action(json& account, const json& input) {
  json* message = MessageById(account, Text(input, "Id"));
  if (!message) return {{"Data", nullptr}, {"Error", "NotFoundMessage"}};
  const std::string action = Text(input, "ActionName");
  if (action != "Done" && action != "Collect") return {{"Data", nullptr}, {"Error", "UnknownAction"}};
  json data = DataOf(*message);
  const bool wasDone = data.value("_meta_isDone", json(false)) == json(true);
  json output = json::object();
  if (action == "Collect") {
    if (Text(*message, "fromId") != kServer) {
      output = {{"granted", false}, {"error", "NotFromServer"}};
    } else if (wasDone) {
      output = {{"granted", false}, {"error", "AlreadyCollected"}};
    } else {
      const json gift = data.value("gift", json::object());
      output = {{"granted", true}, {"gift", gift.is_object() ? gift : json::object()}};
    }
  }
  data["_meta_isDone"] = true;
  (*message)["flexData"] = data.dump();
  return {{"Data", {{"outputFlexData", output}, {"updatedMessage", *message}}}};
}

json InboxMessages::FromPlayer(const std::string& senderId, const json& input) {
  json data = input.is_object() ? input.value("flexData", json::object()) : json::object();
  if (data.is_string()) data = engine::ReadJson(data.get<std::string>());
  if (!data.is_object()) data = json::object();
  data.erase("gift");
  for (auto it = data.begin(); it != data.end();)
    it = it.key().rfind("_meta_", 0) == 0 ? data.erase(it) : std::next(it);
  return {{"fromId", senderId},
          {"subject", Text(input, "subject")},
          {"body", Text(input, "body")},
          {"flexData", data.dump()}};
}

}  // namespace korvask::server
