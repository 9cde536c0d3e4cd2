#include "platform/program_runner.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quorv::platform {
namespace {

// Frees the spawn attributes however the function leaves.
struct FileActions {
  FileActions() { ok = posix_spawn_file_actions_init(&actions) == 0; }
  ~FileActions() {
    if (ok) posix_spawn_file_actions_destroy(&actions);
  }
  posix_spawn_file_actions_t actions;
  bool ok = false;
};

}  // namespace

WinError RunProgramAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder, std::uint32_t& exitCode) {
  exitCode = 0;
  FileActions file;
  if (!file.ok) return ERROR_NOT_ENOUGH_MEMORY;
  if (!workingFolder.empty()) {
    const int error = posix_spawn_file_actions_addchdir_np(&file.actions, workingFolder.c_str());
    if (error != 0) return WinErrorFromErrno(error);
  }

  const std::string path = program.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // posix_spawn reports a program that cannot be executed (missing, not executable, bad
  // format) as its own result, so no half-started child is left to reap.
  pid_t child = -1;
  const int spawnError = posix_spawn(&child, path.c_str(), &file.actions, nullptr, argv.data(), environ);
  if (spawnError != 0) return WinErrorFromErrno(spawnError);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return WinErrorFromErrno(errno);
  }
  if (WIFEXITED(status)) {
    exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    return ERROR_SUCCESS;
  }
  return ERROR_PROCESS_ABORTED;
}

}  // namespace quorv::platform
