/*
 * Drives an AccountStore directly on a scratch folder: one store object creates and saves
 * accounts, then a second object built on the same folder shows what reached accounts.json. The
 * first test covers token lookup across that hand-over, the second a truncated snapshot and a
 * leftover temporary file.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "server/detail/account_store.h"
#include "test_support.h"

using korvask::server::AccountStore;
using testing_support::TempDir;

namespace {

std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(AccountStoreTest, AccountsSurviveARestartAndTokensAreKeptOnlyAsDigests) {
  TempDir folder;
  std::string token, id;
  {
    AccountStore store(folder.path());
    korvask::server::Account* made = nullptr;
    token = store.Create(&made);
    id = (*made)["AccountId"];
    (*made)["Resources"]["Coin"] = {{"Value", 12.0}, {"TimeLife", 0}};
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(store.FindByToken(token), made);
    EXPECT_EQ(store.FindByToken(""), nullptr);
    EXPECT_EQ(store.FindByToken(token + "x"), nullptr);
  }
  // The raw bytes are searched, so the token would be found wherever in the JSON it stood.
  EXPECT_EQ(FileText(folder.path() / "accounts.json").find(token), std::string::npos);
  AccountStore again(folder.path());
  ASSERT_NE(again.FindByToken(token), nullptr);
  EXPECT_EQ((*again.FindById(id))["Resources"]["Coin"]["Value"], 12.0);
  again.Create();
  again.Save();
  // The reloaded account and the one created after the reload make two: the second Save must write
  // loaded accounts as well as new ones.
  EXPECT_EQ(AccountStore(folder.path()).All().size(), 2u);
}

TEST(AccountStoreTest, ADamagedSnapshotIsKeptAsideAndAnUnfinishedWriteIsIgnored) {
  TempDir folder;
  {
    AccountStore store(folder.path());
    store.Create();
    ASSERT_TRUE(store.Save());
  }
  // A write that died half-way leaves only its temporary file: the snapshot stands.
  std::ofstream(folder.path() / "accounts.json.tmp123-0") << "{\"Accounts\": [";
  EXPECT_EQ(AccountStore(folder.path()).All().size(), 1u);

  std::ofstream(folder.path() / "accounts.json", std::ios::trunc) << "{\"Accounts\": [{\"Acc";
  std::string error;
  AccountStore damaged(folder.path(), &error);
  // The store still constructs and starts out empty, so the error text is what tells damage from a
  // new folder.
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(damaged.All().empty());
  EXPECT_EQ(FileText(folder.path() / "accounts.json.damaged"), "{\"Accounts\": [{\"Acc");
}
