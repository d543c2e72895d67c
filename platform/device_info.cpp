#include "platform/device_info.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "engine/hex.h"
#include "engine/loop.h"

namespace platform {

std::string DeviceInfo::deviceUniqueIdentifier() {
  static std::mutex lock;
  std::lock_guard guard(lock);
  const auto path = std::filesystem::path(engine::Application::persistentDataPath()) / "device-id";
  {
    std::ifstream in(path);
    std::string id;
    if (in && std::getline(in, id) && id.size() == 32) return id;
  }
  std::random_device rd;
  std::string id;
  engine::hex::AppendRandomDigits(id, 32, rd);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream(path) << id << "\n";
  return id;
}

std::string DeviceInfo::deviceName() {
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) != 0) return "unknown";
  return host.data();
}

std::string DeviceInfo::deviceModel() { return "Headless"; }

std::string DeviceInfo::platformName() { return engine::Application::platform; }

int32_t DeviceInfo::systemMemorySize() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<int32_t>(static_cast<long long>(pages) * size / (1024 * 1024));
}

float DeviceInfo::batteryLevel() { return -1.0f; }

std::string DeviceInfo::batteryStatus() { return "Unknown"; }

std::string DeviceInfo::systemLanguage() {
  const char* lang = std::getenv("LANG");
  const std::string code = lang ? std::string(lang).substr(0, 2) : "";
  if (code == "fa") return "Persian";
  if (code == "ar") return "Arabic";
  if (code == "ru") return "Russian";
  if (code == "de") return "German";
  if (code == "fr") return "French";
  if (code == "es") return "Spanish";
  if (code == "en") return "English";
  return "Unknown";
}

}  // namespace platform
