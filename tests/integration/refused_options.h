#pragma once
// The check shared by the executables' option tests: a bad option ends the program with exit
// code 2 and one message naming it, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"
#include "test_support.h"

namespace testing_support {

struct RefusedOption {
  std::vector<std::string> args;
  std::string message;  // a part of the message's first line
};

// Runs `run(args, env)` per case with an empty home folder: exit code 2, a first line of the
// error output that starts with "<program>: " and names the first argument and the message,
// and the home folder still empty.
template <class Run>
void ExpectEachRefused(const std::string& program, const std::vector<RefusedOption>& cases, Run run) {
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir home;
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + home.str(), "HOME=" + home.str()};
    const ProgramResult r = run(c.args, env);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind(program + ": ", 0), 0u) << r.err;
    EXPECT_TRUE(Has(first, c.args.at(0))) << r.err;
    EXPECT_TRUE(Has(first, c.message)) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "nothing is written before the options are read";
  }
}

}  // namespace testing_support
