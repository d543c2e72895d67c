// A stored login or device key that cannot be read is kept aside, never overwritten; the player
// is told in one line what was kept where and how to bring it back; the game then registers a
// new account. Putting the kept files back brings the old account back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/backend_fixture.h"
#include "platform/protected_store.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
namespace fs = std::filesystem;

namespace {

std::vector<char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The files kept beside `file`.
std::vector<fs::path> KeptBeside(const fs::path& file) {
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().starts_with(file.filename().string() + ".kept-")) kept.push_back(e.path());
  return kept;
}

fs::path Entry() { return platform::ProtectedStore::EntryPath(VelmoServer::kLoginTokenKey); }
fs::path DeviceKey() { return Entry().parent_path() / ".device-key"; }

}  // namespace

TEST_F(BackendTest, AnUnreadableLoginIsKeptAsideAndPuttingItBackRestoresTheAccount) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& backup);  // may save what it takes away in `backup`
    bool keyKept;                            // the device key is damaged too and kept aside
    bool restorable;                         // the kept entry, with its key, opens again
  };
  const std::vector<Case> cases = {
      {"entry damaged", [](const fs::path&) { Put(Entry(), std::vector<char>(60, 'x')); }, false, false},
      {"device key missing", [](const fs::path& backup) { fs::rename(DeviceKey(), backup); }, false, true},
      {"device key replaced", [](const fs::path& backup) {
         fs::copy_file(DeviceKey(), backup);
         Put(DeviceKey(), std::vector<char>(32, 'k'));
       }, false, true},
      {"device key damaged", [](const fs::path&) { Put(DeviceKey(), std::vector<char>(5, 'k')); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    fs::remove_all(Entry().parent_path());
    ASSERT_TRUE(ConnectAndLogin());
    const std::string first = VelmoServer::AccountId();
    const fs::path backup = serverData.path() / (std::string("key-backup-") + c.name);
    c.damage(backup);
    const auto damagedEntry = Bytes(Entry());
    const auto damagedKey = fs::exists(DeviceKey()) ? Bytes(DeviceKey()) : std::vector<char>();

    Restart();
    log->Clear();
    const size_t accounts = service().Accounts().size();
    ASSERT_TRUE(ConnectAndLogin());
    const std::string second = VelmoServer::AccountId();
    EXPECT_NE(second, first);
    EXPECT_EQ(service().Accounts().size(), accounts + 1);
    EXPECT_TRUE(VelmoServer::HasLoginToken());

    // Kept byte for byte, beside the new entry that the new account wrote.
    const auto keptEntries = KeptBeside(Entry());
    ASSERT_EQ(keptEntries.size(), 1u);
    EXPECT_EQ(Bytes(keptEntries[0]), damagedEntry);
    const auto keptKeys = KeptBeside(DeviceKey());
    ASSERT_EQ(keptKeys.size(), c.keyKept ? 1u : 0u);
    if (c.keyKept) {
      EXPECT_EQ(Bytes(keptKeys[0]), damagedKey);
    }
    // One line says what was kept where and how to bring it back.
    const auto told = log->Count("The saved login could not be read", engine::LogLevel::Warning);
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(log->Count("it was kept as " + keptEntries[0].string(), engine::LogLevel::Warning), 1u);
    EXPECT_EQ(log->Count("move " + keptEntries[0].string() + " back to " + Entry().string(), engine::LogLevel::Warning),
              1u);
    if (!c.restorable) continue;

    // The player follows the line: the old key and the kept entry go back.
    Restart();
    fs::remove(DeviceKey());
    fs::rename(backup, DeviceKey());
    fs::rename(keptEntries[0], Entry());
    ASSERT_TRUE(ConnectAndLogin());
    EXPECT_EQ(VelmoServer::AccountId(), first);
  }
}
