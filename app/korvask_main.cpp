// korvask: the game, headless. Starts the local backend in-process (unless told to use another),
// connects, registers or logs in, loads the player's content, prints what happens, and runs the
// engine loop until stopped or for the given time.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "legacy/convertor_util.h"
#include "legacy/legacy_token.h"
#include "network/game_network.h"
#include "network/zandrel_resource.h"
#include "core/util.h"
#include "engine/engine.h"
#include "server/image_server.h"
#include "server/legacy_server.h"
#include "server/local_backend.h"
#include "ui/facade_services.h"

namespace {

// The build's version, compared by the backend with the versions it offers.
constexpr const char* kVersion = "1.5";

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::cout << "usage: korvask [--frames N] [--seconds S] [--fast] [--data DIR] [--backend URL] [--previous-version]\n"
               "  --frames N     stop after N frames\n"
               "  --seconds S    stop after S seconds of engine time\n"
               "  --fast         run frames as fast as possible instead of in real time\n"
               "  --data DIR     the persistent data folder (default: the user's data folder)\n"
               "  --backend URL  the backend to use, tcp://HOST:PORT or ws://HOST:PORT (also KORVASK_BACKEND);\n"
               "                 without it a local backend runs in-process on a free loopback port\n"
               "  --previous-version  with the local backend: the device holds the token of an account of the\n"
               "                 previous game version (seeded on the local older server), which start-up copies\n";
}

void Say(const std::string& line) { std::cout << "korvask: " << line << std::endl; }

std::filesystem::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "korvask";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "korvask";
  return std::filesystem::current_path() / "korvask-data";
}

const char* ReasonName(Velmo::Core::DisconnectReason r) {
  using R = Velmo::Core::DisconnectReason;
  switch (r) {
    case R::RemoteDisconnect: return "the server closed the connection";
    case R::FromClient: return "closed by the game";
    case R::ServerDown: return "the server is down";
    case R::NotFoundHost: return "host not found";
    case R::None: return "the connection was lost";
    case R::Error: return "the login could not be completed";
    case R::LowNetwork: return "the network is too slow";
    case R::ServerError: return "server error";
    case R::NotFoundInstanceListener: return "the server instance is not listening";
    default: return "disconnected";
  }
}

std::string Summary() {
  std::ostringstream out;
  out << "logged in: account " << VelmoServer::AccountId << " (unique id " << VelmoServer::UniqueId << "), nickname "
      << VelmoServer::Nickname() << "; resources:";
  const auto& resources = VelmoServer::Instance()->resources;
  if (resources.empty()) out << " none";
  for (const auto& r : resources) out << " " << r->Name << " " << r->Value();
  const auto client = VelmoServer::ClientFlexData(), profile = VelmoServer::ProfileFlexData();
  out << "; documents: Client " << (client ? client->Children().size() : 0) << " keys, Profile "
      << (profile ? profile->Children().size() : 0) << " keys";
  return out.str();
}

void ReportProgress() {
  VelmoServer::OnConnectToServer.Subscribe([] {
    Say(VelmoServer::HasLoginToken() ? "connected; logging in with the stored token"
                                     : "connected; registering a new account");
  });
  VelmoServer::OnLoginToServer.Subscribe([] { Say(Summary()); });
  VelmoServer::OnDisconnect.Subscribe([](Velmo::Core::DisconnectReason r) {
    Say(std::string("disconnected: ") + ReasonName(r) + " (" + std::to_string(static_cast<int>(r)) + ")");
  });
  VelmoServer::OnForceUpdate.Subscribe([] { Say("the backend asks for a newer version of the game"); });
  VelmoServer::OnMaintenance.Subscribe([] { Say("the backend is under maintenance"); });
  VelmoServer::OnNotFoundAccount.Subscribe([] { Say("the backend does not know this player's account"); });
  VelmoServer::OnLimitedAccount.Subscribe([] { Say("this player's account is limited"); });
}

}  // namespace

