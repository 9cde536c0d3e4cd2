#pragma once
// Runs a helper program of the program folder and waits for it, as the driver-package
// installer tool is run. The arguments go to the program one by one, never through a shell
// or a command-line text, so a file name with spaces or quotes stays one argument and can
// never become a second one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win_error.h"

namespace quorv::platform {

constexpr WinError ERROR_PROCESS_ABORTED = 1067;

// Starts `program` with `arguments` in `workingFolder` and waits without time limit.
// 0 with the program's exit code in `exitCode` when it ran to its end; else the reason it
// could not start (2 not found, 5 not executable, ...) or 1067 when a signal ended it.
WinError RunProgramAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder, std::uint32_t& exitCode);

}  // namespace quorv::platform
