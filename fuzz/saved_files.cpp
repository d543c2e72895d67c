// Files the game reads back at start: the backend client's local save data and init data (the
// input's first line is the save, the rest the init data), the device preferences, and the
// platform's JSON data files. Each run starts from an empty data folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "backend/velmo_prefs.h"
#include "backend/velmo_server.h"
#include "core/util.h"
#include "engine/loop.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "fuzz_support.h"
#include "platform/detail/data_files.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "korvask-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

void Write(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  const std::string_view save = text.substr(0, cut);
  const std::string_view init = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);

  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  std::filesystem::create_directories(Folder(), ec);
  engine::Application::SetPersistentDataPath(Folder().string());
  Write(Folder() / "prefs.json", text);
  Write(Folder() / "data.json", text);
  engine::PlayerPrefs::Reload();
  (void)engine::PlayerPrefs::GetString("k", "");
  (void)platform::detail::LoadJsonObject(Folder() / "data.json");
  {
    engine::Engine run;
    engine::Application::version = "1.5";
    Velmo::Core::Util::Init();
    backend::VelmoPrefs::Clear();
    backend::VelmoPrefs::SetBytes(backend::VelmoServer::kSaveDataKey, std::vector<uint8_t>(save.begin(), save.end()));
    if (!init.empty())
      backend::VelmoPrefs::SetBytes(backend::VelmoServer::kInitDataKey, std::vector<uint8_t>(init.begin(), init.end()));
    backend::VelmoServer* client = backend::VelmoServer::Instance();
    (void)client->LastLoadedSaveData();
    client->WaitForWriters();
  }
  backend::VelmoPrefs::Clear();
  engine::PlayerPrefs::Reload();
  return 0;
}
