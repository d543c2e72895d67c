/*
 * Keeps small values in files named by a hash of their key, with the text entries mirrored in
 * memory. Calls that touch entries fetch the run's store through S, hold its lock and work under
 * the folder that Root gives. LoadLocked fills the text map from disk, and the typed calls are
 * built on SetString and GetString; byte entries go straight to disk in shifted form. Writes of
 * both kinds end in WriteAtomically. Failed loads and writes are logged rather than thrown, while
 * a text that does not parse as the asked type throws.
 */
#include "backend/velmo_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "backend/detail/base64.h"
#include "core/force_fix_util.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "platform/kept_file.h"

namespace backend {

namespace fs = std::filesystem;
using Velmo::Core::ForceFixUtil;
using Velmo::detail::Base64Decode;
using Velmo::detail::Base64Encode;

namespace {

// The lock guards the other three fields, dataFolderPath too, since Root fills it on first use.
struct Store {
  std::recursive_mutex lock;
  VelmoPrefs::SaveData save;
  bool isLoaded = false;
  std::string dataFolderPath;
};

// The store of a run belongs to the run's state; worker threads (the save writers) reach it
// through the published pointer.
struct Published {
  std::mutex lock;
  // Weak, so that publishing a store does not keep it alive past its run.
  std::weak_ptr<Store> store;
};

Published& Door() {
  static Published published;
  return published;
}

struct PrefsState {
  std::shared_ptr<Store> store = std::make_shared<Store>();
  PrefsState() {
    std::lock_guard lock(Door().lock);
    Door().store = store;
  }
  ~PrefsState() {
    std::lock_guard lock(Door().lock);
    // A later run may have published its own store by now; that one must stay.
    if (Door().store.lock() == store) Door().store.reset();
  }
  PrefsState(const PrefsState&) = delete;
  PrefsState& operator=(const PrefsState&) = delete;
};

// The current run's store. Off the main thread before the run made one: a store of the call's
// own, so nothing stays in memory past the run.
std::shared_ptr<Store> S() {
  if (engine::Runtime::IsMainThread()) return engine::State<PrefsState>().store;
  std::lock_guard lock(Door().lock);
  // Returned as a shared pointer, so a worker keeps the store for its whole call even if the run
  // ends meanwhile.
  if (auto store = Door().store.lock()) return store;
  return std::make_shared<Store>();
}

// The folder in use: the one taken at load, else the engine's data folder now.
fs::path Root(Store& s) {
  // Kept after the first call, so later calls stay in one folder until LoadLocked takes it afresh.
  // The caller holds the lock.
  if (s.dataFolderPath.empty()) s.dataFolderPath = engine::Application::persistentDataPath();
  return fs::path(s.dataFolderPath) / "vprefs";
}

// Writes the whole content to a new file beside the target, then renames it into place.
void WriteAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
  static std::atomic<uint64_t> counter{0};
  fs::create_directories(target.parent_path());
  // Process id and counter together keep two writers from sharing a temporary file. An entry e is
  // first written as, say, e.tmp1234-0; LoadLocked knows leftovers by the .tmp, which a hash name
  // cannot contain.
  fs::path temp = target;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + temp.string());
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked: if 4096 of 10000 go through, the next round starts
    // at offset 4096 with 5904 left.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved at once, because close and unlink may change errno.
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw std::system_error(err, std::generic_category(), "cannot write " + temp.string());
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a power loss could leave the final
  // name on a file with missing content.
  const bool synced = ::fsync(fd) == 0;
  int err = errno;
  const bool closed = ::close(fd) == 0;  // closed whether or not the flush worked
  // The first failure is the one reported: the error of close counts only when the flush worked.
  if (synced && !closed) err = errno;
  if (!synced || !closed) {
    ::unlink(temp.c_str());
    throw std::system_error(err, std::generic_category(), "cannot finish " + temp.string());
  }
  std::error_code ec;
  // Replaces the target in one step, so a reader finds the old file or the new one, not a
  // half-written mix.
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::system_error(ec, "cannot replace " + target.string());
  }
  platform::SyncFolder(target.parent_path());
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void LogFailure(std::string_view what, const std::exception& e) {
  Velmo::Core::Util::LogError("VelmoPrefs " + std::string(what) + ": " + e.what());
}

