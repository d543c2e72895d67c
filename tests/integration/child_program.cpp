/*
 * Runs a child with its stdout and stderr on two pipes and gathers what it writes. The constructor
 * spawns it, and from then on output moves only while a wait is in progress: WaitForLines and Wait
 * both call Read in short slices, which empties the pipes, so a child with much to say does not
 * stall on a full one. Once status_ is set the child has been reaped, and its pid is no longer
 * signalled or waited for.
 */
#include "child_program.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace testing_support {

ChildProgram::ChildProgram(std::vector<std::string> argv, std::vector<std::string> env) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Keyed by name, so a later entry replaces an earlier one: a "KORVASK_BACKEND=x" from env
    // takes the place of the inherited value instead of standing beside it.
    vars[entry.substr(0, entry.find('='))] = entry;
  }
  for (const auto& entry : env) vars[entry.substr(0, entry.find('='))] = entry;
  std::vector<std::string> envStrings;
  for (const auto& [name, entry] : vars) envStrings.push_back(entry);
  // These arrays only point into argv and envStrings, so both must stay unchanged until
  // posix_spawn returns; the closing nullptr marks the end of each.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  // O_CLOEXEC keeps these descriptors out of the spawned programs, while the dup2 copies made for
  // stdout and stderr stay open. Without it a second child could inherit this one's write end and
  // hold back the end of file.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
  // posix_spawn returns the error number itself and does not report it through errno.
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
  }
}

ChildProgram::~ChildProgram() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

bool ChildProgram::Read(std::chrono::milliseconds timeout) {
  pollfd fds[2];
  int n = 0;
  if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
  if (n == 0) return false;
  if (::poll(fds, n, static_cast<int>(timeout.count())) <= 0) return true;
  for (int i = 0; i < n; ++i) {
    // A hangup is read too: only a read that returns 0 shows that the pipe is drained and may be
    // closed.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
    const bool isOut = fds[i].fd == outFd_;
    if (got > 0) {
      (isOut ? out_ : err_).append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      ::close(fds[i].fd);
      (isOut ? outFd_ : errFd_) = -1;
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

std::vector<std::string> ChildProgram::WaitForLines(const std::regex& pattern, size_t count,
                                                    std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Searched from the start of the output each time, so matches found by an earlier call count
    // towards `count` again.
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(out_.begin(), out_.end(), pattern); it != std::sregex_iterator(); ++it)
      found.push_back(it->size() > 1 ? (*it)[1].str() : (*it)[0].str());
    if (found.size() >= count) return found;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return {};
    if (!Read(
            std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), std::chrono::milliseconds(200))))
      return found.size() >= count ? found : std::vector<std::string>{};
  }
}

std::optional<int> ChildProgram::Wait(std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!status_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // An exit code of 3 gives 3, death by SIGKILL gives -9.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return std::nullopt;
    if (!Read(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now),
                       std::chrono::milliseconds(50)))) {
      // Both pipes are closed: the child is ending; waiting for it blocks only briefly.
      if (::waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
  }
  // Bounded, as a grandchild that inherited the pipes could hold them open.
  for (int i = 0; i < 1000 && Read(std::chrono::milliseconds(10));) ++i;  // what is still in the pipes
  return status_;
}

void ChildProgram::Signal(int signal) {
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

ProgramResult RunProgram(std::vector<std::string> argv, std::vector<std::string> env, std::chrono::seconds deadline) {
  ChildProgram child(std::move(argv), std::move(env));
  ProgramResult r;
  r.code = child.Wait(deadline);
  r.out = child.out();
  r.err = child.err();
  return r;
}

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname then tells which port it took. A failure of either
  // call returns 0.
  addr.sin_port = 0;
  socklen_t length = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace testing_support
