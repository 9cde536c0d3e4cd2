// QUORVMON as a program beside the virtual mouse: start, the stand-in driver's table, the
// mouse's reports, the microphone key, the nested profile-switch messages, its tray icon,
// and its ends.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "core/function_tables.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitFor;

std::string Program(const char* name) { return (std::filesystem::path(QUORV_PROGRAM_DIR) / name).string(); }

bool DriverHoldsTable(test::VirtualMouseProcess& mouse, const std::string& prefix = "cpi-unit 99 14 01 00") {
  return mouse.Driver().rfind(prefix, 0) == 0;
}

std::string CurrentCpiLine(test::VirtualMouseProcess& mouse) {
  std::istringstream in(mouse.Driver());
  for (std::string line; std::getline(in, line);)
    if (line.rfind("current-cpi", 0) == 0) return line;
  return "";
}

class MonitorProgramTest : public ::testing::Test {
 protected:
  void StartMonitor(const std::vector<std::string>& commandLine = {Program("QUORVMON")}) {
    log_ = (std::filesystem::temp_directory_path() / ("quorvmon-" + std::to_string(::getpid()) + ".log")).string();
    monitor_ = std::make_unique<ChildProcess>(commandLine, log_);
    ASSERT_TRUE(WaitFor([] { return platform::FindWindow(MonitorWindowClassName); }, 10s)) << test::ReadTextFile(log_);
  }
  void TearDown() override {
    monitor_.reset();
    if (!log_.empty()) std::filesystem::remove(log_);
  }

  test::VirtualMouseProcess mouse_;
  std::unique_ptr<ChildProcess> monitor_;
  std::string log_;
};

TEST_F(MonitorProgramTest, KeepsTheDriverTableAndLevelAndReleasesItOnSigterm) {
  StartMonitor();
  // The first check comes about 3 s after start.
  ASSERT_TRUE(WaitFor([&] { return DriverHoldsTable(mouse_); }, 8s)) << mouse_.Driver();
  mouse_.Event(2, 3);
  EXPECT_TRUE(WaitFor([&] { return CurrentCpiLine(mouse_) == "current-cpi 3"; }, 1500ms)) << mouse_.Driver();
  EXPECT_EQ(monitor_->Stop(SIGTERM), 0);
  EXPECT_TRUE(DriverHoldsTable(mouse_, "cpi-unit 99 14 00 00")) << mouse_.Driver();
}

TEST_F(MonitorProgramTest, ASecondStartEndsAtOnce) {
  StartMonitor();
  ChildProcess second({Program("QUORVMON")});
  EXPECT_EQ(second.Wait(5s), 0);
  EXPECT_TRUE(monitor_->Running());
  EXPECT_TRUE(platform::FindWindow(MonitorWindowClassName));
}

TEST_F(MonitorProgramTest, MuteKeyTogglesTheMicrophone) {
  test::PulseServer sound;  // PULSE_SERVER reaches the monitor through the environment
  if (!sound.Started()) GTEST_SKIP() << "no private sound server: " << sound.Error();
  {
    TDM store(std::filesystem::path(QUORV_PROGRAM_DIR));  // what the configuration program saved
    store.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[0].FunctionIndex = bfMicrophoneMute;
    store.SaveBackToCurrentProfileInfo();
    ASSERT_TRUE(store.SaveCurrentProfileInfoToRegistry());
  }
  StartMonitor();
  ASSERT_TRUE(WaitFor([&] { return DriverHoldsTable(mouse_); }, 8s));
  ASSERT_EQ(sound.SourceMute(), false);
  mouse_.Keys("000001");
  EXPECT_TRUE(WaitFor([&] { return sound.SourceMute() == true; }, 3s));
  mouse_.Keys("000001");
  EXPECT_TRUE(WaitFor([&] { return sound.SourceMute() == false; }, 3s));
}

TEST_F(MonitorProgramTest, ProfileSwitchAnsweredWithANestedProfileChangeDoesNotHang) {
  const std::string peerLog = log_ + ".peer";
  const auto peerPath = (std::filesystem::path(QUORV_TEST_PROGRAM_DIR) / "quorv_bus_peer").string();
  StartMonitor();
  ASSERT_TRUE(WaitFor([&] { return DriverHoldsTable(mouse_); }, 8s));
  // A configuration program that answers 7040 by sending 7035 back while the monitor waits.
  ChildProcess peer({peerPath, "--class", ConfigWindowClassName, "--log", peerLog, "--relay",
                     "7040=" + std::string(MonitorWindowClassName) + ":7035"});
  ASSERT_TRUE(WaitFor([] { return platform::FindWindow(ConfigWindowClassName); }, 10s));
  mouse_.Event(1, 4);
  EXPECT_TRUE(WaitFor([&] { return test::ReadTextFile(peerLog).find("relay 7035 0") != std::string::npos; }, 5s))
      << test::ReadTextFile(peerLog);
  // Still serving: a level report right after reaches the driver.
  mouse_.Event(2, 1);
  EXPECT_TRUE(WaitFor([&] { return CurrentCpiLine(mouse_) == "current-cpi 1"; }, 2s)) << mouse_.Driver();
  EXPECT_TRUE(monitor_->Running());
  std::filesystem::remove(peerLog);
}

// xdotool's search for a shown window of `pid` titled by `title`, followed by `then`.
std::string SearchWindow(pid_t pid, const std::string& title, const std::string& then = "") {
  return "timeout 10 xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + title + "' " + then;
}

