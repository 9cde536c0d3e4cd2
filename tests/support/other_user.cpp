/*
 * Runs a helper program as uid 65534 in three modes: "exec" wraps a command line, "serve" listens
 * on endpoints, and "connect" sends one frame. OtherUserServer starts the helper as a ChildProcess
 * that writes to a log file, then reads that file back line by line as events; Listening polls
 * those events. PassableFolders adds traverse rights to folders and puts their saved modes back
 * when the object goes.
 */
#include "tests/support/other_user.h"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv::test {
namespace {

std::string Helper() { return (std::filesystem::path(QUORV_TEST_PROGRAM_DIR) / "quorv_other_user").string(); }

}  // namespace

std::string OtherUserUnavailable() {
  // Only the effective uid is checked; an empty result means the tests may go ahead.
  if (::geteuid() != 0) return "needs root to start a process as uid 65534";
  return {};
}

std::vector<std::string> AsOtherUser(const std::vector<std::string>& argv) {
  // The helper's argument layout is: its path, the uid, the mode, then the mode's own arguments.
  std::vector<std::string> line = {Helper(), std::to_string(kOtherUid), "exec"};
  line.insert(line.end(), argv.begin(), argv.end());
  return line;
}

void GiveToOtherUser(const std::filesystem::path& path) {
  if (::lchown(path.c_str(), kOtherUid, kOtherUid) != 0) throw std::runtime_error("lchown " + path.string());
}

PassableFolders::PassableFolders(std::vector<std::filesystem::path> folders) {
  for (const auto& folder : folders) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) continue;
    // 07777 keeps the setuid, setgid and sticky bits so they can be restored; for example, 0700
    // becomes 0711. A folder that stat fails on is neither changed nor restored.
    saved_.emplace_back(folder, st.st_mode & 07777);
    ::chmod(folder.c_str(), (st.st_mode & 07777) | 0711);
  }
}

PassableFolders::~PassableFolders() {
  for (const auto& [folder, mode] : saved_) ::chmod(folder.c_str(), mode);
}

OtherUserServer::OtherUserServer(const std::filesystem::path& logFile, const std::vector<std::string>& endpoints)
    : log_(logFile) {
  std::vector<std::string> argv = {Helper(), std::to_string(kOtherUid), "serve"};
  argv.insert(argv.end(), endpoints.begin(), endpoints.end());
  // The log path goes to ChildProcess as its second argument, and Events reads that same file.
  process_ = std::make_unique<ChildProcess>(argv, log_.string());
}

OtherUserServer::~OtherUserServer() { process_.reset(); }

bool OtherUserServer::Listening() {
  // WaitFor also stops when the helper exits, so a crash does not cost the full 10 s; the check
  // after it then tells an exit apart from a listening line.
  return WaitFor([this] { return !EventsOf("listening").empty() || !process_->Running(); },
                 std::chrono::seconds(10)) &&
         !EventsOf("listening").empty();
}

std::vector<std::string> OtherUserServer::Events() const {
  // The whole log is read again on each call, so new lines show up as soon as the helper has
  // written them.
  std::istringstream in(ReadTextFile(log_.string()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> OtherUserServer::EventsOf(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& line : Events()) {
    // rfind at position 0 is a starts-with test: "connect" matches "connect /a" but not
    // "reconnect".
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

int ConnectAsOtherUser(const std::string& endpoint, const std::string& hex) {
  ChildProcess helper({Helper(), std::to_string(kOtherUid), "connect", endpoint, hex});
  // -1 means no exit status arrived within 10 s, and it cannot be confused with the helper's codes
  // 0 to 3.
  return helper.Wait(std::chrono::seconds(10)).value_or(-1);
}

}  // namespace quorv::test
