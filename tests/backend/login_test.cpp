#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_server_resource.h"

using backend_testing::BackendTest;
using nlohmann::json;

TEST_F(BackendTest, FirstStartRegistersAndTheSecondLogsInAsTheSameAccount) {
  int connected = 0, logins = 0;
  VelmoServer::OnConnectToServer.Subscribe([&] { ++connected; });
  VelmoServer::OnLoginToServer.Subscribe([&] {
    EXPECT_TRUE(VelmoServer::IsOnline);
    ++logins;
  });
  EXPECT_FALSE(VelmoServer::HasLoginToken());
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(logins, 1);
  const std::string account = VelmoServer::AccountId;
  ASSERT_FALSE(account.empty());
  EXPECT_TRUE(VelmoServer::HasLoginToken());
  EXPECT_EQ(service().RequestLog(), (std::vector<std::string>{"Register", "Login", "Content"}));
  EXPECT_EQ(service().Accounts().size(), 1u);

  Restart();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(VelmoServer::AccountId, account);
  EXPECT_EQ(service().Accounts().size(), 1u);
  const auto log = service().RequestLog();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()), (std::vector<std::string>{"Login", "Content"}));
}
