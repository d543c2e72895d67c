#include "platform/kept_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::optional<fs::path> KeepFileAside(const fs::path& file, std::string* error) {
  const std::string base = file.string() + ".kept-" + UtcStamp();
  for (int n = 1; n < 1000; ++n) {
    const fs::path kept = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    // A hard link never replaces an existing name; the old name goes only once the new one stands.
    if (::link(file.c_str(), kept.c_str()) == 0) {
      if (::unlink(file.c_str()) != 0) {
        const int err = errno;
        ::unlink(kept.c_str());
        if (error) *error = "cannot move " + file.string() + ": " + std::strerror(err);
        return std::nullopt;
      }
      SyncFolder(file.parent_path());
      return kept;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV) {
      if (error) *error = "cannot keep " + file.string() + " aside: " + std::strerror(errno);
      return std::nullopt;
    }
    // A file system without hard links: rename, once no file holds the name.
    std::error_code ec;
    if (fs::exists(kept, ec)) continue;
    fs::rename(file, kept, ec);
    if (ec) {
      if (error) *error = "cannot keep " + file.string() + " aside: " + ec.message();
      return std::nullopt;
    }
    SyncFolder(file.parent_path());
    return kept;
  }
  if (error) *error = "cannot keep " + file.string() + " aside: too many kept copies";
  return std::nullopt;
}

}  // namespace platform
