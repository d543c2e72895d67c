#include "platform/detail/data_files.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/json_reader.h"

namespace platform::detail {

std::filesystem::path DataFile(const std::string& name) {
  return std::filesystem::path(engine::Application::persistentDataPath()) / name;
}

bool AppendJsonLine(const std::string& name, const nlohmann::json& value) {
  static std::mutex mutex;
  const std::filesystem::path file = DataFile(name);
  const std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << line;
  if (!out.flush()) {
    engine::Log::Error("Cannot write " + file.string());
    return false;
  }
  return true;
}

bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      engine::Log::Error("Cannot write " + temp.string());
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    engine::Log::Error("Cannot replace " + file.string() + ": " + ec.message());
    return false;
  }
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<nlohmann::json> LoadJsonObject(const std::filesystem::path& file) {
  const auto text = ReadFile(file);
  if (!text) return std::nullopt;
  nlohmann::json value = engine::ReadJson(*text);
  if (!value.is_discarded() && value.is_object()) return value;
  const std::filesystem::path aside = file.string() + ".bad";
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  engine::Log::Error("Unreadable " + file.string() + " (kept as " + aside.filename().string() + "); starting afresh");
  return std::nullopt;
}

}  // namespace platform::detail
