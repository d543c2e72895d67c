#pragma once
// Requests of the account link, phone number, gift code and A/B test modules (their state comes
// with the login content, backend/velmo_server_content.h). Every request is sent whatever the
// connection state; a callback not given is skipped, the state changes still happen.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "backend/velmo_server.h"
#include "backend/velmo_server_account.h"
#include "backend/velmo_server_content.h"

namespace backend {

// The account a Google Play identity is linked to.
class VelmoServer::GooglePlay::AccountInfo {
 public:
  bool Exist = false;
  // A credential: handed only to the token store, never logged or shown.
  std::string LoginToken;
  std::shared_ptr<AccountProfile> Profile = std::make_shared<AccountProfile>();
  static AccountInfo Parse(const nlohmann::json& result);
  // Switches the client to the found account: stores its token and disconnects, so the next
  // login (the login page connects again) is into that account.
  void Login() const;
};

struct VelmoServer::Redeem {
  enum class Status { Success = 0, UnValid = 1, Finished = 2, ExpiredTime = 3, Faild = 4 };
  struct Result {
    Redeem::Status Status = Status::Faild;
    Velmo::Data::FlexData::Ptr FlexData;  // what the code grants; only on success
    static Result Parse(const nlohmann::json& result);
  };
  // "Redeem.Use" {"Code"}; applying what the code grants is the caller's task.
  static void Use(const std::string& Code, std::function<void(const Result&)> OnResponse,
                  engine::Object* Target = nullptr);
};

}  // namespace backend
