// QUORV and QUORVMON as programs, with entries another user planted where they meet: a
// fake mouse (its description and a socket the other user serves), a socket named after
// the driver, and symlinks in place of lock files. The programs never connect to any of
// it, never create a file through a symlink, and tell the user.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/program_constants.h"
#include "platform/virtual_hid_protocol.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/other_user.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitFor;

std::string Program(const char* name) { return (fs::path(QUORV_PROGRAM_DIR) / name).string(); }

std::vector<fs::path> SetAside(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder.parent_path())) {
    if (entry.path().filename().string().rfind(folder.filename().string() + ".untrusted-", 0) == 0)
      found.push_back(entry.path());
  }
  return found;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The other user's stand-in for the mouse's vendor collection, as the include list of
// config.ini names it.
void PlantDescription(const fs::path& file, pid_t servedBy) {
  platform::vhid::Description description;
  description.Pid = servedBy;
  description.Caps.UsagePage = 0xFFA0;
  description.Caps.Usage = 1;
  description.Caps.InputReportByteLength = 8;
  description.Caps.FeatureReportByteLength = 2048;
  description.HardwareIds = {"HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01", "HID\\VID_04D9&PID_FA50&MI_01&Col01"};
  test::WriteFileBytes(file, platform::vhid::FormatDescription(description));
  test::GiveToOtherUser(file);
}

// Symlinks of the other user in place of the lock files, each leading to a file of
// `victim` that no program may create.
void PlantLockSymlinks(const fs::path& folder, const fs::path& victim) {
  for (const char* name : {"TQUORVCFGMAIN.socket.bind-lock", "TQUORVMONMAIN.socket.bind-lock", "TQUORVCFGMAIN.lock",
                           "TQUORVMONMAIN.lock"}) {
    fs::create_symlink(victim / name, folder / name);
    test::GiveToOtherUser(folder / name);
  }
}

