/*
 * Emulates the mouse's vendor protocol over a 64 KiB memory array. SetFeature logs each written
 * report, parses it with ParseSetFeature and hands it to Execute. Execute writes memory (command
 * 7), records a pending read (8), notes a boot-loader request (6) or accepts a setting (11). A
 * following GetFeature answers that pending read once, in a report sized for its length, and logs
 * it too. EventReport changes memory the way the mouse would before it builds input report 8, and
 * FilterDriverStandIn separately keeps the last CPI table and level it received.
 */
#include "tools/virtual-mouse/mouse_device.h"

#include <algorithm>
#include <cstdio>

#include "tools/virtual-mouse/feature_wire.h"

namespace quorv::vmouse {
namespace {

using namespace platform;

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kInputReportBytes = 8;  // report id and 7 data bytes

// Copies the given lengths and then overrides the usage page and usage, so the page and usage
// fields of lengths are ignored.
vhid::Description MakeDescription(long pid, std::uint16_t page, std::uint16_t usage, HidCaps lengths,
                                  std::vector<std::string> ids) {
  vhid::Description d;
  d.Pid = pid;
  d.Caps = lengths;
  d.Caps.UsagePage = page;
  d.Caps.Usage = usage;
  d.HardwareIds = std::move(ids);
  return d;
}

}  // namespace

MouseDevice::MouseDevice() = default;

std::vector<CollectionSpec> MouseDevice::Collections(long pid) {
  // A composite device: interface 0 is the plain mouse the system drives, interface 1
  // holds the vendor collection and a consumer-control collection, as gaming mice do.
  // Hardware ids follow the Windows order: most specific first.
  std::vector<CollectionSpec> all;
  // The trailing bool is Vendor; of the three collections only mi01-col01 sets it, and BootLoader
  // stays false for all of them.
  CollectionSpec mouse{"quorv-mouse-mi00",
                       MakeDescription(pid, 0x0001, 0x0002, {0, 0, 5, 0, 0},
                                       {"HID\\VID_04D9&PID_FA50&REV_0100&MI_00", "HID\\VID_04D9&PID_FA50&MI_00",
                                        "HID\\VID_04D9&UP:0001_U:0002", "HID_DEVICE_SYSTEM_MOUSE",
                                        "HID_DEVICE_UP:0001_U:0002", "HID_DEVICE"}),
                       false};
  mouse.Description.ButtonByte = 1;  // no report id: byte 0 is the 0 Windows puts there
  mouse.Description.ButtonCount = 5;
  all.push_back(mouse);
  // The vendor collection passes kInputReportBytes and 2048, the size of report 6.
  all.push_back({"quorv-mouse-mi01-col01",
                 MakeDescription(pid, 0xFFA0, 0x0001, {0, 0, kInputReportBytes, 0, 2048},
                                 {"HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01", "HID\\VID_04D9&PID_FA50&MI_01&Col01",
                                  "HID\\VID_04D9&UP:FFA0_U:0001", "HID_DEVICE_UP:FFA0_U:0001", "HID_DEVICE"}),
                 true});
  all.push_back({"quorv-mouse-mi01-col02",
                 MakeDescription(pid, 0x000C, 0x0001, {0, 0, 3, 0, 0},
                                 {"HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col02", "HID\\VID_04D9&PID_FA50&MI_01&Col02",
                                  "HID\\VID_04D9&UP:000C_U:0001", "HID_DEVICE_UP:000C_U:0001", "HID_DEVICE"}),
                 false});
  return all;
}

// Each refusal is printed to stderr and comes back as ERROR_GEN_FAILURE, which callers return
// unchanged.
WinError MouseDevice::Refuse(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "virtual-mouse: refused %s: %s\n", what.c_str(), why.c_str());
  return ERROR_GEN_FAILURE;
}

