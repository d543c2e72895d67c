/*
 * Exercises the SQLite-backed account store at two levels. The plain tests mostly use Store, which
 * joins a BackendDatabase with an AccountStore and commits by hand; the fixture tests start a
 * whole LocalBackend on a temporary folder and talk to it through JsonClient. To see what was
 * really stored, a test opens the same folder again, with another Store or another StartBackend,
 * instead of relying on the memory of the object that wrote. Files that must be refused are
 * compared byte for byte before and after the attempt.
 */
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "json_client.h"
#include "server/detail/account_store.h"
#include "server/detail/backend_db.h"
#include "server/detail/server_timers.h"
#include "server/local_backend.h"
#include "test_support.h"

using korvask::server::Account;
using korvask::server::AccountStore;
using korvask::server::BackendDatabase;
using nlohmann::json;
using testing_support::TempDir;

namespace {

// Reads in binary mode so that contents compare exactly. A file that cannot be opened yields an
// empty string rather than a failure, so a missing -wal file just adds nothing to a search.
std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A database and its accounts, opened as the backend opens them.
struct Store {
  BackendDatabase db;
  // Built on db, so db has to stay declared above it: members are constructed in order of
  // declaration and destroyed in reverse.
  AccountStore accounts{db};
  std::string error;
  // Accounts are loaded only if the database opened, so error holds the reason of the step that
  // failed.
  bool Open(const std::filesystem::path& folder) { return db.Open(folder, &error) && accounts.Load(&error); }
  // Writes the touched accounts in one transaction and tells the accounts of it only once the
  // database has committed. On a failed write or commit just the database is rolled back here: the
  // accounts in memory keep their unsaved changes until the caller runs accounts.RollBack.
  bool Commit() {
    if (!db.Begin(&error)) return false;
    if (!accounts.WriteTouched(&error) || !db.Commit(&error)) {
      db.Rollback();
      return false;
    }
    accounts.Committed();
    return true;
  }
  // SQLite counts the rows inserted, updated and deleted since the connection was opened, so a
  // test takes the difference of two readings.
  int Changes() { return sqlite3_total_changes(db.connection().handle()); }
};

// Runs a raw statement on a database file of the test's own making.
void RawSql(const std::filesystem::path& file, const std::string& text) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves this function but not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // SQLite leaves message null on success, hence the check before printing it; sqlite3_free
  // accepts null as well.
  EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

}  // namespace

TEST(BackendStoreTest, AccountsSurviveAReopenWithEveryPartAndTokensOnlyAsDigests) {
  TempDir folder;
  std::string token, extra, id;
  Account kept;
  {
    Store store;
    ASSERT_TRUE(store.Open(folder.path())) << store.error;
    Account* made = nullptr;
    token = store.accounts.Create(&made);
    id = (*made)["AccountId"];
    (*made)["Resources"]["Coin"] = {{"Value", 12.5}, {"TimeLife", 2}};
    (*made)["Client"] = {{"Prefs", {{"car", "\xD8\xB3 red"}}}};
    (*made)["Profile"] = {{"win", 3}};
    (*made)["Inbox"] = json::array({{{"id", "m1"}, {"isRead", false}}, {{"id", "m2"}, {"isRead", true}}});
    (*made)["Matches"].push_back({{"Id", "s1"}});
    (*made)["Nickname"] = "Driver";
    extra = store.accounts.IssueToken(id);
    store.accounts.Create();
    ASSERT_TRUE(store.Commit()) << store.error;
    // A copy, because made points into a store that ends with this block.
    kept = *made;
  }
  // Committed pages may stand in the main file or in the write-ahead log, so both are searched for
  // the plain tokens.
  const std::string bytes = FileBytes(folder.path() / BackendDatabase::kFileName) +
                            FileBytes(folder.path() / (std::string(BackendDatabase::kFileName) + "-wal"));
  EXPECT_EQ(bytes.find(token), std::string::npos);
  EXPECT_EQ(bytes.find(extra), std::string::npos);

  Store again;
  ASSERT_TRUE(again.Open(folder.path())) << again.error;
  EXPECT_EQ(again.accounts.All().size(), 2u);
  ASSERT_NE(again.accounts.FindByToken(token), nullptr);
  EXPECT_EQ(again.accounts.FindByToken(extra), again.accounts.FindByToken(token));
  EXPECT_EQ(again.accounts.FindByToken(token + "x"), nullptr);
  // Comparing the whole document catches a part lost or altered on the way, including the
  // non-ASCII text and the order of the inbox.
  EXPECT_EQ(*again.accounts.FindById(id), kept);
  // Unique ids go on from where they were.
  Account* next = nullptr;
  again.accounts.Create(&next);
  // Two accounts were created before the reopen, so the third one gets 100002; a counter that
  // started over would hand out a number already in use.
  EXPECT_EQ((*next)["UniqueId"], "100002");
}

