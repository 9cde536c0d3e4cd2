/*
 * Presents the kernel's hidraw nodes as HID device interfaces, one for each top-level collection
 * of a node's report descriptor. HidrawBackend reads each node's facts from sysfs (HID_ID, report
 * descriptor and, for USB, the interface and device above it), parses the descriptor, and builds
 * paths of the form "<dev>/hidrawN#ColNN" with matching hardware ids. Open splits such a path back
 * into node and collection, reads and parses the node again, and wraps the opened device node in a
 * HidrawDevice. A HidrawDevice accepts or keeps only reports whose id belongs to its collection.
 * The change monitor feeds udev "hidraw" events to a HidrawChangeTranslator, which keeps each
 * node's collection paths so that removals can still be reported per collection.
 */
#include "platform/hidraw_backend.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace quorv::platform {
namespace {

// Bus number from the first field of HID_ID; only nodes on this bus get ReadUsbFacts.
constexpr std::uint16_t kBusUsb = 0x03;
// The kernel never hands out a hidraw report larger than this.
constexpr std::size_t kMaxRawReport = 16384;

// sysfs files report a page as their size whatever they hold, so read until the end. Not
// the checked read of the programs' own files: these are the kernel's attribute files, made
// by it under /sys, each at most a page long, never a pipe or a link someone put there.
bool ReadSysfsFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eofbit, which is expected here, so only a bad stream counts as
  // failure.
  return !in.bad();
}

// Returns a copy with ASCII space, tab, CR and LF removed from both ends, so "0003\n" from sysfs
// becomes "0003".
std::string Trim(std::string text) {
  const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  while (!text.empty() && isSpace(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  return text.substr(start);
}

// The value of KEY= in a uevent file, or empty.
std::string UeventValue(const std::string& uevent, const std::string& key) {
  std::size_t pos = 0;
  while (pos < uevent.size()) {
    std::size_t end = uevent.find('\n', pos);
    if (end == std::string::npos) end = uevent.size();
    const std::string line = uevent.substr(pos, end - pos);
    // The key must be followed directly by '=', so key "HID_ID" does not match a line such as
    // "HID_IDX=1". The size test keeps line[key.size()] in range. "KEY=" matches and gives an
    // empty value, and the first matching line wins.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
      return line.substr(key.size() + 1);
    }
    // On a last line with no newline, end is the size, so pos goes past it and the loop ends.
    pos = end + 1;
  }
  return {};
}

bool ParseNumber(const std::string& text, int base, unsigned long& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  // The whole trimmed text must parse: no sign, no "0x" prefix, no trailing characters. A value
  // too large for unsigned long fails with result_out_of_range.
  const auto [ptr, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value, base);
  return ec == std::errc() && ptr == trimmed.data() + trimmed.size();
}

// HID_ID=0003:000004D9:0000FA50 (bus, vendor, product in hex).
bool ParseHidId(const std::string& text, HidrawNodeInfo& node) {
  // Splits at the first two colons, and the third field runs to the end. For
  // "0003:000004D9:0000FA50" this gives bus 3, vendor 0x4D9 and product 0xFA50. A third colon
  // makes the last field unparsable.
  unsigned long parts[3];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(':', start) : text.size();
    if (end == std::string::npos) return false;
    if (!ParseNumber(text.substr(start, end - start), 16, parts[i]) || parts[i] > 0xFFFFFFFF) return false;
    start = end + 1;
  }
  // The casts keep the low 16 bits of each field.
  node.Bus = static_cast<std::uint16_t>(parts[0]);
  node.Vendor = static_cast<std::uint16_t>(parts[1]);
  node.Product = static_cast<std::uint16_t>(parts[2]);
  return true;
}

