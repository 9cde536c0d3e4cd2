// TuiSTDCommand against the stand-in filter driver of the real virtual mouse, and against a
// small driver of the test's own where a read must stay pending.
#include "core/ui_std_command.h"

#include <QCoreApplication>
#include <QThread>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "platform/driver_channel.h"
#include "platform/folders.h"
#include "platform/hid_backends_setup.h"
#include "platform/virtual_hid_protocol.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;
using platform::ERROR_INVALID_PARAMETER;
using platform::ERROR_NOT_READY;

// Control codes are passed both to DeviceRW and as the request codes of SetDeviceInitData.
constexpr std::uint32_t kSetCpiUnit = 0x80008004;
constexpr std::uint32_t kSetCurrentCpi = 0x8000800C;
// This is a hardware id the virtual mouse presents; the presence tests expect it to match ignoring
// case, and only as a whole.
const std::string kVendorId = "HID\\VID_04D9&PID_FA50&MI_01&Col01";

// Polls done while running the Qt event queue in 10 ms slices, because the component's timers and
// device events arrive as queued Qt work. It returns false once timeout passes with done still
// false. The 1 ms sleep keeps the loop from spinning on an empty queue.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

using ProgramFolder = test::TempProgramFolder;

// --- "config.ini" --------------------------------------------------------------------------

TEST(STDCommandConfigTest, WithoutConfigTheDefaultsAndTheDefaultDevicePath) {
  ProgramFolder folder("");
  TuiSTDCommand command;
  const TDriverInfo& info = command.DriverInfo();
  EXPECT_EQ(info.InfFileName, "usbkvtd00001.inf");
  EXPECT_EQ(info.FileName, "usbkvtd00001.sys");
  EXPECT_EQ(info.ServiceName, "usbkvtd00001");
  EXPECT_EQ(info.ServiceNamex86, "usbkvtd00001");
  EXPECT_EQ(info.ServiceNamex64, "usbkvtd00001");
  EXPECT_EQ(info.DeviceName, "usbkvtd00001");
  EXPECT_EQ(info.WHQL, 0);
  EXPECT_EQ(info.X32WHQL, 0);
  EXPECT_EQ(info.UpperFilter, 0);
  EXPECT_EQ(command.DevicePath(), "\\\\.\\usbkvtd00001");
  EXPECT_EQ(platform::DriverChannelPath(info.DeviceName), *platform::RuntimeFolder() / "usbkvtd00001.driver");
  EXPECT_TRUE(command.GetHIDDeviceList().empty());
  EXPECT_TRUE(command.GetUSBDeviceList().empty());
  EXPECT_EQ(command.UsbGuid(), "{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}");
  // With no init data set, all three IO codes read 0.
  EXPECT_EQ(command.ReadIOCode(), 0u);
  EXPECT_EQ(command.WriteIOCode(), 0u);
  EXPECT_EQ(command.DeviceDataInitIOCode(), 0u);
}

// devicelist holds id1 and id3, so reading stops at the missing id2 and keeps one entry.
// usbdevicelist holds id1..id102, yet 101 entries ending with USB\ID101 are expected, so reading
// stops after id101. Key names such as deviceNAME match regardless of case.
TEST(STDCommandConfigTest, SectionsAreReadAndListsStopAtTheFirstGapOrAfter101) {
  std::string ini =
      "[devicelist]\nid1=HID\\VID_1111&PID_0001\nid3=HID\\VID_3333&PID_0003\n"
      "[DEVICE]\nInfFileName=a.inf\nFileName=a.sys\nServiceName=svc\nServiceNamex86=s86\nServiceNamex64=s64\n"
      "deviceNAME=mydriver\nWHQL=1\nX32WHQL=2\nUpperFilter=1\n"
      "[usbdevicelist]\n";
  for (int i = 1; i <= 102; ++i) ini += "id" + std::to_string(i) + "=USB\\ID" + std::to_string(i) + "\n";
  ProgramFolder folder(ini);
  TuiSTDCommand command;
  EXPECT_EQ(command.GetHIDDeviceList(), std::vector<std::string>{"HID\\VID_1111&PID_0001"});
  ASSERT_EQ(command.GetUSBDeviceList().size(), 101u);
  EXPECT_EQ(command.GetUSBDeviceList().back(), "USB\\ID101");
  const TDriverInfo& info = command.DriverInfo();
  EXPECT_EQ(info.InfFileName, "a.inf");
  EXPECT_EQ(info.FileName, "a.sys");
  EXPECT_EQ(info.ServiceName, "svc");
  EXPECT_EQ(info.ServiceNamex86, "s86");
  EXPECT_EQ(info.ServiceNamex64, "s64");
  EXPECT_EQ(info.DeviceName, "mydriver");
  EXPECT_EQ(info.WHQL, 1);
  EXPECT_EQ(info.X32WHQL, 2);
  EXPECT_EQ(info.UpperFilter, 1);
  EXPECT_EQ(command.DevicePath(), "\\\\.\\mydriver");
}

