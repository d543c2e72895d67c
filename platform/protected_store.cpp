/*
 * Seals each value into a file of its own and puts aside whatever it cannot open instead of
 * replacing it. SetString goes through EntryName, DeviceKey and Seal to WriteFile; GetString goes
 * back through ReadFile, ReadDeviceKey and Open. Only the write path makes a device key, since a
 * key made during a read could not open the entry being read. Inner helpers report trouble by
 * throwing, and SetString and GetString turn that into a log line and false or none. The public
 * methods that touch files hold one lock throughout, so a check and the move or write after it are
 * not split by another thread.
 */
#include "platform/protected_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "engine/hex.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "platform/kept_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
constexpr unsigned char kMagic[4] = {'K', 'P', 'S', '1'};

// Recursive because SetString calls GetString while it already holds the lock; a plain mutex would
// block the thread on itself there.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

fs::path Folder() { return fs::path(engine::Application::persistentDataPath()) / "protected"; }

std::string Hex(const unsigned char* data, size_t n) { return engine::hex::FromBytes(std::span(data, n)); }

// Hashing gives a name of fixed length without path separators, whatever characters the key holds.
// Seal and Open also use this name as associated data, so a change here would lose the way to
// existing entries, and renaming their files would not bring them back.
std::string EntryName(std::string_view key) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  return Hex(digest, sizeof digest);
}

// None when the file cannot be opened. An empty file gives an empty vector, which the callers turn
// down by size: a key needs 32 bytes and a sealed entry at least 32.
std::optional<Bytes> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary file lies in the target's own folder, so the rename stays within one file system
// and swaps the old content for the new in one step. Failures throw after the temporary file is
// removed, and the target keeps its old content until the rename.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  static std::atomic<uint64_t> counter{0};
  fs::create_directories(path.parent_path());
  ::chmod(path.parent_path().c_str(), 0700);
  // The process id and the counter keep temporary names apart: process 4711 writes ".tmp4711-0"
  // first and ".tmp4711-1" next.
  fs::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // The mode is given at creation rather than set afterwards, so the new file is never open to
  // other users, even while it is half written.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("protected store: cannot create an entry in " + path.parent_path().string());
  auto fail = [&](const char* what) {
    // Saved first, because close and unlink may change errno before the message is built.
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    throw std::runtime_error(std::string("protected store: cannot ") + what + " " + path.string() + ": " +
                             std::strerror(err));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write");
    // A write may take fewer bytes than offered: if 60 of 100 are taken, the next round offers the
    // 40 that start at offset 60.
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an empty or partial file.
  if (::fsync(fd) != 0) fail("flush");
  // Does not go through fail, which would close the descriptor a second time; by then the number
  // may belong to a file another thread has opened.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw std::runtime_error("protected store: cannot finish " + path.string() + ": " + std::strerror(err));
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::runtime_error("protected store: cannot replace " + path.string() + ": " + ec.message());
  }
  // The rename changes the folder and not the file, so the flush above does not cover it.
  SyncFolder(path.parent_path());
}

fs::path KeyPath() { return Folder() / ".device-key"; }

struct KeyFile {
  // Missing and Damaged are kept apart because DeviceKey simply makes a key for the first but must
  // move a file away for the second.
  enum class State { Missing, Good, Damaged } state = State::Missing;
  Bytes key;
};

KeyFile ReadDeviceKey() {
  std::error_code ec;
  const fs::path path = KeyPath();
  // Only a definite "not there" counts as Missing. When the lookup itself fails, ec is set and the
  // read below decides, so a key that is merely out of reach is not taken for absent.
  if (!fs::exists(path, ec) && !ec) return {};
  auto key = ReadFile(path);
  // Only the length can be judged here. A key of 32 bytes with changed content passes as Good and
  // shows up later as a failed tag check in Open.
  if (!key || key->size() != kKeySize) return {KeyFile::State::Damaged, {}};
  return {KeyFile::State::Good, std::move(*key)};
}

