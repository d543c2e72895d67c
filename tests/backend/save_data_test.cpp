// The local save data and the init data: what they hold, how they come back, what a damaged or
// half-written file gives.
#include <sys/mount.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/entity.h"
#include "backend/velmo_prefs.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "platform/android_bridge.h"

using backend::VelmoConfig;
using backend::VelmoPrefs;
using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::EngineTest;

namespace {

// Works on the client and its stored files without a server. A restart is played by resetting the
// runtime and asking for Instance() again, so whatever comes back must have come from the files.
class SaveDataTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    Velmo::Core::Util::Init();
  }
  void TearDown() override {
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }
  // The save as it is stored now, or null JSON when there is none. Text that does not parse
  // throws, which fails the test.
  json Saved() {
    const auto bytes = VelmoPrefs::GetBytes(VelmoServer::kSaveDataKey);
    return bytes ? json::parse(bytes->begin(), bytes->end()) : json();
  }
  // Stores any text as the save. Call it before Instance(), which is when the client loads it.
  void PutSave(const std::string& text) {
    VelmoPrefs::SetBytes(VelmoServer::kSaveDataKey, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Reads the file directly instead of through VelmoPrefs, so that two files can be compared byte
  // for byte. A file that cannot be opened gives an empty list.
  static std::vector<char> FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The files kept aside beside `file`.
  static std::vector<std::filesystem::path> KeptBeside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> kept;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
      if (e.path().filename().string().starts_with(file.filename().string() + ".kept-")) kept.push_back(e.path());
    return kept;
  }
};

}  // namespace

TEST_F(SaveDataTest, FirstStartTakesTheShippedEntitiesAndEmptyDocuments) {
  VelmoServer* client = VelmoServer::Instance();
  ASSERT_FALSE(client->entities.empty());
  EXPECT_TRUE(VelmoServer::EntityManager::GetEntity("Global>Params"));
  EXPECT_EQ(VelmoServer::ClientFlexData()->ToJObject(), json::object());
  EXPECT_EQ(VelmoServer::ProfileFlexData()->ToJObject(), json::object());
  // With nothing to load this is an empty object rather than null, so callers can look up keys in
  // it.
  EXPECT_EQ(client->LastLoadedSaveData(), json::object());
}

TEST_F(SaveDataTest, TheSaveHoldsTheStateAndComesBackAfterARestart) {
  VelmoServer* client = VelmoServer::Instance();
  VelmoServer::SetNickname("Sara");
  VelmoServer::Resource::Set("Coin", 40);
  (*VelmoServer::ClientFlexData())["a"]["b"].asInt(1);
  // The frames between the two writes let the first one be synced on its own. The save then has to
  // merge two change sets into {"b": 1, "c": 2} instead of keeping only the latest.
  engine::Loop::RunFrames(5, 0.01f);
  (*VelmoServer::ClientFlexData())["a"]["c"].asInt(2);
  engine::Loop::RunFrames(5, 0.01f);
  // With false the save is in place when the call returns; the read on the next line relies on
  // that.
  client->SaveVSaveData(false);
  const json save = Saved();
  const std::vector<std::string> keys = {"SaveId",
                                         "DateTime",
                                         "SaveNumberId",
                                         "AccountId",
                                         "UniqueId",
                                         "Nickname",
                                         "Avatar",
                                         "Versions",
                                         "FlexData.Profile",
                                         "FlexData.Client",
                                         "LocalChangesFlexData.Profile",
                                         "LocalChangesFlexData.Client",
                                         "LastVersionAvailable",
                                         "Resources"};
  for (const auto& k : keys) EXPECT_TRUE(save.contains(k)) << k;
  EXPECT_EQ(save["SaveId"].get<std::string>().size(), 36u);
  // The key is present even though nobody has logged in; its value is null.
  EXPECT_EQ(save["AccountId"], nullptr);
  EXPECT_EQ(save["Nickname"], "Sara");
  // The resource did not exist before, so the whole 40 counts as offline change: 40 - 0.
  EXPECT_EQ(save["Resources"], (json::array({{{"Name", "Coin"}, {"OfflineDelta", 40}, {"Value", 40}}})));
  EXPECT_EQ(save["LocalChangesFlexData.Client"], (json{{"a", {{"b", 1}, {"c", 2}}}}));
  client->SaveVSaveData(false);
  // Each save gets its own id, even when nothing has changed since the last one.
  EXPECT_NE(Saved()["SaveId"], save["SaveId"]);

  // Ends the first client. The version is set again before the new Instance() loads the save.
  engine::Runtime::Reset();
  engine::Application::version = "1.5";
  VelmoServer::Instance();
  EXPECT_EQ(VelmoServer::Nickname(), "Sara");
  EXPECT_EQ(VelmoServer::Resource::Get("Coin"), 40);
  EXPECT_EQ((*VelmoServer::ClientFlexData())["a"]["c"].asInt(), 2);
  // Changes that no server has confirmed must survive the restart as changes, not just as values,
  // or the next login would not carry them.
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, (json{{"a", {{"b", 1}, {"c", 2}}}}));
}

