#include "server/detail/account_store.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "core/date_time.h"
#include "core/force_fix_util.h"
#include "engine/hex.h"

namespace korvask::server {
namespace {

std::string Hex(const unsigned char* data, size_t n) { return engine::hex::FromBytes(std::span(data, n)); }

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no randomness for account ids");
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

bool WriteAtomically(const std::filesystem::path& target, const std::string& text, std::string* error) {
  static std::atomic<uint64_t> counter{0};
  std::filesystem::path temp = target;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create " + temp.string();
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (synced) std::filesystem::rename(temp, target, ec);
  if (!synced || ec) {
    std::filesystem::remove(temp, ec);
    if (error) *error = "cannot replace " + target.string();
    return false;
  }
  return true;
}

}  // namespace

std::string AccountStore::HashToken(const std::string& token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  return Hex(digest, sizeof digest);
}

AccountStore::AccountStore(std::filesystem::path folder, std::string* error)
    : folder_(std::move(folder)), path_(folder_ / "accounts.json") {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto snapshot = nlohmann::json::parse(text, nullptr, false);
  const auto list = snapshot.is_object() ? snapshot.find("Accounts") : snapshot.end();
  if (list == snapshot.end() || !list->is_array()) {
    std::filesystem::path aside = path_;
    aside += ".damaged";
    std::filesystem::copy_file(path_, aside, std::filesystem::copy_options::overwrite_existing, ec);
    if (error) *error = "the accounts snapshot is damaged; it was kept as " + aside.string();
    return;
  }
  for (const auto& account : *list) {
    if (!account.is_object() || !account.contains("AccountId") || !account["AccountId"].is_string()) continue;
    accounts_[account["AccountId"].get<std::string>()] = account;
  }
  nextUnique_ = snapshot.value("NextUniqueId", nextUnique_);
}

std::string AccountStore::Create(Account** created) {
  const std::string token = RandomHex(24);
  std::string id;
  do {
    id = "A" + RandomHex(8);
  } while (accounts_.count(id));
  Account account = {
      {"AccountId", id},
      {"UniqueId", std::to_string(nextUnique_++)},
      {"TokenHash", HashToken(token)},
      {"Nickname", "Player" + std::to_string(nextUnique_ - 1)},
      {"Avatar", "{}"},
      {"Language", "Farsi"},
      {"RateStars", -1},
      {"Limited", false},
      {"SaveNumberId", 0},
      {"LastOffline", nullptr},
      {"Versions", nlohmann::json::object()},
      {"Client", nlohmann::json::object()},
      {"Profile", nlohmann::json::object()},
      {"Resources", nlohmann::json::object()},
      {"Matches", nlohmann::json::array()},
      {"RegisterDateTime", Velmo::Core::ForceFixUtil::DateTimeToString(Velmo::Core::DateTime::UtcNow())},
  };
  auto& stored = accounts_[id] = std::move(account);
  if (created) *created = &stored;
  return token;
}

Account* AccountStore::FindByToken(const std::string& token) {
  if (token.empty()) return nullptr;
  const std::string hash = HashToken(token);
  for (auto& [id, account] : accounts_) {
    if (account.value("TokenHash", "") == hash) return &account;
    const auto more = account.find("MoreTokenHashes");
    if (more != account.end() && more->is_array() && std::find(more->begin(), more->end(), hash) != more->end())
      return &account;
  }
  return nullptr;
}

std::string AccountStore::IssueToken(const std::string& accountId) {
  Account* account = FindById(accountId);
  if (!account) return "";
  const std::string token = RandomHex(24);
  auto& more = (*account)["MoreTokenHashes"];
  if (!more.is_array()) more = nlohmann::json::array();
  more.push_back(HashToken(token));
  // A few devices at most; the oldest extra token goes first.
  while (more.size() > 4) more.erase(more.begin());
  return token;
}

Account* AccountStore::FindById(const std::string& accountId) {
  const auto it = accounts_.find(accountId);
  return it == accounts_.end() ? nullptr : &it->second;
}

bool AccountStore::Save(std::string* error) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [id, account] : accounts_) list.push_back(account);
  const nlohmann::json snapshot = {{"NextUniqueId", nextUnique_}, {"Accounts", std::move(list)}};
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  return WriteAtomically(path_, snapshot.dump(1), error);
}

}  // namespace korvask::server
