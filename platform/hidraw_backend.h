#pragma once
// The Linux HID backend: the kernel's hidraw nodes, presented as Windows presents HID
// device interfaces. Each node is split into one interface per top-level collection of its
// report descriptor, with Windows-form hardware ids, so the include lists of "config.ini"
// and the boot loader's "hid\vid_04d9&pid_b0d2" match exactly as they do on Windows.
// Interface paths are "<dev root>/hidrawN#ColNN".
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/hid_backend.h"
#include "platform/hid_report_descriptor.h"

namespace quorv::platform {

// What sysfs tells about one hidraw node.
struct HidrawNodeInfo {
  std::string Name;        // "hidraw3"
  std::uint16_t Bus = 0;   // 3 USB, 5 Bluetooth, ...
  std::uint16_t Vendor = 0;
  std::uint16_t Product = 0;
  int Version = -1;        // bcdDevice of a USB device; -1 when sysfs does not tell it
  int InterfaceNumber = -1;  // USB interface number; -1 for other buses
  bool Composite = false;    // the USB device has more than one interface
  std::vector<std::uint8_t> ReportDescriptor;
};

// Hardware ids of collection `index` (0-based) of `count`, most specific first, as Windows
// builds them: HID\VID_xxxx&PID_xxxx&REV_xxxx[&MI_nn][&Colnn], the same without REV,
// HID\VID_xxxx&UP:pppp_U:uuuu, HID_DEVICE_UP:pppp_U:uuuu, HID_DEVICE.
std::vector<std::string> HidrawHardwareIds(const HidrawNodeInfo& node, const HidTopLevelCollection& collection,
                                           std::size_t index, std::size_t count);

// errno of a hidraw call to the Windows code a caller expects: a device that went away
// (ENODEV, ENOENT, EIO, ...) is ERROR_DEVICE_NOT_CONNECTED, no permission ERROR_ACCESS_DENIED.
WinError HidrawError(int error);

// One opened collection of a hidraw node. Takes any file descriptor, so tests can put a
// socket pair where the node would be.
class HidrawDevice : public HidDevice {
 public:
  HidrawDevice(int fd, HidTopLevelCollection collection, bool usesReportIds);
  ~HidrawDevice() override;
  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  WinError SetFeature(std::span<const std::uint8_t> report) override;
  WinError GetFeature(std::span<std::uint8_t> report) override;
  WinError WriteOutput(std::span<const std::uint8_t> report) override;
  WinError ReadInput(std::vector<std::uint8_t>& report, int stopFd) override;
  std::size_t MaxButtonUsages() const override;
  std::vector<std::uint16_t> ButtonUsages(std::span<const std::uint8_t> report) const override;

  // What a raw read of the node becomes for this collection: false when the report belongs
  // to another collection; else `report` is the report id first (0 when the device has no
  // ids) padded with zeros or cut to the collection's input length.
  bool ShapeInput(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& report) const;

 private:
  // The report id must belong to this collection, as on Windows, so a report never goes
  // to another collection of the same node.
  bool Owns(HidReportKind kind, std::span<const std::uint8_t> report) const;

  int fd_;
  HidTopLevelCollection collection_;
  bool usesReportIds_;
  std::uint16_t inputLength_;
  std::vector<std::uint8_t> raw_;  // one read of the node, allocated once
};

class HidrawBackend : public HidBackend {
 public:
  explicit HidrawBackend(std::filesystem::path sysfsRoot = "/sys", std::filesystem::path devRoot = "/dev");

  std::vector<HidInterfaceInfo> Enumerate() override;
  bool Owns(const std::string& path) const override;
  std::unique_ptr<HidDevice> Open(const std::string& path, WinError& error) override;
  std::unique_ptr<HidChangeMonitor> CreateChangeMonitor() override;

  // The node's facts from sysfs; false when the node is gone or its files cannot be read.
  bool ReadNode(const std::string& name, HidrawNodeInfo& node) const;
  // "hidrawN" names present under <sysfs>/class/hidraw, in number order.
  std::vector<std::string> NodeNames() const;
  // The interfaces of one node (empty when the node is gone or its descriptor is malformed).
  std::vector<HidInterfaceInfo> NodeInterfaces(const std::string& name) const;

 private:
  std::string InterfacePath(const std::string& node, std::size_t index) const;
  // Splits "<dev>/hidrawN#ColNN" into node name and 0-based collection index.
  bool SplitPath(const std::string& path, std::string& node, std::size_t& index) const;

  std::filesystem::path sysfsRoot_;
  std::filesystem::path devRoot_;
};

// Turns the kernel's hidraw events ("add", "remove" of a node such as "hidraw3") into one
// change per collection, as Windows reports them. The nodes present when it is made, and
// every node added, are remembered, since a removed node leaves nothing to read in sysfs;
// a node it cannot tell the collections of gives one change without a path. Other actions
// ("change", "bind"...) give nothing.
class HidrawChangeTranslator {
 public:
  explicit HidrawChangeTranslator(HidrawBackend backend);
  void Translate(const std::string& action, const std::string& name, std::vector<HidChange>& changes);

 private:
  const std::vector<std::string>& Remember(const std::string& name);

  HidrawBackend backend_;
  std::map<std::string, std::vector<std::string>> known_;
};

// The hidraw backend on the real /sys and /dev.
std::shared_ptr<HidBackend> CreateHidrawBackend();

}  // namespace quorv::platform
