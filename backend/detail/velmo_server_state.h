#pragma once
// The backend client's static state: one per engine run (engine::State), made on first use and
// dropped with the run, so a new run starts with a new client.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/velmo_server.h"
#include "core/date_time.h"
#include "core/flex_data.h"
#include "core/game_connection.h"

namespace backend::detail {

// The last local save written. The writers run on worker threads: each holds this record itself
// instead of reaching the run's state.
struct SaveLedger {
  std::mutex lock;
  uint64_t lastWritten = 0;  // under lock
  std::atomic<int> failures{0};  // writes of the save or the init data that failed
  // The damaged save could not be moved aside: nothing may write over it.
  std::atomic<bool> blocked{false};
};

struct VelmoServerState {
  VelmoServerState() = default;
  VelmoServerState(const VelmoServerState&) = delete;
  VelmoServerState& operator=(const VelmoServerState&) = delete;
  // Takes back the entity lookup the run's client installed in the data trees.
  ~VelmoServerState();

  VelmoServer* instance = nullptr;

  VelmoServer::EVENT OnConnectToServer, OnLoginToServer, OnForceUpdate, OnMaintenance, OnNotFoundAccount,
      OnLimitedAccount, OnChangeLanguage;
  VelmoServer::ERROR OnServerError;
  VelmoServer::ONDISCONNECT OnDisconnect;
  VelmoServer::EVENTSTR OnSaveFailed;

  VelmoServer::Language language = VelmoServer::Language::Farsi;
  float ServerVersion = 0.0f;
  VelmoServer::StoreType Store = VelmoServer::StoreType::Cafebazaar;
  int32_t RateScore = -1;
  Velmo::Data::FlexData::Ptr Avatar;
  float LoginTimer = 0.0f;
  float ServerTimer = 0.0f;
  bool ServerTimerOnWallClock = false;
  std::optional<std::chrono::steady_clock::time_point> lastServerTimerStep;
  std::string AccountId;
  std::string UniqueId;
  bool IsOnline = false;
  bool HasGameSession = false;
  double LastVersionAvailable = 0.0;
  bool IsUpdateAvailable = false;
  double Version = 0.0;
  std::string PackageName = "ir.korvask.drift";

  Velmo::Core::GameConnection::Options ConnectionOptions;
  float FlushPeriod = 0.033333335f;
  float SavePeriod = 1.0f;

  std::string nickname;
  Velmo::Core::DateTime serverTime;
  VelmoServer::SocialHooks social;
  std::map<std::string, std::shared_ptr<VelmoServer::DomainFlexData>> domains;
  std::map<std::string, std::shared_ptr<VelmoServer::DomainFlexData>> domainsToSync;
  // Saves are numbered as they are built; a writer that comes after a newer save's writer (a
  // thread that was slow to start, then the quit's own save) leaves the newer one in place.
  uint64_t savesBuilt = 0;
  std::shared_ptr<SaveLedger> saves = std::make_shared<SaveLedger>();
};

}  // namespace backend::detail
