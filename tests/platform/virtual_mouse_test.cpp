// The virtual mouse program: its command line, the stand-in filter driver behind the
// driver channel, and the virtual HID backend serving several handles at once.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <filesystem>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <future>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/driver_channel.h"
#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"
#include "platform/virtual_hid_protocol.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::VirtualMouseProcess;
using namespace platform;

// Driver request codes used by the driver channel cases below.
constexpr std::uint32_t kSetCpiUnit = 0x80008004, kSetCurrentCpi = 0x8000800C;

TEST(VirtualMouseCommandLineTest, EventsChangeMemoryAndBadArgumentsAreRefused) {
  VirtualMouseProcess mouse;
  // Each event changes the served memory; the checks below read back the bytes that the first
  // three events set.
  mouse.Event(1, 3);
  mouse.Event(6, 2);
  mouse.Event(2, 4);
  mouse.Event(7, 9);
  EXPECT_EQ(mouse.Memory(44, 1), std::vector<std::uint8_t>{3});
  EXPECT_EQ(mouse.Memory(56, 1), std::vector<std::uint8_t>{2});  // rate byte of profile 3
  // The second event's value takes two bytes here, 4 then 0.
  EXPECT_EQ(mouse.Memory(66, 2), (std::vector<std::uint8_t>{4, 0}));

  struct Bad {
    std::vector<std::string> args;
    int status;
  };
  // Each bad command line exits 1 with a message on standard error: a key string of the wrong
  // length or with a non-hex digit, event values it does not accept, a memory read of zero bytes
  // or one running past offset 65535, an unknown command or option, and a bare serve.
  const Bad bad[] = {{{"keys", "00001"}, 1},       {{"keys", "00000G"}, 1},     {{"event", "1", "5"}, 1},
                     {{"event", "2", "256"}, 1},   {{"memory", "65535", "2"}, 1}, {{"memory", "0", "0"}, 1},
                     {{"frobnicate"}, 1},          {{"log", "--all"}, 1},       {{"serve"}, 1}};
  for (const auto& b : bad) {
    const auto result = VirtualMouseProcess::Run(b.args);
    EXPECT_EQ(result.ExitCode, b.status) << b.args[0] << " " << result.Err;
    EXPECT_FALSE(result.Err.empty()) << b.args[0];
  }
  // The running mouse is unaffected, and byte 65535 is readable alone while a two-byte read from
  // there was refused above.
  EXPECT_EQ(mouse.Memory(65535, 1).size(), 1u);  // still serving
}

TEST(VirtualMouseCommandLineTest, WithoutAServerCommandsSaySoAndSigtermEndsServe) {
  // Exit code 2, not 1: the arguments are valid but no server is running.
  EXPECT_EQ(VirtualMouseProcess::Run({"keys", "000001"}).ExitCode, 2);
  VirtualMouseProcess mouse;
  const auto folder = *vhid::PublishFolder();
  EXPECT_TRUE(std::filesystem::exists(folder / "quorv-mouse-mi01-col01.hid"));
  ::kill(mouse.Pid(), SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(mouse.Pid(), &status, 0), mouse.Pid());
  // SIGTERM ends serve with status 0 after it removes the files it published.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "quorv-mouse-mi01-col01.hid"));
  EXPECT_FALSE(std::filesystem::exists(folder / "quorv-mouse-mi01-col01.sock"));
}

TEST(VirtualMouseCommandLineTest, LogClearForgetsWhatWasPrinted) {
  VirtualMouseProcess mouse;
  InstallDefaultHidBackends();
  WinError error = 0;
  std::string vendor;
  for (const auto& info : EnumerateHidInterfaces()) {
    // The last interface on usage page 0xFFA0 is the one taken.
    if (info.Caps.UsagePage == 0xFFA0) vendor = info.Path;
  }
  auto device = OpenHidInterface(vendor, error);
  ASSERT_TRUE(device) << error;
  std::vector<std::uint8_t> session(16, 0);
  session[0] = 2;
  session[1] = 11;
  EXPECT_EQ(device->SetFeature(session), 0u);
  // The feature report is logged as hex bytes, so 11 shows as 0B; Log(true) returns the lines and
  // clears them, leaving the next Log empty.
  EXPECT_EQ(mouse.Log(true), std::vector<std::string>{"set 02 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00"});
  EXPECT_TRUE(mouse.Log().empty());
}

