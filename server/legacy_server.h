#pragma once
// The previous game server, as the local backend plays it: length-prefixed gzip records of
// frame groups, delivery acknowledgements, keep-alives, login/register with the account's full
// content, resume, the profile request, and a fault switch for tests.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

namespace korvask::server {

struct LegacyAccount {
  std::string token;  // filled by AddAccount when empty
  int64_t accountId = 0;
  std::string nickname = "player";
  std::string avatar;
  int64_t coins = 0, gems = 0;
  int level = 1, experience = 0, trophy = 0, leagueTrophy = 0, leagueFlag = 0;
  int wins = 0, lose = 0;
  struct Pref {
    std::string type, key, value;
  };
  struct Object {
    std::string tag, name;
    nlohmann::json data;
  };
  std::vector<Pref> prefs;
  std::vector<Object> publicObjects;
};

struct LegacyServerFaults {
  bool silent = false;            // write nothing at all (no keep-alives either)
  bool refuseResume = false;      // answer "NOT_RESUME"
  double resumeDelaySeconds = 0;  // wait before answering a resume
  bool splitWrites = false;       // write every record one byte at a time
  bool duplicateGroups = false;   // send every numbered group twice
  bool refuseLogin = false;       // answer a login with "DISCONNECT"
  int refuseLoginReason = 1;
  bool dropAfterContent = false;  // drop the socket right after sending the content
  bool holdProfileReply = false;  // never answer the profile request
};

class LegacyServer {
 public:
  struct Options {
    uint16_t port = 0;  // TCP and UDP; 0 picks a free one
    double keepAlivePeriod = 4.0;
    uint32_t maxRecordLength = 1u << 20;
    size_t maxInflatedLength = 8u << 20;
    // Over a limit the connection is closed (one log line per kind of limit and burst).
    size_t maxConnections = 256;
    double loginTimeLimit = 10;                 // seconds from the accept to a login or resume
    size_t maxQueuedOutput = size_t{8} << 20;   // bytes not yet written to one connection
    size_t maxBuffered = size_t{64} << 20;      // unfinished records of all connections together
  };

  LegacyServer(boost::asio::io_context& io, Options options);
  ~LegacyServer();
  LegacyServer(const LegacyServer&) = delete;
  LegacyServer& operator=(const LegacyServer&) = delete;

  // Binds and starts accepting; throws on failure.
  void Start();
  void Stop();
  uint16_t port() const { return port_; }

  // Adds an account (its token made when empty); returns the token.
  std::string AddAccount(LegacyAccount account);
  std::optional<LegacyAccount> FindAccount(const std::string& token) const;

  // The fault switch; read by the server's thread at each use.
  void SetFaults(const LegacyServerFaults& faults);
  // Drops every socket now, mid-stream.
  void DropConnections();
  // Sends a frame (type and string payload) to every logged-in connection as a numbered group.
  void SendToAll(const std::string& type, const std::map<std::string, std::string>& payload);

  // Frames received of a type (all connections), for tests.
  int ReceivedCount(const std::string& type) const;
  int connectionCount() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  uint16_t port_ = 0;
};

}  // namespace korvask::server