// A lookup is true when any given id equals a listed id, ignoring case. Prefixes and longer ids
// miss, and an empty id list finds nothing.
TEST(STDCommandConfigTest, ListLookupsCompareWholeIdsIgnoringCaseAndSortTheList) {
  ProgramFolder folder(
      "[devicelist]\nid1=HID\\VID_04D9&PID_FA50\nid2=HID\\VID_0001&PID_0002\nid3=hid\\vid_0003\n"
      "[usbdevicelist]\nid1=USB\\VID_04D9&PID_FA50\n");
  TuiSTDCommand command;
  struct Case {
    std::vector<std::string> ids;
    bool found;
  } cases[] = {
      {{"hid\\vid_04d9&pid_fa50"}, true},
      {{"HID\\VID_0003"}, true},
      {{"HID\\VID_04D9&PID_FA5"}, false},          // a prefix is not the id
      {{"HID\\VID_04D9&PID_FA50&REV_0100"}, false},  // nor is a longer id
      {{"x", "y", "HID\\VID_0001&PID_0002"}, true},
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(command.HardwareIdsInConfigHidList(c.ids), c.found) << testing::PrintToString(c.ids);
  // The list comes back sorted ignoring case: hid\vid_0003 sits between VID_0001 and VID_04D9,
  // where a case-sensitive sort would put it last.
  EXPECT_EQ(command.GetHIDDeviceList(),
            (std::vector<std::string>{"HID\\VID_0001&PID_0002", "hid\\vid_0003", "HID\\VID_04D9&PID_FA50"}));
  // The lists are separate.
  EXPECT_TRUE(command.HardwareIdsInConfigUsbList({"usb\\vid_04d9&pid_fa50"}));
  // Each lookup searches only its own list, so an id listed in devicelist is not found in
  // usbdevicelist.
  EXPECT_FALSE(command.HardwareIdsInConfigUsbList({"HID\\VID_04D9&PID_FA50"}));
}

// --- the driver's device -------------------------------------------------------------------

TEST(STDCommandDriverTest, WithoutADriverRequestsGive21AndLeaveTheBufferAlone) {
  // With no driver serving the channel, DeviceRW returns ERROR_NOT_READY without writing the
  // buffer. A negative size or a null buffer gives ERROR_INVALID_PARAMETER, and the buffer again
  // keeps its bytes.
  TuiSTDCommand command;
  std::vector<std::uint8_t> buffer{1, 2, 3};
  EXPECT_EQ(command.DeviceRW(buffer.data(), 3, kSetCurrentCpi), ERROR_NOT_READY);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(command.IsDeviceExist());
  EXPECT_EQ(command.DeviceRW(buffer.data(), -1, kSetCurrentCpi), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(command.DeviceRW(nullptr, 2, kSetCurrentCpi), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(STDCommandDriverTest, StandInDriverTakesTheCpiTableAndLevelAndWritesTheBufferBack) {
  // VirtualMouseProcess serves the default device name, so IsDeviceExist succeeds for a component
  // with no config.ini.
  test::VirtualMouseProcess mouse;
  TuiSTDCommand command;
  EXPECT_TRUE(command.IsDeviceExist());

  std::vector<std::uint8_t> unit(238);
  // Bytes count down from 255, so the first four are FF FE FD FC and byte 237 is 18, printed 12 in
  // hex. mouse.Driver() reports the driver's held state as text, and both ends are checked below.
  for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint8_t> buffer = unit;
  EXPECT_EQ(command.DeviceRW(buffer.data(), 238, kSetCpiUnit), 0u);
  EXPECT_EQ(buffer, unit);
  std::uint16_t level = 3;
  EXPECT_EQ(command.DeviceRW(&level, 2, kSetCurrentCpi), 0u);
  // DeviceRW writes the driver's reply back into the buffer; here the reply equals the input, so
  // the bytes are unchanged.
  EXPECT_EQ(level, 3);
  const std::string held = mouse.Driver();
  EXPECT_EQ(held.substr(0, 21), "cpi-unit FF FE FD FC ");
  EXPECT_NE(held.find(" 12\ncurrent-cpi 3\n"), std::string::npos) << held;

  // The driver's refusal comes back as its Windows code, and the buffer keeps its bytes.
  std::vector<std::uint8_t> odd{9, 9, 9};
  // The driver refuses a 3-byte level request. DeviceRW returns the driver's code, and both the
  // buffer and the driver's held state stay as they were.
  EXPECT_EQ(command.DeviceRW(odd.data(), 3, kSetCurrentCpi), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(odd, (std::vector<std::uint8_t>{9, 9, 9}));
  EXPECT_EQ(mouse.Driver(), held);
}

TEST(STDCommandDriverTest, ADeviceNameNobodyServesGives21WhileTheStandInRuns) {
  // The driver listens only for usbkvtd00001, so a component configured for otherdriver finds no
  // channel, and the driver records nothing.
  test::VirtualMouseProcess mouse;
  ProgramFolder folder("[DEVICE]\nDeviceName=otherdriver\n");
  TuiSTDCommand command;
  std::uint16_t level = 4;
  EXPECT_EQ(command.DeviceRW(&level, 2, kSetCurrentCpi), ERROR_NOT_READY);
  EXPECT_FALSE(command.IsDeviceExist());
  EXPECT_EQ(mouse.Driver(), "cpi-unit none\ncurrent-cpi none\n");
}

// --- presence ------------------------------------------------------------------------------

TEST(STDCommandPresenceTest, ListedDeviceOfTheVirtualMouseIsPresentUntilUnplugged) {
  test::VirtualMouseProcess mouse;
  // InstallDefaultHidBackends is what lets the presence checks see the virtual mouse's HID device.
  platform::InstallDefaultHidBackends();
  ProgramFolder folder("[devicelist]\nid1=HID\\VID_FFFF&PID_0001\nid2=" + kVendorId + "\n");
  TuiSTDCommand command;
  // IsHIDDeviceExist is true when any devicelist id is present. ISHIDDeviceExist checks one id
  // ignoring case, and a shorter id or an empty string never matches. After Unplug both report
  // false.
  EXPECT_TRUE(command.IsHIDDeviceExist());
  EXPECT_TRUE(command.ISHIDDeviceExist("hid\\vid_04d9&pid_fa50&mi_01&col01"));
  EXPECT_FALSE(command.ISHIDDeviceExist("HID\\VID_04D9&PID_FA50&MI_01"));
  EXPECT_FALSE(command.ISHIDDeviceExist(""));
  mouse.Unplug();
  EXPECT_FALSE(command.IsHIDDeviceExist());
  EXPECT_FALSE(command.ISHIDDeviceExist(kVendorId));
}

TEST(STDCommandPresenceTest, TheShippedListsNameIdsTheMouseReallyPresents) {
  test::VirtualMouseProcess mouse;
  platform::InstallDefaultHidBackends();
  // This reads the config.ini from the program directory, so the lists checked are those installed
  // with the program. Every id in both lists must be presented whole by the mouse.
  std::ifstream shipped(QUORV_PROGRAM_DIR "/config.ini");
  ASSERT_TRUE(shipped);
  ProgramFolder folder(std::string(std::istreambuf_iterator<char>(shipped), {}));
  TuiSTDCommand command;
  ASSERT_FALSE(command.GetHIDDeviceList().empty());
  ASSERT_FALSE(command.GetUSBDeviceList().empty());
  // Ids are compared whole: every listed id must be one the mouse presents as it is.
  for (const auto* list : {&command.GetHIDDeviceList(), &command.GetUSBDeviceList()})
    for (const std::string& id : *list) EXPECT_TRUE(command.ISHIDDeviceExist(id)) << id;
  EXPECT_TRUE(command.IsHIDDeviceExist());
  mouse.Unplug();
  EXPECT_FALSE(command.IsHIDDeviceExist());
}

TEST(STDCommandPresenceTest, UnlistedDevicesAreNotPresent) {
  test::VirtualMouseProcess mouse;
  platform::InstallDefaultHidBackends();
  // A listed id that is only a prefix of the mouse's id does not count as present.
  ProgramFolder folder("[devicelist]\nid1=HID\\VID_04D9&PID_FA5\n");
  TuiSTDCommand command;
  EXPECT_FALSE(command.IsHIDDeviceExist());
}

// --- events and the monitor machinery ------------------------------------------------------

TEST(STDCommandMonitorTest, WithoutInitDataTheStartTimerAndStartChangeNothing) {
  // There is no SetDeviceInitData here. The arrival, about 1500 ms after construction, arms the
  // start timer; when it fires nothing starts and the driver receives nothing. The QObject passed
  // to the handler is not the component itself.
  test::VirtualMouseProcess mouse;
  TuiSTDCommand command;
  int arrivals = 0;
  QObject* sender = nullptr;
  command.OnDeviceArrialEvent = [&](QObject& s) {
    ++arrivals;
    sender = &s;
  };
  // The inner component reports an arrival after 1500 ms, which arms the start timer.
  ASSERT_TRUE(PumpUntil([&] { return arrivals == 1; }));
  EXPECT_NE(sender, &command);
  EXPECT_TRUE(command.StartTimerPending());
  ASSERT_TRUE(PumpUntil([&] { return !command.StartTimerPending(); }));
  command.StartMonitorDevice();
  EXPECT_FALSE(command.MonitorActive());
  EXPECT_EQ(command.MonitorThreadCount(), 0);
  // Nothing was sent to the driver.
  EXPECT_EQ(mouse.Driver(), "cpi-unit none\ncurrent-cpi none\n");
}

// An owner may destroy the component from its arrival handler (the window closing on a
// device change); the handler itself, and what it holds, must live until it returns.
TEST(STDCommandMonitorTest, AnArrivalHandlerMayDestroyTheComponent) {
  // The handler deletes the component that calls it and then reads held. The test expects the
  // handler to finish with held intact, and its copy to be released afterwards, leaving use_count
  // at 1.
  auto* command = new TuiSTDCommand;
  auto held = std::make_shared<int>(7);
  bool finished = false;
  command->OnDeviceArrialEvent = [command, held, &finished](QObject&) {
    delete command;
    finished = *held == 7;
  };
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_EQ(held.use_count(), 1);
}

// StartMonitorDevice runs OnDataReceived on two threads other than the main one, so the handler
// locks before touching sizes.
TEST(STDCommandMonitorTest, StoredInitDataStartsTwoThreadsThatDeliverOffTheMainThread) {
  test::VirtualMouseProcess mouse;
  TuiSTDCommand command;
  std::mutex lock;
  std::vector<std::uint32_t> sizes;
  bool offMainThread = true;
  const auto mainThread = std::this_thread::get_id();
  command.OnDataReceived = [&](const void*, std::uint32_t size) {
    std::lock_guard guard(lock);
    sizes.push_back(size);
    if (std::this_thread::get_id() == mainThread) offMainThread = false;
  };
  // The stand-in answers the level request with its input: each read returns 2 bytes.
  const std::uint8_t init[2] = {7, 0};
  // The level request serves as both codes and the sizes are 2, so each read returns 2 bytes. The
  // fourth argument is the code the monitor reads with, which SilentDriver below relies on.
  command.SetDeviceInitData(init, 2, kSetCurrentCpi, kSetCurrentCpi, 2, 2);
  EXPECT_EQ(command.MonitorThreadCount(), 0);
  command.StartMonitorDevice();
  EXPECT_TRUE(command.MonitorActive());
  EXPECT_EQ(command.MonitorThreadCount(), 2);
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard guard(lock);
    return sizes.size() >= 10;
  }));
  command.StopMonitorDevice();
  EXPECT_FALSE(command.MonitorActive());
  EXPECT_EQ(command.MonitorThreadCount(), 0);
  std::lock_guard guard(lock);
  EXPECT_TRUE(offMainThread);
  EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end(), [](std::uint32_t s) { return s == 2; }));
}

