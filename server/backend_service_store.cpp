// The local backend's store: the database opened at start, the older JSON files imported once,
// and one transaction per io cycle before the replies it holds leave.
#include <fstream>
#include <iterator>
#include <utility>

#include <boost/asio/post.hpp>

#include "core/util.h"
#include "server/backend_service.h"
#include "server/server.h"
#include "engine/json_reader.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

// The files of the older store, imported once into a new database and then kept aside.
constexpr const char* kOldFiles[] = {"accounts.json", "clubs.json", "leaderboards.json"};

std::filesystem::path KeptAside(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += ".imported";
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file;
    aside += ".imported." + std::to_string(n);
  }
  return aside;
}

std::string ReadAll(const std::filesystem::path& file, bool* ok = nullptr) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ok) *ok = !in.bad();
  return text;
}

const json kNotStored = {{"Success", false}, {"Error", "NotStored"}};

}  // namespace

void BackendService::OpenStore() {
  std::string error;
  const auto fail = [&] {
    storeError_ = error.empty() ? "the store cannot be opened" : error;
    Util::LogError("Local backend: " + storeError_);
  };
  if (!db_.Open(options_.dataFolder, &error) || !accounts_->Load(&error) || !LoadClubs(&error) ||
      !LoadBoards(&error) || !ImportOldFiles(&error))
    fail();
}

bool BackendService::ImportOldFiles(std::string* error) {
  std::vector<std::pair<std::string, std::string>> imported;  // file name, digest of its bytes
  bool clubs = false, boards = false;
  // Decided once: at the first start on this database the files there are imported.
  std::string why;
  const bool decided = db_.Meta("ImportChecked", &why).has_value();
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  for (const char* name : kOldFiles) {
    const auto file = options_.dataFolder / name;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    const std::string base = name;
    if (decided) continue;  // decided before: kept aside, or named below
    bool ok = true;
    const std::string text = ReadAll(file, &ok);
    const json snapshot = engine::ReadJson(text);
    if (ok && base == "accounts.json") ok = accounts_->Import(snapshot, nullptr);
    if (ok && base == "clubs.json") ok = clubs = clubs_->Load(snapshot);
    if (ok && base == "leaderboards.json") {
      ok = boards = snapshot.is_object();
      if (ok) leaderboards_->Load(snapshot);
    }
    if (!ok) {
      if (error)
        *error = file.string() + ": damaged, so it cannot be imported; it was left as it was (move it away to " +
                 "start without it)";
      return false;
    }
    imported.emplace_back(base, AccountStore::HashToken(text));
  }
  if (!decided) {
    // The marks and the imported rows go in one transaction.
    bool ok = db_.Begin(error) && db_.SetMeta("ImportChecked", "1", error);
    for (const auto& [base, digest] : imported) ok = ok && db_.SetMeta("Imported:" + base, digest, error);
    ok = ok && WriteChanges(clubs, boards, error) && db_.Commit(error);
    if (!ok) {
      db_.Rollback();
      return false;
    }
    accounts_->Committed();
    clubRows_ = std::move(stagedClubRows_);
    boardRows_ = std::move(stagedBoardRows_);
    clubCounters_ = stagedClubCounters_;
    clubs_->TakeChanged();
    leaderboards_->TakeChanged();
  }
  for (const char* name : kOldFiles) {
    const auto file = options_.dataFolder / name;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    // Only the very file imported is kept aside (a stop came between the import and the rename).
    const auto mark = db_.Meta(std::string("Imported:") + name);
    if (!mark) continue;
    if (AccountStore::HashToken(ReadAll(file)) != *mark) {
      Util::LogError("Local backend: " + file.string() + " was not imported: the database " + db_.path().string() +
                     " was already in use; it was left as it was");
      continue;
    }
    const auto aside = KeptAside(file);
    std::filesystem::rename(file, aside, ec);
    if (ec)
      Util::LogError("Local backend: " + file.string() + " was imported but cannot be renamed to " + aside.string() +
                     ": " + ec.message());
    else
      Util::Log("Local backend: imported " + file.string() + " into " + db_.path().string() + "; kept as " +
                aside.string());
  }
  return true;
}

bool BackendService::LoadClubs(std::string* error) {
  std::map<std::string, std::string> rows;
  if (!db_.ReadRows("clubs", &rows, error)) return false;
  json state = {{"Clubs", json::object()}};
  std::string why;
  const auto counters = db_.Meta("ClubCounters", &why);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  if (counters) {
    const json c = engine::ReadJson(*counters);
    if (c.is_object()) state.update(c);
  }
  for (const auto& [id, text] : rows) {
    json club = engine::ReadJson(text);
    if (!club.is_object()) {
      if (error) *error = db_.path().string() + ": the club " + id + " is damaged";
      return false;
    }
    state["Clubs"][id] = std::move(club);
  }
  clubs_->Load(state);
  clubs_->TakeChanged();
  clubRows_ = std::move(rows);
  clubCounters_ = counters.value_or("");
  return true;
}

bool BackendService::LoadBoards(std::string* error) {
  std::map<std::string, std::string> rows;
  if (!db_.ReadRows("leaderboards", &rows, error)) return false;
  json state = json::object();
  for (const auto& [name, text] : rows) {
    json board = engine::ReadJson(text);
    if (!board.is_object()) {
      if (error) *error = db_.path().string() + ": the leaderboard " + name + " is damaged";
      return false;
    }
    state[name] = std::move(board);
  }
  leaderboards_->Load(state);
  leaderboards_->TakeChanged();
  boardRows_ = std::move(rows);
  return true;
}

void BackendService::MarkDirty(const std::string& accountId) {
  accounts_->Touch(accountId);
  ScheduleCommit();
}

