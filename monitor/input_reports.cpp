/*
 * Turns one vendor report into an action for the window. In key report 7, a one-hot bitmap becomes
 * a key index with LParam 1. In event report 8, the kind byte chooses the message and its value.
 * ClassifyDeviceKey later sorts the posted keys apart by their WParam and LParam.
 */
#include "monitor/input_reports.h"

#include <algorithm>
#include <cstring>

#include "core/function_tables.h"
#include "core/records.h"

namespace quorv {
namespace {

// The handler looks at no more than the id and 64 data bytes of a report.
constexpr std::uint16_t kMaxCopiedDataBytes = 64;

}  // namespace

int KeyIndexOfBitmap(const std::uint8_t* bitmap3) {
  for (int j = 0; j < kKeyBitmapEntries; ++j) {
    // Each table entry is compared from its byte 1 onward against the three report bytes, and the
    // first equal entry gives the index.
    if (std::memcmp(KeyBitmapTable[j].data() + 1, bitmap3, 3) == 0) return j;
  }
  return -1;
}

TDecodedReport DecodeInputReport(std::uint8_t reportId, const std::uint8_t* data, std::uint16_t size) {
  if (size != kDecodedReportDataBytes || data == nullptr) return {};
  std::uint8_t buffer[kMaxCopiedDataBytes] = {};
  // The buffer starts zeroed, and the copy never exceeds it, because only 7-byte reports get this
  // far.
  std::memcpy(buffer, data, std::min(size, kMaxCopiedDataBytes));

  if (reportId == kKeyReportId) {
    const int key = KeyIndexOfBitmap(buffer);
    if (key < 0) return {};
    return {TReportAction::PostDeviceKey, static_cast<platform::WPARAM>(key), 1};
  }
  if (reportId != kEventReportId) return {};
  const std::uint8_t kind = buffer[0], value = buffer[1];
  switch (kind) {
    case kEventCpiLevelChanged:
      return {TReportAction::SetCurrentCpi, value, 0};
    case kEventReportRateChanged:
      return {TReportAction::SetReportRate, value, 0};
    case kEventKind7:
      return {TReportAction::DeviceKind7, value, 0};
    case kEventProfileSwitched:
      // For example, value 2 posts WParam 23 with LParam 0, which ClassifyDeviceKey later reads as
      // a switch to profile 2.
      if (value < kProfileCount) return {TReportAction::PostDeviceKey, kProfileSwitchKeyBase + value, 0};
      return {};
    default:
      return {};
  }
}

TDeviceKeyKind ClassifyDeviceKey(platform::WPARAM wParam, platform::LPARAM lParam) {
  // Button keys win before LParam is checked, whether they came from a key report or not.
  if (wParam < static_cast<platform::WPARAM>(kButtonCount)) return TDeviceKeyKind::ButtonKey;
  if (lParam == 1) return TDeviceKeyKind::Ignored;
  if (wParam >= kProfileSwitchKeyBase && wParam < kProfileSwitchKeyBase + kProfileCount)
    return TDeviceKeyKind::ProfileSwitch;
  return TDeviceKeyKind::Ignored;
}

}  // namespace quorv
