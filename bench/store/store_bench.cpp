// The local backend's store under a login storm of 2,000 new accounts, then steady document
// writes from the logged-in players, every write durable (synced to the disk) before it counts
// as done:
//   - BM_StoreLoginStorm / BM_StoreSteadyWrites: the database store beside the JSON-file store
//     it replaced (kept here only, as the baseline), doing the same work in the same run: each
//     register and each write is made and committed, one at a time;
//   - BM_BackendLoginStorm: the whole backend on loopback, 20 connections registering and
//     logging in 100 accounts each, then steady "FlexData.Update" requests from all of them.
// Counters: operations per second, p50 and p99 latency in microseconds; "old_*" for the
// JSON-file store, and "ratio" the old store's time over ours (higher: ours is faster).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/game_connection.h"
#include "core/util.h"
#include "engine/engine.h"
#include "server/detail/account_store.h"
#include "server/detail/backend_db.h"
#include "server/local_backend.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
// The backend storm divides this by its 20 connections with integer division, giving 100 accounts
// each, so a count that is not a multiple of 20 would drop the remainder there. It also sets how
// large the old store's snapshot grows.
constexpr int kAccounts = 2000;
constexpr int kWrites = 2000;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
  double perSecond = 0, p50 = 0, p99 = 0;
};

// Takes its samples by value because it sorts them. The rate is the sample count over elapsed wall
// time, not over the sum of the latencies, which overlap when several connections wait at once.
Figures Summarise(std::vector<double> micros, double seconds) {
  Figures f;
  // No samples gives all zeros; the indexing below needs at least one.
  if (micros.empty()) return f;
  std::sort(micros.begin(), micros.end());
  f.perSecond = static_cast<double>(micros.size()) / seconds;
  f.p50 = micros[micros.size() / 2];
  // The index rounds down: with 2,000 samples p50 reads index 1000 and p99 reads index 1980, so 19
  // slower samples lie above it.
  f.p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  return f;
}

void Report(benchmark::State& state, const Figures& ours, const Figures& old) {
  state.counters["per_s"] = ours.perSecond;
  state.counters["p50_us"] = ours.p50;
  state.counters["p99_us"] = ours.p99;
  state.counters["old_per_s"] = old.perSecond;
  state.counters["old_p50_us"] = old.p50;
  state.counters["old_p99_us"] = old.p99;
  // Both stores do the same number of operations, so dividing our rate by the old one equals
  // dividing the old time by ours. A missing old figure gives 0 instead of a division by zero.
  state.counters["ratio"] = old.perSecond > 0 ? ours.perSecond / old.perSecond : 0;
}

