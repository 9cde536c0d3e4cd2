// QUORV ended by SIGTERM (what a logout sends) in the middle of a CPI drag made with the
// pointer on an X screen: the program ends by itself, and every stored file the drag
// changed holds the drag's table, each written once, flushed before its rename replaced
// the stored one, and its folder synced after, as the system saw the calls (strace).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/program_constants.h"
#include "core/records.h"
#include "platform/atomic_file.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/test_home.h"
#include "tests/support/x_screen.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xlib.h>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::ShownWindow;
using test::TopLevelOfSize;

void Pointer(const std::string& what) { test::RunShell("xdotool " + what); }

std::string At(const ShownWindow& window, int x, int y) {
  return std::to_string(window.X + x) + " " + std::to_string(window.Y + y);
}

std::uint16_t StoredLevelOneX(const fs::path& file) {
  const std::string bytes = test::ReadFileBytes(file);
  TMouseProfileInfo record{};
  if (bytes.size() != sizeof record) return 0;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record.ConfigInfo.CPIState[0].CPIX;
}

std::string StracePath() {
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (fs::exists(fs::path(folder) / "strace")) return (fs::path(folder) / "strace").string();
  }
  return "strace";
}

// The first process whose parent is `parent`; 0 when there is none.
pid_t ChildOf(pid_t parent) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (comm) state ppid ...": the name in parentheses may hold spaces.
    const std::string stat = test::ReadTextFile((entry.path() / "stat").string());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

// One system call of the trace: its name and its arguments as strace printed them.
struct TCall {
  std::string Name, Arguments;
};

std::vector<TCall> Calls(const std::string& trace) {
  std::vector<TCall> calls;
  static const std::regex line(R"(^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+0\s*$)");
  std::istringstream lines(trace);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (std::regex_match(text, match, line)) calls.push_back({match[1], match[2]});
  }
  return calls;
}

