#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

#include "platform/hid_backends_setup.h"
#include "platform/hidraw_backend.h"
#include "tests/platform/hid_descriptor_fixtures.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct UsbPlace {
  int interfaceNumber = 0;
  int interfaces = 1;
  const char* product = "4d9/fa50/100";  // PRODUCT= of the USB interface: vendor/product/bcdDevice
};

// A sysfs and /dev tree as the kernel lays them out, in a temporary folder.
class FakeSysfs {
 public:
  FakeSysfs() : root_(home_.Root() / "fake") {
    fs::create_directories(Sys() / "class" / "hidraw");
    fs::create_directories(Dev());
  }
  fs::path Sys() const { return root_ / "sys"; }
  fs::path Dev() const { return root_ / "dev"; }

  void AddUsbNode(const std::string& node, const std::string& hidId, const std::vector<std::uint8_t>& descriptor,
                  const UsbPlace& usb) {
    const fs::path usbDevice = Sys() / "devices" / "pci0000:00" / "usb1" / ("1-" + node);
    const fs::path usbInterface = usbDevice / ("1-" + node + ":1." + std::to_string(usb.interfaceNumber));
    test::WriteFileBytes(usbDevice / "bNumInterfaces", " " + std::to_string(usb.interfaces) + "\n");
    test::WriteFileBytes(usbDevice / "bcdDevice", "0100\n");
    char number[8];
    std::snprintf(number, sizeof number, "%02x\n", usb.interfaceNumber);
    test::WriteFileBytes(usbInterface / "bInterfaceNumber", number);
    test::WriteFileBytes(usbInterface / "uevent", std::string("DEVTYPE=usb_interface\nPRODUCT=") + usb.product +
                                                      "\nTYPE=0/0/0\nINTERFACE=3/0/0\n");
    AddHidDevice(node, usbInterface / (hidId.substr(5) + ".0001"), hidId, descriptor);
  }

  void AddOtherNode(const std::string& node, const std::string& hidId, const std::vector<std::uint8_t>& descriptor) {
    AddHidDevice(node, Sys() / "devices" / "virtual" / "misc" / "uhid" / (node + "-dev"), hidId, descriptor);
  }