// PRODUCT=4d9/fa50/100 of a USB uevent: vendor, product and bcdDevice in hex.
int VersionFromProduct(const std::string& product) {
  // Takes the field after the last '/': "4d9/fa50/100" gives hex 100, which is 256. A missing
  // PRODUCT key gives an empty string, so rfind fails and the result is -1.
  const std::size_t last = product.rfind('/');
  unsigned long version = 0;
  if (last == std::string::npos || !ParseNumber(product.substr(last + 1), 16, version) || version > 0xFFFF) return -1;
  return static_cast<int>(version);
}

// The USB facts that Windows puts into hardware ids live on the USB interface above the
// HID device and on the USB device above that.
void ReadUsbFacts(const std::filesystem::path& hidDevice, HidrawNodeInfo& node) {
  // hidDevice is a canonical sysfs path, so each parent_path climbs one level of the real device
  // tree: HID device, then USB interface, then USB device.
  const auto usbInterface = hidDevice.parent_path();
  const auto usbDevice = usbInterface.parent_path();
  std::string text;
  unsigned long value = 0;
  // sysfs gives bInterfaceNumber in hex and bNumInterfaces in decimal, so they are parsed with
  // different bases.
  if (ReadSysfsFile(usbInterface / "bInterfaceNumber", text) && ParseNumber(text, 16, value) && value <= 0xFF) {
    node.InterfaceNumber = static_cast<int>(value);
  }
  if (ReadSysfsFile(usbDevice / "bNumInterfaces", text) && ParseNumber(text, 10, value)) {
    node.Composite = value > 1;
  }
  if (ReadSysfsFile(usbInterface / "uevent", text)) node.Version = VersionFromProduct(UeventValue(text, "PRODUCT"));
  // bcdDevice is consulted only when the interface's uevent gave no usable PRODUCT version.
  if (node.Version < 0 && ReadSysfsFile(usbDevice / "bcdDevice", text) && ParseNumber(text, 16, value) &&
      value <= 0xFFFF) {
    node.Version = static_cast<int>(value);
  }
}

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  // Gives uppercase hex, zero-padded to at least `digits`: Hex(0x4D9, 4) is "04D9". Larger values
  // are not cut, so Hex(0x12345, 4) is "12345".
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

bool NodeNumber(const std::string& name, unsigned long& number) {
  constexpr std::string_view prefix = "hidraw";
  // Needs "hidraw" followed by at least one character, parsed as decimal: "hidraw12" gives 12,
  // "hidraw" alone fails.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return ParseNumber(name.substr(prefix.size()), 10, number);
}

// Owns one reference each to the udev context and the monitor, and releases both on destruction.
// Copying is not meant for this type.
class UdevHidrawMonitor : public HidChangeMonitor {
 public:
  UdevHidrawMonitor(udev* context, udev_monitor* monitor, HidrawBackend backend)
      : udev_(context), monitor_(monitor), translator_(std::move(backend)) {}
  ~UdevHidrawMonitor() override {
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }

  // The caller polls this descriptor and calls Drain when it is readable.
  int Fd() const override { return udev_monitor_get_fd(monitor_); }

  std::vector<HidChange> Drain() override {
    std::vector<HidChange> changes;
    // Reads events until the monitor returns none, dropping each device reference after use.
    // Events without an action or a sysname are skipped.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
      const char* action = udev_device_get_action(device);
      const char* sysname = udev_device_get_sysname(device);
      if (action && sysname) translator_.Translate(action, sysname, changes);
      udev_device_unref(device);
    }
    return changes;
  }

 private:
  udev* udev_;
  udev_monitor* monitor_;
  // Holds its own copy of the backend, with the node snapshot taken when the translator was
  // constructed.
  HidrawChangeTranslator translator_;
};

}  // namespace

HidrawChangeTranslator::HidrawChangeTranslator(HidrawBackend backend) : backend_(std::move(backend)) {
  // Removal leaves nothing in sysfs to read, so remember which interfaces each node had.
  for (const auto& name : backend_.NodeNames()) Remember(name);
}