// Processes running the monitor of this program folder that were started with `marker`
// in their environment (that is, by this test's programs).
std::vector<pid_t> MonitorsStartedWith(const std::string& marker) {
  std::vector<pid_t> found;
  const fs::path monitor = fs::canonical(Program("QUORVMON"));
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    if (fs::read_symlink(entry.path() / "exe", ec) != monitor) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (Contains(environment, marker)) found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

TEST(RuntimeFolderPrograms, NothingAnotherUserPlantedInAFolderThatWasOpenIsUsed) {
  if (const auto why = test::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TestHome home;
  const fs::path folder = home.RuntimeDir() / "quorv";
  const fs::path published = folder / "vhid";
  const fs::path victim = home.Root() / "victim";
  fs::create_directories(published);
  fs::create_directories(victim);
  ::chmod(folder.c_str(), 0777);  // as a careless chmod left it: open to everybody
  test::GiveToOtherUser(published);
  const test::PassableFolders passable({home.Root(), home.RuntimeDir()});

  test::OtherUserServer other(home.Root() / "other.log", {"hid:" + (published / "fake.sock").string(),
                                                           "driver:" + (folder / "usbkvtd00001.driver").string()});
  ASSERT_TRUE(other.Listening()) << test::ReadTextFile((home.Root() / "other.log").string());
  PlantDescription(published / "fake.hid", other.Pid());
  PlantLockSymlinks(folder, victim);

  const std::string monitorLog = (home.Root() / "monitor.log").string();
  const std::string configLog = (home.Root() / "config.log").string();
  ChildProcess monitor({Program("QUORVMON")}, monitorLog);
  // The monitor meets the folder first (this test looks only from outside until then).
  WaitFor([&] { return !SetAside(folder).empty(); }, 10s);
  ChildProcess config({Program("QUORV")}, configLog);
  ASSERT_TRUE(WaitFor([] { return platform::FindWindow(MonitorWindowClassName); }, 20s)) << test::ReadTextFile(monitorLog);
  ASSERT_TRUE(WaitFor([] { return platform::FindWindow(ConfigWindowClassName); }, 20s)) << test::ReadTextFile(configLog);
  // The monitor looks for the mouse about 3 s after its start, and again on arrivals.
  test::PumpEvents(4500ms);

  EXPECT_TRUE(other.EventsOf("connect").empty()) << test::ReadTextFile((home.Root() / "other.log").string());
  EXPECT_TRUE(fs::is_empty(victim)) << "a file was created through a symlink";
  const auto aside = SetAside(folder);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::exists(aside[0] / "vhid" / "fake.hid"));
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // The program that set it aside told the user where it went.
  const std::string told = test::ReadTextFile(monitorLog) + test::ReadTextFile(configLog);
  EXPECT_TRUE(Contains(told, "runtime folder: The folder " + folder.string() + " was open to other users")) << told;
  EXPECT_TRUE(Contains(told, aside[0].string())) << told;

  EXPECT_TRUE(monitor.Running());
  EXPECT_TRUE(config.Running());
}

TEST(RuntimeFolderPrograms, APlantedTemporaryFolderIsRefusedAndNoMonitorRuns) {
  if (const auto why = test::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TestHome home;
  const fs::path temp = home.Root() / "tmp";
  fs::create_directories(temp);
  ::chmod(temp.c_str(), 01777);
  const test::ScopedEnvironment noRuntimeDir("XDG_RUNTIME_DIR", nullptr);
  const test::ScopedEnvironment tmpdir("TMPDIR", temp.c_str());
  const test::PassableFolders passable({home.Root()});

  // The other user made quorv-<uid> before the user's programs ever ran.
  const fs::path folder = temp / ("quorv-" + std::to_string(::getuid()));
  const fs::path published = folder / "vhid";
  fs::create_directories(published);
  ::chmod(folder.c_str(), 0777);
  test::GiveToOtherUser(folder);
  test::GiveToOtherUser(published);
  test::OtherUserServer other(home.Root() / "other.log",
                              {"hid:" + (published / "fake.sock").string(),
                               "driver:" + (folder / "usbkvtd00001.driver").string(),
                               "stream:" + (folder / "TQUORVMONMAIN.socket").string()});
  ASSERT_TRUE(other.Listening()) << test::ReadTextFile((home.Root() / "other.log").string());
  PlantDescription(published / "fake.hid", other.Pid());

  const std::string configLog = (home.Root() / "config.log").string();
  const std::string refusal = "runtime folder: " + folder.string() + " belongs to another user or is not a folder";
  {
    ChildProcess config({Program("QUORV")}, configLog);
    EXPECT_TRUE(WaitFor([&] { return Contains(test::ReadTextFile(configLog), refusal); }, 20s))
        << test::ReadTextFile(configLog);
    test::PumpEvents(1500ms);
    EXPECT_TRUE(config.Running());
    const auto started = MonitorsStartedWith("TMPDIR=" + temp.string() + '\0');
    EXPECT_TRUE(started.empty()) << "the configuration program started a monitor that cannot be reached";
    for (pid_t pid : started) ::kill(pid, SIGKILL);
  }

  // Started by itself, the monitor cannot take its single-instance lock: it says why and
  // does not run.
  const std::string monitorLog = (home.Root() / "monitor.log").string();
  ChildProcess monitor({Program("QUORVMON")}, monitorLog);
  EXPECT_TRUE(WaitFor([&] { return Contains(test::ReadTextFile(monitorLog), refusal); }, 20s))
      << test::ReadTextFile(monitorLog);
  EXPECT_TRUE(Contains(test::ReadTextFile(monitorLog), "so the monitor does not start"));
  test::PumpEvents(3500ms);  // past the first device check of a monitor that would run

  EXPECT_TRUE(other.EventsOf("connect").empty()) << test::ReadTextFile((home.Root() / "other.log").string());
  EXPECT_EQ(other.Events().size(), 1u) << "only its own \"listening\"";
}

}  // namespace
}  // namespace quorv