TEST(VirtualHidBackendTest, SeveralHandlesGetEveryReportAndStaleEntriesAreNoDevices) {
  VirtualMouseProcess mouse;
  InstallDefaultHidBackends();
  const auto all = EnumerateHidInterfaces();
  ASSERT_EQ(all.size(), 3u);
  const auto vendor = std::find_if(all.begin(), all.end(), [](const auto& i) { return i.Caps.UsagePage == 0xFFA0; });
  ASSERT_NE(vendor, all.end());
  EXPECT_EQ(vendor->Caps.FeatureReportByteLength, 2048);
  EXPECT_EQ(vendor->Caps.InputReportByteLength, 8);
  WinError error = 0;
  auto first = OpenHidInterface(vendor->Path, error);
  auto second = OpenHidInterface(vendor->Path, error);
  ASSERT_TRUE(first && second);
  // One key event is delivered to both open handles, each getting its own copy of the 8-byte input
  // report.
  mouse.Keys("800000");
  const int stop = ::eventfd(0, EFD_CLOEXEC);
  for (auto* device : {first.get(), second.get()}) {
    std::vector<std::uint8_t> report;
    ASSERT_EQ(device->ReadInput(report, stop), 0u);
    EXPECT_EQ(report, (std::vector<std::uint8_t>{7, 0, 0, 0x80, 0, 0, 0, 0}));
  }
  const std::uint64_t one = 1;
  // Writing 8 bytes makes the eventfd readable, so the next read ends with ERROR_OPERATION_ABORTED
  // instead of waiting.
  ASSERT_EQ(::write(stop, &one, sizeof one), 8);
  std::vector<std::uint8_t> report;
  EXPECT_EQ(first->ReadInput(report, stop), ERROR_OPERATION_ABORTED);
  ::close(stop);

  // The files of a virtual mouse that died without cleaning up are not devices.
  const auto folder = *vhid::PublishFolder();
  vhid::Description ghost;
  ghost.Pid = 0x7FFFFFF0;
  ghost.Caps = {1, 0xFFA0, 8, 0, 2048};
  ghost.HardwareIds = {"HID\\VID_04D9&PID_FA50&MI_01&Col01"};
  // A description file with no server behind it: enumeration still finds 3 interfaces, and opening
  // its socket path gives ERROR_DEVICE_NOT_CONNECTED.
  std::ofstream(folder / "ghost.hid") << vhid::FormatDescription(ghost);
  EXPECT_EQ(EnumerateHidInterfaces().size(), 3u);
  EXPECT_EQ(OpenHidInterface(std::string(vhid::kPathPrefix) + (folder / "ghost.sock").string(), error), nullptr);
  EXPECT_EQ(error, ERROR_DEVICE_NOT_CONNECTED);

  // Without a stop descriptor a read waits for the device alone: it takes the next report,
  // and ends when the mouse goes away. (On its own thread: a read that never ends is
  // reported, not waited for; the handle is then left to it.)
  auto* waiting = second.release();
  auto gotReport = std::make_shared<std::promise<WinError>>();
  auto gotEnd = std::make_shared<std::promise<WinError>>();
  auto report1 = gotReport->get_future(), end = gotEnd->get_future();
  // The thread takes the released handle and deletes it after both reads; detaching it and sharing
  // the promises keeps a read that never returns from blocking the test.
  std::thread([waiting, gotReport, gotEnd] {
    std::vector<std::uint8_t> r;
    // -1 means no stop descriptor.
    gotReport->set_value(waiting->ReadInput(r, -1));
    gotEnd->set_value(waiting->ReadInput(r, -1));
    delete waiting;
  }).detach();
  mouse.Keys("800000");
  ASSERT_EQ(report1.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "a read without a stop never ended";
  EXPECT_EQ(report1.get(), ERROR_SUCCESS);
  // Unplugging ends the second read with ERROR_DEVICE_NOT_CONNECTED.
  mouse.Unplug();
  ASSERT_EQ(end.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read outlived the mouse";
  EXPECT_EQ(end.get(), ERROR_DEVICE_NOT_CONNECTED);
}

TEST(DriverChannelTest, StandInKeepsTheLastOfEachRequestAndWritesTheBufferBack) {
  std::vector<std::uint8_t> output;
  // Before any virtual mouse runs, the channel reports ERROR_NOT_READY.
  EXPECT_EQ(DriverIoControl("usbkvtd00001", kSetCurrentCpi, std::vector<std::uint8_t>{1, 0}, 2, output),
            ERROR_NOT_READY);
  VirtualMouseProcess mouse;
  EXPECT_EQ(mouse.Driver(), "cpi-unit none\ncurrent-cpi none\n");
  EXPECT_TRUE(DriverDeviceOpens("usbkvtd00001"));

  std::vector<std::uint8_t> unit(238);
  for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(DriverIoControl("usbkvtd00001", kSetCpiUnit, unit, 238, output), 0u);
  // The 238 bytes 0 to 237 are written back unchanged into output.
  EXPECT_EQ(output, unit);
  EXPECT_EQ(DriverIoControl("usbkvtd00001", kSetCurrentCpi, std::vector<std::uint8_t>{3, 1}, 2, output), 0u);
  EXPECT_EQ(output, (std::vector<std::uint8_t>{3, 1}));
  // A one-byte buffer for the current CPI is refused and leaves the stored value as it was.
  EXPECT_EQ(DriverIoControl("usbkvtd00001", kSetCurrentCpi, std::vector<std::uint8_t>{3}, 2, output),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DriverIoControl("usbkvtd00001", 0x80008010, unit, 0, output), ERROR_INVALID_FUNCTION);
  const std::string driver = mouse.Driver();
  EXPECT_EQ(driver.substr(0, 24), "cpi-unit 00 01 02 03 04 ");
  // The dump ends the unit bytes with ED (237) and shows the current CPI {3, 1} as 3 + 1 * 256 =
  // 259.
  EXPECT_NE(driver.find(" ED\ncurrent-cpi 259\n"), std::string::npos);

  // Other device names, including ones with path parts, are not served.
  EXPECT_EQ(DriverIoControl("other", kSetCurrentCpi, std::vector<std::uint8_t>{1, 0}, 2, output), ERROR_NOT_READY);
  EXPECT_EQ(DriverIoControl("../x", kSetCurrentCpi, std::vector<std::uint8_t>{1, 0}, 2, output), ERROR_NOT_READY);
  EXPECT_FALSE(DriverDeviceOpens(""));
}

}  // namespace
}  // namespace quorv
