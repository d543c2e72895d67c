/*
 * Opens and upgrades one SQLite file, then offers transactions, cached statements and key-to-text
 * access over it. Open reads the file's marks and condition first, switches on the write-ahead log
 * next, and runs missing migrations last, in a single transaction. Callers then put their writes
 * between Begin and Commit or give up with Rollback. Everything shares one connection and a map of
 * prepared statements that must be dropped before it closes.
 */
#include "server/detail/backend_db.h"

#include <sqlite3.h>

#include <array>

namespace korvask::server {
namespace {

// Migration i brings the schema from version i to i + 1.
constexpr std::array<const char*, BackendDatabase::kSchemaVersion> kMigrations = {
    R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts(id TEXT PRIMARY KEY, unique_id TEXT NOT NULL, data TEXT NOT NULL);
CREATE TABLE login_tokens(hash TEXT PRIMARY KEY, account_id TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX login_tokens_by_account ON login_tokens(account_id);
CREATE TABLE documents(account_id TEXT NOT NULL, domain TEXT NOT NULL, data TEXT NOT NULL,
                       PRIMARY KEY(account_id, domain));
CREATE TABLE resources(account_id TEXT NOT NULL, name TEXT NOT NULL, value REAL NOT NULL,
                       time_life INTEGER NOT NULL, PRIMARY KEY(account_id, name));
CREATE TABLE inbox(account_id TEXT NOT NULL, seq INTEGER NOT NULL, data TEXT NOT NULL,
                   PRIMARY KEY(account_id, seq));
CREATE TABLE matches(account_id TEXT NOT NULL, seq INTEGER NOT NULL, data TEXT NOT NULL,
                     PRIMARY KEY(account_id, seq));
CREATE TABLE clubs(key TEXT PRIMARY KEY, data TEXT NOT NULL);
CREATE TABLE leaderboards(key TEXT PRIMARY KEY, data TEXT NOT NULL);
)",
};

// A table name cannot be a bound parameter, so the row methods join it into the SQL text; this
// check limits that text to two fixed names.
bool KnownTable(const std::string& table) { return table == "clubs" || table == "leaderboards"; }

}  // namespace

bool BackendDatabase::Open(const std::filesystem::path& folder, std::string* error) {
  path_ = folder / kFileName;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (error) *error = path_.string() + ": cannot make the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  const bool existed = std::filesystem::exists(path_, ec);
  if (!db_.Open(path_, !existed, error)) return false;
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    // SQLite does not fully close a connection that still has prepared statements, so they go
    // first.
    statements_.clear();
    db_.Close();
    return false;
  };
  std::string why;
  // The first read checks the header: a file of another kind fails here, before any write.
  const auto appId = db_.QueryInt("PRAGMA application_id", &why);
  if (!appId) return fail(why.empty() ? db_.Error("unreadable") : why + " (left as it was)");
  const auto version = db_.QueryInt("PRAGMA user_version", &why);
  const auto tables = db_.QueryInt("SELECT count(*) FROM sqlite_master", &why);
  if (!version || !tables) return fail(why + " (left as it was)");
  // SQLite starts both marks at 0, so a new file reads 0, 0, 0. One reading 0, 0, 3 has tables but
  // no mark, and the next check refuses it.
  const bool empty = *appId == 0 && *version == 0 && *tables == 0;
  if (!empty && *appId != kApplicationId)
    return fail(path_.string() + ": not this backend's database (another program's file); it was left as it was");
  if (*version > kSchemaVersion)
    return fail(path_.string() + ": written by a newer backend (schema " + std::to_string(*version) +
                ", this one knows up to " + std::to_string(kSchemaVersion) + "); it was left as it was");
  if (!empty) {
    const auto check = db_.QueryText("PRAGMA quick_check", &why);
    if (!check) return fail(why + " (left as it was)");
    if (*check != "ok") return fail(path_.string() + ": damaged (" + *check + "); it was left as it was");
  }
  if (db_.ReadOnly()) return fail(path_.string() + ": cannot be written (read-only)");
  const auto mode = db_.QueryText("PRAGMA journal_mode=WAL", &why);
  if (!mode || *mode != "wal")
    return fail(mode ? path_.string() + ": cannot use a write-ahead log (journal mode " + *mode + ")" : why);
  if (!db_.Exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;", &why)) return fail(why);
  fresh_ = empty;
  if (*version < kSchemaVersion && !Migrate(*version, &why)) return fail(why);
  return true;
}

bool BackendDatabase::Migrate(int64_t from, std::string* error) {
  // Scripts and marks share one transaction, so a failure puts the file back at its old version.
  // From version 0 to 1 the loop runs entry 0 alone.
  if (!Begin(error)) return false;
  for (int64_t v = from; v < kSchemaVersion; ++v) {
    if (!db_.Exec(kMigrations[static_cast<size_t>(v)], error)) {
      Rollback();
      return false;
    }
  }
  const std::string mark = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
  if (!db_.Exec(mark, error)) {
    Rollback();
    return false;
  }
  return Commit(error);
}

bool BackendDatabase::Begin(std::string* error) { return db_.Exec("BEGIN IMMEDIATE", error); }

bool BackendDatabase::Commit(std::string* error) {
  if (db_.Exec("COMMIT", error)) {
    commits_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
  Rollback();
  return false;
}

void BackendDatabase::Rollback() {
  // SQLite rolls back by itself after some errors, such as a full disk, and a second ROLLBACK
  // would then be an error.
  if (db_.IsOpen() && !sqlite3_get_autocommit(db_.handle())) db_.Exec("ROLLBACK", nullptr);
}

sql::Statement& BackendDatabase::Cached(const std::string& text) {
  // Users of the same SQL text share one statement, so asking for it again resets a read still in
  // progress. A failed one is built anew, ending earlier references.
  auto& slot = statements_[text];
  if (!slot || slot->Failed()) slot = std::make_unique<sql::Statement>(db_, text);
  slot->Reset();
  return *slot;
}

std::optional<std::string> BackendDatabase::Meta(const std::string& key, std::string* error) {
  auto& s = Cached("SELECT value FROM meta WHERE key = ?1");
  s.Bind(1, key);
  if (s.Step()) {
    std::string value = s.Text(0);
    s.Reset();
    return value;
  }
  // A missing key also returns nullopt but leaves error untouched, which tells the two apart.
  if (s.Failed() && error) *error = db_.Error("cannot read");
  s.Reset();
  return std::nullopt;
}

bool BackendDatabase::SetMeta(const std::string& key, const std::string& value, std::string* error) {
  auto& s = Cached("INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (s.Bind(1, key).Bind(2, value).Run()) return true;
  if (error) *error = db_.Error("cannot write");
  return false;
}

bool BackendDatabase::ReadRows(const std::string& table, std::map<std::string, std::string>* rows,
                               std::string* error) {
  if (!KnownTable(table)) return false;
  sql::Statement s(db_, "SELECT key, data FROM " + table);
  while (s.Step()) (*rows)[s.Text(0)] = s.Text(1);
  if (s.ok() && !s.Failed()) return true;
  if (error) *error = db_.Error("cannot read " + table);
  return false;
}

bool BackendDatabase::PutRow(const std::string& table, const std::string& key, const std::string& data,
                             std::string* error) {
  if (!KnownTable(table)) return false;
  auto& s = Cached("INSERT INTO " + table +
                   "(key, data) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET data = excluded.data");
  if (s.Bind(1, key).Bind(2, data).Run()) return true;
  if (error) *error = db_.Error("cannot write " + table);
  return false;
}

bool BackendDatabase::DeleteRow(const std::string& table, const std::string& key, std::string* error) {
  if (!KnownTable(table)) return false;
  auto& s = Cached("DELETE FROM " + table + " WHERE key = ?1");
  if (s.Bind(1, key).Run()) return true;
  if (error) *error = db_.Error("cannot write " + table);
  return false;
}

void BackendDatabase::LimitPages(int64_t pages) {
  // SQLite does not lower this limit below the file's present size.
  db_.Exec("PRAGMA max_page_count=" + std::to_string(pages), nullptr);
}

}  // namespace korvask::server