// Windows raises one arrival or removal per collection of a device, so do we.
void HidrawChangeTranslator::Translate(const std::string& action, const std::string& name,
                                       std::vector<HidChange>& changes) {
  // An "add" re-reads the node and replaces anything remembered under its name. A node whose
  // collections cannot be read still gives one arrival, without a path. For a node with two
  // collections, this gives arrivals for "...hidraw3#Col01" and "...hidraw3#Col02".
  if (action == "add") {
    const auto& paths = Remember(name);
    if (paths.empty()) changes.push_back({HidChange::Arrival, {}});
    for (const auto& path : paths) changes.push_back({HidChange::Arrival, path});
  } else if (action == "remove") {
    // A node never seen, or remembered with no collections, gives a single removal without a path.
    // The entry is then dropped so a later "add" starts fresh. Any other action adds nothing.
    const auto found = known_.find(name);
    if (found == known_.end() || found->second.empty()) {
      changes.push_back({HidChange::Removal, {}});
    } else {
      for (const auto& path : found->second) changes.push_back({HidChange::Removal, path});
    }
    if (found != known_.end()) known_.erase(found);
  }
}

const std::vector<std::string>& HidrawChangeTranslator::Remember(const std::string& name) {
  // operator[] creates the entry even when the node yields no interfaces, so a later removal finds
  // it with an empty list. The returned reference stays valid until the entry is erased, because
  // std::map does not move its elements.
  auto& paths = known_[name];
  paths.clear();
  for (const auto& info : backend_.NodeInterfaces(name)) paths.push_back(info.Path);
  return paths;
}

std::vector<std::string> HidrawHardwareIds(const HidrawNodeInfo& node, const HidTopLevelCollection& collection,
                                           std::size_t index, std::size_t count) {
  // Example: vendor 0x4D9, product 0xFA50, composite, interface 1, version 0x100, collection 0 of
  // 2 with usage page 1 and usage 2. This gives "HID\VID_04D9&PID_FA50&REV_0100&MI_01&Col01", the
  // same without REV, "HID\VID_04D9&UP:0001_U:0002", "HID_DEVICE_UP:0001_U:0002" and "HID_DEVICE".
  const std::string device = "HID\\VID_" + Hex(node.Vendor, 4) + "&PID_" + Hex(node.Product, 4);
  std::string suffix;
  // Windows names the interface only on a composite device and the collection only when
  // the interface has several.
  if (node.Composite && node.InterfaceNumber >= 0) suffix += "&MI_" + Hex(static_cast<unsigned>(node.InterfaceNumber), 2);
  if (count > 1) {
    char col[16];
    std::snprintf(col, sizeof col, "&Col%02zu", index + 1);
    suffix += col;
  }
  const std::string usage = "UP:" + Hex(collection.UsagePage, 4) + "_U:" + Hex(collection.Usage, 4);
  std::vector<std::string> ids;
  // The REV form is left out when the version is unknown, so the list has four entries instead of
  // five.
  if (node.Version >= 0) ids.push_back(device + "&REV_" + Hex(static_cast<unsigned>(node.Version), 4) + suffix);
  ids.push_back(device + suffix);
  ids.push_back("HID\\VID_" + Hex(node.Vendor, 4) + "&" + usage);
  ids.push_back("HID_DEVICE_" + usage);
  ids.push_back("HID_DEVICE");
  return ids;
}

WinError HidrawError(int error) {
  // These errno values map to a device that is gone. Every other code goes through
  // WinErrorFromErrno.
  switch (error) {
    case ENODEV:
    case ENOENT:
    case ENXIO:
    case EIO:
    case ESHUTDOWN:
    case EPIPE: return ERROR_DEVICE_NOT_CONNECTED;
    default: return WinErrorFromErrno(error);
  }
}

// ---- HidrawDevice ----

HidrawDevice::HidrawDevice(int fd, HidTopLevelCollection collection, bool usesReportIds)
    : fd_(fd),
      collection_(std::move(collection)),
      usesReportIds_(usesReportIds),
      inputLength_(collection_.ReportByteLength(HidReportKind::Input)),
      raw_(kMaxRawReport) {}

