#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with bound values, and
// errors as text that names the database file. Not thread-safe: one thread uses a connection.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace korvask::server::sql {

class Statement;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the file for reading and writing; `create`: make it when missing. False with the
  // reason (naming the file) when it cannot.
  bool Open(const std::filesystem::path& path, bool create, std::string* error);
  bool IsOpen() const { return db_ != nullptr; }
  void Close();
  // Runs statements without results; false with the reason.
  bool Exec(std::string_view text, std::string* error);
  // The first column of the first row as text or number; none on an error (reason in `error`)
  // or when there is no row.
  std::optional<std::string> QueryText(std::string_view text, std::string* error);
  std::optional<int64_t> QueryInt(std::string_view text, std::string* error);
  bool ReadOnly() const;
  // The last error of this connection, prefixed with the file.
  std::string Error(std::string_view what = {}) const;
  const std::filesystem::path& path() const { return path_; }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
};

class Statement {
 public:
  Statement(Connection& db, std::string_view text);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  // One step: true while a row is there; false at the end or on an error (see Failed()).
  bool Step();
  // Runs a statement without rows to its end and makes it ready for new values.
  bool Run();
  void Reset();
  bool Failed() const { return failed_; }

  std::string Text(int column) const;
  int64_t Int(int column) const;
  double Real(int column) const;

 private:
  Connection& db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

}  // namespace korvask::server::sql
