#pragma once
// The operator's console of a running local backend. It listens on a socket file in the data
// folder ("control.sock") that only the server's own user may open (file mode 0600, and the
// peer's user id is checked), takes one command per connection (its words as a JSON array of
// texts on one line) and answers with one line {"code", "text"}: 0 done, 1 refused (nothing
// changed), 2 not a command. `korvask-server admin COMMAND...` is its client.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/server.h"

namespace korvask::server {

class BackendService;

class OperatorConsole : public ServerModule, public std::enable_shared_from_this<OperatorConsole> {
 public:
  struct Answer {
    int code = 0;
    std::string text;
  };
  using Log = std::function<void(const std::string& line)>;
  static constexpr const char* kSocketName = "control.sock";
  static constexpr size_t kMaxRequest = 64 * 1024;

  // `log` is told of every command and its outcome.
  OperatorConsole(BackendService& service, std::filesystem::path socketPath, Log log);
  ~OperatorConsole() override;

  // ServerModule (io thread): binds the socket file; on failure Error() says why and the server
  // runs without its console.
  void Start(Server& server) override;
  void Stop() override;
  const std::string& Error() const { return error_; }

  // Runs one command; any thread.
  Answer Run(const std::vector<std::string>& words);
  static std::string Help();
  // Usage (code 2) when the words are no command or the wrong number of words for one; checked
  // before anything is sent, so a bad command is named even without a server.
  static std::optional<Answer> NotACommand(const std::vector<std::string>& words);

  // The client: sends the words to the console at `socketPath` and waits for its answer (code 1
  // with the reason when no server answers).
  static Answer Send(const std::filesystem::path& socketPath, const std::vector<std::string>& words, int timeoutSeconds);

 private:
  struct Listener;
  void Accept();
  BackendService& service_;
  std::filesystem::path path_;
  Log log_;
  std::string error_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace korvask::server