template <class T>
T ParseNumber(const std::string& text) {
  T value{};
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes no leading plus sign, so one is skipped. The whole text must then be used up:
  // 12x throws because reading stops at x, and 3000000000 throws as an int32_t because it is out
  // of range.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) throw std::invalid_argument("not a number: " + text);
  return value;
}

// The caller holds the lock. Bad entries are logged and skipped one by one, but a failure outside
// the inner try, such as a folder that cannot be created, leaves isLoaded false, so the next call
// tries again.
void LoadLocked(Store& s) {
  if (s.isLoaded) return;
  try {
    // Taken anew, so a load after Clear follows a changed data folder.
    s.dataFolderPath = engine::Application::persistentDataPath();
    s.save = {};
    const fs::path folder = Root(s) / "t";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos) continue;  // a write that never finished
      try {
        const auto bytes = ReadAll(entry.path());
        std::string text(bytes.begin(), bytes.end());
        // Checked here because value() turns undecodable text into an empty string, which would
        // hide a damaged file.
        if (!Base64Decode(text)) throw std::runtime_error("not Base64");
        s.save.dicItems[name] = VelmoPrefs::SaveData::Item{name, std::move(text)};
      } catch (const std::exception& e) {
        LogFailure("skips " + name, e);
      }
    }
    s.isLoaded = true;
  } catch (const std::exception& e) {
    LogFailure("cannot load", e);
  }
}

}  // namespace

std::string VelmoPrefs::SaveData::Item::value() const { return Base64Decode(dValue).value_or(std::string()); }
void VelmoPrefs::SaveData::Item::set_value(std::string_view text) { dValue = Base64Encode(text); }