// Two installations share one save, as when it is carried over to another device. The second save
// must add its own entry under Versions and leave the first one's in place.
TEST_F(SaveDataTest, EachInstallationKeepsItsOwnVersionEntry) {
  platform::AndroidBridge::SetHandler(
      "GetVelmoID", [](const std::vector<std::string>&) { return platform::BridgeResult::Ok("install-1"); });
  VelmoServer::Instance()->SaveVSaveData(false);
  engine::Runtime::Reset();
  engine::Application::version = "1.6";
  platform::AndroidBridge::SetHandler(
      "GetVelmoID", [](const std::vector<std::string>&) { return platform::BridgeResult::Ok("install-2"); });
  VelmoServer::Instance()->SaveVSaveData(false);
  const json versions = Saved()["Versions"];
  ASSERT_EQ(versions.size(), 2u);
  std::vector<std::string> seen;
  // The keys are not compared, only the versions. They are sorted because the order of the entries
  // follows their keys.
  for (const auto& [id, entry] : versions.items()) seen.push_back(entry["Version"].get<std::string>());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"1.5", "1.6"}));
}

TEST_F(SaveDataTest, DamagedDocumentsGiveTheFallbackAndAreKeptAside) {
  struct Case {
    const char* name;
    std::string text;
    // When false, a single bad field falls back to its default and the rest of the document is
    // still used.
    bool damaged;  // unreadable: logged and kept aside; else read with defaults
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"SaveNumberId\": 3, \"Nick", true},
      {"not an object", "[1, 2]", true},
      {"no SaveNumberId", R"({"AccountId": "A1"})", true},
      {"avatar not JSON", R"({"SaveNumberId": 2, "Nickname": "N", "Avatar": "{oops"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the client of the previous case; otherwise Instance() would return it and the new text
    // would not be loaded.
    engine::Runtime::Reset();
    engine::Application::version = "1.5";
    log->Clear();
    VelmoPrefs::Clear();
    PutSave(c.text);
    const std::filesystem::path path = VelmoPrefs::BytePath(VelmoServer::kSaveDataKey);
    // Taken before Instance(), because loading moves a damaged file aside.
    const auto stored = FileBytes(path);
    VelmoServer* client = VelmoServer::Instance();
    ASSERT_TRUE(VelmoServer::ClientFlexData());  // both documents exist whatever the file held
    ASSERT_TRUE(VelmoServer::ProfileFlexData());
    EXPECT_EQ(log->Count("Loading the local data failed", engine::LogLevel::Error), 0u);
    // Damage the client can recover from is a warning, and only for a document that is given up as
    // a whole.
    EXPECT_EQ(log->Count("The local save data could not be read", engine::LogLevel::Warning), c.damaged ? 1u : 0u);
    if (c.damaged) {
      const auto kept = KeptBeside(path);
      ASSERT_EQ(kept.size(), 1u);
      // The kept file must hold exactly the stored bytes, so that it can still be examined or
      // restored.
      EXPECT_EQ(FileBytes(kept[0]), stored);
      EXPECT_TRUE(log->Contains("it was kept as " + kept[0].string()));
      // The message also has to tell how to bring the file back, with both paths written out.
      EXPECT_TRUE(log->Contains("move " + kept[0].string() + " back to " + path.string()));
      // The case without SaveNumberId holds a readable AccountId, "A1". It must not be taken over:
      // a damaged document is dropped whole, not used in part.
      EXPECT_TRUE(VelmoServer::AccountId().empty());
      EXPECT_EQ(client->LastLoadedSaveData(), json::object());
      // Later saves write a new file; the kept one stays as it was.
      client->SaveVSaveData(false);
      EXPECT_TRUE(Saved().is_object());
      EXPECT_EQ(FileBytes(kept[0]), stored);
    } else {
      // Only the avatar is bad here, so the nickname and the save number 2 are kept and the avatar
      // becomes an empty object.
      EXPECT_EQ(VelmoServer::Nickname(), "N");
      EXPECT_EQ(VelmoServer::Avatar()->ToJObject(), json::object());
      EXPECT_EQ(client->SaveNumberId, 2);
    }
  }
}

// The cached init data that cannot be read goes aside and the shipped data stands in.
TEST_F(SaveDataTest, ADamagedInitDataCacheIsKeptAsideAndTheShippedDataStandsIn) {
  // Text cut off in the middle of the array, as a write that stopped halfway would leave it.
  const std::string text = "{\"Entities\": [";
  VelmoPrefs::SetBytes(VelmoServer::kInitDataKey, std::vector<uint8_t>(text.begin(), text.end()));
  const std::filesystem::path path = VelmoPrefs::BytePath(VelmoServer::kInitDataKey);
  const auto stored = FileBytes(path);
  VelmoServer* client = VelmoServer::Instance();
  EXPECT_FALSE(client->entities.empty());
  // With the cache unreadable, this entity can only come from the data shipped with the app.
  EXPECT_TRUE(VelmoServer::EntityManager::GetEntity("Global>Params"));
  const auto kept = KeptBeside(path);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(FileBytes(kept[0]), stored);
  EXPECT_EQ(log->Count("The cached init data could not be read; it was kept as " + kept[0].string(),
                       engine::LogLevel::Warning),
            1u);
  EXPECT_EQ(log->Count("Loading the local data failed"), 0u);
}

// A save that cannot reach the disk (a full disk when a small one can be mounted, else a folder
// in the way of the file) is a failure: an event, an error line, the count the game's exit
// code reads; the last good save stays as it was and a later save that fits succeeds.
TEST_F(SaveDataTest, ASaveThatCannotBeWrittenIsReportedAndKeepsTheLastOne) {
  testing_support::TempDir mount;
  // Mounting needs rights that a normal user lacks. When it fails, the test goes on in the same
  // folder and blocks the save in another way.
  const bool fullDisk =
      ::mount("tmpfs", mount.str().c_str(), "tmpfs", 0, "size=256k") == 0;
  // Unmounts on every way out of the test, including a failed ASSERT, which returns early. It is
  // declared after the temporary folder and so destroyed before it, and MNT_DETACH lets the
  // unmount succeed even while a file is still open.
  struct Unmount {
    bool mounted;
    std::string where;
    ~Unmount() {
      if (mounted) ::umount2(where.c_str(), MNT_DETACH);
    }
  } unmount{fullDisk, mount.str()};
  engine::Runtime::Reset();
  engine::Application::version = "1.5";
  // Set between the reset and Instance(), so that the new client loads and saves inside this
  // folder from its start.
  engine::Application::SetPersistentDataPath(mount.str());
  VelmoServer* client = VelmoServer::Instance();
  std::vector<std::string> failed;
  VelmoServer::OnSaveFailed().Subscribe([&](const std::string& what) { failed.push_back(what); });
  VelmoServer::SetNickname("Before");
  client->SaveVSaveData(false);
  const std::filesystem::path path = VelmoPrefs::BytePath(VelmoServer::kSaveDataKey);
  // The bytes of a save that worked, to compare with the file after the failed one.
  const auto lastGood = FileBytes(path);
  ASSERT_FALSE(lastGood.empty());

  const std::filesystem::path filler = mount.path() / "filler";
  if (fullDisk) {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'f');
    // Flushes after each block, so the full disk shows up in the loop condition at once instead of
    // staying hidden in the stream's buffer.
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  } else {
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // the rename into place fails
  }
  VelmoServer::SetNickname("After");
  // 200 entries of 100 characters make the document at least 20000 characters longer than the one
  // saved before.
  for (int i = 0; i < 200; ++i) (*VelmoServer::ClientFlexData())["big"][std::to_string(i)].asString(std::string(100, 'x'));
  // Cleared so that the count below belongs to this one save.
  log->Clear();
  client->SaveVSaveData(false);
  EXPECT_EQ(VelmoServer::SaveFailures(), 1);
  EXPECT_EQ(log->Count("The local save data could not be written", engine::LogLevel::Error), 1u);
  // The counter and the log line are there as soon as the call returns. The event is looked for
  // only after some frames have run.
  engine::Loop::RunFrames(2, 0.02f);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find("The local save data could not be written"), std::string::npos);
  // The failed attempt must not leave its temporary file behind, where it would go on taking up
  // space.
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // Checked only for the full disk: in the other case the last save was removed to make way for
  // the folder.
  if (fullDisk) {
    EXPECT_EQ(FileBytes(path), lastGood);
  }

  // Room again: the next save is written.
  if (fullDisk)
    std::filesystem::remove(filler);
  else
    std::filesystem::remove(path);
  client->SaveVSaveData(false);
  EXPECT_EQ(Saved()["Nickname"], "After");
  // A save that succeeds neither adds to the count nor sets it back, so an earlier failure can
  // still be seen at exit.
  EXPECT_EQ(VelmoServer::SaveFailures(), 1);
  engine::Runtime::Reset();  // the run's files go before the disk does
}