 private:
  void AddHidDevice(const std::string& node, const fs::path& hidDevice, const std::string& hidId,
                    const std::vector<std::uint8_t>& descriptor) {
    test::WriteFileBytes(hidDevice / "uevent", "DRIVER=hid-generic\nHID_ID=" + hidId + "\nHID_NAME=Test\n");
    test::WriteFileBytes(hidDevice / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
    const fs::path classNode = Sys() / "class" / "hidraw" / node;
    fs::create_directories(classNode);
    fs::create_directory_symlink(hidDevice, classNode / "device");
    test::WriteFileBytes(Dev() / node, "");
  }

  test::TestHome home_;
  fs::path root_;
};

const HidInterfaceInfo* FindInterface(const std::vector<HidInterfaceInfo>& all, const std::string& path) {
  for (const auto& info : all) {
    if (info.Path == path) return &info;
  }
  return nullptr;
}

TEST(HidrawBackend, EnumeratesCollectionsWithWindowsHardwareIds) {
  FakeSysfs sys;
  // The mouse: a keyboard interface 0 and the vendor interface 1 with two collections.
  sys.AddUsbNode("hidraw10", "0003:000004D9:0000FA50", test::DescriptorFixture("LEDKeyboard"), {0, 2});
  sys.AddUsbNode("hidraw2", "0003:000004D9:0000FA50", test::MouseVendorDescriptor(), {1, 2});
  // Its boot loader: one interface, one collection.
  sys.AddUsbNode("hidraw3", "0003:000004D9:0000B0D2", test::BootLoaderDescriptor(), {0, 1, "4d9/b0d2/201"});
  // A Bluetooth mouse: no USB interface, no known revision.
  sys.AddOtherNode("hidraw4", "0005:0000046D:0000B01A", test::DescriptorFixture("WheelMouse"));
  // A device whose descriptor does not parse is left out, as Windows would not start it.
  sys.AddUsbNode("hidraw5", "0003:00001234:00005678", Bytes({0x05, 0x01, 0xA1, 0x01}), {0, 1});

  HidrawBackend backend(sys.Sys(), sys.Dev());
  const auto all = backend.Enumerate();
  const std::string dev = sys.Dev().string();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].Path, dev + "/hidraw2#Col01");  // node number order, not name order
  EXPECT_EQ(all.back().Path, dev + "/hidraw10#Col01");

  const auto* vendor = FindInterface(all, dev + "/hidraw2#Col01");
  ASSERT_NE(vendor, nullptr);
  EXPECT_EQ(vendor->HardwareIds, (std::vector<std::string>{"HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01",
                                                           "HID\\VID_04D9&PID_FA50&MI_01&Col01",
                                                           "HID\\VID_04D9&UP:FFA0_U:0001", "HID_DEVICE_UP:FFA0_U:0001",
                                                           "HID_DEVICE"}));
  EXPECT_EQ(vendor->Caps.UsagePage, 0xFFA0);
  EXPECT_EQ(vendor->Caps.Usage, 1);
  EXPECT_EQ(vendor->Caps.InputReportByteLength, 8);
  EXPECT_EQ(vendor->Caps.OutputReportByteLength, 0);
  EXPECT_EQ(vendor->Caps.FeatureReportByteLength, 2048);
  const auto* consumer = FindInterface(all, dev + "/hidraw2#Col02");
  ASSERT_NE(consumer, nullptr);
  EXPECT_EQ(consumer->HardwareIds[1], "HID\\VID_04D9&PID_FA50&MI_01&Col02");

  const auto* keyboard = FindInterface(all, dev + "/hidraw10#Col01");
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->HardwareIds[0], "HID\\VID_04D9&PID_FA50&REV_0100&MI_00");  // one collection: no Col

  const auto* boot = FindInterface(all, dev + "/hidraw3#Col01");
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->HardwareIds, (std::vector<std::string>{"HID\\VID_04D9&PID_B0D2&REV_0201", "HID\\VID_04D9&PID_B0D2",
                                                         "HID\\VID_04D9&UP:FFA1_U:0001", "HID_DEVICE_UP:FFA1_U:0001",
                                                         "HID_DEVICE"}));

  const auto* bluetooth = FindInterface(all, dev + "/hidraw4#Col01");
  ASSERT_NE(bluetooth, nullptr);
  EXPECT_EQ(bluetooth->HardwareIds, (std::vector<std::string>{"HID\\VID_046D&PID_B01A", "HID\\VID_046D&UP:0001_U:0002",
                                                              "HID_DEVICE_UP:0001_U:0002", "HID_DEVICE"}));
  EXPECT_EQ(FindInterface(all, dev + "/hidraw5#Col01"), nullptr);
}

TEST(HidrawBackend, OpensOnlyItsOwnPresentInterfaces) {
  FakeSysfs sys;
  sys.AddUsbNode("hidraw0", "0003:000004D9:0000FA50", test::MouseVendorDescriptor(), {1, 2});
  HidrawBackend backend(sys.Sys(), sys.Dev());
  const std::string dev = sys.Dev().string();
  struct Case {
    std::string path;
    bool owns;
    WinError error;
  };
  const Case cases[] = {
      {dev + "/hidraw0#Col02", true, ERROR_SUCCESS},
      {dev + "/hidraw0#Col03", true, ERROR_DEVICE_NOT_CONNECTED},  // no third collection
      {dev + "/hidraw7#Col01", true, ERROR_DEVICE_NOT_CONNECTED},  // unplugged
      {"virtual:mouse#Col01", false, ERROR_DEVICE_NOT_CONNECTED},
      {dev + "/hidraw0", false, ERROR_DEVICE_NOT_CONNECTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(backend.Owns(c.path), c.owns);
    WinError error = 12345;
    const auto device = backend.Open(c.path, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(device != nullptr, c.error == ERROR_SUCCESS);
  }
  // The node disappears from /dev while sysfs still lists it.
  fs::remove(sys.Dev() / "hidraw0");
  WinError error = 0;
  EXPECT_EQ(backend.Open(dev + "/hidraw0#Col01", error), nullptr);
  EXPECT_EQ(error, ERROR_DEVICE_NOT_CONNECTED);
}

TEST(HidrawBackend, ErrnoBecomesWindowsCodes) {
  const std::pair<int, WinError> cases[] = {{ENODEV, ERROR_DEVICE_NOT_CONNECTED}, {ENOENT, ERROR_DEVICE_NOT_CONNECTED},
                                            {EIO, ERROR_DEVICE_NOT_CONNECTED},    {EACCES, ERROR_ACCESS_DENIED},
                                            {EPERM, ERROR_ACCESS_DENIED},         {EINVAL, ERROR_INVALID_PARAMETER}};
  for (const auto& [error, expected] : cases) EXPECT_EQ(HidrawError(error), expected) << error;
}

// A socket pair keeps report boundaries, as a hidraw node does: one read, one report.
struct NodeStandIn {
  int device = -1;  // handed to HidrawDevice
  int kernel = -1;  // the test plays the kernel on this end
  NodeStandIn() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
      device = fds[0];
      kernel = fds[1];
    }
  }
  ~NodeStandIn() {
    if (kernel >= 0) ::close(kernel);
  }
  void Send(const std::vector<std::uint8_t>& raw) const { ASSERT_EQ(::write(kernel, raw.data(), raw.size()), ssize_t(raw.size())); }
};

