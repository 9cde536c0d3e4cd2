#pragma once
// The other local user of the tests (uid and gid 65534, "nobody"), played by the helper
// program tests/programs/quorv_other_user: it plants and serves sockets where a second
// user of the machine could, or connects to the programs' sockets. Only root can start a
// process as another user; the tests that need one skip with the reason otherwise.
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/child_process.h"

namespace quorv::test {

constexpr uid_t kOtherUid = 65534;

// Empty when this process can act as the other user; else why not, for GTEST_SKIP.
std::string OtherUserUnavailable();

// Gives `path` itself (not what a symlink points to) to the other user.
void GiveToOtherUser(const std::filesystem::path& path);

// Lets everybody pass through each folder (mode | 0711), as a shared machine's folders
// allow; the modes are put back when the object goes.
class PassableFolders {
 public:
  explicit PassableFolders(std::vector<std::filesystem::path> folders);
  ~PassableFolders();
  PassableFolders(const PassableFolders&) = delete;
  PassableFolders& operator=(const PassableFolders&) = delete;

 private:
  std::vector<std::pair<std::filesystem::path, unsigned>> saved_;
};

// The other user serving sockets ("hid:PATH", "driver:PATH", "stream:PATH"; see the helper
// program) until the object goes. The folders of the paths must let the other user in.
class OtherUserServer {
 public:
  OtherUserServer(const std::filesystem::path& logFile, const std::vector<std::string>& endpoints);
  ~OtherUserServer();

  // Whether every socket listens (waits up to 10 s).
  bool Listening();
  pid_t Pid() const { return process_->Pid(); }
  // What it printed: "connect PATH", "frame PATH BYTES"...
  std::vector<std::string> Events() const;
  // The events that begin with `prefix` ("connect", "frame").
  std::vector<std::string> EventsOf(const std::string& prefix) const;

 private:
  std::filesystem::path log_;
  std::unique_ptr<ChildProcess> process_;
};

// The command line that runs `argv` (argv[0] a path) as the other user, in the caller's
// environment, for a ChildProcess.
std::vector<std::string> AsOtherUser(const std::vector<std::string>& argv);

// The other user connects to `endpoint` ("hid:PATH"...) and sends the frame `hex`.
// 0: dropped unanswered, 1: answered, 2: could not connect, 3: no answer within 3 s.
int ConnectAsOtherUser(const std::string& endpoint, const std::string& hex);

}  // namespace quorv::test