struct Folder {
  std::filesystem::path path;
  Folder() {
    // The process id keeps concurrent runs apart, and the clock reading keeps apart the folders
    // made within one run.
    path = std::filesystem::temp_directory_path() / ("korvask-store-bench-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The JSON-file store the backend used before: every account in one snapshot, rewritten whole
// (new file, synced, renamed into place) for each change that must be durable.
class JsonFileStore {
 public:
  explicit JsonFileStore(std::filesystem::path folder) : path_(folder / "accounts.json") {}
  std::string Create() {
    // The id takes the number before the increment and the fields below take it after: the first
    // account is "A100000" with UniqueId "100001" and nickname "Player100001".
    const std::string id = "A" + std::to_string(next_++);
    accounts_[id] = {{"AccountId", id},        {"UniqueId", std::to_string(next_)},
                     {"TokenHash", std::string(64, 'f')}, {"Nickname", "Player" + std::to_string(next_)},
                     {"Avatar", "{}"},         {"Language", "Farsi"},
                     {"RateStars", -1},        {"Limited", false},
                     {"SaveNumberId", 0},      {"LastOffline", nullptr},
                     {"Versions", json::object()},
                     {"Client", json::object()}, {"Profile", json::object()},
                     {"Resources", {{"Coin", {{"Value", 1000.0}, {"TimeLife", 0}}}}},
                     {"Matches", json::array()}, {"RegisterDateTime", "2026-12-29T00:00:00Z"}};
    return id;
  }
  // An unknown id would be inserted as a null account and saved with the rest, so callers pass
  // only ids that Create returned.
  json& Find(const std::string& id) { return accounts_[id]; }
  bool Save() {
    // Every save copies and serialises all accounts, so its cost grows with their number. Over the
    // storm, saves of 1, 2, ... 2,000 accounts add up to 2,001,000 account records written; each
    // steady write then rewrites all 2,000.
    json list = json::array();
    for (const auto& [id, account] : accounts_) list.push_back(account);
    const std::string text = json{{"NextUniqueId", next_}, {"Accounts", std::move(list)}}.dump(1);
    const auto temp = path_.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      // A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
      // error or a zero leaves done short of the text's size, which counts as failure below.
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // The sync is tried only once the whole text is written, and the rename only after the sync
    // succeeds, so a failed save leaves the previous accounts.json in place.
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path_, ec);
    return ok && !ec;
  }

 private:
  std::filesystem::path path_;
  std::map<std::string, json> accounts_;
  uint64_t next_ = 100000;
};

// The database store, committing each change as the backend commits one io cycle.
struct DatabaseStore {
  // Must be declared before accounts, which is built from it: members are constructed in this
  // order and destroyed in reverse.
  korvask::server::BackendDatabase db;
  korvask::server::AccountStore accounts{db};
  explicit DatabaseStore(const std::filesystem::path& folder) {
    std::string error;
    // Load runs only if Open succeeded, and whichever fails leaves its reason in error.
    if (!db.Open(folder, &error) || !accounts.Load(&error)) throw std::runtime_error(error);
  }
  // Begin, WriteTouched, Commit, then Committed, in that order. The account store is told its
  // changes are committed only after the database commit succeeds; a failure in between rolls the
  // transaction back and returns false.
  bool Commit() {
    std::string error;
    if (!db.Begin(&error)) return false;
    if (!accounts.WriteTouched(&error) || !db.Commit(&error)) {
      db.Rollback();
      return false;
    }
    accounts.Committed();
    return true;
  }
};

// Builds a small nested object whose key cycles through 16 names: Diff(18) is {"Prefs": {"car2":
// 18, "last": "ppp..."}} with 40 letters in "last". All diffs together therefore name at most 17
// distinct keys under "Prefs".
json Diff(int i) { return {{"Prefs", {{"car" + std::to_string(i % 16), i}, {"last", std::string(40, 'p')}}}}; }

// Registers kAccounts accounts, each durable before the next; then kWrites document writes on
// random accounts, each durable. Latencies in microseconds.
template <class Register, class Write>
std::pair<Figures, Figures> StormThenWrites(Register&& reg, Write&& write) {
  std::vector<std::string> ids;
  std::vector<double> registers, writes;
  auto start = Clock::now();
  for (int i = 0; i < kAccounts; ++i) {
    const auto t = Clock::now();
    // The callback returns only after its commit or save, so the sample covers the durable write
    // as well as the change in memory.
    ids.push_back(reg());
    registers.push_back(Micros(Clock::now() - t));
  }
  const double stormSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The fixed seed and equal id counts make both stores pick the same sequence of account
  // positions, so neither gets an easier set of writes.
  std::mt19937 random(7);
  start = Clock::now();
  for (int i = 0; i < kWrites; ++i) {
    const auto t = Clock::now();
    write(ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)], i);
    writes.push_back(Micros(Clock::now() - t));
  }
  const double writeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {Summarise(registers, stormSeconds), Summarise(writes, writeSeconds)};
}

std::pair<Figures, Figures> Database() {
  // Declared before the store so that it is destroyed after it: the files are removed only once
  // the database object is gone.
  Folder folder;
  DatabaseStore store(folder.path);
  return StormThenWrites(
      [&] {
        korvask::server::Account* a = nullptr;
        // Create hands back a pointer to the new account. The coin entry is set through it before
        // the commit, matching the entry the JSON-file store puts in each new account.
        store.accounts.Create(&a);
        (*a)["Resources"]["Coin"] = {{"Value", 1000.0}, {"TimeLife", 0}};
        if (!store.Commit()) throw std::runtime_error("commit failed");
        return (*a)["AccountId"].get<std::string>();
      },
      [&](const std::string& id, int i) {
        Velmo::Core::Util::CombineJson((*store.accounts.FindById(id))["Client"], Diff(i));
        // The merge edits the account's json directly, so Touch names the account for the
        // WriteTouched call inside Commit.
        store.accounts.Touch(id);
        if (!store.Commit()) throw std::runtime_error("commit failed");
      });
}