// An account keeps its first token and its four latest extra ones: the extra token pushed out
// stops logging in at once and after a reopen, and no other account's tokens are touched.
TEST(BackendStoreTest, AnExtraTokenPushedOutStopsLoggingIn) {
  TempDir folder;
  std::string first, other, otherExtra, id;
  std::vector<std::string> extra;
  {
    Store store;
    ASSERT_TRUE(store.Open(folder.path())) << store.error;
    Account* made = nullptr;
    first = store.accounts.Create(&made);
    id = (*made)["AccountId"];
    Account* second = nullptr;
    other = store.accounts.Create(&second);
    otherExtra = store.accounts.IssueToken((*second)["AccountId"]);
    for (int i = 0; i < 6; ++i) extra.push_back(store.accounts.IssueToken(id));
    EXPECT_EQ(store.accounts.IssueToken("no such account"), "");
    // Six extra tokens were issued and four are kept: indexes 0 and 1 are pushed out, 2 to 5 still
    // find the account. Nothing has been committed yet, so this is the state in memory; the same
    // loop after the reopen checks the stored one.
    for (size_t i = 0; i < extra.size(); ++i)
      EXPECT_EQ(store.accounts.FindByToken(extra[i]), i < 2 ? nullptr : store.accounts.FindById(id)) << i;
    ASSERT_TRUE(store.Commit()) << store.error;
  }
  Store again;
  ASSERT_TRUE(again.Open(folder.path())) << again.error;
  const Account* account = again.accounts.FindById(id);
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(again.accounts.FindByToken(first), account);
  for (size_t i = 0; i < extra.size(); ++i)
    EXPECT_EQ(again.accounts.FindByToken(extra[i]), i < 2 ? nullptr : account) << i;
  ASSERT_NE(again.accounts.FindByToken(other), nullptr);
  EXPECT_EQ(again.accounts.FindByToken(otherExtra), again.accounts.FindByToken(other));
  EXPECT_NE(again.accounts.FindByToken(other), account);
}

TEST(BackendStoreTest, AWriteStoresOnlyTheChangedPartsOfTheTouchedAccounts) {
  TempDir folder;
  Store store;
  ASSERT_TRUE(store.Open(folder.path())) << store.error;
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) {
    Account* a = nullptr;
    store.accounts.Create(&a);
    (*a)["Resources"]["Coin"] = {{"Value", 1.0}, {"TimeLife", 0}};
    ids.push_back((*a)["AccountId"]);
  }
  // Stores the forty accounts first, so that the counts below hold just the rows of the change
  // under test.
  ASSERT_TRUE(store.Commit()) << store.error;

  // A new account: its row, its token and its resource, and the unique-id counter.
  int before = store.Changes();
  Account* fresh = nullptr;
  store.accounts.Create(&fresh);
  (*fresh)["Resources"]["Coin"] = {{"Value", 1.0}, {"TimeLife", 0}};
  ASSERT_TRUE(store.Commit()) << store.error;
  EXPECT_EQ(store.Changes() - before, 4);

  // One document changed in one of several touched accounts: one row.
  before = store.Changes();
  (*store.accounts.FindById(ids[3]))["Client"]["k"] = 1;
  // Forty accounts are touched but only ids[3] differs from what is stored, so a count of 1 shows
  // that unchanged parts are skipped. A stored account edited through its pointer is touched
  // before the commit, while a newly created one is written without that.
  for (const auto& id : ids) store.accounts.Touch(id);
  ASSERT_TRUE(store.Commit()) << store.error;
  EXPECT_EQ(store.Changes() - before, 1);
}

