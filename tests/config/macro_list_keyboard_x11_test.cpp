// The macro manager's keyboard on a real X display with a window manager: keys typed by
// the X server go where the window manager and the manager's focus send them, and the
// manager gets the keyboard back from the window manager when its name dialog closes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/desktop_on_x.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

// Reads the manager program's lines in order: each expected line must come after the last one found.
class ProgramLog {
 public:
  explicit ProgramLog(std::string path) : path_(std::move(path)) {}

  bool Next(const std::string& line, std::chrono::milliseconds timeout = test::kWindowSystemWait) {
    return test::WaitFor(
        [&] {
          const std::string text = test::ReadTextFile(path_);
          const std::size_t at = text.find(line + "\n", from_);
          if (at == std::string::npos) return false;
          from_ = at + line.size() + 1;
          return true;
        },
        timeout);
  }
  // The numbers after "button NAME".
  std::string Button(const std::string& name) {
    const std::string text = test::ReadTextFile(path_);
    const std::size_t at = text.find("button " + name + " ");
    if (at == std::string::npos) return {};
    return text.substr(at + 8 + name.size(), text.find('\n', at) - at - 8 - name.size());
  }
  std::string Text() const { return test::ReadTextFile(path_); }

 private:
  std::string path_;
  std::size_t from_ = 0;
};

int Xdotool(const std::string& arguments) { return test::RunShell("xdotool " + arguments); }
// A left click at a point of the active window, as the window itself numbers its points.
int ClickInActiveWindow(const std::string& at) {
  return Xdotool("mousemove --window \"$(xdotool getactivewindow)\" " + at + " click 1");
}

TEST(MacroListKeyboardX11, UpAndDownChooseMacrosAsTheManagerOpensAndAfterANewMacro) {
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << xvfb.Error();
  test::WindowManager manager;
  if (!manager.Started()) GTEST_SKIP() << manager.Error();
  const auto folder = std::filesystem::temp_directory_path() / ("quorv-macro-keys-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string logFile = (folder / "manager.log").string();
  test::ChildProcess program(
      {QUORV_TEST_PROGRAM_DIR "/quorv_macro_list_keyboard", QUORV_PROGRAM_DIR, (folder / "MacroSet.MSDB").string()},
      logFile);
  ProgramLog log(logFile);

  // Opened on Macro2 with the keyboard on the macro list, as a screen reader learns too.
  ASSERT_TRUE(log.Next("keyboard ListBoxMacroList 1 1")) << log.Text();
  ASSERT_TRUE(test::WaitFor([&] { return !log.Button("OK").empty(); }, test::kWindowSystemWait)) << log.Text();
  ASSERT_EQ(Xdotool("key Down"), 0);
  EXPECT_TRUE(log.Next("keyboard ListBoxMacroList 2 1")) << log.Text();
  ASSERT_EQ(Xdotool("key --delay 50 Up Up"), 0);
  EXPECT_TRUE(log.Next("keyboard ListBoxMacroList 0 1")) << log.Text();

  // NEW: the name dialog takes the keyboard, and once it closes the window manager hands
  // it back to the manager, whose list holds it on the new macro.
  ASSERT_EQ(ClickInActiveWindow(log.Button("NEW")), 0);
  ASSERT_TRUE(log.Next("keyboard TextboxMacroName 0 1")) << log.Text();
  ASSERT_EQ(Xdotool("type --delay 20 Burst") + Xdotool("key Return"), 0);
  EXPECT_TRUE(log.Next("keyboard ListBoxMacroList 3 1")) << log.Text();
  ASSERT_EQ(Xdotool("key Up"), 0);
  EXPECT_TRUE(log.Next("keyboard ListBoxMacroList 2 1")) << log.Text();

  ASSERT_EQ(ClickInActiveWindow(log.Button("OK")), 0);
  EXPECT_TRUE(log.Next("result 1 Macro3")) << log.Text();
  EXPECT_EQ(program.Wait(5s), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorv
