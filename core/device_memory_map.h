#pragma once
// Where the configuration lives in the mouse's memory: the 16-bit addresses of the
// memory read and write commands. A computed address that leaves 16 bits is a range
// error before anything is sent.
#include <cstdint>

#include "core/range_error.h"

namespace quorv {

constexpr std::uint16_t kProfileIndexAddress = 44;     // 1 byte: the current profile
constexpr std::uint16_t kLightSelectAddress = 1102;    // 16-bit word after light writes
constexpr std::int64_t kProfileAreaSize = 208;

inline std::uint16_t DeviceAddress(std::int64_t address) {
  return CheckedNarrow<std::uint16_t>(address, "device address");
}

// 1 byte: report-rate code of profile p.
inline std::uint16_t ReportRateAddress(std::int64_t profile) { return DeviceAddress(50 + 2 * profile); }
// 44 bytes: CPI block of profile p, which starts the profile's area.
inline std::uint16_t ProfileAreaAddress(std::int64_t profile) { return DeviceAddress(64 + kProfileAreaSize * profile); }
inline std::uint16_t CPIBlockAddress(std::int64_t profile) { return ProfileAreaAddress(profile); }
// 38 bytes: function table of profile p.
inline std::uint16_t FunctionTableAddress(std::int64_t profile) { return DeviceAddress(64 + kProfileAreaSize * profile + 64); }
// 6 bytes: the profile's own light, stored inverted.
inline std::uint16_t ProfileLightAddress(std::int64_t profile) { return DeviceAddress(64 + kProfileAreaSize * profile + 192); }
// 6 bytes: light k (0..2), not inverted.
inline std::uint16_t LightAddress(std::int64_t light) { return DeviceAddress(1104 + 6 * light); }
// Up to 180 bytes: block of macro slot m; the slots are 200 bytes apart.
inline std::uint16_t MacroBlockAddress(std::int64_t slot) { return DeviceAddress(1144 + 200 * slot); }
constexpr std::uint16_t kMacroBlocksAddress = 1144;
constexpr std::int64_t kMacroSlotSpacing = 200;

}  // namespace quorv