// Moves a damaged device key aside (it may still open older entries once mended); throws when
// it cannot, so that it is never overwritten.
fs::path KeepKeyAside() {
  std::string error;
  const auto kept = KeepFileAside(KeyPath(), &error);
  if (!kept) throw std::runtime_error("protected store: the damaged device key stays in place: " + error);
  return *kept;
}

// The device key, made on first need.
Bytes DeviceKey() {
  auto file = ReadDeviceKey();
  if (file.state == KeyFile::State::Good) return std::move(file.key);
  if (file.state == KeyFile::State::Damaged) {
    // Throws when the move fails, so the new key below is never written over the damaged one.
    const fs::path kept = KeepKeyAside();
    engine::Log::Warning("The protected store's device key " + KeyPath().string() +
                         " could not be read; it was kept as " + kept.string() +
                         ". To bring it back, quit the game and move it back to " + KeyPath().string() + ".");
  }
  Bytes key(kKeySize);
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    throw std::runtime_error("protected store: no randomness");
  // Stored before it is returned: an entry sealed with a key that was not kept could never be
  // opened again.
  WriteFile(KeyPath(), key);
  return key;
}

// Frees the context on every way out, the throws in Seal and the early returns in Open included.
// Freeing null is allowed, so a failed allocation needs only the null check before use.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// magic | nonce | ciphertext | tag; the entry name is bound in as associated data.
Bytes Seal(const Bytes& key, const std::string& name, std::string_view plain) {
  // A fresh nonce for each call, as GCM must not use one twice under the same key. Sealing the
  // same value again therefore gives different bytes.
  Bytes nonce(kNonceSize);
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
    throw std::runtime_error("protected store: no randomness");
  CipherCtx c;
  Bytes out(std::begin(kMagic), std::end(kMagic));
  out.insert(out.end(), nonce.begin(), nonce.end());
  Bytes cipher(plain.size() + kTagSize);
  int len = 0, total = 0;
  // An update with a null output takes its input as associated data, and it has to come before the
  // text. The name is authenticated but not stored, so a sealed file copied to another entry's
  // name does not open.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(name.data()),
                        static_cast<int>(name.size())) != 1 ||
      EVP_EncryptUpdate(c.ctx, cipher.data(), &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1)
    throw std::runtime_error("protected store: cannot seal");
  total = len;
  if (EVP_EncryptFinal_ex(c.ctx, cipher.data() + total, &len) != 1)
    throw std::runtime_error("protected store: cannot seal");
  total += len;
  unsigned char tag[kTagSize];
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1)
    throw std::runtime_error("protected store: cannot seal");
  // GCM adds no padding, so the ciphertext is as long as the text: a 10-byte value gives 4 + 12 +
  // 10 + 16 = 42 bytes.
  out.insert(out.end(), cipher.begin(), cipher.begin() + total);
  out.insert(out.end(), tag, tag + kTagSize);
  return out;
}

std::optional<std::string> Open(const Bytes& key, const std::string& name, const Bytes& sealed) {
  // Keeps the subtraction for cipherLen from wrapping below zero. Exactly 32 bytes is a sealed
  // empty value; 42 bytes give a cipherLen of 10.
  if (sealed.size() < sizeof kMagic + kNonceSize + kTagSize) return std::nullopt;
  if (!std::equal(std::begin(kMagic), std::end(kMagic), sealed.begin())) return std::nullopt;
  const unsigned char* nonce = sealed.data() + sizeof kMagic;
  const unsigned char* cipher = nonce + kNonceSize;
  const size_t cipherLen = sealed.size() - sizeof kMagic - kNonceSize - kTagSize;
  Bytes tag(cipher + cipherLen, cipher + cipherLen + kTagSize);
  CipherCtx c;
  std::string plain(cipherLen, '\0');
  int len = 0;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(name.data()),
                        static_cast<int>(name.size())) != 1 ||
      EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                        static_cast<int>(cipherLen)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)
    return std::nullopt;
  int finalLen = 0;
  // The tag is compared only in this call. Until it succeeds, the text in plain is unverified and
  // must not leave the function.
  if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &finalLen) != 1)
    return std::nullopt;
  plain.resize(static_cast<size_t>(len + finalLen));
  return plain;
}

}  // namespace

