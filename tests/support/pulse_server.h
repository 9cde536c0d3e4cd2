#pragma once
// A private sound server for one test: a `pulseaudio` daemon with a private socket in a
// fresh folder, a null recording source named "testmic" (unless asked for none), and
// PULSE_SERVER pointing at it for this process and the programs it starts. Stopped by its
// process id. Tests skip with a visible reason when it cannot start.
#include <optional>
#include <string>
#include <sys/types.h>

namespace quorv::test {

class PulseServer {
 public:
  explicit PulseServer(bool withSource = true);
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }
  pid_t Pid() const { return pid_; }
  const std::string& ServerAddress() const { return server_; }

  // `pactl ARGS` against this server; its standard output, nullopt when it failed.
  std::optional<std::string> Pactl(const std::string& args) const;
  // The mute of a source (nullopt: no such source).
  std::optional<bool> SourceMute(const std::string& source = "testmic") const;
  // Loads a null source; its module index.
  std::optional<int> LoadNullSource(const std::string& name = "testmic") const;
  bool UnloadModule(int index) const;
  // Ends the daemon (SIGTERM, then SIGKILL) and reaps it.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::string server_;
  std::string error_;
  std::string savedServer_;
  bool hadServer_ = false;
};

}  // namespace quorv::test