// The device owns the descriptor it was given and closes it exactly once, since copying is
// deleted.
HidrawDevice::~HidrawDevice() {
  if (fd_ >= 0) ::close(fd_);
}

bool HidrawDevice::Owns(HidReportKind kind, std::span<const std::uint8_t> report) const {
  // The first byte of the report is taken as the report id. An empty report is rejected.
  return !report.empty() && collection_.HasReport(kind, report[0]);
}

WinError HidrawDevice::SetFeature(std::span<const std::uint8_t> report) {
  if (!Owns(HidReportKind::Feature, report)) return ERROR_INVALID_PARAMETER;
  std::vector<std::uint8_t> buffer(report.begin(), report.end());  // the ioctl takes a writable buffer
  // The buffer length is encoded into the request number, so the kernel sends exactly the bytes
  // passed, id byte included.
  if (::ioctl(fd_, HIDIOCSFEATURE(buffer.size()), buffer.data()) < 0) return HidrawError(errno);
  return ERROR_SUCCESS;
}

WinError HidrawDevice::GetFeature(std::span<std::uint8_t> report) {
  if (!Owns(HidReportKind::Feature, report)) return ERROR_INVALID_PARAMETER;
  // The ioctl returns the number of bytes it filled, starting with the id byte already in
  // report[0].
  const int got = ::ioctl(fd_, HIDIOCGFEATURE(report.size()), report.data());
  if (got < 0) return HidrawError(errno);
  // A device may answer with fewer bytes than asked; the rest must not keep stale data.
  if (static_cast<std::size_t>(got) < report.size()) std::fill(report.begin() + got, report.end(), 0);
  return ERROR_SUCCESS;
}

WinError HidrawDevice::WriteOutput(std::span<const std::uint8_t> report) {
  if (!Owns(HidReportKind::Output, report)) return ERROR_INVALID_PARAMETER;
  const ssize_t written = ::write(fd_, report.data(), report.size());
  if (written < 0) return HidrawError(errno);
  // A partial write counts as a failure, not as success.
  return static_cast<std::size_t>(written) == report.size() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

bool HidrawDevice::ShapeInput(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& report) const {
  // An input length of 0 means the collection has no input report, so nothing can belong to it.
  if (raw.empty() || inputLength_ == 0) return false;
  report.clear();
  if (usesReportIds_) {
    if (!collection_.HasReport(HidReportKind::Input, raw[0])) return false;
  } else {
    if (!collection_.HasReport(HidReportKind::Input, 0)) return false;
    report.push_back(0);  // Windows puts a 0 report id in front when the device sends none
  }
  report.insert(report.end(), raw.begin(), raw.end());
  // Pads or cuts the result. Without ids and an input length of 5, raw {a,b,c} becomes
  // {0,a,b,c,0}. With ids and a length of 8, {2,x,y} becomes {2,x,y,0,0,0,0,0}.
  report.resize(inputLength_, 0);
  return true;
}

WinError HidrawDevice::ReadInput(std::vector<std::uint8_t>& report, int stopFd) {
  for (;;) {
    // A negative stopFd means the call waits on the device alone; poll then watches one entry and
    // the timeout is -1, so it never times out.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (::poll(fds, stopFd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return HidrawError(errno);
    }
    // The stop descriptor is checked first, so a stop request wins even when a report is waiting.
    if (stopFd >= 0 && fds[1].revents != 0) return ERROR_OPERATION_ABORTED;
    if (fds[0].revents & POLLNVAL) return ERROR_INVALID_HANDLE;
    if (fds[0].revents & POLLIN) {
      // Each read returns one report; raw_ is kMaxRawReport long, so any report fits in a single
      // read.
      const ssize_t got = ::read(fd_, raw_.data(), raw_.size());
      if (got < 0) {
        // The descriptor is non-blocking. EAGAIN means the report was already taken, so the call
        // goes back to waiting.
        if (errno == EAGAIN || errno == EINTR) continue;
        return HidrawError(errno);
      }
      if (got == 0) return ERROR_DEVICE_NOT_CONNECTED;
      if (ShapeInput(std::span(raw_.data(), static_cast<std::size_t>(got)), report)) return ERROR_SUCCESS;
      continue;  // a report of another collection of this node
    }
    // Hang-up and error are checked only after POLLIN, so reports still queued are delivered
    // before the disconnect is reported.
    if (fds[0].revents & (POLLHUP | POLLERR)) return ERROR_DEVICE_NOT_CONNECTED;
  }
}