std::pair<Figures, Figures> JsonFile() {
  Folder folder;
  JsonFileStore store(folder.path);
  return StormThenWrites(
      [&] {
        const std::string id = store.Create();
        if (!store.Save()) throw std::runtime_error("save failed");
        return id;
      },
      [&](const std::string& id, int i) {
        Velmo::Core::Util::CombineJson(store.Find(id)["Client"], Diff(i));
        if (!store.Save()) throw std::runtime_error("save failed");
      });
}

// Both stores once per run; the two benchmarks report its halves.
const std::pair<std::pair<Figures, Figures>, std::pair<Figures, Figures>>& StoreRun() {
  // A function-local static is initialised once, on the first call, and later calls return the
  // stored result. The stores run one after the other, ours first. If either throws, the static
  // stays uninitialised and the next call runs both again.
  static const auto run = [] {
    auto ours = Database();
    auto old = JsonFile();
    return std::pair{ours, old};
  }();
  return run;
}

void BM_StoreLoginStorm(benchmark::State& state) {
  // Whichever of the two store benchmarks runs first pays for both whole runs in its reported
  // time, and the other finds the result ready. Read the counters, not the benchmark's own time.
  for (auto _ : state) benchmark::DoNotOptimize(StoreRun());
  Report(state, StoreRun().first.first, StoreRun().second.first);
}
// One iteration is fixed because the result is cached: more would only time the lookup.
BENCHMARK(BM_StoreLoginStorm)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreSteadyWrites(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(StoreRun());
  Report(state, StoreRun().first.second, StoreRun().second.second);
}
BENCHMARK(BM_StoreSteadyWrites)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the whole backend on loopback -------------------------------------------------------------

class Client {
 public:
  // The callbacks capture this, so a Client must stay at one address; the benchmark holds each
  // behind a unique_ptr.
  Client() : connection_(std::make_unique<Velmo::Core::GameConnection>()) {
    connection_->OnConnectedToServer.Subscribe([this] { up_ = true; });
    connection_->OnRecievedString.Subscribe([this](const std::string& text) {
      // With exceptions turned off, malformed text parses to a discarded value, which is not an
      // object and is ignored by the next line.
      const auto m = json::parse(text, nullptr, false);
      if (!m.is_object() || m.value("type", "") != "Response") return;
      const auto& data = m["data"];
      const std::string id = data.value("id", "");
      if (id != waiting_) return;
      reply_ = data.value("result", json());
      latencies_.push_back(Micros(Clock::now() - sent_));
      // Clearing the id makes Busy() false, so the reply and its latency are stored first for
      // whoever polls it.
      waiting_.clear();
    });
  }
  ~Client() { connection_->Disconnect(true); }
  void Connect(int port) { connection_->Connect("127.0.0.1", port, ""); }
  bool Up() const { return up_; }
  bool Busy() const { return !waiting_.empty(); }
  // One request may be in flight per client, since waiting_ and sent_ hold a single request; call
  // it only when Busy() is false.
  void Send(const std::string& name, json input) {
    // Ids start at "1" and are never empty, so Busy() is true from here until the reply. The clock
    // starts before the JSON is built, so encoding counts towards the latency.
    waiting_ = std::to_string(++next_);
    sent_ = Clock::now();
    connection_->Send(
        json{{"type", "Request"}, {"data", {{"name", name}, {"id", waiting_}, {"input", std::move(input)}}}}.dump(),
        true, false);
  }
  const json& reply() const { return reply_; }
  std::vector<double>& latencies() { return latencies_; }

 private:
  std::unique_ptr<Velmo::Core::GameConnection> connection_;
  bool up_ = false;
  std::string waiting_;
  Clock::time_point sent_;
  json reply_;
  std::vector<double> latencies_;
  int next_ = 0;
};

