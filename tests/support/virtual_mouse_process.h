#pragma once
// Runs the real `virtual-mouse` program of the program folder for a test: `serve` starts
// with the test's environment (its private runtime folder), the constructor returns once
// the devices are published, and the destructor ends the process and reaps it, killing it
// when it does not end by itself. The other commands run the program's command line as a
// person would, so they test it too.
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorv::test {

struct CommandResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

class VirtualMouseProcess {
 public:
  // Throws std::runtime_error when the program does not start or publish within 10 s.
  VirtualMouseProcess();
  ~VirtualMouseProcess();
  VirtualMouseProcess(const VirtualMouseProcess&) = delete;
  VirtualMouseProcess& operator=(const VirtualMouseProcess&) = delete;

  static std::filesystem::path Program();
  // Runs `virtual-mouse ARGS...` and collects its output (killed after 10 s).
  static CommandResult Run(const std::vector<std::string>& args);

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0; }
  // `quit`, then the process is reaped (SIGKILL after 5 s); its exit status, or -1.
  int Stop();

  // The command line, each throwing std::runtime_error with the program's message when it
  // fails.
  void Keys(const std::string& hex6);
  void Event(int kind, int value);
  void Unplug();
  void Plug();
  std::vector<std::uint8_t> Memory(int address, int length);
  std::vector<std::string> Log(bool clear = false);
  std::string Driver();

 private:
  std::string Must(const std::vector<std::string>& args);
  pid_t pid_ = -1;
};

// "03 07 80" -> {0x03, 0x07, 0x80}; throws on anything else.
std::vector<std::uint8_t> ParseHexBytes(const std::string& text);
// {0x03, 0x07, 0x80} -> "03 07 80", the form of the log lines.
std::string FormatHexBytes(const std::vector<std::uint8_t>& bytes);
// "command@address" of every report a log shows the mouse got, "get" for its replies.
std::vector<std::string> LogSteps(const std::vector<std::string>& log);

}  // namespace quorv::test