std::unique_ptr<HidrawDevice> DeviceOn(int fd, const std::vector<std::uint8_t>& descriptor, std::size_t index) {
  auto parsed = ParseHidReportDescriptor(descriptor);
  return std::make_unique<HidrawDevice>(fd, parsed.Collections.at(index), parsed.UsesReportIds);
}

TEST(HidrawDevice, ReadsOnlyItsOwnReportsPaddedAsWindowsDoes) {
  NodeStandIn node;
  auto vendorDevice = DeviceOn(node.device, test::MouseVendorDescriptor(), 0);
  HidrawDevice& vendor = *vendorDevice;
  node.Send({9, 0x34, 0x12});           // consumer report: another collection's
  node.Send({7, 1, 2, 3});              // short report 7: padded to 8
  node.Send({8, 1, 2, 3, 4, 5, 6, 7, 0xEE, 0xEE});  // longer than declared: cut to 8
  std::vector<std::uint8_t> report;
  ASSERT_EQ(vendor.ReadInput(report, -1), ERROR_SUCCESS);
  EXPECT_EQ(report, Bytes({7, 1, 2, 3, 0, 0, 0, 0}));
  ASSERT_EQ(vendor.ReadInput(report, -1), ERROR_SUCCESS);
  EXPECT_EQ(report, Bytes({8, 1, 2, 3, 4, 5, 6, 7}));

  NodeStandIn plain;
  auto mouseDevice = DeviceOn(plain.device, test::DescriptorFixture("WheelMouse"), 0);
  HidrawDevice& mouse = *mouseDevice;
  plain.Send({0x05, 0xFB, 0x01});  // no report ids: a 0 id goes in front
  ASSERT_EQ(mouse.ReadInput(report, -1), ERROR_SUCCESS);
  EXPECT_EQ(report, Bytes({0, 0x05, 0xFB, 0x01, 0}));
  EXPECT_EQ(mouse.ButtonUsages(report), (std::vector<std::uint16_t>{1, 3}));
}

TEST(HidrawDevice, StopAndRemovalEndABlockedRead) {
  const int stop = ::eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(stop, 0);
  {
    NodeStandIn node;
    auto device = DeviceOn(node.device, test::MouseVendorDescriptor(), 0);
    auto read = std::async(std::launch::async, [&] {
      std::vector<std::uint8_t> report;
      return device->ReadInput(report, stop);
    });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);  // blocked, no report
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(stop, &one, sizeof one), 8);
    EXPECT_EQ(read.get(), ERROR_OPERATION_ABORTED);
    node.Send({7, 1});  // a waiting report does not outrank the stop
    std::vector<std::uint8_t> report;
    EXPECT_EQ(device->ReadInput(report, stop), ERROR_OPERATION_ABORTED);
  }
  ::close(stop);
  {
    auto* node = new NodeStandIn;
    auto device = DeviceOn(node->device, test::MouseVendorDescriptor(), 0);
    auto read = std::async(std::launch::async, [&] {
      std::vector<std::uint8_t> report;
      return device->ReadInput(report, -1);
    });
    delete node;  // the kernel end goes away, as when the mouse is unplugged
    EXPECT_EQ(read.get(), ERROR_DEVICE_NOT_CONNECTED);
  }
}

