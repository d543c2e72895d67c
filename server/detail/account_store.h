#pragma once
// The local backend's accounts: kept in memory for the handlers and in the backend's database,
// one row per account with its documents, resources, inbox messages, matches and login-token
// digests in tables of their own. Changes are written by WriteTouched inside the caller's
// transaction: only the accounts marked touched, and of those only the parts that differ from
// what was last written. Login tokens are kept only as their SHA-256. Not thread-safe: the
// backend uses it on its io thread.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "server/detail/backend_db.h"

namespace korvask::server {

// One account: {"AccountId", "UniqueId", "TokenHash", "Nickname", "Avatar" (text), "Language",
// "RateStars", "Limited", "SaveNumberId", "LastOffline", "AppliedChanges" (ids of the client's
// resource changes applied, newest last), "Versions", "Client", "Profile",
// "Resources": {name: {"Value", "TimeLife"}}, "Matches": [...]}.
using Account = nlohmann::json;

class AccountStore {
 public:
  explicit AccountStore(BackendDatabase& db) : db_(db) {}

  // Reads every account; false (with the reason) when the rows cannot be read.
  bool Load(std::string* error);
  // Takes the accounts of an older snapshot ({"NextUniqueId", "Accounts": [...]}); false when it
  // is not one. The accounts are touched, so the next write stores them.
  bool Import(const nlohmann::json& snapshot, std::string* error);

  // A new account with a fresh id, unique id and token; returns the token (in clear, once).
  std::string Create(Account** created = nullptr);
  Account* FindByToken(const std::string& token);
  // One more login token for an existing account (its earlier tokens stay valid; at most four
  // extra ones are kept); in clear, once. Empty for an unknown account.
  std::string IssueToken(const std::string& accountId);
  Account* FindById(const std::string& accountId);
  const std::map<std::string, Account>& All() const { return accounts_; }

  // The account may have changed: the next write compares it with what was written.
  void Touch(const std::string& accountId) { touched_.insert(accountId); }
  bool HasTouched() const { return !touched_.empty(); }
  // Writes what changed in the touched accounts (inside a transaction the caller holds).
  // Accounts touched after it are written by the next one, so the commit may finish later.
  bool WriteTouched(std::string* error);
  // After the caller's commit: what was written is now the stored state.
  void Committed();
  // After a failed transaction: the accounts written by it and those touched since go back to
  // their stored state (a new one that was never stored is dropped).
  bool RollBack(std::string* error);

  static std::string HashToken(const std::string& token);

 private:
  // An account's parts as last written, as JSON text.
  struct Parts {
    std::string main, tokens, client, profile, resources, inbox, matches;
    bool operator==(const Parts&) const = default;
  };
  static Parts Split(const Account& account);
  bool WritePart(const std::string& id, const Account& account, const Parts& now, const Parts* before,
                 std::string* error);
  bool LoadWhere(const std::string* onlyId, std::string* error);
  void IndexTokens();

  BackendDatabase& db_;
  std::map<std::string, Account> accounts_;  // by AccountId
  std::map<std::string, std::string> byToken_;  // token digest -> AccountId
  std::map<std::string, Parts> written_;
  std::map<std::string, Parts> staged_;
  std::set<std::string> touched_;
  std::set<std::string> writing_;  // written by the transaction under way
  uint64_t nextUnique_ = 100000;
  uint64_t writtenUnique_ = 0;
  uint64_t stagedUnique_ = 0;  // the next unique id the transaction under way stores
};

}  // namespace korvask::server
