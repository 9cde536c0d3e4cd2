// The new macro name dialog on a real X display: when it becomes the active window the
// pointer goes to the corner of its name box and a left click is played there, so the
// user types into the box at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/desktop_on_x.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// The numbers after `word` on its first line in `log`; false when there is none yet.
bool Point(const std::string& log, const std::string& word, int& x, int& y) {
  const std::size_t at = log.find(word + " ");
  if (at == std::string::npos) return false;
  std::istringstream in(log.substr(at + word.size() + 1));
  return static_cast<bool>(in >> x >> y);
}

TEST(MacroNameDialogX11, ActivationClicksIntoTheNameBox) {
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << xvfb.Error();
  const std::string log =
      (std::filesystem::temp_directory_path() / ("quorv-name-dialog-" + std::to_string(::getpid()) + ".log")).string();
  test::ChildProcess dialog({QUORV_TEST_PROGRAM_DIR "/quorv_macro_name_dialog"}, log);

  int boxX = 0, boxY = 0, pressX = 0, pressY = 0;
  ASSERT_TRUE(test::WaitFor([&] { return Point(test::ReadTextFile(log), "press", pressX, pressY); }, test::kWindowSystemWait))
      << "no click reached the name box: " << test::ReadTextFile(log);
  ASSERT_TRUE(test::WaitFor([&] { return Point(test::ReadTextFile(log), "box", boxX, boxY); }, test::kWindowSystemWait))
      << test::ReadTextFile(log);
  EXPECT_EQ(pressX, boxX);
  EXPECT_EQ(pressY, boxY);
  // The pointer stays where the click was played.
  const std::string pointer = Output("xdotool getmouselocation --shell");
  EXPECT_NE(pointer.find("X=" + std::to_string(boxX) + "\nY=" + std::to_string(boxY) + "\n"), std::string::npos)
      << pointer;

  // Typed at once, the name lands in the box; Enter takes it.
  ASSERT_EQ(test::RunShell("xdotool type --delay 20 Burst && xdotool key Return"), 0);
  ASSERT_TRUE(test::WaitFor([&] { return test::ReadTextFile(log).find("result ") != std::string::npos; }, test::kWindowSystemWait))
      << test::ReadTextFile(log);
  EXPECT_NE(test::ReadTextFile(log).find("result 1 Burst"), std::string::npos) << test::ReadTextFile(log);
  EXPECT_EQ(dialog.Wait(5s), 0);
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace quorv
