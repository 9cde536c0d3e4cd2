#pragma once
// Our own HID report descriptor parser. The hidraw backend needs what the Windows HID
// parser gives a program: each top-level collection with its usage page and usage, the
// report ids it owns and the byte lengths of its input, output and feature reports, and
// where its buttons (usage page 9) sit so pressed buttons can be read from a report.
// Descriptors come from devices and are not trusted: every read is bounds-checked and a
// malformed descriptor raises HidDescriptorError instead of yielding a partial result.
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

namespace quorv::platform {

class HidDescriptorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class HidReportKind { Input = 0, Output = 1, Feature = 2 };

// A run of usages on one page, Min..Max inclusive (a single usage has Min == Max).
struct HidUsageRange {
  std::uint16_t Page = 0;
  std::uint16_t Min = 0;
  std::uint16_t Max = 0;
};

// One input main item that carries at least one button usage.
struct HidButtonField {
  std::uint8_t ReportId = 0;     // 0 when the descriptor uses no report ids
  std::uint32_t BitOffset = 0;   // from the first data byte, after the report id byte
  std::uint32_t BitSize = 0;     // Report Size of one field
  std::uint32_t Count = 0;       // Report Count
  bool Array = false;            // array item: each field holds a usage index
  std::int64_t LogicalMin = 0;
  std::int64_t LogicalMax = 0;
  std::vector<HidUsageRange> Usages;  // in declaration order
};

struct HidTopLevelCollection {
  std::uint16_t UsagePage = 0;
  std::uint16_t Usage = 0;
  // Report id -> bits of that report, per kind; id 0 when the descriptor uses no ids.
  std::map<std::uint8_t, std::uint32_t> Reports[3];
  std::vector<HidButtonField> Buttons;

  const std::map<std::uint8_t, std::uint32_t>& ReportsOf(HidReportKind kind) const {
    return Reports[static_cast<int>(kind)];
  }
  bool HasReport(HidReportKind kind, std::uint8_t id) const { return ReportsOf(kind).contains(id); }
  // Windows rule: the largest report of the kind in bytes plus one byte for the report id,
  // also when the device sends no id; 0 when the collection has no report of that kind.
  std::uint16_t ReportByteLength(HidReportKind kind) const;
  // Upper bound of button usages one input report of this collection can carry.
  std::size_t MaxButtonUsages() const;
  // Button usages pressed in `report` (report id byte first, as Windows delivers it),
  // in the order the descriptor declares them.
  std::vector<std::uint16_t> ButtonUsages(std::span<const std::uint8_t> report) const;
};

struct HidReportDescriptor {
  bool UsesReportIds = false;
  std::vector<HidTopLevelCollection> Collections;
};

// Parses a whole descriptor; throws HidDescriptorError on a malformed one.
HidReportDescriptor ParseHidReportDescriptor(std::span<const std::uint8_t> bytes);

}  // namespace quorv::platform
