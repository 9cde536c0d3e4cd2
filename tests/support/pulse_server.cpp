/*
 * Starts a private pulseaudio daemon in a forked child whose environment keeps all of its state
 * inside a fresh mkdtemp folder, with stderr going to daemon.log there. The parent points
 * PULSE_SERVER at the folder's socket and polls `pactl info` for up to 10 s, stopping early if the
 * child exits; any failure is kept in error_ and leaves pid_ at -1. Pactl and the helpers built on
 * it run pactl through popen. The destructor stops the daemon, restores PULSE_SERVER and removes
 * the folder.
 */
#include "tests/support/pulse_server.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorv::test {
namespace {

using Clock = std::chrono::steady_clock;

// The command runs through the shell with stderr discarded; a failed popen or a non-zero exit
// status both give nullopt, so output is returned only on success.
std::optional<std::string> Capture(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 512> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
  const int status = ::pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

// Polling with WNOHANG every 10 ms lets Stop fall back to SIGKILL once the wait runs out.
bool Reaped(pid_t pid, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  int status = 0;
  while (Clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

PulseServer::PulseServer(bool withSource) {
  char pattern[] = "/tmp/quorv-pulse-XXXXXX";
  if (!::mkdtemp(pattern)) {
    error_ = "no temporary folder for the sound server";
    return;
  }
  folder_ = pattern;
  server_ = "unix:" + folder_ + "/native";
  // The comma operator sets both fields only when the variable exists; the destructor uses
  // hadServer_ to choose between restoring it and unsetting it.
  if (const char* old = std::getenv("PULSE_SERVER")) hadServer_ = true, savedServer_ = old;

  // --exit-idle-time=-1 keeps an idle daemon alive, and auth-anonymous=1 lets pactl connect
  // through the socket without a cookie.
  std::vector<std::string> args{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--disallow-exit", "--disable-shm=yes", "--log-target=stderr",
                                "-L", "module-native-protocol-unix socket=" + folder_ + "/native auth-anonymous=1"};
  if (withSource) args.insert(args.end(), {"-L", "module-null-source source_name=testmic"});
  const pid_t pid = ::fork();
  if (pid < 0) {
    error_ = "fork failed";
    return;
  }
  if (pid == 0) {
    // The daemon keeps its state in the folder; as root it warns, and runs all the same.
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (folder_ + "/runtime").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    ::unsetenv("DISPLAY");
    // This log is the file the start-up error message points to.
    if (std::FILE* log = std::fopen((folder_ + "/daemon.log").c_str(), "w")) ::dup2(fileno(log), STDERR_FILENO);
    std::vector<char*> argv;
    // execvp needs a null-terminated array of mutable char pointers; args stays alive until the
    // exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp("pulseaudio", argv.data());
    ::_exit(127);
  }
  // pid_ is set before waiting so that Stop can end a daemon that never answers.
  pid_ = pid;
  ::setenv("PULSE_SERVER", server_.c_str(), 1);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    int status = 0;
    // A child that has already exited is reaped here, and pid_ = -1 makes Started() false.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "pulseaudio could not start (see " + folder_ + "/daemon.log)";
      return;
    }
    // Once pactl info succeeds, the daemon is accepting clients and error_ stays empty.
    if (Pactl("info")) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Stop();
  error_ = "pulseaudio did not answer within 10 s";
}

PulseServer::~PulseServer() {
  Stop();
  if (hadServer_) ::setenv("PULSE_SERVER", savedServer_.c_str(), 1);
  else ::unsetenv("PULSE_SERVER");
  std::error_code ec;
  // folder_ is empty only when mkdtemp failed, so nothing else gets removed.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void PulseServer::Stop() {
  // pid_ <= 0 makes Stop a no-op after an earlier Stop or a failed start, so the destructor can
  // call it again.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!Reaped(pid_, std::chrono::seconds(5))) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::optional<std::string> PulseServer::Pactl(const std::string& args) const {
  // The address goes into pactl's own environment, quoted, so every call targets this daemon.
  return Capture("PULSE_SERVER='" + server_ + "' pactl " + args);
}

std::optional<bool> PulseServer::SourceMute(const std::string& source) const {
  const auto out = Pactl("get-source-mute " + source);
  if (!out) return std::nullopt;
  // Output such as "Mute: yes" gives true and "Mute: no" gives false; anything else counts as no
  // such source.
  if (out->find("yes") != std::string::npos) return true;
  if (out->find("no") != std::string::npos) return false;
  return std::nullopt;
}

std::optional<int> PulseServer::LoadNullSource(const std::string& name) const {
  const auto out = Pactl("load-module module-null-source source_name=" + name);
  if (!out) return std::nullopt;
  try {
    // load-module prints the new module's index: "27\n" parses to 27, and text that does not start
    // with a number throws, which gives nullopt.
    return std::stoi(*out);
  } catch (...) {
    return std::nullopt;
  }
}

// True only means that pactl exited with status 0.
bool PulseServer::UnloadModule(int index) const { return Pactl("unload-module " + std::to_string(index)).has_value(); }

}  // namespace quorv::test