// The hash gives a name of fixed length whatever characters the key holds. The key itself is not
// stored, so entries cannot be listed by their keys.
std::string VelmoPrefs::EntryName(std::string_view key) {
  std::string name = Velmo::Core::Util::CalculateMD5Hash(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

std::string VelmoPrefs::BytePath(std::string_view key) {
  // The pointer is declared before the guard, so the mutex is released before the store can be
  // destroyed; the other methods keep this order.
  const auto store = S();
  std::lock_guard lock(store->lock);
  return (Root(*store) / "b" / EntryName(key)).string();
}

void VelmoPrefs::Init() {
  const auto store = S();
  std::lock_guard lock(store->lock);
  LoadLocked(*store);
}

bool VelmoPrefs::IsLoaded() {
  const auto store = S();
  std::lock_guard lock(store->lock);
  return store->isLoaded;
}

void VelmoPrefs::Clear() {
  const auto store = S();
  Store& s = *store;
  std::lock_guard lock(s.lock);
  try {
    std::error_code ec;
    const fs::path root = Root(s);
    if (fs::exists(root, ec)) fs::remove_all(root);
  } catch (const std::exception& e) {
    LogFailure("cannot clear", e);
  }
  // Reset even when the removal failed, so the next load shows what is really left on disk.
  s.isLoaded = false;
  s.save = {};
}

bool VelmoPrefs::HasKey(std::string_view key) {
  const auto store = S();
  Store& s = *store;
  std::lock_guard lock(s.lock);
  LoadLocked(s);
  const std::string name = EntryName(key);
  // Text and byte entries of one key are independent files in separate folders, so both places are
  // checked.
  if (s.save.dicItems.count(name)) return true;
  std::error_code ec;
  return fs::is_regular_file(Root(s) / "b" / name, ec);
}

bool VelmoPrefs::SetBytes(std::string_view key, std::span<const uint8_t> bytes) {
  const auto store = S();
  std::lock_guard lock(store->lock);
  try {
    const fs::path folder = Root(*store) / "b";
    fs::create_directories(folder);
    WriteAtomically(folder / EntryName(key), Encode(bytes));
    return true;
  } catch (const std::exception& e) {
    LogFailure("cannot write an entry", e);
    return false;
  }
}

std::optional<std::string> VelmoPrefs::KeepBytesAside(std::string_view key, std::string* error) {
  const auto store = S();
  std::lock_guard lock(store->lock);
  const auto kept = platform::KeepFileAside(Root(*store) / "b" / EntryName(key), error);
  if (!kept) return std::nullopt;
  return kept->string();
}

std::optional<std::vector<uint8_t>> VelmoPrefs::GetBytes(std::string_view key) {
  const auto store = S();
  std::lock_guard lock(store->lock);
  try {
    const fs::path folder = Root(*store) / "b";
    fs::create_directories(folder);
    const fs::path path = folder / EntryName(key);
    std::error_code ec;
    // A missing entry is an ordinary result and is not logged; a failed read is.
    if (!fs::exists(path, ec)) return std::nullopt;
    return Decode(ReadAll(path));
  } catch (const std::exception& e) {
    LogFailure("cannot read an entry", e);
    return std::nullopt;
  }
}

void VelmoPrefs::SetString(std::string_view key, std::string_view value) {
  const auto store = S();
  Store& s = *store;
  std::lock_guard lock(s.lock);
  try {
    LoadLocked(s);
    const std::string name = EntryName(key);
    auto it = s.save.dicItems.find(name);
    // An unchanged value costs no disk write.
    if (it != s.save.dicItems.end() && it->second.value() == value) return;
    SaveData::Item item{name, {}};
    item.set_value(value);
    const auto& text = item.dValue;
    WriteAtomically(Root(s) / "t" / name,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // Memory follows only after the file is in place, so a failed write leaves the old value in
    // both. The reference text points into item and must not be used after this move.
    s.save.dicItems[name] = std::move(item);
  } catch (const std::exception& e) {
    LogFailure("cannot write a text entry", e);
  }
}

std::string VelmoPrefs::GetString(std::string_view key, std::string_view alter) {
  const auto store = S();
  Store& s = *store;
  std::lock_guard lock(s.lock);
  LoadLocked(s);
  const auto it = s.save.dicItems.find(EntryName(key));
  if (it == s.save.dicItems.end()) return std::string(alter);
  return it->second.value();
}

void VelmoPrefs::SetInt(std::string_view key, int32_t value) { SetString(key, std::to_string(value)); }
// The default makes the same trip through text as a stored value, so there is one parsing path. It
// stands in only for a missing key; a stored text that is no number throws instead.
int32_t VelmoPrefs::GetInt(std::string_view key, int32_t alter) {
  return ParseNumber<int32_t>(GetString(key, std::to_string(alter)));
}
void VelmoPrefs::SetFloat(std::string_view key, float value) { SetString(key, ForceFixUtil::FloatToString(value)); }
float VelmoPrefs::GetFloat(std::string_view key, float alter) {
  return ForceFixUtil::FloatParse(GetString(key, ForceFixUtil::FloatToString(alter)));
}
void VelmoPrefs::SetDouble(std::string_view key, double value) { SetString(key, ForceFixUtil::DoubleToString(value)); }
double VelmoPrefs::GetDouble(std::string_view key, double alter) {
  return ForceFixUtil::DoubleParse(GetString(key, ForceFixUtil::DoubleToString(alter)));
}
void VelmoPrefs::SetBool(std::string_view key, bool value) { SetString(key, value ? "True" : "False"); }
bool VelmoPrefs::GetBool(std::string_view key, bool alter) {
  std::string text = GetString(key, alter ? "True" : "False");
  // Case is ignored, so TRUE reads as true; 1 or an empty text throws.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "true") return true;
  if (text == "false") return false;
  throw std::invalid_argument("not a boolean: " + text);
}

std::vector<uint8_t> VelmoPrefs::Encode(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  // The cast wraps modulo 256: 240 + 75 = 315 becomes 59, and Decode turns 59 - 75 = -16 back into
  // 240.
  for (auto& b : out) b = static_cast<uint8_t>(b + kShift);
  return out;
}

std::vector<uint8_t> VelmoPrefs::Decode(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  for (auto& b : out) b = static_cast<uint8_t>(b - kShift);
  return out;
}

}  // namespace backend
