#pragma once
// Helpers for the message bus tests: a second program (tests/programs/quorv_bus_peer)
// started as a real process, and waiting while this process's event loop runs.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_messages.h"
#include "tests/support/test_home.h"

namespace quorv::test {

// Runs this process's event loop until `condition` holds or `timeout` passes.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::istringstream in(ReadFileBytes(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One running quorv_bus_peer; killed when the test ends.
class BusPeer {
 public:
  explicit BusPeer(const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(QUORV_TEST_PROGRAM_DIR "/quorv_bus_peer"), arguments);
    process_.waitForStarted();
  }
  ~BusPeer() { Kill(); }

  // Starts a peer that registers `className` and waits until its endpoint answers.
  static bool WaitForEndpoint(const std::string& className) {
    return WaitUntil([&] { return platform::FindWindow(className); });
  }

  qint64 Pid() const { return process_.processId(); }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  bool WaitForExit(int ms = 10000) { return process_.waitForFinished(ms); }
  int ExitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
  void Kill() {
    if (!Running()) return;
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
};

}  // namespace quorv::test
