// korvask: the game, headless. Starts the local backend in-process (unless told to use another),
// copies a previous version's account once, logs in, prints what happens with the elapsed time,
// tries again after a lost connection, and runs the engine loop until stopped or for the given
// frames or time. The exit code tells how the run went (see --help).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "app/autoplay.h"
#include "app/campaign_links.h"
#include "app/garage_links.h"
#include "app/facade_services.h"
#include "app/game_options.h"
#include "app/login_flow.h"
#include "app/menu_links.h"
#include "campaign/progression_links.h"
#include "app/online_race_links.h"
#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "campaign/menu_pages.h"
#include "campaign/progression_pages.h"
#include "campaign/race_link.h"
#include "core/backend_address.h"
#include "core/util.h"
#include "engine/engine.h"
#include "frontend/login_page.h"
#include "frontend/menu_scenes.h"
#include "frontend/result_pages.h"
#include "garage/car_shop_menu.h"
#include "garage/menu_pages.h"
#include "garage/race_link.h"
#include "garage/result_link.h"
#include "legacy/convertor_util.h"
#include "legacy/legacy_token.h"
#include "network/game_network.h"
#include "network/zandrel_resource.h"
#include "race/online_game_manager.h"
#include "race/race_scenes.h"
#include "server/image_server.h"
#include "server/legacy_server.h"
#include "server/local_backend.h"
#include "social/social_services.h"
#include "social_ui/social_menu_services.h"

using backend::VelmoConfig;
using backend::VelmoServer;
using korvask::app::ExitCode;
using Velmo::Core::BackendAddress;

namespace {

// The build's version, compared by the backend with the versions it offers.
constexpr const char* kVersion = "1.5";
// How long a limit waits for start-up or a login attempt that is under way.
constexpr auto kLoginGrace = std::chrono::seconds(60);

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Progress lines on stdout, each with the seconds since the program started.
class Progress {
 public:
  void operator()(const std::string& line) const {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "korvask [%6.1f s] ", elapsed);
    std::cout << stamp << line << std::endl;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int StartupError(const std::string& text, int code = ExitCode::kStartupError) {
  std::cerr << "korvask: " << text << "\n";
  return code;
}

// The data folder, made when missing; the reason when it cannot be used. A file is written,
// flushed and removed there: permissions alone do not tell (a read-only or full disk, root).
std::optional<std::string> PrepareDataFolder(const std::filesystem::path& data) {
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) return ec.message();
  if (!std::filesystem::is_directory(data, ec)) return "it is not a folder";
  const std::filesystem::path probe = data / (".korvask-write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("it is not writable (") + std::strerror(errno) + ")";
  const char bytes[] = "korvask";
  const bool written = ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  ::unlink(probe.c_str());
  if (!written || !closed)
    return std::string("it is not writable (") + std::strerror(written ? closeError : writeError) + ")";
  return std::nullopt;
}

// An io thread of our own, for an older server when no local backend runs.
struct OwnIo {
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work = boost::asio::make_work_guard(io);
  std::thread thread{[this] { io.run(); }};
  ~OwnIo() {
    work.reset();
    io.stop();
    thread.join();
  }
};

korvask::server::LegacyAccount PreviousPlayer() {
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
  return old;
}

std::string HostPort(const std::string& host, int port) { return host + ":" + std::to_string(port); }

// The servers this run talks to: the local backend with its image server (unless another
// backend was named), and the previous version's server when one runs in-process.
struct Servers {
  std::unique_ptr<korvask::server::LocalBackend> local;
  std::unique_ptr<OwnIo> ownIo;
  std::unique_ptr<korvask::server::LegacyServer> legacy;
  std::unique_ptr<korvask::server::ImageServer> images;
  BackendAddress target;
  std::string legacyWhere;  // host:port of the previous version's server