// An exception from OnDataReceived ends only the thread that raised it. Each of the two threads
// calls once, the count is still 2 after 100 ms, and StopMonitorDevice still joins both.
TEST(STDCommandMonitorTest, AThrowingHandlerEndsItsThreadOnlyAndStopStillJoins) {
  test::VirtualMouseProcess mouse;
  TuiSTDCommand command;
  std::atomic<int> calls{0};
  command.OnDataReceived = [&](const void*, std::uint32_t) {
    ++calls;
    throw std::runtime_error("handler failed");
  };
  const std::uint8_t init[2] = {1, 0};
  command.SetDeviceInitData(init, 2, kSetCurrentCpi, kSetCurrentCpi, 2, 2);
  command.StartMonitorDevice();
  // Each thread delivers once and ends; the process goes on.
  ASSERT_TRUE(PumpUntil([&] { return calls == 2; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(calls, 2);
  command.StopMonitorDevice();
  EXPECT_EQ(command.MonitorThreadCount(), 0);
}

// Unplugging raises OnDeviceRemovalEvent, joins both monitor threads and arms the start timer. The
// timer then starts two threads again because the channel still opens; the 4 s wait covers its
// 1500 ms delay.
TEST(STDCommandMonitorTest, RemovalJoinsTheThreadsAndTheTimerStartsThemAgain) {
  test::VirtualMouseProcess mouse;
  platform::InstallDefaultHidBackends();
  TuiSTDCommand command;
  int removals = 0;
  command.OnDeviceRemovalEvent = [&](QObject&) { ++removals; };
  std::atomic<int> reads{0};
  command.OnDataReceived = [&](const void*, std::uint32_t) { ++reads; };
  const std::uint8_t init[2] = {2, 0};
  command.SetDeviceInitData(init, 2, kSetCurrentCpi, kSetCurrentCpi, 2, 2);
  command.StartMonitorDevice();
  ASSERT_TRUE(PumpUntil([&] { return reads > 0; }));

  mouse.Unplug();
  ASSERT_TRUE(PumpUntil([&] { return removals > 0; }));
  EXPECT_FALSE(command.MonitorActive());
  EXPECT_EQ(command.MonitorThreadCount(), 0);
  EXPECT_TRUE(command.StartTimerPending());
  // 1500 ms later the machinery starts again (the driver's device still opens).
  ASSERT_TRUE(PumpUntil([&] { return command.MonitorActive(); }, 4s));
  EXPECT_EQ(command.MonitorThreadCount(), 2);
}

// A driver of the test's own that never answers a read: the monitor's read stays pending.
class SilentDriver {
 public:
  // Listens on the channel path for name. Accept is made blocking so Serve waits there instead of
  // spinning, and the destructor wakes it with a connect.
  explicit SilentDriver(const std::string& name) {
    path_ = *platform::DriverChannelPath(name);
    listen_ = platform::vhid::ListenSeqPacket(path_);
    if (listen_ < 0) throw std::runtime_error("cannot listen");
    ::fcntl(listen_, F_SETFL, ::fcntl(listen_, F_GETFL) & ~O_NONBLOCK);  // this server blocks in accept
    thread_ = std::thread([this] { Serve(); });
  }
  // stopping_ is set before connecting, so the woken accept sees it and Serve returns. held_ is
  // closed only after the join, once Serve can no longer touch it.
  ~SilentDriver() {
    stopping_ = true;
    const int wake = platform::vhid::ConnectSeqPacket(path_);
    thread_.join();
    if (wake >= 0) ::close(wake);
    ::close(listen_);
    for (int fd : held_) ::close(fd);
    std::filesystem::remove(path_);
  }
  int PendingReads() const { return pending_; }

 private:
  // Requests shorter than 8 bytes are dropped. A kSetCpiUnit request is kept open with no reply,
  // leaving the caller's read waiting and counted in pending_. Any other request gets a zero reply
  // and is closed.
  void Serve() {
    for (;;) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0 || stopping_) {
        if (fd >= 0) ::close(fd);
        return;
      }
      std::vector<std::uint8_t> frame;
      if (platform::vhid::ReceiveFrame(fd, frame) < 8) {
        ::close(fd);
        continue;
      }
      if (platform::vhid::GetU32(frame) == kSetCpiUnit) {
        held_.push_back(fd);  // the read: no answer
        ++pending_;
        continue;
      }
      std::vector<std::uint8_t> reply;
      platform::vhid::PutU32(reply, 0);
      platform::vhid::SendFrame(fd, reply);
      ::close(fd);
    }
  }
  std::filesystem::path path_;
  int listen_ = -1;
  // held_ is used only by the server thread until the destructor joins it; pending_ and stopping_
  // are atomic because the test thread reads or writes them meanwhile.
  std::vector<int> held_;
  std::atomic<int> pending_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The monitor reads with kSetCpiUnit, so SilentDriver holds each read unanswered.
// StopMonitorDevice and destroying the component must both cancel that pending read, and the 3 s
// bound shows neither waited for a reply.
TEST(STDCommandMonitorTest, StopAndDestructionCancelAPendingRead) {
  SilentDriver driver("usbkvtd00001");
  auto command = std::make_unique<TuiSTDCommand>();
  const std::uint8_t init[4] = {1, 2, 3, 4};
  command->SetDeviceInitData(init, 4, kSetCurrentCpi, kSetCpiUnit, 4, 100000);
  command->StartMonitorDevice();
  ASSERT_TRUE(PumpUntil([&] { return driver.PendingReads() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  command->StopMonitorDevice();
  EXPECT_EQ(command->MonitorThreadCount(), 0);

  command->StartMonitorDevice();
  ASSERT_TRUE(PumpUntil([&] { return driver.PendingReads() == 2; }));
  command.reset();  // joins the threads; nothing is left running
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace quorv
