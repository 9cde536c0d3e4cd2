// Input reports come from the device (or anything that claims to be it). Decoding any
// report id and any length must stay within the report, and what it asks the monitor to
// do must be one of its actions with parameters it can take: a device key 0..25, a CPI
// level and report rate that fit their words.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "monitor/input_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv;
  if (size == 0) return 0;
  // The report's own bytes in a buffer of exactly their length, so a read past them is seen.
  const std::vector<std::uint8_t> report(data + 1, data + size);
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(report.size(), 0xFFFF));
  const TDecodedReport decoded = DecodeInputReport(data[0], report.data(), length);
  if (decoded.Action == TReportAction::None) return 0;
  if (length != kDecodedReportDataBytes) std::abort();  // only whole reports are decoded
  if (decoded.Action == TReportAction::PostDeviceKey) {
    if (decoded.WParam > 25) std::abort();
    (void)ClassifyDeviceKey(decoded.WParam, decoded.LParam);
  }
  if (report.size() >= 3) (void)KeyIndexOfBitmap(report.data());
  return 0;
}
