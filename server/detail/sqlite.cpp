/*
 * Wraps the SQLite C API so that destructors release the handles and failures come back as a bool
 * or an empty optional. A Statement is prepared on a Connection, bound with 1-based indexes,
 * stepped, read by 0-based column and reset for the next round. A failed prepare, bind or step
 * sets a flag that Step and Run check first, so a chain of Bind calls needs one test at the end.
 * Reset does not clear that flag.
 */
#include "server/detail/sqlite.h"

#include <sqlite3.h>

namespace korvask::server::sql {

Connection::~Connection() { Close(); }

void Connection::Close() {
  // The v2 close tolerates unfinalized statements: SQLite keeps the connection until the last one
  // is finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Connection::Open(const std::filesystem::path& path, bool create, std::string* error) {
  Close();
  path_ = path;
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle holding the message, so it is read before Close
    // releases it.
    if (error) *error = path.string() + ": cannot open: " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    Close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another process holding the file gets a little time before the open gives up.
  sqlite3_busy_timeout(db_, 2000);
  return true;
}

std::string Connection::Error(std::string_view what) const {
  std::string text = path_.string() + ": ";
  if (!what.empty()) text.append(what).append(": ");
  text += db_ ? sqlite3_errmsg(db_) : "not open";
  return text;
}

bool Connection::Exec(std::string_view text, std::string* error) {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  char* message = nullptr;
  if (sqlite3_exec(db_, copy.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = path_.string() + ": " + (message ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return false;
}

std::optional<std::string> Connection::QueryText(std::string_view text, std::string* error) {
  Statement s(*this, text);
  if (s.ok() && s.Step()) return s.Text(0);
  // A missing row leaves `error` untouched; only a failed prepare or step writes it.
  if ((!s.ok() || s.Failed()) && error) *error = Error();
  return std::nullopt;
}

std::optional<int64_t> Connection::QueryInt(std::string_view text, std::string* error) {
  Statement s(*this, text);
  if (s.ok() && s.Step()) return s.Int(0);
  if ((!s.ok() || s.Failed()) && error) *error = Error();
  return std::nullopt;
}

bool Connection::ReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

Statement::Statement(Connection& db, std::string_view text) : db_(db) {
  // The length is passed, so `text` needs no terminating zero. Only its first statement is
  // compiled.
  if (sqlite3_prepare_v2(db.handle(), text.data(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    failed_ = true;
  }
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go right after the
  // call.
  if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (stmt_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

bool Statement::Step() {
  if (!stmt_ || failed_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::Run() {
  if (!stmt_ || failed_) return false;
  const int rc = sqlite3_step(stmt_);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) failed_ = true;
  if (ok) Reset();
  return ok;
}

void Statement::Reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // A reset alone keeps the old values; clearing them makes a parameter left unbound next time
  // NULL.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  // The size is asked for after the text, since fetching the text may convert the value. NULL
  // comes back as an empty string.
  const int n = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : std::string();
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

}  // namespace korvask::server::sql
