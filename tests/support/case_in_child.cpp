/*
 * Reruns the current gtest case in a fresh copy of this test binary. InCaseChild tells the two
 * runs apart by an environment variable, and RunCaseInChild sets that variable and the caller's
 * pairs, starts the binary filtered to this one case with its output in a temporary log, then
 * judges the child by its exit status and by gtest's pass line.
 */
#include "tests/support/case_in_child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/test_home.h"

namespace quorv::test {
namespace {

constexpr const char* kInChildVariable = "QUORV_TEST_CASE_IN_CHILD";

}  // namespace

bool InCaseChild() { return std::getenv(kInChildVariable) != nullptr; }

void RunCaseInChild(const std::vector<std::pair<std::string, std::string>>& environment,
                    std::chrono::seconds timeout) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // The process id in the name keeps test binaries running side by side from sharing a log.
  const std::string log =
      (std::filesystem::temp_directory_path() / ("quorv-case-" + std::to_string(::getpid()) + "-" + name + ".log"))
          .string();
  std::optional<int> status;
  {
    // Only for the start of the child: this process goes on with its own environment.
    std::list<ScopedEnvironment> set;
    set.emplace_back(kInChildVariable, "1");
    for (const auto& [variable, value] : environment) set.emplace_back(variable.c_str(), value.c_str());
    ChildProcess child({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name}, log);
    // Cleared once the child is started, so the parent's environment is back before the wait; the
    // child already holds its own copy.
    set.clear();
    status = child.Wait(timeout);
  }
  const std::string output = ReadTextFile(log);
  std::filesystem::remove(log);
  // Both checks are needed: exit status 0 alone would also pass when the filter matched no case.
  EXPECT_TRUE(status == std::optional<int>(0) && output.find("[  PASSED  ] 1 test") != std::string::npos) << output;
}

}  // namespace quorv::test