// One thread reads the save over and over while the test thread replaces it 15 times. Each read
// must give a whole document, either the old or the new one.
TEST_F(SaveDataTest, ReadersNeverSeeAHalfWrittenSave) {
  VelmoServer* client = VelmoServer::Instance();
  // 400 entries of 200 characters make some 80000, so that each write takes long enough for a read
  // to fall into it.
  for (int i = 0; i < 400; ++i)
    (*VelmoServer::ClientFlexData())["big"][std::to_string(i)].asString(std::string(200, 'x'));
  // The first save is in place before the reader starts, so a read that finds no file counts as
  // torn too.
  client->SaveVSaveData(false);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, torn{0};
  // Nothing between here and join() may leave the test early: destroying a thread that has not
  // been joined ends the program. That is why no ASSERT is used in between.
  std::thread reader([&] {
    while (!stop) {
      const auto bytes = VelmoPrefs::GetBytes(VelmoServer::kSaveDataKey);
      // With exceptions turned off, broken text gives a discarded value, which is not an object.
      // An exception leaving this thread would end the whole run.
      if (!bytes || !json::parse(bytes->begin(), bytes->end(), nullptr, false).is_object()) ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 15; ++i) {
    (*VelmoServer::ClientFlexData())["n"].asInt(i);
    // Switches between both ways of saving: even numbers pass true, odd ones false. The last
    // number, 14, is even, so that save may still be running after the loop.
    client->SaveVSaveData(i % 2 == 0);
  }
  // Waits before stopping the reader, so that reading goes on through the last write and the final
  // check sees a finished file.
  client->WaitForWriters();
  stop = true;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
  // The newest save must win; an earlier one that finishes late may not overwrite it.
  EXPECT_EQ(Saved()["FlexData.Client"]["n"], 14);
}

TEST_F(SaveDataTest, ShippedAssetsRead) {
  const auto config = VelmoConfig::Load();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->ServerAddress(), "127.0.0.1");
  EXPECT_EQ(config->Port(), 7000);
  EXPECT_FALSE(config->ApiKey().empty());
  EXPECT_GT(config->Version(), 0);
  const auto raw = engine::Resources::LoadBytes(VelmoServer::kOfflineDataResource);
  ASSERT_TRUE(raw);
  // The shipped data is stored encoded and has to be decoded before it is JSON.
  const auto plain = VelmoPrefs::Decode(*raw);
  const json init = json::parse(plain.begin(), plain.end());
  EXPECT_TRUE(init["Entities"].is_array());
  // A config that lacks required fields is refused instead of being filled with defaults.
  EXPECT_THROW(VelmoConfig::FromJson(json{{"BuildName", "x"}}), std::invalid_argument);
  EXPECT_FALSE(VelmoConfig::SetBackendOverride("http://127.0.0.1:80"));
  // 99999 is above 65535, the highest port there is.
  EXPECT_FALSE(VelmoConfig::SetBackendOverride("tcp://127.0.0.1:99999"));
  ASSERT_TRUE(VelmoConfig::SetBackendOverride("ws://10.0.0.2:7100"));
  // The port is split off, while the scheme stays part of the address.
  EXPECT_EQ(VelmoConfig::Load()->ServerAddress(), "ws://10.0.0.2");
  EXPECT_EQ(VelmoConfig::Load()->Port(), 7100);
  // The override is static and would send later tests to this address.
  VelmoConfig::ClearBackendOverride();
}

TEST_F(BackendTest, TheFirstLoginCarriesTheSaveWrittenAtThatLoginAndTheInitDataFollowsTheContent) {
  ASSERT_TRUE(ConnectAndLogin());
  const auto logins = requests().Inputs("Login");
  ASSERT_EQ(logins.size(), 1u);
  const json offline = logins[0]["OfflineData"];
  // The login carries the number as text, although the client holds it as an integer.
  EXPECT_EQ(offline["SaveNumberId"], "0");
  EXPECT_EQ(offline["SaveId"].get<std::string>().size(), 36u);
  // The save is made before the server has answered, so no account is known yet.
  EXPECT_EQ(offline["AccountId"], nullptr);
  EXPECT_EQ(offline["Nickname"], nullptr);
  // The login names the local changes DiffFlexData, while the save file keeps them under
  // LocalChangesFlexData. With nothing changed they are empty objects, not null.
  EXPECT_EQ(offline["DiffFlexData.Client"], json::object());
  EXPECT_EQ(offline["DiffFlexData.Profile"], json::object());
  EXPECT_TRUE(offline["Resources"].is_array());
  EXPECT_EQ(logins[0]["SdkVersion"], "1.51");
  EXPECT_EQ(logins[0]["Store"], "Cafebazaar");
  EXPECT_EQ(logins[0]["Device"].size(), 8u);

  VelmoServer* client = VelmoServer::Instance();
  // The init data may still be on its way to the disk when the login is done.
  client->WaitForWriters();
  const auto bytes = VelmoPrefs::GetBytes(VelmoServer::kInitDataKey);
  ASSERT_TRUE(bytes);
  const json init = json::parse(bytes->begin(), bytes->end());
  // Has to be fatal: the loop below uses the same index for both lists.
  ASSERT_EQ(init["Entities"].size(), client->entities.size());
  for (size_t i = 0; i < client->entities.size(); ++i)
    EXPECT_EQ(init["Entities"][i]["name"], client->entities[i]->name);
  // The cached init data records the account it was received for.
  EXPECT_EQ(init["AccountId"], VelmoServer::AccountId());
  EXPECT_EQ(init["SDKNumber"], 12);
}
