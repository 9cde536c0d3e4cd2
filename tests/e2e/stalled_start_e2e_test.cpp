// Both programs started for real from a program folder of the test's own, with a pipe (or
// a link to one) in place of a file they read at start: a stored mouse setting,
// "ui.local", "config.ini", the macro database. Nothing may wait for a writer that never
// comes: the window is up within seconds and a warning window says what was found. A
// language file cut short is told at the first start too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "core/program_constants.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/test_home.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitFor;

fs::path Built(const char* name) { return fs::path(QUORV_PROGRAM_DIR) / name; }

// The programs find their files beside their executable, so each case gets a folder with
// the programs (hard links), the skin and the hook library, and its own "config.ini" and
// "ui.local".
void FillProgramFolder(const fs::path& folder) {
  for (const char* program : {"QUORV", "QUORVMON"}) {
    std::error_code ec;
    fs::create_hard_link(Built(program), folder / program, ec);
    if (ec) fs::copy_file(Built(program), folder / program);
  }
  fs::create_directory_symlink(Built("images"), folder / "images");
  fs::create_symlink(Built("libuiHook.so"), folder / "libuiHook.so");
  fs::copy_file(Built("config.ini"), folder / "config.ini");
  fs::copy_file(Built("ui.local"), folder / "ui.local");
}

// A pipe at `path` in place of the file, or a link there to a pipe elsewhere.
void PlantPipe(const fs::path& path, bool asLink) {
  fs::create_directories(path.parent_path());
  fs::remove(path);
  if (asLink) {
    const fs::path pipe = path.parent_path() / (path.filename().string() + ".pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, path);
  } else {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
}

// Whether the process `pid` shows a window titled "WARNING" (in Chinese where the monitor
// has no language file: its own table then starts with Chinese).
bool ShowsWarning(pid_t pid) {
  return test::RunShell("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                        " --name '^(WARNING|\xE8\xAD\xA6\xE5\x91\x8A)$' >/dev/null 2>&1") == 0;
}

struct Case {
  const char* what;
  const char* program;
  const char* windowClass;
  std::function<void(const test::TestHome& home, const fs::path& programFolder)> plant;
};

fs::path MouseValue(const test::TestHome& home) {
  return home.ConfigHome() / "quorv/registry/HKEY_CURRENT_USER/control panel/mouse/doubleclickspeed.value";
}

void RunCase(const Case& c) {
  SCOPED_TRACE(c.what);
  test::TestHome home;
  test::TempProgramFolder programFolder("");
  FillProgramFolder(programFolder.Path());
  c.plant(home, programFolder.Path());

  // QUORV raises a running monitor rather than starting one: this stands in for it.
  platform::WindowEndpoint monitor(MonitorWindowClassName);
  if (std::string(c.program) == "QUORV") ASSERT_TRUE(monitor.Register());
  const std::string log = (home.Root() / "program.log").string();
  ChildProcess program({(programFolder.Path() / c.program).string()}, log);
  EXPECT_TRUE(WaitFor([&] { return platform::FindWindow(c.windowClass); }, 20s))
      << "the window did not come up: " << test::ReadTextFile(log);
  EXPECT_TRUE(WaitFor([&] { return ShowsWarning(program.Pid()); }, 15s)) << "nothing told: " << test::ReadTextFile(log);
  EXPECT_TRUE(program.Running());
}

class StalledStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Started()) GTEST_SKIP() << "no X server: " << xvfb_.Error();
    if (test::RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  }

  test::XvfbServer xvfb_;
  test::ScopedEnvironment platform_{"QT_QPA_PLATFORM", "xcb"};
  test::ScopedEnvironment noSession_{"DBUS_SESSION_BUS_ADDRESS", nullptr};
};

TEST_F(StalledStart, APipeInPlaceOfAFileTheConfigurationProgramReadsIsToldAndWaitsForNothing) {
  const Case cases[] = {
      {"mouse setting", "QUORV", ConfigWindowClassName,
       [](const test::TestHome& home, const fs::path&) { PlantPipe(MouseValue(home), false); }},
      {"ui.local", "QUORV", ConfigWindowClassName,
       [](const test::TestHome&, const fs::path& folder) { PlantPipe(folder / "ui.local", false); }},
      {"config.ini, a link to a pipe", "QUORV", ConfigWindowClassName,
       [](const test::TestHome&, const fs::path& folder) { PlantPipe(folder / "config.ini", true); }},
      {"macro database", "QUORV", ConfigWindowClassName,
       [](const test::TestHome& home, const fs::path&) {
         PlantPipe(home.Documents() / "Profile/MacroDB/MacroSet.MSDB", false);
       }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST_F(StalledStart, APipeInPlaceOfAFileTheMonitorReadsIsToldAndWaitsForNothing) {
  const Case cases[] = {
      {"mouse setting, a link to a pipe", "QUORVMON", MonitorWindowClassName,
       [](const test::TestHome& home, const fs::path&) { PlantPipe(MouseValue(home), true); }},
      {"config.ini", "QUORVMON", MonitorWindowClassName,
       [](const test::TestHome&, const fs::path& folder) { PlantPipe(folder / "config.ini", false); }},
      {"ui.local", "QUORVMON", MonitorWindowClassName,
       [](const test::TestHome&, const fs::path& folder) { PlantPipe(folder / "ui.local", false); }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST_F(StalledStart, ALanguageFileCutShortIsToldAtTheFirstStart) {
  const auto cutShort = [](const test::TestHome&, const fs::path& folder) {
    const std::string whole = test::ReadFileBytes(folder / "ui.local");
    fs::remove(folder / "ui.local");
    test::WriteFileBytes(folder / "ui.local", whole.substr(0, whole.size() / 2));
  };
  const Case cases[] = {
      {"configuration program", "QUORV", ConfigWindowClassName, cutShort},
      {"monitor", "QUORVMON", MonitorWindowClassName, cutShort},
  };
  for (const Case& c : cases) RunCase(c);
}

}  // namespace
}  // namespace quorv