TEST(BackendStoreTest, AFailedWritePutsTheTouchedAccountsBackAsStored) {
  TempDir folder;
  Store store;
  ASSERT_TRUE(store.Open(folder.path())) << store.error;
  Account* a = nullptr;
  store.accounts.Create(&a);
  (*a)["Client"] = {{"k", 1}};
  const std::string id = (*a)["AccountId"];
  ASSERT_TRUE(store.Commit()) << store.error;

  const auto pages = store.db.connection().QueryInt("PRAGMA page_count", nullptr);
  ASSERT_TRUE(pages);
  // With the limit at the present page count the file has no room to grow, so the 256 KiB string
  // below makes the commit fail.
  store.db.LimitPages(*pages);  // a full disk
  (*a)["Client"]["k"] = 2;
  (*a)["Client"]["big"] = std::string(256 * 1024, 'x');
  store.accounts.Touch(id);
  // Created in the same failing write: an account that was not stored before has no earlier state
  // to return to and must vanish along with its token. The pointer is not used after the roll
  // back.
  Account* never = nullptr;
  const std::string lost = store.accounts.Create(&never);
  EXPECT_FALSE(store.Commit());
  EXPECT_NE(store.error.find(store.db.path().string()), std::string::npos) << store.error;
  // Commit has already undone the database transaction; this brings memory back in line with it.
  // The value of k returns from 2 to 1, the big string goes, and the account count drops from two
  // to one.
  ASSERT_TRUE(store.accounts.RollBack(&store.error)) << store.error;
  EXPECT_EQ((*store.accounts.FindById(id))["Client"], (json{{"k", 1}}));
  EXPECT_EQ(store.accounts.FindById(id), a);  // the stored account stays where it was
  EXPECT_EQ(store.accounts.FindByToken(lost), nullptr);
  EXPECT_EQ(store.accounts.All().size(), 1u);

  // Gives the file room again. The pointer a can still be written through because the check above
  // showed that the roll back kept the stored account in its place.
  store.db.LimitPages(1 << 30);
  (*a)["Client"]["k"] = 3;
  store.accounts.Touch(id);
  ASSERT_TRUE(store.Commit()) << store.error;
  Store again;
  ASSERT_TRUE(again.Open(folder.path())) << again.error;
  EXPECT_EQ((*again.accounts.FindById(id))["Client"], (json{{"k", 3}}));
}