  // Each server before the io thread it runs on.
  ~Servers() {
    images.reset();
    legacy.reset();
    ownIo.reset();
    if (local) local->Stop();
  }
};

// Starts the local backend and its image server, or takes the named backend. The reason when
// they cannot start.
std::optional<std::string> StartBackend(const korvask::app::GameOptions& options, const VelmoConfig& config,
                                        const std::filesystem::path& data, const Progress& say, Servers& s) {
  if (options.backend) {
    s.target = *options.backend;
    return std::nullopt;
  }
  korvask::server::LocalBackendOptions o;
  o.server.address = "127.0.0.1";
  o.server.port = 0;
  o.backend.dataFolder = data / "local-backend";
  o.backend.apiKey = config.ApiKey();
  o.backend.highestVersion = config.Version();
  s.local = std::make_unique<korvask::server::LocalBackend>(o);
  std::string error;
  if (!s.local->Start(&error)) return "the local backend cannot start: " + error;
  s.target = BackendAddress{BackendAddress::Scheme::Tcp, o.server.address, s.local->Port()};
  say("local backend on " + HostPort(s.target.host, s.target.port) + ", accounts in " + o.backend.dataFolder.string());
  try {
    s.images = std::make_unique<korvask::server::ImageServer>(
        s.local->server().io(),
        korvask::server::ImageServerOptions{s.target.host, 0, data / "local-backend" / "pictures"});
    s.images->Start();
  } catch (const std::exception& e) {
    return std::string("the local image server cannot start: ") + e.what();
  }
  auto* resource = ZandrelResource::instance();
  resource->serverAddress = s.target.host;
  resource->fileServerPort = s.images->port();
  return std::nullopt;
}

// The older server: the one named, else an in-process one beside the local backend or for
// --previous-version, else the content's. The reason when it cannot start.
std::optional<std::string> StartLegacy(const korvask::app::GameOptions& options, int contentImagePort,
                                       const Progress& say, Servers& s) {
  auto* resource = ZandrelResource::instance();
  if (options.legacy) {
    resource->serverAddress = options.legacy->host;
    resource->port = options.legacy->port;
    if (!s.images || options.legacy->host != s.target.host) resource->fileServerPort = contentImagePort;
  } else if (s.local || options.previousVersion) {
    try {
      boost::asio::io_context* io = nullptr;
      if (s.local) {
        io = &s.local->server().io();
      } else {
        s.ownIo = std::make_unique<OwnIo>();
        io = &s.ownIo->io;
      }
      s.legacy = std::make_unique<korvask::server::LegacyServer>(*io, korvask::server::LegacyServer::Options{});
      s.legacy->Start();
    } catch (const std::exception& e) {
      return std::string("the in-process server of the previous version cannot start: ") + e.what();
    }
    resource->serverAddress = "127.0.0.1";
    resource->port = s.legacy->port();
  }
  s.legacyWhere = HostPort(resource->serverAddress, resource->port);
  if (s.legacy)
    say("previous version's server (in-process) on " + s.legacyWhere +
        (s.images ? ", image server on " + HostPort(s.target.host, s.images->port()) : std::string()));
  return std::nullopt;
}

// Puts a previous version's login token on the device: a seeded account's, or the one given.
void PlacePreviousToken(const korvask::app::GameOptions& options, const Progress& say, Servers& s) {
  if (options.previousVersion) {
    const auto old = PreviousPlayer();
    Zandrel::legacy::LegacyToken::Store(s.legacy->AddAccount(old));
    say("previous version: seeded the account \"" + old.nickname + "\" (coins " + std::to_string(old.coins) +
        ", gems " + std::to_string(old.gems) + ", level " + std::to_string(old.level) + ", " +
        std::to_string(old.prefs.size()) + " prefs, " + std::to_string(old.publicObjects.size()) +
        " public object) on " + s.legacyWhere + " and put its token on the device");
  } else if (options.legacyToken) {
    Zandrel::legacy::LegacyToken::Store(*options.legacyToken);
    say("previous version: put the given login token on the device, for the server at " + s.legacyWhere);
  }
}

// Start-up through the logo scene: its one-time copy of a previous version's account is
// reported, and the login page's first connect starts the login's reports and later attempts.
void StartUp(const std::string& legacyWhere, korvask::app::LoginFlow& login, const Progress& say) {
  const bool copying = Zandrel::legacy::LegacyToken::Read() != "NONE";
  if (copying) say("start-up: copying the previous version's account from " + legacyWhere);
  login.SetConnect([] {
    if (frontend::LoginPage* page = frontend::LoginPage::p())
      page->Reconnect();  // the reason window's button
    else
      Zandrel::GameNetwork::Connect();
  });
  engine::SceneManager::sceneLoaded().Subscribe([copying, &login, &say](engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name == frontend::kLogoScene) {
      auto* migration = engine::Object::FindObjectOfType<Zandrel::ConvertorUtil>();
      if (!migration) return;
      migration->OnFinishedSync.Subscribe([migration, copying, &say] {
        if (copying)
          say(migration->succeeded
                  ? "start-up: the previous version's account was copied"
                  : "start-up: the previous version's account was not copied; it is tried again next time");
      });
    } else if (scene.name == "Login" && !login.Started()) {
      login.Start(false);  // the page connects as it starts
    }
  });
  engine::SceneManager::LoadScene(frontend::kLogoScene);
}

// Runs frames in real time until stopped, refused or past the limit (with --fast back to back
// once start-up is over and outside online races: the copy of a previous version's account
// times its waits in game time).
void RunFrames(const korvask::app::GameOptions& options, korvask::app::LoginFlow& login,
               korvask::app::Autoplay* autoplay, const Progress& say) {
  int64_t frames = 0;
  const double startTime = engine::Time::unscaledTimeAsDouble();
  std::optional<std::chrono::steady_clock::time_point> limitReached;
  auto stop = [&] {
    ++frames;
    if (g_stop) {
      say("stopping: asked to by a signal");
      return true;
    }
    login.Tick();
    if (login.Refusal()) return true;
    if (autoplay) {
      autoplay->Tick();
      if (autoplay->Done()) return true;
    }
    const bool limit = (options.frames && frames >= *options.frames) ||
                       (options.seconds && engine::Time::unscaledTimeAsDouble() - startTime >= *options.seconds);
    if (!limit) return false;
    if (login.Started() && !login.AttemptUnderWay()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!limitReached) {
      limitReached = now;
      say(login.Started() ? "the limit is reached; waiting for the login under way"
                          : "the limit is reached; waiting for start-up to end");
    }
    return now - *limitReached > kLoginGrace;
  };
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(
      std::chrono::duration<double>(1.0 / std::max(1, engine::Application::targetFrameRate())));
  auto last = clock::now();
  auto next = last + period;
  while (!engine::Application::quitRequested()) {
    float dt = std::chrono::duration<float>(period).count();
    // An online race runs on the session's shared clock: its frames follow the wall clock.
    if (!options.fast || !login.Started() || race::OnlineGameManager::p()) {
      std::this_thread::sleep_until(next);
      const auto now = clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
      next = std::max(next + period, now);
    }
    engine::Loop::Frame(dt);
    if (stop()) break;
  }
}

// The exit code of a finished run, with its last progress line.
int Outcome(const korvask::app::LoginFlow& login, const korvask::app::Autoplay* autoplay, const Progress& say) {
  if (login.Refusal()) {
    say("stopped: refused by the backend: " + *login.Refusal());
    return ExitCode::kRefused;
  }
  if (autoplay && (autoplay->Failed() || !autoplay->Done())) {
    say(autoplay->Failed() ? "stopped: an autoplay step failed" : "stopped before every autoplay step had passed");
    return ExitCode::kNeverLoggedIn;
  }
  if (!login.LoggedInOnce()) {
    say("stopped: never logged in: " +
        (login.LastReason().empty() ? std::string("the login did not finish") : login.LastReason()));
    return ExitCode::kNeverLoggedIn;
  }
  say("stopped");
  return ExitCode::kLoggedIn;
}

}  // namespace

