// The configuration window beside QUORVMON and the virtual mouse: when the mouse changes
// its CPI level with its own button, the DPI page shows the new level as the current one.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_tab_control.h"
#include "core/program_constants.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

bool IsRedFace(QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; }

// The levels whose button face is red, read from the window's pixels.
std::vector<int> RedLevels(TQUORVCFGMAIN& window) {
  const QImage shot = window.grab().toImage();
  std::vector<int> levels;
  for (int i = 0; i < static_cast<int>(window.BtnCPILevel.size()); ++i) {
    TSkinButton* button = window.BtnCPILevel[i];
    if (IsRedFace(shot.pixel(button->mapTo(&window, QPoint(8, button->height() / 2))))) levels.push_back(i);
  }
  return levels;
}

TEST(CpiLevelFaceE2E, TheMousesOwnLevelChangeShowsOnTheDpiPage) {
  test::VirtualMouseProcess mouse;
  const std::string log =
      (std::filesystem::temp_directory_path() / ("quorvmon-face-" + std::to_string(::getpid()) + ".log")).string();
  test::ChildProcess monitor({(std::filesystem::path(QUORV_PROGRAM_DIR) / "QUORVMON").string()}, log);
  // Every wait runs the message queue, which the window hears the monitor through.
  const auto waitFor = [](std::function<bool()> condition, std::chrono::milliseconds timeout) {
    return test::WaitFor(condition, timeout);
  };
  ASSERT_TRUE(waitFor([] { return platform::FindWindow(MonitorWindowClassName); }, 10s)) << test::ReadTextFile(log);

  // The monitor listens to the mouse once it has handed the driver its table.
  ASSERT_TRUE(waitFor([&] { return mouse.Driver().rfind("cpi-unit 99", 0) == 0; }, 10s)) << mouse.Driver();
  test::MainFormFixture f([](TDM& dm) {
    TMOUSECONFIGINFO& config = dm.FCurrentProfileInfo.ConfigInfo;
    config.CPILevel = 5;
    for (int i = 0; i < 5; ++i) config.CPIState[i].Enabled = 1;
    config.CurrentCPIIndex = 0;
  });
  f.Window->show();
  f.Window->SelectMainTab(1);
  ASSERT_EQ(RedLevels(*f.Window), std::vector<int>{0});

  const auto shows = [&](int level) {
    return waitFor([&] { return RedLevels(*f.Window) == std::vector<int>{level}; }, 10s);
  };
  for (const int level : {3, 1}) {
    mouse.Event(2, level);
    EXPECT_TRUE(shows(level))
        << "level " << level << " stored " << f.DM->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex << "\n"
        << test::ReadTextFile(log) << mouse.Driver();
  }
  monitor.Stop(SIGTERM);
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace quorv