// Files the store will not use: each is refused with an error that names it and is left byte
// for byte as it was.
TEST(BackendStoreTest, ADamagedForeignOrNewerDatabaseIsRefusedNamingItAndLeftAsItWas) {
  // One unusable file: make writes it at the given path, and says is a piece of text the error
  // must contain besides the path.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
  };
  // Makes a valid database for a case to spoil afterwards. Its 200 accounts carry 300 characters
  // each, about 60000 bytes of text, which takes the file past the 40000 bytes the damaged-pages
  // case overwrites. The Store closes when the lambda returns, before the file is edited.
  const auto ours = [](const std::filesystem::path& file) {
    Store store;
    ASSERT_TRUE(store.Open(file.parent_path())) << store.error;
    for (int i = 0; i < 200; ++i) {
      Account* a = nullptr;
      store.accounts.Create(&a);
      (*a)["Client"] = {{"text", std::string(300, 'a' + i % 26)}};
    }
    ASSERT_TRUE(store.Commit()) << store.error;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const auto& f) { WriteFile(f, std::string(8192, 'z')); }, "not a database"},
      {"another program's", [](const auto& f) { RawSql(f, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);"); },
       "another program"},
      {"a newer schema",
       [&](const auto& f) {
         ours(f);
         // SQLite keeps user_version in the database header, so the file stays well formed and
         // just its schema number is changed.
         RawSql(f, "PRAGMA user_version=99;");
       },
       "newer"},
      {"damaged pages",
       [&](const auto& f) {
         ours(f);
         std::string bytes = FileBytes(f);
         // Keeps the loop below inside the string.
         ASSERT_GT(bytes.size(), 40000u);
         // The first 8192 bytes stay intact, SQLite's header among them, so the file still looks
         // like a database and the damage lies deeper. Each byte is i * 7 cut to eight bits: 8192
         // gives 0, 8193 gives 7, and the pattern repeats every 256 bytes.
         for (size_t i = 8192; i < 40000; ++i) bytes[i] = static_cast<char>(i * 7);
         WriteFile(f, bytes);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const auto file = folder.path() / BackendDatabase::kFileName;
    c.make(file);
    // With a log beside it, part of the content would lie outside the main file, and comparing
    // that file alone would prove little.
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    const std::string before = FileBytes(file);
    Store store;
    EXPECT_FALSE(store.Open(folder.path()));
    EXPECT_NE(store.error.find(file.string()), std::string::npos) << store.error;
    EXPECT_NE(store.error.find(c.says), std::string::npos) << store.error;
    // Closed before the comparison, so that anything written on closing would show up in it too.
    store.db.connection().Close();
    EXPECT_EQ(FileBytes(file), before);
  }
}

// The backend as a whole: a damaged store stops the start with the reason.
TEST(BackendStoreTest, TheBackendDoesNotStartOnARefusedDatabase) {
  TempDir folder;
  WriteFile(folder.path() / BackendDatabase::kFileName, "plainly not a database, but someone's file");
  korvask::server::LocalBackendOptions o;
  o.server.address = "127.0.0.1";
  o.backend.dataFolder = folder.path();
  korvask::server::LocalBackend backend(o);
  std::string error;
  EXPECT_FALSE(backend.Start(&error));
  // Start has to pass on which file was refused, not merely that it failed.
  EXPECT_NE(error.find((folder.path() / BackendDatabase::kFileName).string()), std::string::npos) << error;
  EXPECT_EQ(FileBytes(folder.path() / BackendDatabase::kFileName), "plainly not a database, but someone's file");
}

TEST(BackendStoreTest, AFolderThatCannotBeWrittenIsAClearError) {
  TempDir base;
  const auto folder = base.path() / "data";
  {
    Store store;
    ASSERT_TRUE(store.Open(folder)) << store.error;
    store.accounts.Create();
    ASSERT_TRUE(store.Commit()) << store.error;
  }
  // Opening a database in WAL mode needs these two files, and the read-only folder will not let
  // them be created. Removing a file that is already gone is no error, so it does not matter
  // whether closing the store left them behind.
  std::filesystem::remove(folder / (std::string(BackendDatabase::kFileName) + "-wal"));
  std::filesystem::remove(folder / (std::string(BackendDatabase::kFileName) + "-shm"));
  const auto file = folder / BackendDatabase::kFileName;
  const std::string before = FileBytes(file);
  const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                        std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                        std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
  // The child may run under another user id, so the parent folder is opened to everyone for
  // reading and passing through; otherwise the open could fail here instead of at the data folder.
  // The owner keeps write access.
  std::filesystem::permissions(base.path(), readOnly | std::filesystem::perms::owner_write);
  std::filesystem::permissions(folder, readOnly);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  // Root writes anywhere: the open runs in a child process as an ordinary user then.
  int pipeFds[2];
  // Carries the error text from the child back to the test, since the two processes share no
  // memory after the fork.
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // The group is changed before the user, because a process that has given up root may no longer
    // change its group. Exit code 3 tells a failed switch apart from the result of the open.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    Store store;
    // The exit code is turned round: 0 means the open was refused, as the test wants, and 1 that
    // it succeeded. Leaving through _exit skips destructors and exit handlers, so the child does
    // not clean up the temporary folder or finish the test run on behalf of its parent.
    const bool opened = store.Open(folder);
    const std::string says = store.error;
    [[maybe_unused]] const auto n = ::write(pipeFds[1], says.data(), says.size());
    ::_exit(opened ? 1 : 0);
  }
  ::close(pipeFds[1]);
  std::string says;
  char buffer[512];
  // Reads until the end of the pipe, which comes only once no process holds the write end: the
  // parent closed its own copy above, and the child's closes when it exits. Reading before waitpid
  // also means the child cannot hang on a full pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) says.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The owner's rights come back before the checks below, so that the folder can be emptied
  // whatever they find.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  // WEXITSTATUS means something only for a process that exited by itself, not for one ended by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << says;
  EXPECT_NE(says.find(file.string()), std::string::npos) << says;
  EXPECT_EQ(FileBytes(file), before);
}

