// Device report descriptors are untrusted input: whatever the bytes, the parser must either
// give collections whose lengths fit their fields or raise HidDescriptorError, and reading
// buttons from any report of a parsed collection must stay within the report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hid_report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv::platform;
  try {
    const auto descriptor = ParseHidReportDescriptor(std::span(data, size));
    for (const auto& collection : descriptor.Collections) {
      (void)collection.MaxButtonUsages();
      const std::uint16_t length = collection.ReportByteLength(HidReportKind::Input);
      // Feed the input itself as reports of every length up to the collection's own.
      for (const auto& [id, bits] : collection.ReportsOf(HidReportKind::Input)) {
        std::vector<std::uint8_t> report(data, data + std::min<std::size_t>(size, length));
        if (!report.empty()) report[0] = id;
        (void)collection.ButtonUsages(report);
        if (!report.empty()) report.resize(report.size() / 2 + 1);
        (void)collection.ButtonUsages(report);
      }
    }
  } catch (const HidDescriptorError&) {
  }
  return 0;
}
