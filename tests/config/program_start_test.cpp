// The program QUORV as a process: one instance per user, the monitor raised rather than
// started a second time, and the monitor's quit request honoured.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "core/program_constants.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"

namespace quorv {
namespace {

using test::WaitFor;

void StartQuorv(QProcess& process) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QStringLiteral(QUORV_PROGRAM_DIR "/QUORV"), {});
  ASSERT_TRUE(process.waitForStarted(10000));
}

TEST(ProgramStart, SecondStartEndsAtOnceAndTheFirstRaisesTheRunningMonitor) {
  // A monitor endpoint of this test stands in for QUORVMON, so nothing real is started.
  int raised = 0;
  platform::WindowEndpoint monitor(MonitorWindowClassName);
  monitor.OnRaise = [&] { ++raised; };
  ASSERT_TRUE(monitor.Register());

  QProcess first;
  StartQuorv(first);
  ASSERT_TRUE(WaitFor([] { return platform::FindWindow(ConfigWindowClassName); }, std::chrono::seconds(20)));
  EXPECT_TRUE(WaitFor([&] { return raised == 1; }));

  QProcess second;
  StartQuorv(second);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(raised, 1) << "the second start shows nothing";
  EXPECT_TRUE(platform::FindWindow(ConfigWindowClassName)) << "the first one still runs";

  // The monitor's quit request ends the program without asking anything.
  ASSERT_TRUE(platform::PostMessageTo(ConfigWindowClassName, platform::WM_QUIT_REQUEST, 0, 0));
  EXPECT_TRUE(WaitFor([&] { return first.state() == QProcess::NotRunning; }, std::chrono::seconds(10)));
  EXPECT_EQ(first.exitCode(), 0);
  if (first.state() != QProcess::NotRunning) first.kill();
}

}  // namespace
}  // namespace quorv