WinError MouseDevice::SetFeature(std::span<const std::uint8_t> report) {
  // The report is logged before it is parsed, so refused reports appear in the log as well.
  log_.push_back("set " + HexBytes(report));
  std::string why;
  const auto command = ParseSetFeature(report, why);
  if (!command) return Refuse("feature report", why);
  return Execute(*command);
}

WinError MouseDevice::Execute(const FeatureCommand& c) {
  // The address field doubles as two argument bytes, low first: Address 0x0001 gives (a, b) = (1,
  // 0), the boot-loader request.
  const std::uint8_t a = c.Address & 0xFF, b = c.Address >> 8;
  switch (c.Code) {
    case 6:
      // (1, 0) asks for the boot loader, (2, mask) takes written settings over; both are
      // kept in the log, which is what the programs' behaviour is checked against.
      if (a != 1 && a != 2) return Refuse("command 6", "unknown argument " + std::to_string(a));
      if (a == 1) {
        if (b != 0) return Refuse("command 6", "(1, " + std::to_string(b) + ") is no boot loader request");
        bootRequested_ = true;
      }
      return ERROR_SUCCESS;
    case 7:
      if (c.Length == 0) return Refuse("command 7", "write of 0 bytes");
      // The sum is taken in size_t, so address 65530 with length 10 gives 65540, which is refused
      // rather than wrapping around.
      if (std::size_t{c.Address} + c.Length > memory_.size()) return Refuse("command 7", "write beyond the memory");
      std::copy(c.Payload.begin(), c.Payload.end(), memory_.begin() + c.Address);
      return ERROR_SUCCESS;
    case 8:
      if (c.Length == 0) return Refuse("command 8", "read of 0 bytes");
      // The largest report, 2048 bytes, holds at most 2040 bytes after the 8-byte header.
      if (c.Length + kHeaderBytes > 2048) return Refuse("command 8", "read longer than the largest report");
      if (std::size_t{c.Address} + c.Length > memory_.size()) return Refuse("command 8", "read beyond the memory");
      // A new command 8 replaces any read that has not yet been answered.
      pendingRead_ = {c.Address, c.Length};
      return ERROR_SUCCESS;
    case 11:
      if (b != 0 || a > 1) return Refuse("command 11", "unknown argument");
      return ERROR_SUCCESS;
    default:
      // Codes not handled above, 2 and 3 included, are refused.
      return Refuse("feature report", "command " + std::to_string(c.Code) + " is not one of the mouse's");
  }
}

WinError MouseDevice::GetFeature(std::span<std::uint8_t> report) {
  const std::uint8_t id = report.empty() ? 0 : report[0];
  // Everything after the id byte is zeroed, so the padding is zero whatever the caller's buffer
  // held.
  std::fill(report.begin() + (report.empty() ? 0 : 1), report.end(), 0);
  WinError result = ERROR_SUCCESS;
  std::string why;
  // Worked example: a pending read of 10 bytes needs 18 bytes, so only report 3 of 64 bytes
  // answers it.
  if (ReportSizeForId(id) == 0 || report.size() != ReportSizeForId(id)) {
    why = "report " + std::to_string(id) + " of " + std::to_string(report.size()) + " bytes";
  } else if (!pendingRead_) {
    why = "no read was announced";
  } else if (ReportIdForTotal(pendingRead_->second + kHeaderBytes) != id) {
    why = "report " + std::to_string(id) + " for a read of " + std::to_string(pendingRead_->second) + " bytes";
  }
  if (why.empty()) {
    const auto [address, length] = *pendingRead_;
    // The pending read is consumed whether the answer succeeds or is refused, so a failed read
    // must be announced again with command 8.
    pendingRead_.reset();
    // The answer header repeats command 8's address and length, followed by the marker.
    const std::uint8_t header[kHeaderBytes] = {id, 8, std::uint8_t(address), std::uint8_t(address >> 8),
                                               std::uint8_t(length), std::uint8_t(length >> 8), 0xFA, 0xFA};
    std::copy(std::begin(header), std::end(header), report.begin());
    std::copy_n(memory_.begin() + address, length, report.begin() + kHeaderBytes);
  } else {
    pendingRead_.reset();
    result = Refuse("feature read", why);
  }
  // Logged after filling, so the log shows the bytes actually returned (all zeros after the id
  // when refused).
  log_.push_back("get " + HexBytes(report));
  return result;
}