int main(int argc, char** argv) {
  engine::RunOptions options;
  std::optional<std::string> dataFolder;
  std::optional<std::string> backendUrl;
  bool previousVersion = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    try {
      if (arg == "--frames") {
        auto v = next();
        if (!v) throw std::invalid_argument("--frames needs a number");
        options.maxFrames = std::stol(*v);
      } else if (arg == "--seconds") {
        auto v = next();
        if (!v) throw std::invalid_argument("--seconds needs a number");
        options.maxSeconds = std::stod(*v);
      } else if (arg == "--fast") {
        options.realtime = false;
      } else if (arg == "--data") {
        dataFolder = next();
        if (!dataFolder) throw std::invalid_argument("--data needs a folder");
      } else if (arg == "--backend") {
        backendUrl = next();
        if (!backendUrl) throw std::invalid_argument("--backend needs a URL");
      } else if (arg == "--previous-version") {
        previousVersion = true;
      } else if (arg == "--help" || arg == "-h") {
        Usage();
        return 0;
      } else {
        throw std::invalid_argument("unknown option " + std::string(arg));
      }
    } catch (const std::exception& e) {
      std::cerr << "korvask: " << e.what() << "\n";
      Usage();
      return 2;
    }
  }
  if (!backendUrl)
    if (const char* env = std::getenv("KORVASK_BACKEND"); env && *env) backendUrl = env;

  const std::filesystem::path data = dataFolder ? std::filesystem::path(*dataFolder) : DefaultDataFolder();
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  engine::Application::SetPersistentDataPath(data.string());
  engine::Application::version = kVersion;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Runtime::MarkMainThread();
  Velmo::Core::Util::Init();
  engine::Log::Info("korvask started");

  const auto config = VelmoConfig::Load();
  if (!config) {
    std::cerr << "korvask: the backend settings (content VelmoConfig) are missing or unreadable\n";
    return 1;
  }
  std::unique_ptr<korvask::server::LocalBackend> local;
  std::unique_ptr<korvask::server::LegacyServer> legacy;
  std::unique_ptr<korvask::server::ImageServer> images;
  if (backendUrl) {
    if (!VelmoConfig::SetBackendOverride(*backendUrl)) {
      std::cerr << "korvask: --backend takes tcp://HOST:PORT or ws://HOST:PORT, not " << *backendUrl << "\n";
      return 2;
    }
  } else {
    korvask::server::LocalBackendOptions o;
    o.server.address = "127.0.0.1";
    o.server.port = 0;
    o.backend.dataFolder = data / "local-backend";
    o.backend.apiKey = config->ApiKey();
    o.backend.highestVersion = config->Version();
    local = std::make_unique<korvask::server::LocalBackend>(o);
    std::string error;
    if (!local->Start(&error)) {
      std::cerr << "korvask: the local backend cannot start: " << error << "\n";
      return 1;
    }
    VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + std::to_string(local->Port()));
    Say("local backend on 127.0.0.1:" + std::to_string(local->Port()) + ", accounts in " +
        (data / "local-backend").string());
    // The older server and the image server, on the local backend's io thread.
    try {
      legacy = std::make_unique<korvask::server::LegacyServer>(local->server().io(),
                                                                korvask::server::LegacyServer::Options{});
      legacy->Start();
      images = std::make_unique<korvask::server::ImageServer>(
          local->server().io(), korvask::server::ImageServerOptions{"127.0.0.1", 0, data / "local-backend" / "pictures"});
      images->Start();
    } catch (const std::exception& e) {
      std::cerr << "korvask: the local older server or image server cannot start: " << e.what() << "\n";
      return 1;
    }
    auto* resource = ZandrelResource::instance();
    resource->serverAddress = "127.0.0.1";
    resource->port = legacy->port();
    resource->fileServerPort = images->port();
    Say("older server on 127.0.0.1:" + std::to_string(legacy->port()) + ", image server on 127.0.0.1:" +
        std::to_string(images->port()));
    if (previousVersion) {
      korvask::server::LegacyAccount old;
      old.nickname = "previous-player";
      old.coins = 2500;
      old.gems = 40;
      old.level = 9;
      old.experience = 120;
      old.trophy = 35;
      old.wins = 12;
      old.lose = 5;
      old.prefs = {{"int", "tutorialStep", "4"}, {"bool", "Settings.musicStatus", "True"}};
      old.publicObjects = {{"CAR", "pride", nlohmann::json{{"name", "pride"}, {"engine", 2}}}};
      Zandrel::legacy::LegacyToken::Store(legacy->AddAccount(old));
    }
  }

  VelmoServer::Instance();
  // The facade, and the services the toolkit and the platform adapters take from it.
  Zandrel::GameNetwork::instance();
  InstallFacadeServices();
  ReportProgress();
  const auto target = VelmoConfig::Load();
  // Start-up: the one-time copy of a previous version's account, then the login.
  auto* migration = engine::Object::Create("Logo")->AddComponent<Zandrel::ConvertorUtil>();
  migration->OnFinishedSync.Subscribe([migration, target] {
    Say(migration->succeeded ? "start-up: the account check is done"
                             : "start-up: the previous version's account was not copied; it is tried again next time");
    // As the logo scene does, the login follows once the migration's own finish has run.
    Velmo::Core::Util::Run_mainThread([target] {
      Say("connecting to " + target->ServerAddress() + ":" + std::to_string(target->Port()));
      VelmoServer::Connect();
    });
  });
  migration->OnStartConvert();

  options.targetFrameRate = engine::Application::targetFrameRate;
  options.stop = [] { return g_stop != 0; };
  engine::Loop::Run(options);
  if (VelmoServer::HasInstance()) VelmoServer::Instance()->WaitForWriters();
  engine::Runtime::Reset();  // the client ends before the backend it talks to
  if (images) images->Stop();
  if (legacy) legacy->Stop();
  if (local) local->Stop();
  engine::Log::Info("korvask stopped");
  return 0;
}
