#pragma once
// Decoding of the mouse's input reports on its vendor collection, and the meaning of the
// WM_DEVICE_KEY message the decoding posts to the monitor's own window. Pure functions: the
// window does what the result says.
#include <cstdint>

#include "platform/window_messages.h"

namespace quorv {

inline constexpr std::uint8_t kKeyReportId = 7;
inline constexpr std::uint8_t kEventReportId = 8;
// Only reports of exactly this many data bytes (after the report id) are decoded.
inline constexpr std::uint16_t kDecodedReportDataBytes = 7;
// Kinds of event report 8 (data byte 0); the value is data byte 1.
inline constexpr std::uint8_t kEventProfileSwitched = 1;
inline constexpr std::uint8_t kEventCpiLevelChanged = 2;
inline constexpr std::uint8_t kEventReportRateChanged = 6;
inline constexpr std::uint8_t kEventKind7 = 7;
// WM_DEVICE_KEY for a profile switched on the mouse: this base plus the profile 0..4.
inline constexpr platform::WPARAM kProfileSwitchKeyBase = 21;

enum class TReportAction {
  None,
  PostDeviceKey,     // WM_DEVICE_KEY (WParam, LParam) to the monitor itself
  SetCurrentCpi,     // WM_SET_CURRENT_CPI (WParam) to the configuration program, and the driver
  SetReportRate,     // WM_SET_REPORT_RATE (WParam) to the configuration program
  DeviceKind7,       // WM_DEVICE_KIND7 (WParam) to the configuration program
};

struct TDecodedReport {
  TReportAction Action = TReportAction::None;
  platform::WPARAM WParam = 0;
  platform::LPARAM LParam = 0;
  friend bool operator==(const TDecodedReport&, const TDecodedReport&) = default;
};

// `data` holds the `size` bytes after the report id.
TDecodedReport DecodeInputReport(std::uint8_t reportId, const std::uint8_t* data, std::uint16_t size);

// The key index of a 24-bit one-hot key bitmap (data bytes 0..2, little endian), or -1 when
// no bit or several bits are set.
int KeyIndexOfBitmap(const std::uint8_t* bitmap3);

enum class TDeviceKeyKind {
  Ignored,
  ButtonKey,      // key 0..6: run the host function of that button
  ProfileSwitch,  // profile WParam - 21 was switched on the mouse
};

// A key (lParam 1) is never a profile switch, even when its index is 21..23: only the event
// report's switches, which carry no lParam, are.
TDeviceKeyKind ClassifyDeviceKey(platform::WPARAM wParam, platform::LPARAM lParam);

}  // namespace quorv
