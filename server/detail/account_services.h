#pragma once
// Small account services of the local backend, each a request's answer computed on the stored
// account (a JSON object of the account store): the Google Play link, the phone number with its
// verification code, gift codes, and what the login content says of them.
// Not thread-safe: used on the backend's io thread.
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

namespace korvask::server {

// "GooglePlay.SignIn", "GooglePlay.SignOut", "GooglePlay.FindAccount". An identity (e-mail and
// user id) links to at most one account; an account holds at most one identity, in
// account["GooglePlay"] = {"Email", "UserId"}.
class GooglePlayLinks {
 public:
  using Accounts = std::map<std::string, nlohmann::json>;
  // Makes a fresh login token for the account (the store keeps only its digest).
  using IssueToken = std::function<std::string(const std::string& accountId)>;
  using ProfileOf = std::function<nlohmann::json(const nlohmann::json& account, bool owner)>;

  static nlohmann::json SignIn(const Accounts& accounts, nlohmann::json& account, const nlohmann::json& input);
  static nlohmann::json SignOut(nlohmann::json& account);
  // {"Exist": false} or {"Exist": true, "LoginToken", "ProfileData": {..., "Owner"}}. The input's
  // "Proof" must be the sign-in service's proof of the identity under `signInKey`; without it the
  // reply is {"Exist": false, "Error": "InvalidProof"} and no token is made.
  static nlohmann::json FindAccount(const Accounts& accounts, const nlohmann::json& asking, const nlohmann::json& input,
                                    const std::string& signInKey, const IssueToken& issueToken,
                                    const ProfileOf& profileOf);
  // The content's "GooglePlay": {"Exist", "Email", "UserId"} ({"Exist": false} when unlinked).
  static nlohmann::json Content(const nlohmann::json& account);
};

// "PhoneNumber.SetPhoneNumber", "PhoneNumber.VerifyRequestCode", "PhoneNumber.SetVerifyCode",
// "PhoneNumber.RemovePhoneNumber". Replies are {"Success", "Error"}. A code lives
// `codeLifetime` and allows `maxAttempts` wrong tries.
class PhoneNumbers {
 public:
  struct Options {
    double codeLifetimeSeconds = 300;
    int maxAttempts = 5;
  };
  explicit PhoneNumbers(Options options) : options_(options) {}
  PhoneNumbers() : PhoneNumbers(Options{}) {}

  nlohmann::json SetPhoneNumber(nlohmann::json& account, const nlohmann::json& input);
  nlohmann::json RequestVerifyCode(nlohmann::json& account, Velmo::Core::DateTime now);
  nlohmann::json SetVerifyCode(nlohmann::json& account, const nlohmann::json& input, Velmo::Core::DateTime now);
  static nlohmann::json RemovePhoneNumber(nlohmann::json& account);
  // Adds "phoneNumber" and "isVerifyPhoneNumber" to the content when the account has a number.
  static void AddToContent(const nlohmann::json& account, nlohmann::json& content);
  // The code last sent to the account (no text messages leave this server; tests read it here).
  std::optional<std::string> LastCode(const std::string& accountId) const;
  static bool ValidNumber(const std::string& number);

 private:
  struct Code {
    std::string code;
    Velmo::Core::DateTime expires;
    int attemptsLeft = 0;
  };
  Options options_;
  std::map<std::string, Code> codes_;  // by account id
  std::mt19937 random_{std::random_device{}()};
};

// "Redeem.Use": the catalog's "RedeemCodes" [{"Code", "FlexData", "ExpireDateTime" (ISO,
// optional), "MaxUses" (optional, 0: unlimited)}]. Each account may use a code once; the uses
// are kept in account["RedeemedCodes"].
class GiftCodes {
 public:
  explicit GiftCodes(const nlohmann::json& codes);
  // {"Status": "Success", "FlexData": {...}} or {"Status": "Faild", "Error": "UnValid" | "Finished"
  // | "ExpiredTime"}.
  nlohmann::json Use(const std::map<std::string, nlohmann::json>& accounts, nlohmann::json& account,
                     const nlohmann::json& input, Velmo::Core::DateTime now) const;

 private:
  struct Entry {
    nlohmann::json flexData;
    std::optional<Velmo::Core::DateTime> expires;
    int maxUses = 0;
  };
  std::map<std::string, Entry> codes_;
};

// "Inbox.GetList" and "Inbox.ReadMessage" over account["Inbox"], the account's messages in the
// order they came: {"id" (the server's own), "fromId", "subject", "body", "flexData" (JSON text),
// "dateTime" (ISO), "isRead"}.
class InboxMessages {
 public:
  // Stores a message for the account under a new id and returns it as stored. The text fields
  // come from `message`; "dateTime" too when it is a text, else `now`.
  static nlohmann::json Add(nlohmann::json& account, const nlohmann::json& message, Velmo::Core::DateTime now);
  // {"Items": [...]}: page `page` (from 1) of `perPage` messages (1 to 100), newest first.
  static nlohmann::json GetList(const nlohmann::json& account, const nlohmann::json& input);
  // {"Status": true} once the message is marked read; {"Status": false, "Error"} for an unknown id.
  static nlohmann::json ReadMessage(nlohmann::json& account, const nlohmann::json& input);
  // The content's "Inbox": {"messageCount", "unreadMessageCount"}.
  static nlohmann::json Content(const nlohmann::json& account);
  // "Inbox.Get" {"messageId"}: {"Item": the message}, or {"Error"} without "Item".
  static nlohmann::json Get(const nlohmann::json& account, const nlohmann::json& input);
  // "Inbox.Remove" {"Id"}: {"Status": true} once removed, {"Status": false, "Error"} otherwise.
  static nlohmann::json Remove(nlohmann::json& account, const nlohmann::json& input);
  // "Inbox.ActionMessage" {"Id", "ActionName"}: {"Data": {"outputFlexData", "updatedMessage"}},
  // or {"Data": null, "Error"} for an unknown message or action. "Done" sets the message's done
  // mark ("_meta_isDone" of its data); "Collect" does too and, only for a message the server
  // sent whose mark was not yet set, answers {"granted": true, "gift"} (else {"granted": false,
  // "error"}). The caller grants what "gift" holds.
  static nlohmann::json Action(nlohmann::json& account, const nlohmann::json& input);
  // A player's message to another player: its data loses the keys only the server may set
  // ("gift" and the "_meta_" marks). Mail from the server has "fromId" "SERVER".
  static nlohmann::json FromPlayer(const std::string& senderId, const nlohmann::json& input);
  static constexpr const char* kServer = "SERVER";
};

}  // namespace korvask::server