void BM_BackendLoginStorm(benchmark::State& state) {
  constexpr int kConnections = 20, kPerConnection = kAccounts / kConnections, kRequestsEach = 50;
  engine::Runtime::Reset();
  Velmo::Core::Util::Init();
  Folder folder;
  korvask::server::LocalBackendOptions o;
  o.server.address = "127.0.0.1";
  o.backend.dataFolder = folder.path;
  korvask::server::LocalBackend backend(o);
  std::string error;
  if (!backend.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Declared after the backend and the folder, so on an early return the clients disconnect first,
  // then the backend goes, then its files.
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < kConnections; ++i) {
    clients.push_back(std::make_unique<Client>());
    clients.back()->Connect(backend.Port());
  }
  // Runs engine frames until done() holds or 300 seconds pass. The predicate is called before each
  // frame and once more at the end, so it may send requests itself but must bear being asked again
  // after returning true.
  const auto pump = [&](auto&& done) {
    const auto end = Clock::now() + std::chrono::seconds(300);
    while (!done() && Clock::now() < end) engine::Loop::Frame(0.001f);
    return done();
  };
  if (!pump([&] { return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->Up(); }); })) {
    state.SkipWithError("no sessions");
    return;
  }
  Figures logins, requests;
  for (auto _ : state) {
    // The storm: each connection registers and logs in its accounts one after the other.
    std::vector<int> made(kConnections, 0);
    // False means the connection's latest request was a Register, true that it was a Login.
    std::vector<bool> loggingIn(kConnections, false);
    std::vector<double> loginLatencies;
    const auto start = Clock::now();
    // Gives each connection its first request; the loop below only reacts to replies, so it needs
    // one already under way.
    for (auto& c : clients) c->Send("Register", {{"Language", "English"}});
    pump([&] {
      bool all = true;
      for (int i = 0; i < kConnections; ++i) {
        Client& c = *clients[i];
        if (made[i] == kPerConnection) continue;
        all = false;
        if (c.Busy()) continue;
        if (!loggingIn[i]) {
          // The token comes from the Register reply, which the Login reply will replace, so it is
          // read now.
          c.Send("Login", {{"LoginToken", c.reply().value("LoginToken", "")}, {"Version", 1.0}});
          loggingIn[i] = true;
        } else {
          // Register and login together are one player's way in.
          const auto& l = c.latencies();
          // The connection is idle after a Login, so its last two latencies are this player's
          // Register and Login: 900 and 600 microseconds count as one sample of 1,500. Time
          // between the reply and the next send is left out.
          loginLatencies.push_back(l[l.size() - 1] + l[l.size() - 2]);
          loggingIn[i] = false;
          if (++made[i] < kPerConnection) c.Send("Register", {{"Language", "English"}});
        }
      }
      return all;
    });
    logins = Summarise(loginLatencies, std::chrono::duration<double>(Clock::now() - start).count());
    // Steady writes from the logged-in players (each connection's last account).
    std::vector<int> sent(kConnections, 0);
    const auto steady = Clock::now();
    pump([&] {
      bool all = true;
      for (int i = 0; i < kConnections; ++i) {
        Client& c = *clients[i];
        // A connection is finished only when it has sent all 50 requests and the last reply is in,
        // so a pending reply keeps the loop running.
        if (c.Busy()) {
          all = false;
        } else if (sent[i] < kRequestsEach) {
          all = false;
          c.Send("FlexData.Update", {{"DomainName", "Client"}, {"Diff", Diff(sent[i]++)}});
        }
      }
      return all;
    });
    std::vector<double> writeLatencies;
    for (auto& c : clients) {
      const auto& l = c->latencies();
      // A client's latencies still begin with the storm's, two per account, so only the last 50
      // belong to this phase: 1,000 over 20 connections. The min keeps the iterator from going
      // before the start of a shorter list.
      writeLatencies.insert(writeLatencies.end(), l.end() - std::min<size_t>(l.size(), kRequestsEach), l.end());
    }
    requests = Summarise(writeLatencies, std::chrono::duration<double>(Clock::now() - steady).count());
  }
  state.counters["logins_per_s"] = logins.perSecond;
  state.counters["login_p50_us"] = logins.p50;
  state.counters["login_p99_us"] = logins.p99;
  state.counters["requests_per_s"] = requests.perSecond;
  state.counters["request_p50_us"] = requests.p50;
  state.counters["request_p99_us"] = requests.p99;
  // Read while the backend is still running; the clients then disconnect before it stops.
  state.counters["accounts"] = static_cast<double>(backend.service().Accounts().size());
  clients.clear();
  backend.Stop();
}
// A second iteration would register another round of accounts in the same data folder and
// overwrite the first one's figures.
BENCHMARK(BM_BackendLoginStorm)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