std::string ProtectedStore::EntryPath(std::string_view key) { return (Folder() / EntryName(key)).string(); }

bool ProtectedStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(Lock());
  try {
    const std::string name = EntryName(key);
    std::error_code ec;
    // An older entry that cannot be opened goes aside first; one that cannot be moved stays.
    if (fs::exists(Folder() / name, ec) && !GetString(key) && fs::exists(Folder() / name, ec))
      throw std::runtime_error("an older entry that cannot be opened is in the way");
    // An older entry found above has either opened or been moved aside, so the rename replaces
    // only a value that could still be read.
    WriteFile(Folder() / name, Seal(DeviceKey(), name, value));
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Protected store write failed: ") + e.what());
    return false;
  }
}

std::optional<std::string> ProtectedStore::GetString(std::string_view key, std::string_view what) {
  std::lock_guard lock(Lock());
  try {
    const std::string name = EntryName(key);
    const fs::path entry = Folder() / name;
    std::error_code ec;
    if (!fs::exists(entry, ec)) return std::nullopt;
    const auto sealed = ReadFile(entry);
    auto file = ReadDeviceKey();
    if (sealed && file.state == KeyFile::State::Good) {
      if (auto value = Open(file.key, name, *sealed)) return value;
    }
    // The entry cannot be opened. It is moved aside, never overwritten: with its device key it
    // still opens, so the player can bring the account back.
    const std::string keyPath = KeyPath().string();
    std::string reason;
    if (!sealed)
      reason = "the entry cannot be read";
    else if (file.state == KeyFile::State::Missing)
      reason = "the device key " + keyPath + " is missing";
    else if (file.state == KeyFile::State::Damaged)
      reason = "the device key " + keyPath + " is damaged";
    else
      reason = "it is damaged or was sealed with another device key";
    std::string error;
    const auto kept = KeepFileAside(entry, &error);
    if (!kept) throw std::runtime_error("the unreadable entry stays in place: " + error);
    std::optional<fs::path> keptKey;
    // The damaged key goes aside together with the entry, so one warning can name both. If two
    // entries share that key, reading the first reports it damaged and reading the second then
    // reports it missing, unless a write has made a new key in between.
    if (file.state == KeyFile::State::Damaged) keptKey = KeepKeyAside();
    std::string line = std::string(what) + " could not be read (" + reason + "); it was kept as " + kept->string();
    if (keptKey) line += " and the device key as " + keptKey->string();
    line += ". To bring it back, quit the game";
    if (file.state == KeyFile::State::Missing) line += ", put the device key back at " + keyPath + ",";
    line += " and move " + kept->string() + " back to " + entry.string();
    if (keptKey) line += " and " + keptKey->string() + " back to " + keyPath;
    line += ".";
    engine::Log::Warning(line);
    return std::nullopt;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Protected store read failed: ") + e.what());
    return std::nullopt;
  }
}

// Tells only that a file is there; GetString may still return none for it. A failed lookup counts
// as false.
bool ProtectedStore::HasKey(std::string_view key) {
  std::lock_guard lock(Lock());
  std::error_code ec;
  return fs::is_regular_file(Folder() / EntryName(key), ec);
}

// An absent entry and a failed removal both pass silently. The device key stays, as other entries
// need it.
void ProtectedStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(Lock());
  std::error_code ec;
  fs::remove(Folder() / EntryName(key), ec);
}

}  // namespace platform