// Fixture that runs one backend at a time on one folder, which outlives each of them. A second
// StartBackend within a test is therefore a restart on the data of the first.
class BackendStoreServiceTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Velmo::Core::Util::Init();
  }
  void TearDown() override {
    // The backend goes before the engine that the base class set up.
    backend.reset();
    EngineTest::TearDown();
  }
  bool StartBackend(std::string* error = nullptr) {
    // The old backend is destroyed before the new one opens the same folder, so the two never hold
    // the database together. Clients have to connect again afterwards, asking for the port anew.
    backend.reset();
    korvask::server::LocalBackendOptions o;
    o.server.address = "127.0.0.1";
    o.backend.dataFolder = folder.path();
    backend = std::make_unique<korvask::server::LocalBackend>(o);
    std::string why;
    const bool ok = backend->Start(&why);
    // Overwritten on success too, so a message from an earlier failed start does not linger.
    if (error) *error = why;
    return ok;
  }
  // Declared before backend, so the folder is also destroyed after it.
  TempDir folder;
  std::unique_ptr<korvask::server::LocalBackend> backend;
};

TEST_F(BackendStoreServiceTest, OldJsonFilesAreImportedOnceAndKeptAside) {
  const std::string token = "an-old-token";
  Account old = {{"AccountId", "Aold"},
                 {"UniqueId", "100007"},
                 {"TokenHash", AccountStore::HashToken(token)},
                 {"Nickname", "Veteran"},
                 {"Client", {{"Prefs", {{"a", 1}}}}},
                 {"Profile", json::object()},
                 {"Resources", {{"Coin", {{"Value", 77.0}, {"TimeLife", 0}}}}},
                 {"Matches", json::array()}};
  // The counter stands one past the old account's 100007, so the account registered later must get
  // 100008.
  const std::string accounts = json{{"NextUniqueId", 100008}, {"Accounts", {old}}}.dump();
  const std::string clubs =
      json{{"NextClub", 3},
           {"NextMessage", 9},
           {"Clubs", {{"C1", {{"ClanId", "C1"}, {"Name", "Old club"}, {"Members", {{{"AccountId", "Aold"}, {"Access", 0}}}}}}}}}
          .dump();
  WriteFile(folder.path() / "accounts.json", accounts);
  WriteFile(folder.path() / "clubs.json", clubs);
  std::string error;
  ASSERT_TRUE(StartBackend(&error)) << error;
  EXPECT_EQ(FileBytes(folder.path() / "accounts.json.imported"), accounts);
  EXPECT_EQ(FileBytes(folder.path() / "clubs.json.imported"), clubs);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "accounts.json"));

  // After a restart the old account logs in with its old token and has what it had.
  ASSERT_TRUE(StartBackend(&error)) << error;
  store_test::JsonClient client;
  ASSERT_TRUE(client.Connect(backend->Port()));
  // Getting the same token back shows that the imported digest matched it and no new account was
  // made for this client.
  ASSERT_EQ(client.Login(token), token);
  const auto content = client.Call("Content", json::object());
  ASSERT_TRUE(content);
  EXPECT_EQ((*content)["AccountId"], "Aold");
  EXPECT_EQ((*content)["FlexData.Client"], old["Client"]);
  EXPECT_EQ(backend->service().ClubOf("Aold"), "C1");
  const auto made = client.Call("Register", json::object());
  ASSERT_TRUE(made);
  // Two accounts exist by now; the one that is not Aold is the one Register made.
  for (const auto& a : backend->service().Accounts())
    if (a["AccountId"] != "Aold") {
      EXPECT_EQ(a["UniqueId"], "100008");  // the ids go on from the old file's
    }

  // A file that comes later is not this store's: it is neither imported nor touched.
  WriteFile(folder.path() / "accounts.json", json{{"Accounts", json::array()}}.dump());
  // The late file lists no accounts, so an import that replaced the store would show as a missing
  // account below.
  ASSERT_TRUE(StartBackend(&error)) << error;
  EXPECT_TRUE(backend->service().AccountById("Aold"));
  EXPECT_EQ(backend->service().Accounts().size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "accounts.json"));
  EXPECT_TRUE(log->Contains("was not imported"));
}

