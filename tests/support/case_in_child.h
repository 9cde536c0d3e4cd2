#pragma once
// A test case run again in a child process of the same test binary, with an environment of
// its own: for what a process sets up once and for good (Qt's platform, the font
// configuration, a display), which the test process itself cannot change.
//
//   TEST(Something, InAChild) {
//     if (!quorv::test::InCaseChild()) {
//       quorv::test::RunCaseInChild({{"FONTCONFIG_FILE", path}}, std::chrono::seconds(60));
//       return;                                   // the parent stops here
//     }
//     ...                                         // the child
//   }
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quorv::test {

// Whether this process is the child RunCaseInChild started.
bool InCaseChild();

// Runs the current test case again in a child process with `environment` set on top of this
// process's (put back as it was afterwards), and fails the current test with the child's
// output when the child fails, passes no test or does not end within `timeout`.
void RunCaseInChild(const std::vector<std::pair<std::string, std::string>>& environment,
                    std::chrono::seconds timeout);

}  // namespace quorv::test