std::size_t HidrawDevice::MaxButtonUsages() const { return collection_.MaxButtonUsages(); }

std::vector<std::uint16_t> HidrawDevice::ButtonUsages(std::span<const std::uint8_t> report) const {
  return collection_.ButtonUsages(report);
}

// ---- HidrawBackend ----

HidrawBackend::HidrawBackend(std::filesystem::path sysfsRoot, std::filesystem::path devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {}

std::vector<std::string> HidrawBackend::NodeNames() const {
  std::vector<std::pair<unsigned long, std::string>> found;
  std::error_code error;
  // The error_code form makes a missing or unreadable directory yield no entries, and so an empty
  // list, instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(sysfsRoot_ / "class" / "hidraw", error)) {
    const std::string name = entry.path().filename().string();
    unsigned long number = 0;
    if (NodeNumber(name, number)) found.emplace_back(number, name);
  }
  // Sorting by (number, name) puts hidraw9 before hidraw10, unlike a plain text sort. Entries not
  // named hidrawN were skipped above.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [number, name] : found) names.push_back(std::move(name));
  return names;
}

bool HidrawBackend::ReadNode(const std::string& name, HidrawNodeInfo& node) const {
  std::error_code error;
  // canonical resolves the "device" link to the real sysfs path, so ReadUsbFacts can climb from it
  // to the USB interface and the USB device.
  const auto hidDevice = std::filesystem::canonical(sysfsRoot_ / "class" / "hidraw" / name / "device", error);
  if (error) return false;
  std::string uevent, descriptor;
  // Fails when HID_ID is missing or malformed, or when the descriptor cannot be read.
  if (!ReadSysfsFile(hidDevice / "uevent", uevent) || !ParseHidId(UeventValue(uevent, "HID_ID"), node)) return false;
  if (!ReadSysfsFile(hidDevice / "report_descriptor", descriptor)) return false;
  node.Name = name;
  node.ReportDescriptor.assign(descriptor.begin(), descriptor.end());
  if (node.Bus == kBusUsb) ReadUsbFacts(hidDevice, node);
  return true;
}

std::string HidrawBackend::InterfacePath(const std::string& node, std::size_t index) const {
  char col[16];
  // The collection number is 1-based and two digits wide: index 0 of "hidraw3" under "/dev" gives
  // "/dev/hidraw3#Col01". SplitPath reverses this.
  std::snprintf(col, sizeof col, "#Col%02zu", index + 1);
  return (devRoot_ / node).string() + col;
}

