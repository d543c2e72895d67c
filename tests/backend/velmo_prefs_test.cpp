/*
 * Checks a key-value store that keeps one file per key below "vprefs", with bytes in folder "b"
 * and texts in folder "t". The tests write through VelmoPrefs, then either look at the files
 * directly or reset the runtime and read the values back. The reset matters: without it a text
 * could be answered from memory and the file would go untested. Further cases cover damaged files,
 * a second process and two threads writing together.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "backend/velmo_prefs.h"
#include "engine/loop.h"
#include "test_support.h"

using backend::VelmoPrefs;

namespace fs = std::filesystem;
using testing_support::EngineTest;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty result, the same as an empty file, so the tests
// check that the file exists first.
Bytes FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path TextPath(const std::string& dataDir, const std::string& key) {
  return fs::path(dataDir) / "vprefs" / "t" / VelmoPrefs::EntryName(key);
}

// Forget what is in memory, as a new process would.
void Restart() { engine::Runtime::Reset(); }

class VelmoPrefsTest : public EngineTest {};

}  // namespace

TEST_F(VelmoPrefsTest, BytesAreStoredProtectedUnderTheLowerCaseMd5OfTheKey) {
  const Bytes value = {0, 1, 255};
  VelmoPrefs::SetBytes("abc", value);
  // The known MD5 of "abc", written out and not taken from EntryName, so that a change of the
  // naming scheme, which would orphan existing files, fails here.
  const fs::path file = data.path() / "vprefs" / "b" / "900150983cd24fb0d6963f7d28e17f72";
  ASSERT_TRUE(fs::is_regular_file(file));
  const Bytes stored = FileBytes(file);
  // The stored form is as long as the value: nothing is added before or after it.
  ASSERT_EQ(stored.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(stored[i], value[i]);
  EXPECT_EQ(VelmoPrefs::GetBytes("abc"), value);
  EXPECT_EQ(VelmoPrefs::Decode(VelmoPrefs::Encode(value)), value);
}

TEST_F(VelmoPrefsTest, MissingBytesReadAsNoneAndMakeTheFolder) {
  EXPECT_FALSE(fs::exists(data.path() / "vprefs" / "b"));
  EXPECT_FALSE(VelmoPrefs::GetBytes("nothing"));
  // Even a read that finds nothing creates the folder.
  EXPECT_TRUE(fs::is_directory(data.path() / "vprefs" / "b"));
}

TEST_F(VelmoPrefsTest, ByteAndTextEntriesOfOneKeyAreUnrelated) {
  VelmoPrefs::SetBytes("k", Bytes{'x'});
  // HasKey answers for both kinds: the bytes alone are enough, though the text of this key is
  // still missing.
  EXPECT_TRUE(VelmoPrefs::HasKey("k"));
  EXPECT_EQ(VelmoPrefs::GetString("k", "fallback"), "fallback");
  VelmoPrefs::SetString("k", "text");
  EXPECT_EQ(VelmoPrefs::GetBytes("k"), Bytes{'x'});
  EXPECT_EQ(VelmoPrefs::GetString("k"), "text");
  // The MD5 is of the key as given: letter case matters.
  EXPECT_FALSE(VelmoPrefs::HasKey("K"));
}

TEST_F(VelmoPrefsTest, TextIsBase64OnDiskAndAnUnchangedValueWritesNothing) {
  VelmoPrefs::SetString("name", "سلام");
  const fs::path file = TextPath(data.str(), "name");
  ASSERT_TRUE(fs::is_regular_file(file));
  const Bytes disk = FileBytes(file);
  // The four letters take 8 bytes in UTF-8, which Base64 turns into 12 characters with one "=" of
  // padding.
  EXPECT_EQ(std::string(disk.begin(), disk.end()), "2LPZhNin2YU=");
  // The file is removed behind the store's back. Setting the same text again does not bring it
  // back, which shows that the value is compared with the one in memory and the write is skipped.
  fs::remove(file);
  VelmoPrefs::SetString("name", "سلام");
  EXPECT_FALSE(fs::exists(file));
  VelmoPrefs::SetString("name", "other");
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(VelmoPrefsTest, TypedEntriesRoundTripAndBadTextThrows) {
  VelmoPrefs::SetInt("i", -42);
  VelmoPrefs::SetFloat("f", 1.5f);
  VelmoPrefs::SetDouble("d", 0.1);
  VelmoPrefs::SetBool("b", true);
  Restart();
  EXPECT_EQ(VelmoPrefs::GetInt("i"), -42);
  // Typed values are stored as text, so they can also be read with GetString: 1.5 as "1.5", true
  // as "True".
  EXPECT_EQ(VelmoPrefs::GetString("f"), "1.5");
  EXPECT_EQ(VelmoPrefs::GetFloat("f"), 1.5f);
  // 0.1 has no exact binary form, so equality holds only if the text keeps enough digits.
  EXPECT_EQ(VelmoPrefs::GetDouble("d"), 0.1);
  EXPECT_EQ(VelmoPrefs::GetString("b"), "True");
  EXPECT_TRUE(VelmoPrefs::GetBool("b"));
  EXPECT_EQ(VelmoPrefs::GetInt("missing", 7), 7);
  VelmoPrefs::SetString("i", "seven");
  // The default is for missing keys only. A text that is there but does not parse throws.
  EXPECT_THROW(VelmoPrefs::GetInt("i"), std::invalid_argument);
  EXPECT_THROW(VelmoPrefs::GetBool("i"), std::invalid_argument);
}

TEST_F(VelmoPrefsTest, ClearRemovesEverythingAndReloadsEmpty) {
  VelmoPrefs::SetString("t", "v");
  VelmoPrefs::SetBytes("b", Bytes{1});
  VelmoPrefs::Clear();
  EXPECT_FALSE(fs::exists(data.path() / "vprefs"));
  EXPECT_FALSE(VelmoPrefs::IsLoaded());
  // This lookup loads the store again after Clear, which is why IsLoaded is false before it and
  // true after.
  EXPECT_FALSE(VelmoPrefs::HasKey("t"));
  EXPECT_FALSE(VelmoPrefs::HasKey("b"));
  EXPECT_TRUE(VelmoPrefs::IsLoaded());
}

TEST_F(VelmoPrefsTest, ValuesWrittenByAnotherProcessAreReadBack) {
  // The child process runs this test from its start: it finds the parent's folder in the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Set only when absent: the child has a data folder of its own, and overwriting the variable
  // there would make it write to that folder and not to the parent's.
  if (!std::getenv("KORVASK_PREFS_PARENT_DIR")) ::setenv("KORVASK_PREFS_PARENT_DIR", data.str().c_str(), 1);
  const std::string dir = std::getenv("KORVASK_PREFS_PARENT_DIR");
  EXPECT_EXIT(
      {
        engine::Application::SetPersistentDataPath(dir);
        engine::Runtime::Reset();
        VelmoPrefs::SetBytes("save", Bytes{9, 8, 7});
        VelmoPrefs::SetString("text", "kept");
        if (data.str() != dir) fs::remove_all(data.path());  // the child's own folder, unused
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv("KORVASK_PREFS_PARENT_DIR");
  // Drops what the parent holds in memory, so the values below can only come from the child's
  // files.
  Restart();
  EXPECT_EQ(VelmoPrefs::GetBytes("save"), (Bytes{9, 8, 7}));
  EXPECT_EQ(VelmoPrefs::GetString("text"), "kept");
}

TEST_F(VelmoPrefsTest, TwoThreadsWritingAtOnceLoseNothing) {
  constexpr int kKeys = 25;
  // Holds both threads back until both exist, so that their writes overlap.
  std::atomic<bool> go{false};
  auto writer = [&](int who) {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "w" + std::to_string(who) + "." + std::to_string(i);
      // Length and content both depend on the key, so a value stored under the wrong name would be
      // noticed: "w1.3" holds 103 bytes of 1.
      VelmoPrefs::SetBytes(key, Bytes(100 + i, static_cast<uint8_t>(who)));
      VelmoPrefs::SetString(key, key);
      // Both also write one shared key: it must end as one whole value, never a mix.
      VelmoPrefs::SetBytes("shared", Bytes(4096, static_cast<uint8_t>(who + 1)));
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  go = true;
  a.join();
  b.join();
  Restart();
  for (int who = 0; who < 2; ++who)
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "w" + std::to_string(who) + "." + std::to_string(i);
      EXPECT_EQ(VelmoPrefs::GetBytes(key), Bytes(100 + i, static_cast<uint8_t>(who))) << key;
      EXPECT_EQ(VelmoPrefs::GetString(key), key);
    }
  const auto shared = VelmoPrefs::GetBytes("shared");
  ASSERT_TRUE(shared);
  ASSERT_EQ(shared->size(), 4096u);
  // Which thread writes last is open, so either value is right, but all 4096 bytes must come from
  // one write.
  EXPECT_TRUE(*shared == Bytes(4096, 1) || *shared == Bytes(4096, 2));
  // No temporary file may be left behind once the writes are done.
  for (const auto& e : fs::recursive_directory_iterator(data.path() / "vprefs"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(VelmoPrefsTest, DamagedFilesGiveTheFallbackAndAnError) {
  // Writing a good entry first also creates the "t" folder, which the streams below need, as they
  // do not create folders.
  VelmoPrefs::SetString("good", "fine");
  Restart();
  {
    std::ofstream(TextPath(data.str(), "bad")) << "%%% not base64 %%%";
    // The content is valid Base64, so only the name marks it as unfinished. The key "half" must
    // read as missing.
    std::ofstream(TextPath(data.str(), "half").string() + ".tmp123-0") << "QUJD";  // an unfinished write
  }
  // A folder stands where the entry's file should be, so the entry exists but cannot be read as a
  // file.
  fs::create_directories(data.path() / "vprefs" / "b" / VelmoPrefs::EntryName("dir"));  // unreadable
  EXPECT_EQ(VelmoPrefs::GetString("bad", "alter"), "alter");
  EXPECT_EQ(VelmoPrefs::GetString("good"), "fine");
  EXPECT_EQ(VelmoPrefs::GetString("half", "none"), "none");
  EXPECT_FALSE(VelmoPrefs::GetBytes("dir"));
  // At least one error each for "bad" and "dir"; more are allowed.
  EXPECT_GE(log->Count("VelmoPrefs", engine::LogLevel::Error), 2u);
}
