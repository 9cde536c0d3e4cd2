/*
 * Makes a temporary root holding four subfolders, points the process's home, config, runtime and
 * documents variables at them, then forks `virtual-mouse serve` with its standard output on a pipe
 * and waits for its first output. The destructor ends the server and deletes the root, so the
 * object should outlive every use of the mouse.
 */
#pragma once
// For benchmarks: a private home, config and runtime folder, and `virtual-mouse serve`
// running in it for the whole run of the benchmark program.
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quorv::bench {

class BenchVirtualMouse {
 public:
  BenchVirtualMouse() {
    std::string folder = (std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("mkdtemp");
    root_ = folder;
    const std::pair<const char*, const char*> variables[] = {
        {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"}, {"XDG_DOCUMENTS_DIR", "documents"}};
    // Set before the fork, so the server and any program started later inherit these folders.
    for (const auto& [variable, sub] : variables) {
      std::filesystem::create_directory(root_ / sub);
      setenv(variable, (root_ / sub).c_str(), 1);
    }
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const std::string program = std::string(QUORV_PROGRAM_DIR) + "/virtual-mouse";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      execl(program.c_str(), program.c_str(), "serve", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // The program prints "ready" once its devices are published.
    char buffer[16] = {};
    pollfd wait{out[0], POLLIN, 0};
    // Any output within ten seconds counts as ready; its text is not checked, and the read leaves
    // the buffer's last byte as its terminator.
    const bool ready = poll(&wait, 1, 10000) > 0 && read(out[0], buffer, sizeof buffer - 1) > 0;
    close(out[0]);
    if (!ready) throw std::runtime_error("virtual-mouse did not start");
  }
  // Waits for the server without a time limit before removing its folders.
  ~BenchVirtualMouse() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  BenchVirtualMouse(const BenchVirtualMouse&) = delete;
  BenchVirtualMouse& operator=(const BenchVirtualMouse&) = delete;

 private:
  pid_t pid_ = -1;
  std::filesystem::path root_;
};

}  // namespace quorv::bench