bool MouseDevice::TakeBootRequest() {
  // Reading the flag clears it, so one command 6 (1, 0) triggers only one switch.
  const bool requested = bootRequested_;
  bootRequested_ = false;
  return requested;
}

std::vector<std::uint8_t> MouseDevice::KeyReport(std::uint32_t bitmap) const {
  std::vector<std::uint8_t> report(kInputReportBytes, 0);
  report[0] = 7;
  // The bitmap goes in little-endian order into bytes 1 to 3: 0x000001 gives 07 01 00 00 00 00 00
  // 00.
  report[1] = std::uint8_t(bitmap);
  report[2] = std::uint8_t(bitmap >> 8);
  report[3] = std::uint8_t(bitmap >> 16);
  return report;
}

std::optional<std::vector<std::uint8_t>> MouseDevice::EventReport(std::uint8_t kind, std::uint8_t value,
                                                                 std::string& why) {
  switch (kind) {
    case 1:
      // Only profiles 0 to 4 exist.
      if (value > 4) {
        why = "profile " + std::to_string(value) + " does not exist";
        return std::nullopt;
      }
      memory_[kCurrentProfileAddress] = value;
      break;
    case 2:
      memory_[kCurrentCpiLevelAddress] = value;
      // The level is stored as a 16-bit word, so its high byte is cleared.
      memory_[kCurrentCpiLevelAddress + 1] = 0;
      break;
    case 6: {
      const std::uint8_t profile = memory_[kCurrentProfileAddress];
      if (profile > 4) {
        why = "the current profile byte holds " + std::to_string(profile);
        return std::nullopt;
      }
      // Each profile has a 2-byte slot: the current profile 3 writes address 56.
      memory_[kReportRateBase + 2 * profile] = value;
      break;
    }
    default:
      break;  // a further value: the mouse only reports it
  }
  std::vector<std::uint8_t> report(kInputReportBytes, 0);
  report[0] = 8;
  report[1] = kind;
  report[2] = value;
  return report;
}

WinError FilterDriverStandIn::Control(std::uint32_t code, std::span<const std::uint8_t> input,
                                      std::uint32_t outputLength, std::vector<std::uint8_t>& output) {
  // Cleared first, so every refusal returns an empty output.
  output.clear();
  if (code == kSetCpiUnit) {
    // A CPI table is accepted only at exactly kCpiUnitBytes.
    if (input.size() != kCpiUnitBytes) return ERROR_INVALID_PARAMETER;
    cpiUnit_.emplace(input.begin(), input.end());
  } else if (code == kSetCurrentCpi) {
    if (input.size() != 2) return ERROR_INVALID_PARAMETER;
    currentCpi_ = static_cast<std::uint16_t>(input[0] | input[1] << 8);
  } else {
    return ERROR_INVALID_FUNCTION;
  }
  // The echo is cut to outputLength: a 238-byte table with outputLength 100 returns its first 100
  // bytes.
  output.assign(input.begin(), input.begin() + std::min<std::size_t>(input.size(), outputLength));
  return ERROR_SUCCESS;
}

std::string FilterDriverStandIn::Describe() const {
  std::string text = "cpi-unit " + (cpiUnit_ ? HexBytes(*cpiUnit_) : std::string("none")) + "\n";
  text += "current-cpi " + (currentCpi_ ? std::to_string(*currentCpi_) : std::string("none")) + "\n";
  return text;
}

}  // namespace quorv::vmouse
