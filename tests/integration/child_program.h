#pragma once
// A built program run as a child process, its stdout and stderr collected apart, waited for
// with deadlines (never fixed sleeps). For the tests of the game's and the server's executables.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace testing_support {

class ChildProgram {
 public:
  // Starts `argv[0]` with the arguments; `env` entries ("NAME=value") are added to (or replace
  // those of) the test's own environment.
  explicit ChildProgram(std::vector<std::string> argv, std::vector<std::string> env = {});
  ~ChildProgram();  // kills the child when it still runs
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Reads until the stdout holds `count` matches of the pattern, the child ends or the deadline
  // passes; the matches found (their first group when the pattern has one).
  std::vector<std::string> WaitForLines(const std::regex& pattern, size_t count, std::chrono::seconds deadline);
  bool WaitForLine(const std::regex& pattern, std::chrono::seconds deadline) {
    return !WaitForLines(pattern, 1, deadline).empty();
  }
  // The exit code once the child has ended, none when the deadline passes first (or it was
  // ended by a signal: then -signal).
  std::optional<int> Wait(std::chrono::seconds deadline);
  void Signal(int signal);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is there within `timeout`; false once both pipes are closed.
  bool Read(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
  std::optional<int> status_;
};

// Runs a program to its end (at most `deadline`): exit code, stdout and stderr.
struct ProgramResult {
  std::optional<int> code;
  std::string out, err;
};
ProgramResult RunProgram(std::vector<std::string> argv, std::vector<std::string> env = {},
                         std::chrono::seconds deadline = std::chrono::seconds(120));

// Whether the text holds `part` (a program's output, a line of it).
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The game's and the server's executables, run to their end with these arguments.
#ifdef KORVASK_BINARY
inline ProgramResult RunKorvask(std::vector<std::string> args, std::vector<std::string> env = {},
                                std::chrono::seconds deadline = std::chrono::seconds(120)) {
  args.insert(args.begin(), KORVASK_BINARY);
  return RunProgram(std::move(args), std::move(env), deadline);
}
#endif
#ifdef KORVASK_SERVER_BINARY
inline ProgramResult RunKorvaskServer(std::vector<std::string> args, std::vector<std::string> env = {},
                                      std::chrono::seconds deadline = std::chrono::seconds(120)) {
  args.insert(args.begin(), KORVASK_SERVER_BINARY);
  return RunProgram(std::move(args), std::move(env), deadline);
}
#endif

// A loopback TCP port that was free a moment ago (for a server that must be started twice on
// the same port).
int FreeLoopbackPort();

}  // namespace testing_support
