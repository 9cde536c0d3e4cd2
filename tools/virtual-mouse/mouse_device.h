#pragma once
// The mouse as the programs see it: the collections it presents, its 64 KiB of device
// memory, the commands of its vendor collection and the input reports it sends. It knows
// nothing of sockets; the server feeds it reports and pushes what it produces.
//
// The boot loader is a second persona of the same device (other collections, other
// commands); when it comes, the server switches the published collections with it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/virtual_hid_protocol.h"
#include "platform/win_error.h"

namespace quorv::vmouse {

using platform::WinError;

struct CollectionSpec {
  std::string Name;  // file stem in the publishing folder
  platform::vhid::Description Description;
  bool Vendor = false;  // the collection that takes the commands and sends reports 7 and 8
  bool BootLoader = false;  // ... of the boot loader rather than the mouse
};

// Device memory addresses the mouse itself changes.
constexpr std::uint16_t kCurrentProfileAddress = 44;
constexpr std::uint16_t kReportRateBase = 50;        // + 2 x profile
constexpr std::uint16_t kCurrentCpiLevelAddress = 66;  // second word of profile 0's CPI block

class MouseDevice {
 public:
  MouseDevice();

  // The collections of the normal mode, in publishing order; `pid` goes into each description.
  static std::vector<CollectionSpec> Collections(long pid);

  // A feature report written to the vendor collection (report id first).
  WinError SetFeature(std::span<const std::uint8_t> report);
  // A feature report read from the vendor collection: report[0] holds the id on entry.
  WinError GetFeature(std::span<std::uint8_t> report);

  // Input report 7 with a 24-bit key bitmap.
  std::vector<std::uint8_t> KeyReport(std::uint32_t bitmap) const;
  // Input report 8 of `kind` and `value`, after the memory change the mouse makes for it;
  // nullopt (reason in `why`) when the memory cannot take it.
  std::optional<std::vector<std::uint8_t>> EventReport(std::uint8_t kind, std::uint8_t value, std::string& why);

  std::span<const std::uint8_t> Memory() const { return memory_; }
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // The boot loader writes into the same log, so one log shows the whole update in order.
  void Note(std::string line) { log_.push_back(std::move(line)); }
  // True once command 6 (1, 0) asked for the boot loader; taken once.
  bool TakeBootRequest();

 private:
  WinError Refuse(const std::string& what, const std::string& why);
  WinError Execute(const struct FeatureCommand& command);

  std::array<std::uint8_t, 65536> memory_{};
  std::vector<std::string> log_;
  // A read (command 8) announced by its header and not yet answered: address and length.
  std::optional<std::pair<std::uint16_t, std::uint16_t>> pendingRead_;
  bool bootRequested_ = false;
};

// The stand-in filter driver: keeps the last CPI table and current CPI level it received.
class FilterDriverStandIn {
 public:
  static constexpr std::uint32_t kSetCpiUnit = 0x80008004;
  static constexpr std::uint32_t kSetCurrentCpi = 0x8000800C;
  static constexpr std::size_t kCpiUnitBytes = 238;

  // One I/O control request; the input buffer is written back as the output.
  WinError Control(std::uint32_t code, std::span<const std::uint8_t> input, std::uint32_t outputLength,
                   std::vector<std::uint8_t>& output);
  // "cpi-unit <hex>|none" and "current-cpi <level>|none", one per line.
  std::string Describe() const;

 private:
  std::optional<std::vector<std::uint8_t>> cpiUnit_;
  std::optional<std::uint16_t> currentCpi_;
};

}  // namespace quorv::vmouse
