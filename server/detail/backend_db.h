#pragma once
// The local backend's database: one SQLite file ("backend.db") in its data folder, in WAL mode
// with full syncs, so a commit that returned has reached the disk. The schema carries a version
// (`PRAGMA user_version`) and is brought up to date by the migrations in order; the file is marked
// as this backend's by its application id, so a foreign or newer file is refused, never changed.
// Not thread-safe: the backend uses it on its io thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "server/detail/sqlite.h"

namespace korvask::server {

class BackendDatabase {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr int32_t kApplicationId = 0x4B525653;
  static constexpr const char* kFileName = "backend.db";

  // Opens the database in `folder`, making both when missing, and migrates it. False, with a
  // reason that names the file, when the file is damaged, another program's, from a newer
  // schema or cannot be written; such a file is left as it was.
  bool Open(const std::filesystem::path& folder, std::string* error);
  bool IsOpen() const { return db_.IsOpen(); }
  // True when this open made the schema (a new file).
  bool Fresh() const { return fresh_; }
  const std::filesystem::path& path() const { return path_; }

  bool Begin(std::string* error);
  bool Commit(std::string* error);
  void Rollback();
  // Transactions committed since the open (read from any thread).
  uint64_t Commits() const { return commits_.load(std::memory_order_relaxed); }

  std::optional<std::string> Meta(const std::string& key, std::string* error = nullptr);
  bool SetMeta(const std::string& key, const std::string& value, std::string* error);

  // Tables of JSON rows by key: (key TEXT PRIMARY KEY, data TEXT).
  bool ReadRows(const std::string& table, std::map<std::string, std::string>* rows, std::string* error);
  bool PutRow(const std::string& table, const std::string& key, const std::string& data, std::string* error);
  bool DeleteRow(const std::string& table, const std::string& key, std::string* error);

  // A statement prepared once and kept; reset before it is handed out.
  sql::Statement& Cached(const std::string& text);
  sql::Connection& connection() { return db_; }
  std::string Error(const std::string& what) const { return db_.Error(what); }

  // For tests of a full disk: writes that would grow the file beyond this many pages fail.
  void LimitPages(int64_t pages);

 private:
  bool Migrate(int64_t from, std::string* error);

  sql::Connection db_;
  std::filesystem::path path_;
  bool fresh_ = false;
  std::atomic<uint64_t> commits_{0};
  std::map<std::string, std::unique_ptr<sql::Statement>> statements_;
};

}  // namespace korvask::server
