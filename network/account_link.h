#pragma once
// The facade's account link (Google account) and invitation objects.
#include <functional>
#include <string>

#include "network/game_network.h"

namespace Zandrel {

class GameNetwork::GoogleAccount {
 public:
  enum class Status { Added = 0, Restore = 1, Faild = 2, Success = 3 };
  using Result = std::function<void(Status)>;
  std::string gmail;     // not changed by the facade
  std::string googleId;  // not changed by the facade

  // The backend's signed-in flag.
  bool connected() const;
  void Login(const std::string& gmail, const std::string& googleId, Result result = {});
  void Logout(Result result = {});
};

class GameNetwork::Invite {
 public:
  enum class Status { Faild = 0, Ok = 1 };
  // The pref "inviteFriendCount".
  int32_t inviteCount() const;
  // Build an "invite." request on the request base, which has no channel: nothing is sent and
  // the callbacks never run.
  void SetCode(const std::string& code, std::function<void(Status)> result = {});
  void GetCode(std::function<void(const std::string&)> result = {});
};

}  // namespace Zandrel