TEST_F(BackendStoreServiceTest, ADamagedOldFileStopsTheStartAndIsImportedOnceMended) {
  const auto file = folder.path() / "accounts.json";
  WriteFile(file, "{\"Accounts\": [{\"Acc");
  std::string error;
  EXPECT_FALSE(StartBackend(&error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(FileBytes(file), "{\"Accounts\": [{\"Acc");

  WriteFile(file, json{{"Accounts", {{{"AccountId", "Amended"}, {"TokenHash", "x"}}}}}.dump());
  // The failed start must not count as the one import, or this start would pass the mended file
  // by. The account in it has just an id and a digest, so the import has to manage without the
  // other parts.
  ASSERT_TRUE(StartBackend(&error)) << error;
  EXPECT_TRUE(backend->service().AccountById("Amended"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "accounts.json.imported"));
}

// A full disk: the write is answered as not stored and undone; what was stored stays, and
// writes work again once there is room.
TEST_F(BackendStoreServiceTest, AWriteOnAFullDiskIsAnsweredNotStoredAndUndone) {
  std::string error;
  ASSERT_TRUE(StartBackend(&error)) << error;
  std::string token, id;
  {
    store_test::JsonClient client;
    ASSERT_TRUE(client.Connect(backend->Port()));
    token = client.Login();
    ASSERT_FALSE(token.empty());
    // One client has logged in on a fresh folder, so the first account is its own.
    id = backend->service().Accounts().front()["AccountId"];
    const auto first = client.Call("FlexData.Update", {{"DomainName", "Client"}, {"Diff", {{"kept", 1}}}});
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["Success"], true);

    // From here on the store has no room to grow; the small write above is already in it.
    backend->service().LimitStoreSize(1);
    const auto full = client.Call("FlexData.Update",
                                  {{"DomainName", "Client"}, {"Diff", {{"big", std::string(200 * 1024, 'b')}}}});
    ASSERT_TRUE(full);
    // The whole reply is compared, so nothing in it may hint at a partial success.
    EXPECT_EQ(*full, (json{{"Success", false}, {"Error", "NotStored"}}));
    EXPECT_FALSE(backend->service().AccountById(id)->at("Client").contains("big"));
    EXPECT_TRUE(log->Contains((folder.path() / BackendDatabase::kFileName).string()));

    // A push tells of a change only once it is stored: one from a failed write never leaves.
    const auto pushesOf = [&](const char* key) {
      size_t n = 0;
      for (const auto& p : client.Pushes())
        if (p.value("type", "") == "FlexData.Update" && p["Diff"].contains(key)) ++n;
      return n;
    };
    // A change made on the server side has no reply to wait for, hence the ServerTime call that
    // follows it.
    backend->service().ChangeDocument(id, "Client", {{"pushedFull", std::string(200 * 1024, 'p')}});
    ASSERT_TRUE(client.Call("ServerTime", json::object()));  // anything sent before this reply is here
    EXPECT_EQ(pushesOf("pushedFull"), 0u);

    backend->service().LimitStoreSize(1 << 30);
    backend->service().ChangeDocument(id, "Client", {{"pushed", 3}});
    ASSERT_TRUE(client.Call("ServerTime", json::object()));
    EXPECT_EQ(pushesOf("pushed"), 1u);
    const auto later = client.Call("FlexData.Update", {{"DomainName", "Client"}, {"Diff", {{"later", 2}}}});
    ASSERT_TRUE(later);
    EXPECT_EQ((*later)["Success"], true);
  }
  ASSERT_TRUE(StartBackend(&error)) << error;
  // The exact document is expected: kept, pushed and later were stored, while big and pushedFull
  // left no trace on disk.
  EXPECT_EQ(backend->service().AccountById(id)->at("Client"), (json{{"kept", 1}, {"pushed", 3}, {"later", 2}}));
}

// A server timer answered as set is stored: it runs on across a restart of the backend and its
// push still comes; one that ran out is no longer stored. An account holds a bounded number.
TEST_F(BackendStoreServiceTest, AServerTimerSetIsKeptAcrossARestart) {
  std::string error;
  ASSERT_TRUE(StartBackend(&error)) << error;
  std::string token, id;
  {
    store_test::JsonClient client;
    ASSERT_TRUE(client.Connect(backend->Port()));
    token = client.Login();
    ASSERT_FALSE(token.empty());
    id = backend->service().Accounts().front()["AccountId"];
    // A bounded number per account: the one past the bound is refused.
    const auto set = [&](const std::string& timer, const char* time) {
      const auto reply = client.Call("Timer.Set", {{"Id", timer}, {"Time", time}});
      return reply ? reply->value("Error", "no reply") : "no reply";
    };
    // Leaves two places free for the timers called later and soon: with a bound of 10, i would run
    // from 0 to 7. These run for a day, so none of them ends during the test and frees a place.
    for (size_t i = 0; i + 2 < korvask::server::ServerTimers::kMaxPerAccount; ++i)
      ASSERT_EQ(set("many" + std::to_string(i), "1.00:00:00"), "") << i;
    EXPECT_EQ(set("later", "00:00:03"), "");
    EXPECT_EQ(set("soon", "00:00:03"), "");
    EXPECT_EQ(set("one more", "00:00:03"), "TooManyTimers");
    // Set again, the short one finishes while this client is still here.
    EXPECT_EQ(set("soon", "00:00:00.1000000"), "");
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !client.Pushes().empty(); }));
    // The first push must be that of soon, now due after a tenth of a second, while later still
    // has most of its three seconds to go.
    EXPECT_EQ(client.Pushes().front(), (json{{"type", "Timer.OnFinished"}, {"data", {{"id", "soon"}}}}));
  }
  ASSERT_TRUE(StartBackend(&error)) << error;
  const json stored = backend->service().AccountById(id)->value("Timers", json::object());
  EXPECT_TRUE(stored.contains("later")) << stored;
  EXPECT_FALSE(stored.contains("soon")) << stored;
  store_test::JsonClient client;
  ASSERT_TRUE(client.Connect(backend->Port()));
  ASSERT_EQ(client.Login(token), token);
  // The push reaches a client that connected after the restart, so it follows the account and not
  // the connection that set the timer.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !client.Pushes().empty(); }, 10.0));
  EXPECT_EQ(client.Pushes().front(), (json{{"type", "Timer.OnFinished"}, {"data", {{"id", "later"}}}}));
  // Another start reads the store afresh, which shows that a finished timer is gone from disk and
  // not just from memory.
  ASSERT_TRUE(StartBackend(&error)) << error;
  EXPECT_FALSE(backend->service().AccountById(id)->value("Timers", json::object()).contains("later"));
}