void BackendService::ScheduleCommit() {
  if (commitPosted_) return;
  commitPosted_ = true;
  std::weak_ptr<BackendService> weak = weak_from_this();
  boost::asio::post(server_.io(), [weak] {
    if (const auto self = weak.lock()) self->CommitNow();
  });
}

JsonRouter::Reply BackendService::Held(Reply reply) {
  std::weak_ptr<BackendService> weak = weak_from_this();
  return [weak, reply = std::move(reply)](json result) {
    const auto self = weak.lock();
    if (!self) return;
    if (self->Holding())
      self->held_.push_back([reply, result = std::move(result)](bool stored) { reply(stored ? result : kNotStored); });
    else
      reply(std::move(result));
  };
}

void BackendService::Push(const Session& session, const json& message) {
  if (!Holding()) {
    JsonRouter::Push(session, message);
    return;
  }
  std::weak_ptr<ClientSession> weak = session;
  held_.push_back([weak, message](bool stored) {
    if (const auto s = weak.lock(); s && stored) JsonRouter::Push(s, message);
  });
}

bool BackendService::WriteChanges(bool clubs, bool boards, std::string* error) {
  stagedClubRows_ = clubRows_;
  stagedBoardRows_ = boardRows_;
  stagedClubCounters_ = clubCounters_;
  if (!accounts_->WriteTouched(error)) return false;
  // Keyed rows: the ones that differ are written, the ones gone are deleted.
  const auto rows = [&](const char* table, const json& now, std::map<std::string, std::string>& stored) {
    std::map<std::string, std::string> next;
    for (const auto& [key, value] : now.items()) next[key] = value.dump();
    for (const auto& [key, text] : next) {
      const auto it = stored.find(key);
      if ((it == stored.end() || it->second != text) && !db_.PutRow(table, key, text, error)) return false;
    }
    for (const auto& [key, text] : stored)
      if (!next.count(key) && !db_.DeleteRow(table, key, error)) return false;
    stored = std::move(next);
    return true;
  };
  if (clubs) {
    const json state = clubs_->State();
    if (!rows("clubs", state["Clubs"], stagedClubRows_)) return false;
    const std::string counters = json{{"NextClub", state["NextClub"]}, {"NextMessage", state["NextMessage"]}}.dump();
    if (counters != stagedClubCounters_) {
      if (!db_.SetMeta("ClubCounters", counters, error)) return false;
      stagedClubCounters_ = counters;
    }
  }
  if (boards && !rows("leaderboards", leaderboards_->State(), stagedBoardRows_)) return false;
  return true;
}

void BackendService::CommitNow(bool wait) {
  commitPosted_ = false;
  if (commitRunning_) {
    commitAgain_ = true;
    if (!wait) return;  // the next one starts when that one is finished
    WaitForCommit();
    commitPosted_ = false;  // what it scheduled is done here
    commitAgain_ = false;
  }
  if (!db_.IsOpen()) return;
  const bool clubs = clubs_ && clubs_->TakeChanged();
  const bool boards = leaderboards_ && leaderboards_->TakeChanged();
  if (!accounts_->HasTouched() && !clubs && !boards) {
    auto held = std::move(held_);
    held_.clear();
    for (auto& send : held) send(true);
    return;
  }
  std::string error;
  if (!db_.Begin(&error) || !WriteChanges(clubs, boards, &error)) {
    db_.Rollback();
    UndoUnstored(clubs, boards, error);
    auto held = std::move(held_);
    held_.clear();
    for (auto& send : held) send(false);
    return;
  }
  commitRunning_ = true;
  flightClubs_ = clubs;
  flightBoards_ = boards;
  flight_ = std::move(held_);
  held_.clear();
  if (!committer_) committer_ = std::make_unique<StoreCommitter>(db_);
  std::weak_ptr<BackendService> weak = weak_from_this();
  auto& io = server_.io();
  committer_->Start([weak, &io] {
    boost::asio::post(io, [weak] {
      if (const auto self = weak.lock()) self->FinishCommit();
    });
  });
  if (wait) WaitForCommit();
}

void BackendService::WaitForCommit() {
  if (!commitRunning_) return;
  committer_->Wait();
  FinishCommit();
}

void BackendService::FinishCommit() {
  if (!commitRunning_) return;
  const auto result = committer_->Take();
  if (!result) return;  // still under way
  commitRunning_ = false;
  auto sent = std::move(flight_);
  flight_.clear();
  if (result->stored) {
    accounts_->Committed();
    clubRows_ = std::move(stagedClubRows_);
    boardRows_ = std::move(stagedBoardRows_);
    clubCounters_ = stagedClubCounters_;
    for (auto& send : sent) send(true);
    // Changes made meanwhile go next, in a commit of their own.
    if (std::exchange(commitAgain_, false) || accounts_->HasTouched() || !held_.empty()) ScheduleCommit();
    return;
  }
  // Memory goes back to what the database holds: also the changes made meanwhile, which were
  // never written, so what waited for them is refused as well.
  const bool clubs = flightClubs_ || (clubs_ && clubs_->TakeChanged());
  const bool boards = flightBoards_ || (leaderboards_ && leaderboards_->TakeChanged());
  commitAgain_ = false;
  UndoUnstored(clubs, boards, result->error);
  for (auto& send : sent) send(false);
  auto held = std::move(held_);
  held_.clear();
  for (auto& send : held) send(false);
}

void BackendService::UndoUnstored(bool clubs, bool boards, const std::string& error) {
  Util::LogError("Local backend: changes were not stored and are undone: " + error);
  std::string why;
  const bool back = accounts_->RollBack(&why) && (!clubs || LoadClubs(&why)) && (!boards || LoadBoards(&why));
  if (!back) Util::LogError("Local backend: " + why);
}

}  // namespace korvask::server