// The stored language of the user's settings for as long as the object lives.
class StoredLanguage {
 public:
  explicit StoredLanguage(std::uint8_t language) : before_(Stored()) { Store(language); }
  ~StoredLanguage() { Store(before_); }

 private:
  static std::uint8_t Stored() { return TDM(std::filesystem::path(QUORV_PROGRAM_DIR)).FAllProfileSettingInfo.CurrentLanguage; }
  static void Store(std::uint8_t language) {
    TDM store(std::filesystem::path(QUORV_PROGRAM_DIR));
    store.FAllProfileSettingInfo.CurrentLanguage = language;
    EXPECT_TRUE(store.SaveBackAllProfileSettingInfo());
  }
  std::uint8_t before_;
};

TEST_F(MonitorProgramTest, WithoutTheHookLibraryItTellsSoAndServesTheMouseWhileTheMessageWaits) {
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << "no X server: " << xvfb.Error();
  if (test::RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  // The program folder less libuiHook.so: the monitor, the language file and the driver's
  // name in config.ini; the user's language is German, and so is the box.
  test::TempProgramFolder folder(test::ReadFileBytes(Program("config.ini")));
  std::filesystem::copy_file(Program("ui.local"), folder.Path() / "ui.local");
  const StoredLanguage german(1);
  const auto monitor = folder.Path() / "QUORVMON";
  std::error_code ec;
  std::filesystem::create_hard_link(Program("QUORVMON"), monitor, ec);
  if (ec) std::filesystem::copy_file(Program("QUORVMON"), monitor);
  ASSERT_NO_FATAL_FAILURE(
      StartMonitor({"/usr/bin/env", "-u", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM=xcb", monitor.string()}));
  const pid_t pid = monitor_->Pid();
  ASSERT_TRUE(WaitFor([&] { return test::RunShell(SearchWindow(pid, "^Fehler", ">/dev/null")) == 0; }, 10s))
      << test::ReadTextFile(log_);
  const auto shown = std::chrono::steady_clock::now();

  // Left unanswered past the first arrival check (about 3 s after start), which finds the
  // mouse and sends it its table with no hooks to set.
  EXPECT_TRUE(WaitFor([&] { return DriverHoldsTable(mouse_); }, 8s)) << mouse_.Driver();
  std::this_thread::sleep_until(shown + 4s);
  ASSERT_TRUE(monitor_->Running()) << test::ReadTextFile(log_);
  EXPECT_EQ(test::RunShell(SearchWindow(pid, "^Fehler", ">/dev/null")), 0) << "the message went by itself";

  // Answered with Return, as a person does: the monitor runs on and keeps serving the mouse.
  ASSERT_EQ(test::RunShell(SearchWindow(pid, "^Fehler", "windowfocus --sync %1") + " && xdotool key Return"), 0);
  EXPECT_TRUE(WaitFor([&] { return test::RunShell(SearchWindow(pid, "^Fehler", ">/dev/null")) != 0; }, 5s));
  mouse_.Event(2, 3);
  EXPECT_TRUE(WaitFor([&] { return CurrentCpiLine(mouse_) == "current-cpi 3"; }, 3s)) << mouse_.Driver();
  ASSERT_TRUE(monitor_->Running()) << test::ReadTextFile(log_);
  EXPECT_EQ(monitor_->Stop(SIGTERM), 0);
  EXPECT_TRUE(DriverHoldsTable(mouse_, "cpi-unit 99 14 00 00")) << mouse_.Driver();
}

// The process that owns an X window, as its _NET_WM_PID says; 0 when none is set.
long WindowPid(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// Whether a window of `iconPid` sits inside a window of `trayPid`: the notification area
// has taken the icon in (XEmbed reparents it into the area's window).
bool EmbeddedIn(Display* display, Window window, long iconPid, long trayPid, bool insideTray = false) {
  const long pid = WindowPid(display, window);
  if (pid == trayPid) insideTray = true;
  if (pid == iconPid && insideTray) return true;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) found = EmbeddedIn(display, children[i], iconPid, trayPid, insideTray);
  if (children) XFree(children);
  return found;
}

TEST_F(MonitorProgramTest, TheTrayIconAppearsWhenTheNotificationAreaStartsAfterTheMonitor) {
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << "no X server: " << xvfb.Error();
  if (test::RunShell("command -v trayer >/dev/null") != 0) GTEST_SKIP() << "trayer (a notification area) is not installed";
  // The monitor on the X display, with the notification area of X (XEmbed) as the only one.
  const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string savedBus = bus ? bus : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  StartMonitor();
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  if (bus) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
  ASSERT_TRUE(WaitFor([&] { return test::ReadTextFile(log_).find("no notification area") != std::string::npos; }, 5s))
      << test::ReadTextFile(log_);

  const std::string trayLog = log_ + ".tray";
  ChildProcess tray({"/usr/bin/trayer", "--SetDockType", "false", "--SetPartialStrut", "false"}, trayLog);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const bool shown = WaitFor([&] {
    return tray.Running() && EmbeddedIn(display, DefaultRootWindow(display), monitor_->Pid(), tray.Pid());
  }, 10s);
  const bool trayRan = tray.Running();
  XCloseDisplay(display);
  if (!trayRan) GTEST_SKIP() << "the notification area could not start: " << test::ReadTextFile(trayLog);
  EXPECT_TRUE(shown) << "the monitor's icon is not in the notification area";
  EXPECT_TRUE(monitor_->Running());
  std::filesystem::remove(trayLog);
}

}  // namespace
}  // namespace quorv
