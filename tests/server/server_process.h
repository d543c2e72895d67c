/*
 * Starts the server binary with a port and a data folder, and reads its output file to learn when
 * it is ready. A test takes a port from FreePort, constructs ServerProcess, calls WaitListening
 * before it connects, and ends the child with Kill or the destructor. pid_ is positive while there
 * is a child to reap and -1 otherwise.
 */
#pragma once
// korvask-server as a child process on a free loopback port, for tests that kill it with SIGKILL.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace store_test {

// Binding to port 0 lets the system pick a free port, which getsockname reads back. Closing the
// socket releases the port for the child to bind. Returns 0 if either call fails.
inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

inline std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// korvask-server as a child process, its output in a file.
class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& data, const std::filesystem::path& out, int port) : out_(out) {
    const std::string portText = std::to_string(port);
    std::vector<std::string> args = {KORVASK_SERVER_BINARY, "--port", portText, "--data", data.string()};
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncation matters when runs share one output file: a "listening on" left by an earlier run
    // would make WaitListening return true too early. Stderr is duplicated from stdout afterwards,
    // so both go to this file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ServerProcess() { Kill(); }
  bool WaitListening(std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end && pid_ > 0) {
      if (FileText(out_).find("listening on") != std::string::npos) return true;
      int status = 0;
      // A child that exits early is reaped here, which ends the wait before the deadline. Clearing
      // pid_ keeps Kill from signalling a number the system may have given to another process.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Blocks until the child is reaped, so the process is gone when this returns. Further calls do
  // nothing.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::string Output() const { return FileText(out_); }

 private:
  std::filesystem::path out_;
  pid_t pid_ = -1;
};

}  // namespace store_test
