// The hidraw backend learns each node from sysfs: the HID device's uevent (HID_ID) and
// report descriptor, and the USB interface's and device's files above it. A device (or a
// driver) decides what they hold. Whatever they hold, a node gives collections with their
// own paths and hardware ids, or none, and the backend owns every path it gave.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/hidraw_backend.h"
#include "tests/fuzz/fuzz_fields.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

namespace fs = std::filesystem;

struct TTree {
  fs::path sys = quorv::fuzz::Sandbox() / "sys";
  fs::path dev = quorv::fuzz::Sandbox() / "dev";
  fs::path usbDevice = sys / "devices" / "pci0000:00" / "usb1" / "1-1";
  fs::path usbInterface = usbDevice / "1-1:1.0";
  fs::path hidDevice = usbInterface / "0003:04D9:B0D2.0001";

  TTree() {
    fs::create_directories(hidDevice);
    fs::create_directories(sys / "class" / "hidraw" / "hidraw0");
    fs::create_directory_symlink(hidDevice, sys / "class" / "hidraw" / "hidraw0" / "device");
    quorv::fuzz::WriteInput(dev / "hidraw0", {});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TTree tree;
  quorv::fuzz::TFields fields(data, size);
  quorv::fuzz::WriteInput(tree.hidDevice / "uevent", fields.Next());
  quorv::fuzz::WriteInput(tree.hidDevice / "report_descriptor", fields.Next());
  quorv::fuzz::WriteInput(tree.usbInterface / "bInterfaceNumber", fields.Next());
  quorv::fuzz::WriteInput(tree.usbInterface / "uevent", fields.Next());
  quorv::fuzz::WriteInput(tree.usbDevice / "bNumInterfaces", fields.Next());
  quorv::fuzz::WriteInput(tree.usbDevice / "bcdDevice", fields.Next());

  const quorv::platform::HidrawBackend backend(tree.sys, tree.dev);
  quorv::platform::HidrawNodeInfo node;
  (void)backend.ReadNode("hidraw0", node);
  for (const auto& info : backend.NodeInterfaces("hidraw0")) {
    if (!backend.Owns(info.Path) || info.HardwareIds.empty()) std::abort();
    for (const auto& id : info.HardwareIds) {
      if (id.empty()) std::abort();
    }
  }
  return 0;
}
