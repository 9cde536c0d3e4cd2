/*
 * Runs the virtual-mouse program as child processes. Spawn forks and execs it with its output on
 * pipes, and Reap waits against a deadline and kills on overrun. Run gathers a one-shot command's
 * stdout and stderr together through poll. The constructor starts a long-lived `serve` child and
 * waits for its "ready" line, and Stop sends `quit` through another Run before reaping. The
 * command wrappers go through Must, which throws on a nonzero exit.
 */
#include "tests/support/virtual_mouse_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorv::test {
namespace {

using Clock = std::chrono::steady_clock;

// fork + exec with stdout (and stderr when asked) on pipes; the child gets the parent's
// environment, so it sees the test's private folders.
pid_t Spawn(const std::vector<std::string>& args, int& outFd, int* errFd) {
  // err stays {-1, -1} when stderr is not wanted; O_CLOEXEC keeps these ends out of the exec'd
  // program, except the copies dup2 makes in the child.
  int out[2], err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (errFd && ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // argv[0] is a full path because execv does not search PATH.
  std::vector<std::string> argvText{VirtualMouseProcess::Program().string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child's _exit status 127 marks a failed execv.
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    if (errFd) ::dup2(err[1], STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent has closed its write ends, so a read returns 0 once the child's copies close.
  outFd = out[0];
  if (errFd) {
    ::close(err[1]);
    *errFd = err[0];
  }
  return pid;
}

// Waits for `pid` up to `timeout`, killing it after; its exit status (128 + signal when killed).
int Reap(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    // WNOHANG checks without blocking, every 5 ms, so the deadline can be tested between checks.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // EINTR just retries; any other error, such as no such child, gives -1.
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child killed by SIGKILL (9) yields 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::filesystem::path VirtualMouseProcess::Program() { return std::filesystem::path(QUORV_PROGRAM_DIR) / "virtual-mouse"; }

CommandResult VirtualMouseProcess::Run(const std::vector<std::string>& args) {
  int outFd = -1, errFd = -1;
  const pid_t pid = Spawn(args, outFd, &errFd);
  CommandResult result;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Both pipes are polled together so a child blocked on a full stderr pipe cannot stall the read
  // of stdout.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  while (open > 0 && Clock::now() < deadline) {
    if (::poll(fds, 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A retired pipe carries fd -1, which poll ignores.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) (i == 0 ? result.Out : result.Err).append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  // If a pipe was still open at the deadline the child is killed at once; otherwise it gets up to
  // 10 s more to exit.
  result.ExitCode = Reap(pid, std::chrono::milliseconds(open > 0 ? 0 : 10000));
  return result;
}

VirtualMouseProcess::VirtualMouseProcess() {
  int outFd = -1;
  pid_ = Spawn({"serve"}, outFd, nullptr);
  std::string said;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Output may arrive in pieces, so text accumulates until "ready\n" appears anywhere in it.
  while (said.find("ready\n") == std::string::npos && Clock::now() < deadline) {
    pollfd wait{outFd, POLLIN, 0};
    // A timeout or poll error loops back to test the deadline.
    if (::poll(&wait, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(outFd, buffer, sizeof buffer);
    if (n == 0) break;  // it ended before publishing
    if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(outFd);  // it prints nothing more; SIGPIPE is ignored by the program
  if (said.find("ready\n") == std::string::npos) {
    // A zero timeout kills a still-running child at once; its status goes into the message.
    const int status = Reap(pid_, std::chrono::milliseconds(0));
    pid_ = -1;
    throw std::runtime_error("virtual-mouse serve did not start (status " + std::to_string(status) + ")");
  }
}

VirtualMouseProcess::~VirtualMouseProcess() { Stop(); }

int VirtualMouseProcess::Stop() {
  // pid_ is -1 after a stop or a failed start, so a second call returns -1.
  if (pid_ <= 0) return -1;
  // `quit` goes to the server through a separate invocation whose result is ignored; Reap enforces
  // the 5 s limit either way.
  Run({"quit"});
  const int status = Reap(pid_, std::chrono::seconds(5));
  pid_ = -1;
  return status;
}

std::string VirtualMouseProcess::Must(const std::vector<std::string>& args) {
  const CommandResult result = Run(args);
  // args[0] names the subcommand in the message, followed by the program's stderr.
  if (result.ExitCode != 0) throw std::runtime_error("virtual-mouse " + args[0] + " failed: " + result.Err);
  return result.Out;
}

void VirtualMouseProcess::Keys(const std::string& hex6) { Must({"keys", hex6}); }
void VirtualMouseProcess::Event(int kind, int value) { Must({"event", std::to_string(kind), std::to_string(value)}); }
void VirtualMouseProcess::Unplug() { Must({"unplug"}); }
void VirtualMouseProcess::Plug() { Must({"plug"}); }
std::string VirtualMouseProcess::Driver() { return Must({"driver"}); }

std::vector<std::uint8_t> VirtualMouseProcess::Memory(int address, int length) {
  return ParseHexBytes(Must({"memory", std::to_string(address), std::to_string(length)}));
}

std::vector<std::string> VirtualMouseProcess::Log(bool clear) {
  std::istringstream in(Must(clear ? std::vector<std::string>{"log", "--clear"} : std::vector<std::string>{"log"}));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::uint8_t> ParseHexBytes(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::uint8_t> bytes;
  for (std::string word; in >> word;) {
    // Each word must be exactly two hex digits, so "7" or "0x07" throws.
    if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
        !std::isxdigit(static_cast<unsigned char>(word[1]))) {
      throw std::runtime_error("not a hex byte: " + word);
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

std::string FormatHexBytes(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    // b >> 4 picks the high nibble and b & 15 the low one: 0x7A gives "7A".
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

std::vector<std::string> LogSteps(const std::vector<std::string>& log) {
  std::vector<std::string> steps;
  for (const auto& line : log) {
    // rfind at position 0 tests only for a "get" prefix.
    if (line.rfind("get", 0) == 0) {
      steps.push_back("get");
      continue;
    }
    // After the four-character prefix, bytes[1] is the command and bytes[2..3] a little-endian
    // address: "03 07 80 01" gives "7@384".
    const auto bytes = ParseHexBytes(line.substr(4));
    steps.push_back(std::to_string(bytes[1]) + "@" + std::to_string(bytes[2] | bytes[3] << 8));
  }
  return steps;
}

}  // namespace quorv::test