TEST(DragEndedBySigterm, EveryFileTheDragChangedIsFlushedBeforeItsRenameAndItsFolderSyncedAfter) {
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << "no X server: " << xvfb.Error();
  if (test::RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  if (test::RunShell("command -v strace >/dev/null && strace -qq -o /dev/null true") != 0)
    GTEST_SKIP() << "strace is not installed or may not trace here";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* display = XOpenDisplay(nullptr);  // held open: the server resets when its last client goes
  ASSERT_NE(display, nullptr);
  test::TestHome home;

  // A stand-in monitor, so that QUORV raises it instead of starting the real one.
  test::ChildProcess monitor({(fs::path(QUORV_TEST_PROGRAM_DIR) / "quorv_bus_peer").string(), "--class",
                              MonitorWindowClassName, "--log", (home.Root() / "monitor.log").string()});
  ASSERT_TRUE(test::WaitFor([] { return platform::FindWindow(MonitorWindowClassName); }, 10s));
  const std::string log = (home.Root() / "quorv.log").string(), trace = (home.Root() / "trace.log").string();
  const std::string program = (fs::path(QUORV_PROGRAM_DIR) / "QUORV").string();
  const test::ScopedEnvironment xcb("QT_QPA_PLATFORM", "xcb");
  const test::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  std::optional<ShownWindow> window;
  {
    // A first start makes the store; a start that changes nothing writes nothing, so every
    // rename of the traced start below is the drag's.
    test::ChildProcess first({program}, log);
    ASSERT_TRUE(test::WaitFor([&] { return TopLevelOfSize(display, 801, 638).has_value(); }, 30s)) << test::ReadTextFile(log);
    test::PumpEvents(1s);
    EXPECT_EQ(first.Stop(SIGTERM, 15s), 0) << "ended by the signal instead of by itself";
  }
  ASSERT_TRUE(test::WaitFor([&] { return !TopLevelOfSize(display, 801, 638).has_value(); }, 10s));
  test::ChildProcess traced({StracePath(), "-f", "-qq", "-y", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", trace,
                             program},
                            log);
  ASSERT_TRUE(test::WaitFor([&] { return (window = TopLevelOfSize(display, 801, 638)).has_value(); }, 30s))
      << test::ReadTextFile(log);
  test::PumpEvents(1s);

  const fs::path store = home.ConfigHome() / "quorv/registry/HKEY_CURRENT_USER/software/software/quorv";
  const fs::path profiles = home.Documents() / "Profile";
  // A fresh store starts on the third profile: the drag copies the table into the others.
  std::set<fs::path> others;
  for (int p : {1, 2, 4, 5}) {
    others.insert(store / ("profile" + std::to_string(p) + ".pfd.value"));
    others.insert(profiles / ("Profile" + std::to_string(p) + ".pfd"));
  }
  std::map<fs::path, std::uint16_t> before;
  for (const fs::path& file : others) before[file] = StoredLevelOneX(file);

  // The DPI tab, then the first level's X bar pressed and moved up, and held.
  Pointer("mousemove " + At(*window, 208, 84) + " click 1");
  test::PumpEvents(500ms);
  const int x = 20 + 18 + 25 + 12, bottom = 108 + 58 + 72 + 220 - 40;
  Pointer("mousemove " + At(*window, x, bottom) + " mousedown 1");
  for (int y = bottom - 4; y >= bottom - 100; y -= 4) {
    Pointer("mousemove " + At(*window, x, y));
    std::this_thread::sleep_for(10ms);
  }
  test::PumpEvents(3s);  // the moves are taken (a busy machine, or a sanitized build, is slow to take them)
  for (const fs::path& file : others) EXPECT_EQ(StoredLevelOneX(file), before[file]) << file << " written while the drag runs";

  // The signal goes to the program itself, not to the tracer it runs under.
  const pid_t program_pid = ChildOf(traced.Pid());
  ASSERT_GT(program_pid, 0);
  ::kill(program_pid, SIGTERM);
  const std::optional<int> status = traced.Wait(15s);
  Pointer("mouseup 1");
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM\n" << test::ReadTextFile(log);
  EXPECT_EQ(*status, 0) << "ended by the signal instead of by itself\n" << test::ReadTextFile(log);

  std::optional<std::uint16_t> dragged;
  for (const fs::path& file : others) {
    const std::uint16_t now = StoredLevelOneX(file);
    EXPECT_NE(now, before[file]) << file << " does not hold the drag's table";
    if (!dragged) dragged = now;
    EXPECT_EQ(now, *dragged) << file;
  }

  // In the order the system saw them: each file's temporary flushed, then renamed over it,
  // then its folder synced; once each.
  const std::vector<TCall> calls = Calls(test::ReadTextFile(trace));
  for (const fs::path& file : others) {
    SCOPED_TRACE(file.string());
    std::optional<std::size_t> renamed;
    std::string temporary;
    int renames = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const TCall& c = calls[i];
      if (c.Name.rfind("rename", 0) == 0 && c.Arguments.find("\"" + file.string() + "\"") != std::string::npos) {
        ++renames;
        renamed = i;
        const auto open = c.Arguments.find(platform::kAtomicTempPrefix);
        const auto start = c.Arguments.rfind('"', open) + 1;
        temporary = c.Arguments.substr(start, c.Arguments.find('"', start) - start);
      }
    }
    ASSERT_EQ(renames, 1) << "written once";
    int flushes = 0, folderSyncs = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const bool sync = calls[i].Name == "fsync" || calls[i].Name == "fdatasync";
      if (sync && calls[i].Arguments.find("<" + temporary + ">") != std::string::npos) {
        ++flushes;
        EXPECT_LT(i, *renamed) << "flushed after its rename";
      }
      if (sync && i > *renamed && calls[i].Arguments.find("<" + file.parent_path().string() + ">") != std::string::npos)
        ++folderSyncs;
    }
    EXPECT_EQ(flushes, 1);
    EXPECT_GE(folderSyncs, 1) << "its folder is not synced after the rename";
  }
  XCloseDisplay(display);
}

}  // namespace
}  // namespace quorv