TEST(HidrawDevice, TransfersOnlyReportIdsOfItsCollection) {
  NodeStandIn node;
  auto consumerDevice = DeviceOn(node.device, test::MouseVendorDescriptor(), 1);
  auto vendorDevice = DeviceOn(::dup(node.device), test::MouseVendorDescriptor(), 0);
  HidrawDevice& consumer = *consumerDevice;
  HidrawDevice& vendor = *vendorDevice;
  // Report 2 is the vendor collection's: the consumer collection must not send it.
  std::vector<std::uint8_t> feature(16, 0);
  feature[0] = 2;
  EXPECT_EQ(consumer.SetFeature(feature), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(consumer.GetFeature(feature), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(vendor.WriteOutput(Bytes({7, 1})), ERROR_INVALID_PARAMETER);  // no output reports at all
  // On a node that is no hidraw node the ioctl itself fails, and the failure comes back.
  EXPECT_NE(vendor.SetFeature(feature), ERROR_SUCCESS);
}

TEST(HidrawBackend, KernelEventsBecomeOneChangePerCollection) {
  FakeSysfs sys;
  sys.AddUsbNode("hidraw2", "0003:000004D9:0000FA50", test::MouseVendorDescriptor(), {1, 2});
  HidrawChangeTranslator translator(HidrawBackend(sys.Sys(), sys.Dev()));
  const std::string dev = sys.Dev().string();
  auto translate = [&](const std::string& action, const std::string& node) {
    std::vector<HidChange> changes;
    translator.Translate(action, node, changes);
    std::vector<std::string> seen;
    for (const auto& c : changes) seen.push_back((c.kind == HidChange::Arrival ? "+" : "-") + c.Path);
    return seen;
  };
  using Seen = std::vector<std::string>;

  // A node present from the start: its removal names both collections although sysfs no
  // longer tells them.
  fs::remove_all(sys.Sys() / "class" / "hidraw" / "hidraw2");
  EXPECT_EQ(translate("remove", "hidraw2"), (Seen{"-" + dev + "/hidraw2#Col01", "-" + dev + "/hidraw2#Col02"}));
  EXPECT_EQ(translate("remove", "hidraw2"), Seen{"-"}) << "a second removal knows nothing more";

  // A node plugged in later.
  sys.AddUsbNode("hidraw7", "0003:000004D9:0000B0D2", test::BootLoaderDescriptor(), {0, 1, "4d9/b0d2/201"});
  EXPECT_EQ(translate("add", "hidraw7"), Seen{"+" + dev + "/hidraw7#Col01"});
  EXPECT_EQ(translate("change", "hidraw7"), Seen{});
  EXPECT_EQ(translate("bind", "hidraw7"), Seen{});
  fs::remove_all(sys.Sys() / "class" / "hidraw" / "hidraw7");
  EXPECT_EQ(translate("remove", "hidraw7"), Seen{"-" + dev + "/hidraw7#Col01"});

  // A node whose collections cannot be read (gone again, or never known) still tells
  // that something arrived or left.
  EXPECT_EQ(translate("add", "hidraw9"), Seen{"+"});
  EXPECT_EQ(translate("remove", "hidraw9"), Seen{"-"});
}

TEST(HidrawBackend, ChangeMonitorOpensOrReportsUnavailable) {
  FakeSysfs sys;
  HidrawBackend backend(sys.Sys(), sys.Dev());
  // Containers may refuse the udev netlink socket; then there is simply no monitor.
  if (auto monitor = backend.CreateChangeMonitor()) {
    EXPECT_GE(monitor->Fd(), 0);
    EXPECT_TRUE(monitor->Drain().empty());
  }
}

TEST(HidrawBackend, ProgramsEnumerateHidrawBesideTheVirtualMouse) {
  // Built, not installed: the process-wide set stays the test run's, without hardware.
  const auto changeMonitors = [](const std::vector<std::shared_ptr<HidBackend>>& backends) {
    std::size_t n = 0;
    for (const auto& backend : backends) n += backend->CreateChangeMonitor() != nullptr;
    return n;
  };
  const auto inTests = CreateDefaultHidBackends();
  ASSERT_EQ(inTests.size(), 1u);
  EXPECT_FALSE(std::dynamic_pointer_cast<HidrawBackend>(inTests[0])) << "test runs never reach a real mouse";

  test::ScopedEnvironment asAProgram(kVirtualHidOnlyVariable, nullptr);  // as a program runs
  const bool udev = HidrawBackend().CreateChangeMonitor() != nullptr;
  const auto inPrograms = CreateDefaultHidBackends();
  ASSERT_EQ(inPrograms.size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<HidrawBackend>(inPrograms[1]));
  EXPECT_EQ(changeMonitors(inPrograms), udev ? 2u : 1u);
}

}  // namespace
}  // namespace quorv::platform
