#pragma once
// The local backend's accounts, kept in memory and in one JSON snapshot in its data folder
// ("accounts.json"), written to a new file and renamed into place so a crash mid-write keeps the
// last good snapshot. Login tokens are kept only as their SHA-256. Not thread-safe: the backend
// uses it on its io thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvask::server {

// One account: {"AccountId", "UniqueId", "TokenHash", "Nickname", "Avatar" (text), "Language",
// "RateStars", "Limited", "SaveNumberId", "LastOffline", "Versions", "Client", "Profile",
// "Resources": {name: {"Value", "TimeLife"}}, "Matches": [...]}.
using Account = nlohmann::json;

class AccountStore {
 public:
  // Reads the snapshot in `folder` (none yet: no accounts). A damaged snapshot is kept aside as
  // "accounts.json.damaged" and the store starts empty; the error is returned through `error`.
  explicit AccountStore(std::filesystem::path folder, std::string* error = nullptr);

  // A new account with a fresh id, unique id and token; returns the token (in clear, once).
  std::string Create(Account** created = nullptr);
  Account* FindByToken(const std::string& token);
  // One more login token for an existing account (its earlier tokens stay valid; at most four
  // extra ones are kept); in clear, once. Empty for an unknown account.
  std::string IssueToken(const std::string& accountId);
  Account* FindById(const std::string& accountId);
  const std::map<std::string, Account>& All() const { return accounts_; }

  // Writes the snapshot now; false (with the reason) when it cannot.
  bool Save(std::string* error = nullptr);

  static std::string HashToken(const std::string& token);
  const std::filesystem::path& SnapshotPath() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::map<std::string, Account> accounts_;  // by AccountId
  uint64_t nextUnique_ = 100000;
};

}  // namespace korvask::server