int main(int argc, char** argv) {
  std::string usageError;
  const auto parsed = korvask::app::ParseGameOptions(argc, argv, std::getenv("KORVASK_BACKEND"), &usageError);
  if (!parsed) {
    std::cerr << "korvask: " << usageError << "\nkorvask: run korvask --help for the options\n";
    return ExitCode::kBadUsage;
  }
  const korvask::app::GameOptions& options = *parsed;
  korvask::app::RegisterAutoplaySteps();
  if (options.help) {
    std::vector<std::pair<std::string, std::string>> steps;
    for (const auto& s : korvask::app::AutoplaySteps()) steps.emplace_back(s.name, s.help);
    std::cout << korvask::app::GameUsage(steps);
    return ExitCode::kLoggedIn;
  }
  std::optional<std::vector<std::string>> autoplaySteps;
  if (options.autoplay) {
    std::string unknown;
    autoplaySteps = korvask::app::ChooseAutoplaySteps(*options.autoplay, &unknown);
    if (!autoplaySteps) {
      std::cerr << "korvask: --autoplay: no step is named \"" << unknown.substr(0, 64)
                << "\"\nkorvask: run korvask --help for the step names\n";
      return ExitCode::kBadUsage;
    }
  }
  const Progress say;

  const std::filesystem::path data =
      options.dataFolder ? std::filesystem::path(*options.dataFolder) : korvask::app::DefaultGameDataFolder();
  if (const auto why = PrepareDataFolder(data))
    return StartupError("cannot use the data folder " + data.string() + ": " + *why, ExitCode::kDataNotWritable);
  engine::Application::SetPersistentDataPath(data.string());
  engine::Application::version = kVersion;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Servers servers;                                   // outlives the game's run
  std::optional<engine::Engine> run(std::in_place);  // the game's run; dropped before the servers stop
  engine::Runtime::MarkMainThread();
  Velmo::Core::Util::Init();
  engine::Log::Info("korvask started");
  say("data folder " + data.string());

  const auto config = VelmoConfig::Load();
  if (!config) return StartupError("the backend settings (content VelmoConfig) are missing or unreadable");
  const int contentImagePort = ZandrelResource::instance()->fileServerPort;
  if (const auto why = StartBackend(options, *config, data, say, servers)) return StartupError(*why);
  VelmoConfig::SetBackendOverride(servers.target);
  if (const auto why = StartLegacy(options, contentImagePort, say, servers)) return StartupError(*why);
  PlacePreviousToken(options, say, servers);

  VelmoServer::Instance();
  // Frames back to back run the game's clock ahead of the server's: the server timer keeps to the wall.
  VelmoServer::ServerTimerOnWallClock() = options.fast;
  const auto saveFailures = VelmoServer::SaveFailureCounter();
  VelmoServer::OnSaveFailed().Subscribe([&say](const std::string& what) { say("saving failed: " + what); });
  // The facade, and the services the toolkit and the platform adapters take from it.
  Zandrel::GameNetwork::instance();
  InstallFacadeServices();
  social::InstallSocialServices();
  social_ui::InstallSocialMenuServices();
  race::RegisterRaceScenes();
  garage::InstallRaceHooks();
  campaign::InstallRaceHooks();
  korvask::app::InstallCampaignHooks();
  frontend::InstallResultPages();
  garage::InstallResultHooks();
  frontend::RegisterMenuScenes();
  campaign::InstallMenuPages();
  garage::InstallMenuPages();
  campaign::InstallProgressionPages();
  garage::RegisterCarShopScene();  // the car shop in place of the menus' first-car stand-in
  korvask::app::InstallMenuHooks();
  campaign::InstallProgressionHooks();
  korvask::app::InstallGarageHooks();
  korvask::app::InstallOnlineRaceHooks();
  korvask::app::LoginFlow login(servers.target, say);
  std::optional<korvask::app::Autoplay> autoplay;
  if (autoplaySteps) {
    autoplay.emplace(*autoplaySteps, login, VelmoServer::HasLoginToken());
    autoplay->Install();
  }
  StartUp(servers.legacyWhere, login, say);
  RunFrames(options, login, autoplay ? &*autoplay : nullptr, say);
  if (autoplay) autoplay->Stop(login.Refusal() ? "refused by the backend" : g_stop ? "stopped by a signal" : "stopped by the limit");
  engine::Application::NotifyQuit();
  login.Stop();

  int code = Outcome(login, autoplay ? &*autoplay : nullptr, say);
  autoplay.reset();
  if (VelmoServer::HasInstance()) VelmoServer::Instance()->WaitForWriters();
  run.reset();  // the client ends before the backend it talks to; its last writers are joined
  if (const int failed = saveFailures(); failed > 0) {
    say("the local data could not be saved (" + std::to_string(failed) + " failed write(s), see the log)");
    code = ExitCode::kDataNotWritable;
  }
  engine::Log::Info("korvask stopped");
  return code;
}