bool HidrawBackend::SplitPath(const std::string& path, std::string& node, std::size_t& index) const {
  const std::string prefix = devRoot_.string() + "/";
  const std::size_t hash = path.rfind("#Col");
  // The path must start with "<dev root>/" and contain "#Col"; the last "#Col" is the one used.
  if (hash == std::string::npos || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  node = path.substr(prefix.size(), hash - prefix.size());
  unsigned long number = 0, column = 0;
  // The 4 skips "#Col". Example: "/dev/hidraw3#Col02" gives node "hidraw3" and index 1. Col00 and
  // node names that are not hidrawN are rejected.
  if (!NodeNumber(node, number) || !ParseNumber(path.substr(hash + 4), 10, column) || column == 0) return false;
  index = column - 1;
  return true;
}

std::vector<HidInterfaceInfo> HidrawBackend::NodeInterfaces(const std::string& name) const {
  std::vector<HidInterfaceInfo> interfaces;
  HidrawNodeInfo node;
  // The descriptor is parsed again on every call, so the result reflects the node as it is now.
  if (!ReadNode(name, node)) return interfaces;
  HidReportDescriptor descriptor;
  try {
    descriptor = ParseHidReportDescriptor(node.ReportDescriptor);
  } catch (const HidDescriptorError&) {
    return interfaces;  // a device we cannot understand is one Windows would not start either
  }
  const std::size_t count = descriptor.Collections.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& collection = descriptor.Collections[i];
    HidInterfaceInfo info;
    info.Path = InterfacePath(name, i);
    info.HardwareIds = HidrawHardwareIds(node, collection, i, count);
    info.Caps.UsagePage = collection.UsagePage;
    info.Caps.Usage = collection.Usage;
    info.Caps.InputReportByteLength = collection.ReportByteLength(HidReportKind::Input);
    info.Caps.OutputReportByteLength = collection.ReportByteLength(HidReportKind::Output);
    info.Caps.FeatureReportByteLength = collection.ReportByteLength(HidReportKind::Feature);
    interfaces.push_back(std::move(info));
  }
  return interfaces;
}

std::vector<HidInterfaceInfo> HidrawBackend::Enumerate() {
  std::vector<HidInterfaceInfo> all;
  // The result is ordered by node number, then by collection order within each node.
  for (const auto& name : NodeNames()) {
    auto found = NodeInterfaces(name);
    all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return all;
}

bool HidrawBackend::Owns(const std::string& path) const {
  std::string node;
  std::size_t index = 0;
  // Only the form of the path is checked; the node may no longer exist.
  return SplitPath(path, node, index);
}

std::unique_ptr<HidDevice> HidrawBackend::Open(const std::string& path, WinError& error) {
  std::string name;
  std::size_t index = 0;
  HidrawNodeInfo node;
  // The node is read and parsed again at open time. Every check runs before open, so no descriptor
  // is left open on a failure path.
  if (!SplitPath(path, name, index) || !ReadNode(name, node)) {
    error = ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  HidReportDescriptor descriptor;
  try {
    descriptor = ParseHidReportDescriptor(node.ReportDescriptor);
  } catch (const HidDescriptorError&) {
    error = ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  // A collection index past the end of the current descriptor is treated like a device that is
  // gone.
  if (index >= descriptor.Collections.size()) {
    error = ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  // The device node itself, not a file with contents: opened without waiting, read by
  // reports.
  const int fd = ::open((devRoot_ / name).c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // EACCES here means the udev rule that gives the user the mouse is not installed.
    error = HidrawError(errno);
    return nullptr;
  }
  error = ERROR_SUCCESS;
  // Ownership of fd passes to the HidrawDevice, which closes it.
  return std::make_unique<HidrawDevice>(fd, std::move(descriptor.Collections[index]), descriptor.UsesReportIds);
}

std::unique_ptr<HidChangeMonitor> HidrawBackend::CreateChangeMonitor() {
  udev* context = udev_new();
  if (!context) return nullptr;
  // The "udev" source reports a node only after udev has applied its rules, so the
  // permissions of our rule file are in place when the arrival is seen.
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  // Matches only the hidraw subsystem, with any device type. On any failure, whatever was created
  // so far is released before returning null.
  if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    if (monitor) udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  // The backend is copied into the translator, which snapshots the nodes present now to answer
  // later removals.
  return std::make_unique<UdevHidrawMonitor>(context, monitor, *this);
}

// Uses the default roots "/sys" and "/dev".
std::shared_ptr<HidBackend> CreateHidrawBackend() { return std::make_shared<HidrawBackend>(); }

}  // namespace quorv::platform
