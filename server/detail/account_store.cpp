#include "server/detail/account_store.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "core/date_time.h"
#include "core/force_fix_util.h"
#include "engine/hex.h"
#include "engine/json_reader.h"

namespace korvask::server {

using nlohmann::json;

namespace {

std::string Hex(const unsigned char* data, size_t n) { return engine::hex::FromBytes(std::span(data, n)); }

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no randomness for account ids");
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

// The parts kept in tables of their own; the rest of an account is its main row.
constexpr const char* kPartKeys[] = {"TokenHash", "MoreTokenHashes", "Client", "Profile",
                                     "Resources", "Inbox",           "Matches"};

// A part as text; a missing or empty part is "" (both read back as empty).
std::string PartText(const Account& account, const char* key) {
  const auto it = account.find(key);
  if (it == account.end() || it->is_null() || ((it->is_array() || it->is_object()) && it->empty())) return "";
  return it->dump();
}

}  // namespace

std::string AccountStore::HashToken(const std::string& token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  return Hex(digest, sizeof digest);
}

AccountStore::Parts AccountStore::Split(const Account& account) {
  Parts p;
  json main = account;
  for (const char* key : kPartKeys) main.erase(key);
  p.main = main.dump();
  json tokens = json::array();
  tokens.push_back(account.value("TokenHash", ""));
  if (const auto more = account.find("MoreTokenHashes"); more != account.end() && more->is_array())
    for (const auto& h : *more) tokens.push_back(h);
  p.tokens = tokens.dump();
  p.client = PartText(account, "Client");
  p.profile = PartText(account, "Profile");
  p.resources = PartText(account, "Resources");
  p.inbox = PartText(account, "Inbox");
  p.matches = PartText(account, "Matches");
  return p;
}

bool AccountStore::Load(std::string* error) {
  accounts_.clear();
  written_.clear();
  if (!LoadWhere(nullptr, error)) return false;
  std::string why;
  if (const auto next = db_.Meta("NextUniqueId", &why)) {
    try {
      nextUnique_ = std::stoull(*next);
    } catch (const std::exception&) {
      if (error) *error = db_.path().string() + ": the next unique id is damaged";
      return false;
    }
  } else if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  writtenUnique_ = nextUnique_;
  IndexTokens();
  return true;
}

bool AccountStore::LoadWhere(const std::string* onlyId, std::string* error) {
  const auto fail = [&](const std::string& what) {
    if (error) *error = db_.Error(what);
    return false;
  };
  const auto query = [&](const std::string& text, const char* idColumn) {
    auto& s = db_.Cached(text + (onlyId ? std::string(" WHERE ") + idColumn + " = ?1" : std::string()) +
                         (std::string(idColumn) == "id" ? "" : " ORDER BY account_id, seq"));
    if (onlyId) s.Bind(1, *onlyId);
    return &s;
  };
  std::map<std::string, Account> loaded;
  {
    auto* s = query("SELECT id, data FROM accounts", "id");
    while (s->Step()) {
      json data = engine::ReadJson(s->Text(1));
      if (!data.is_object()) return fail("the account " + s->Text(0) + " is damaged");
      data["AccountId"] = s->Text(0);
      data["Client"] = json::object();
      data["Profile"] = json::object();
      data["Resources"] = json::object();
      data["Matches"] = json::array();
      loaded[s->Text(0)] = std::move(data);
    }
    if (s->Failed()) return fail("cannot read the accounts");
  }
  const auto each = [&](const std::string& text, auto&& take) {
    auto* s = query(text, "account_id");
    while (s->Step()) {
      const auto it = loaded.find(s->Text(0));
      if (it != loaded.end() && !take(it->second, *s)) return false;
    }
    return !s->Failed();
  };
  bool damaged = false;
  const auto parsed = [&](const std::string& text) {
    json value = engine::ReadJson(text);
    if (value.is_discarded()) damaged = true;
    return value;
  };
  const bool ok =
      each("SELECT account_id, hash, seq FROM login_tokens",
           [](Account& a, sql::Statement& s) {
             if (s.Int(2) == 0) {
               a["TokenHash"] = s.Text(1);
             } else {
               a["MoreTokenHashes"].push_back(s.Text(1));
             }
             return true;
           }) &&
      // documents have no seq: order by the key
      each("SELECT account_id, domain, data, 0 AS seq FROM documents",
           [&](Account& a, sql::Statement& s) {
             a[s.Text(1)] = parsed(s.Text(2));
             return !damaged;
           }) &&
      each("SELECT account_id, name, value, time_life, 0 AS seq FROM resources",
           [](Account& a, sql::Statement& s) {
             a["Resources"][s.Text(1)] = {{"Value", s.Real(2)}, {"TimeLife", s.Int(3)}};
             return true;
           }) &&
      each("SELECT account_id, seq, data FROM inbox",
           [&](Account& a, sql::Statement& s) {
             a["Inbox"].push_back(parsed(s.Text(2)));
             return !damaged;
           }) &&
      each("SELECT account_id, seq, data FROM matches", [&](Account& a, sql::Statement& s) {
        a["Matches"].push_back(parsed(s.Text(2)));
        return !damaged;
      });
  if (!ok) return fail(damaged ? "an account's rows are damaged" : "cannot read the accounts");
  for (auto& [id, account] : loaded) {
    written_[id] = Split(account);
    accounts_[id] = std::move(account);
  }
  return true;
}

bool AccountStore::Import(const json& snapshot, std::string* error) {
  const auto list = snapshot.is_object() ? snapshot.find("Accounts") : snapshot.end();
  if (list == snapshot.end() || !list->is_array()) {
    if (error) *error = "not an accounts snapshot";
    return false;
  }
  for (const auto& account : *list) {
    if (!account.is_object() || !account.contains("AccountId") || !account["AccountId"].is_string()) continue;
    const std::string id = account["AccountId"];
    accounts_[id] = account;
    touched_.insert(id);
  }
  const auto next = snapshot.find("NextUniqueId");
  if (next != snapshot.end() && next->is_number_unsigned()) nextUnique_ = std::max(nextUnique_, next->get<uint64_t>());
  IndexTokens();
  return true;
}

void AccountStore::IndexTokens() {
  byToken_.clear();
  for (const auto& [id, account] : accounts_) {
    const auto main = account.find("TokenHash");
    if (main != account.end() && main->is_string()) byToken_[main->get<std::string>()] = id;
    const auto more = account.find("MoreTokenHashes");
    if (more != account.end() && more->is_array())
      for (const auto& h : *more)
        if (h.is_string()) byToken_[h.get<std::string>()] = id;
  }
}

std::string AccountStore::Create(Account** created) {
  const std::string token = RandomHex(24);
  std::string id;
  do {
    id = "A" + RandomHex(8);
  } while (accounts_.count(id));
  const std::string hash = HashToken(token);
  Account account = {
      {"AccountId", id},
      {"UniqueId", std::to_string(nextUnique_++)},
      {"TokenHash", hash},
      {"Nickname", "Player" + std::to_string(nextUnique_ - 1)},
      {"Avatar", "{}"},
      {"Language", "Farsi"},
      {"RateStars", -1},
      {"Limited", false},
      {"SaveNumberId", 0},
      {"LastOffline", nullptr},
      {"Versions", json::object()},
      {"Client", json::object()},
      {"Profile", json::object()},
      {"Resources", json::object()},
      {"Matches", json::array()},
      {"RegisterDateTime", Velmo::Core::ForceFixUtil::DateTimeToString(Velmo::Core::DateTime::UtcNow())},
  };
  auto& stored = accounts_[id] = std::move(account);
  byToken_[hash] = id;
  touched_.insert(id);
  if (created) *created = &stored;
  return token;
}

Account* AccountStore::FindByToken(const std::string& token) {
  if (token.empty()) return nullptr;
  const auto it = byToken_.find(HashToken(token));
  return it == byToken_.end() ? nullptr : FindById(it->second);
}

std::string AccountStore::IssueToken(const std::string& accountId) {
  Account* account = FindById(accountId);
  if (!account) return "";
  const std::string token = RandomHex(24);
  auto& more = (*account)["MoreTokenHashes"];
  if (!more.is_array()) more = json::array();
  const std::string hash = HashToken(token);
  more.push_back(hash);
  byToken_[hash] = accountId;
  // A few devices at most; the oldest extra token goes first and stops logging in.
  while (more.size() > 4) {
    if (more.front().is_string()) {
      const auto it = byToken_.find(more.front().get<std::string>());
      if (it != byToken_.end() && it->second == accountId) byToken_.erase(it);
    }
    more.erase(more.begin());
  }
  touched_.insert(accountId);
  return token;
}

Account* AccountStore::FindById(const std::string& accountId) {
  const auto it = accounts_.find(accountId);
  return it == accounts_.end() ? nullptr : &it->second;
}

bool AccountStore::WritePart(const std::string& id, const Account& account, const Parts& now, const Parts* before,
                             std::string* error) {
  const auto fail = [&](const std::string& what) {
    if (error) *error = db_.Error("cannot write " + what + " of the account " + id);
    return false;
  };
  const auto changed = [&](std::string Parts::*part) { return !before || now.*part != before->*part; };
  if (changed(&Parts::main) &&
      !db_.Cached("INSERT INTO accounts(id, unique_id, data) VALUES(?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET "
                  "unique_id = excluded.unique_id, data = excluded.data")
           .Bind(1, id)
           .Bind(2, account.value("UniqueId", ""))
           .Bind(3, now.main)
           .Run())
    return fail("the main row");
  // A list part: its rows are replaced as a whole.
  const auto rows = [&](const char* table, std::string Parts::*part, auto&& insert) {
    if (!changed(part)) return true;
    if (!db_.Cached(std::string("DELETE FROM ") + table + " WHERE account_id = ?1").Bind(1, id).Run()) return false;
    return insert();
  };
  const bool ok =
      rows("login_tokens", &Parts::tokens,
           [&] {
             const json tokens = json::parse(now.tokens);
             auto& s = db_.Cached("INSERT OR REPLACE INTO login_tokens(hash, account_id, seq) VALUES(?1, ?2, ?3)");
             for (size_t i = 0; i < tokens.size(); ++i) {
               if (!tokens[i].is_string() || tokens[i].get<std::string>().empty()) continue;
               if (!s.Bind(1, tokens[i].get<std::string>()).Bind(2, id).Bind(3, static_cast<int64_t>(i)).Run())
                 return false;
             }
             return true;
           }) &&
      [&] {
        for (const auto& [domain, part] : {std::pair{"Client", &Parts::client}, std::pair{"Profile", &Parts::profile}}) {
          if (!changed(part)) continue;
          auto& s = (now.*part).empty()
                        ? db_.Cached("DELETE FROM documents WHERE account_id = ?1 AND domain = ?2")
                        : db_.Cached("INSERT INTO documents(account_id, domain, data) VALUES(?1, ?2, ?3) ON "
                                     "CONFLICT(account_id, domain) DO UPDATE SET data = excluded.data");
          s.Bind(1, id).Bind(2, std::string(domain));
          if (!(now.*part).empty()) s.Bind(3, now.*part);
          if (!s.Run()) return false;
        }
        return true;
      }() &&
      rows("resources", &Parts::resources,
           [&] {
             const auto it = account.find("Resources");
             if (it == account.end() || !it->is_object()) return true;
             auto& s =
                 db_.Cached("INSERT INTO resources(account_id, name, value, time_life) VALUES(?1, ?2, ?3, ?4)");
             for (const auto& [name, r] : it->items()) {
               const double value = r.is_object() && r.contains("Value") && r["Value"].is_number()
                                        ? r["Value"].get<double>()
                                        : (r.is_number() ? r.get<double>() : 0.0);
               const int64_t life = r.is_object() && r.contains("TimeLife") && r["TimeLife"].is_number_integer()
                                        ? r["TimeLife"].get<int64_t>()
                                        : 0;
               if (!s.Bind(1, id).Bind(2, name).Bind(3, value).Bind(4, life).Run()) return false;
             }
             return true;
           }) &&
      [&] {
        for (const auto& [table, key, part] : {std::tuple{"inbox", "Inbox", &Parts::inbox},
                                               std::tuple{"matches", "Matches", &Parts::matches}}) {
          const bool done = rows(table, part, [&, table = table, key = key] {
            const auto it = account.find(key);
            if (it == account.end() || !it->is_array()) return true;
            auto& s = db_.Cached(std::string("INSERT INTO ") + table + "(account_id, seq, data) VALUES(?1, ?2, ?3)");
            for (size_t i = 0; i < it->size(); ++i)
              if (!s.Bind(1, id).Bind(2, static_cast<int64_t>(i)).Bind(3, (*it)[i].dump()).Run()) return false;
            return true;
          });
          if (!done) return false;
        }
        return true;
      }();
  return ok || fail("the rows");
}

bool AccountStore::WriteTouched(std::string* error) {
  staged_.clear();
  // Touches from here on belong to the next write.
  writing_.insert(touched_.begin(), touched_.end());
  touched_.clear();
  stagedUnique_ = nextUnique_;
  for (const auto& id : writing_) {
    const auto it = accounts_.find(id);
    if (it == accounts_.end()) continue;
    Parts now = Split(it->second);
    const auto before = written_.find(id);
    const Parts* last = before == written_.end() ? nullptr : &before->second;
    if (last && *last == now) continue;
    if (!WritePart(id, it->second, now, last, error)) return false;
    staged_[id] = std::move(now);
  }
  if (stagedUnique_ != writtenUnique_ && !db_.SetMeta("NextUniqueId", std::to_string(stagedUnique_), error))
    return false;
  return true;
}

void AccountStore::Committed() {
  for (auto& [id, parts] : staged_) written_[id] = std::move(parts);
  staged_.clear();
  writing_.clear();
  writtenUnique_ = stagedUnique_;
}

bool AccountStore::RollBack(std::string* error) {
  staged_.clear();
  bool ok = true;
  writing_.insert(touched_.begin(), touched_.end());
  touched_.clear();
  for (const auto& id : writing_) {
    // Reloaded in place, so pointers to a stored account stay valid.
    written_.erase(id);
    ok = LoadWhere(&id, error) && ok;
    if (!written_.count(id)) accounts_.erase(id);
  }
  writing_.clear();
  nextUnique_ = writtenUnique_;
  IndexTokens();
  return ok;
}

}  // namespace korvask::server