TEST_F(BackendStoreServiceTest, OnlyARequestThatMayChangeSomethingWaitsForACommit) {
  std::string error;
  ASSERT_TRUE(StartBackend(&error)) << error;
  store_test::JsonClient client;
  ASSERT_TRUE(client.Connect(backend->Port()));
  ASSERT_FALSE(client.Login().empty());
  const std::string id = backend->service().Accounts().front()["AccountId"];
  // The login's own writes are stored by the time it is answered.
  const uint64_t before = backend->service().StoreCommits();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(client.Call("ServerTime", json::object()).has_value()) << i;
    const auto profile = client.Call("Profile.Get", {{"AccountId", id}});
    ASSERT_TRUE(profile.has_value()) << i;
    EXPECT_TRUE(profile->value("Success", false)) << *profile;
  }
  // Forty calls that only read, two in each of twenty rounds, leave the commit counter where it
  // was.
  EXPECT_EQ(backend->service().StoreCommits(), before);
  // A change is committed before it is answered, and kept across a restart.
  const auto changed = client.Call("Profile.ChangeNickname", {{"NewNickname", "Steady"}});
  ASSERT_TRUE(changed.has_value());
  EXPECT_TRUE(changed->value("Success", false)) << *changed;
  // Asks for at least one more commit rather than an exact number, as the test does not fix how
  // many a change takes.
  EXPECT_GT(backend->service().StoreCommits(), before) << *changed;
  ASSERT_TRUE(StartBackend(&error)) << error;
  EXPECT_EQ(backend->service().AccountById(id)->value("Nickname", ""), "Steady");
}
