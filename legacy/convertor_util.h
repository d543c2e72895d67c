#pragma once
// ConvertorUtil: copies an account of the previous game version once onto the current backend
// at start-up: nickname, avatar, XP, the resources level, trophies, coins, gems and league flag,
// the win and lose counts, every preference and every public object. A done flag in the
// player's synced client document keeps the copy to one run per backend account; the device's
// legacy token is deleted once the copy has reached the backend.
//
// Every wait is bounded (Options): a wait that runs out ends the migration without the done
// flag and with the token kept, so start-up goes on and the copy is tried again at the next
// start. Every step of the copy writes an absolute value, so a repeated copy changes nothing.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "legacy/game_network_old.h"
#include "legacy/ordered_map.h"

namespace Zandrel {

class ConvertorUtil : public engine::Component, public GameNetworkOldEventHandler {
 public:
  struct Options {
    double connectWait = 30.0;    // s for the current backend to connect
    double profileWait = 30.0;    // s for the legacy profile reply
    double confirmWait = 30.0;    // s for the backend to confirm the copied documents
    double reconnectWait = 30.0;  // s the disconnect view waits for Reconnect before giving up
  };
  static Options& options();

  // Raised when the migration is over (at once when there is nothing to migrate), whether it
  // succeeded or not; `succeeded` tells which.
  engine::Event<> OnFinishedSync;
  bool succeeded = false;
  bool finished = false;

  engine::Ref<engine::Object> disconnectObject;  // shown on a legacy disconnect, hidden by Reconnect

  legacy::OrderedMap<std::string> prefs;             // copied preferences by their new key
  legacy::OrderedMap<nlohmann::json> publicObjects;  // copied public objects by their legacy key
  std::string nickname, avatar;
  int64_t coins = 0, gems = 0;
  int level = 0, xp = 0, trophy = 0;
  int64_t flag = 0;
  bool recievedProfile = false;

  // The device preference "zandrel_loginToken" ("NONE" without one).
  static std::string loginToken();
  // The done flag at "ConvertedToV3"/"isDone" of the backend client's client document.
  static bool IsConvertedToV3();
  static void SetConvertedToV3(bool value);

  void OnStartConvert();
  void Reconnect();

  // The legacy link's events (each logged as "Old network : " and its name).
  void OnLoginToServer(const LoginData& data) override;
  void OnDisconnect(DisconnectReason reason) override;
  void OnMatched(legacy::GameSession& session) override;
  void OnRematchRequest(legacy::ZandrelPlayer& player) override;
  void OnMatching() override;
  void OnPlayerFinishedGame(legacy::ZandrelPlayer& player) override;
  void OnLeftPlayer(legacy::ZandrelPlayer& player) override;
  void OnFinishedGameResult(const legacy::SessionResultOld& result) override;
  void OnSessionMessage(legacy::ZandrelPlayer& player, const std::string& message) override;
  void OnConnected() override;
  void OnGetContent() override;
  void OnLowConnection() override;
  void OnOpenGlobalChat(const std::vector<ChatMessage>& list) override;
  void OnRecievedGlobalMessage(const ChatMessage& message) override;
  void OnRecievedInboxMessage(const legacy::InboxMessage& message) override;

  void ConvertPrefs();
  void ConvertPublicObject();
  bool CheckSync();

  const engine::MethodTable& methods() const override;
  void OnDestroy() override;

 private:
  engine::Routine IEConvert();
  engine::Routine ConvertResource(bool& ok);
  engine::Routine WaitReconnect(uint64_t disconnectNumber);
  void ResponseOldProfile(const legacy::ProfileData& profile);
  void Finish();
  void GiveUp(const std::string& why);
  void RaiseFinished(bool ok);

  bool converting_ = false;
  uint64_t disconnects_ = 0;
};

}  // namespace Zandrel
