#pragma once
// The CPI table that the monitor hands to the mouse filter driver, and the current CPI
// level. The driver scales the mouse's movement reports by the ratio between the level the
// user set and the nearest level the sensor can do, so the table carries both and their
// ratio in percent. CPI_UNIT is a wire format towards the driver: packed, little endian.
#include <cstdint>
#include <functional>

#include "core/device_wire_format.h"
#include "core/records.h"
#include "platform/win_error.h"

namespace quorv {

#pragma pack(push, 1)
struct CPI_VALUE {
  std::uint8_t Flag;
  std::uint32_t X;
  std::uint32_t Y;
};

struct CPI_RATE {
  std::int16_t X;
  std::int16_t Y;
};

struct CPI_UNIT {
  std::uint16_t password;
  std::uint16_t NeedApplyNewCPI;
  std::uint16_t ReportLength;
  std::uint8_t X_LowByte;
  std::uint8_t X_HighByte;
  std::uint8_t Y_LowByte;
  std::uint8_t Y_HighByte;
  std::int16_t X_Counter;
  std::int16_t Y_Counter;
  std::uint16_t CpiCount;
  std::uint16_t CurrentCpi;
  CPI_VALUE HWCpi[10];
  CPI_VALUE STCpi[10];
  CPI_RATE XYCpiRate[10];
};
#pragma pack(pop)

static_assert(sizeof(CPI_VALUE) == 9);
static_assert(sizeof(CPI_RATE) == 4);
static_assert(sizeof(CPI_UNIT) == 238);
static_assert(offsetof(CPI_UNIT, NeedApplyNewCPI) == 2);
static_assert(offsetof(CPI_UNIT, ReportLength) == 4);
static_assert(offsetof(CPI_UNIT, X_LowByte) == 6);
static_assert(offsetof(CPI_UNIT, Y_HighByte) == 9);
static_assert(offsetof(CPI_UNIT, X_Counter) == 10);
static_assert(offsetof(CPI_UNIT, CpiCount) == 14);
static_assert(offsetof(CPI_UNIT, CurrentCpi) == 16);
static_assert(offsetof(CPI_UNIT, HWCpi) == 18);
static_assert(offsetof(CPI_UNIT, STCpi) == 108);
static_assert(offsetof(CPI_UNIT, XYCpiRate) == 198);

inline constexpr std::uint16_t kCpiUnitPassword = 0x1499;
inline constexpr std::uint32_t kCpiDeviceType = 0x8000;
inline constexpr std::uint32_t IOCTL_SET_CPI_UNIT = CtlCode(kCpiDeviceType, 0x2001, 0, 0);
inline constexpr std::uint32_t IOCTL_SET_CURRENT_CPI = CtlCode(kCpiDeviceType, 0x2003, 0, 0);
static_assert(IOCTL_SET_CPI_UNIT == 0x80008004);
static_assert(IOCTL_SET_CURRENT_CPI == 0x8000800C);

// The sensor's steps: every multiple of 250 from 250 to 4000.
inline constexpr int kHardwareCpiStepCount = 16;
inline constexpr std::uint32_t kHardwareCpiStep = 250;
std::uint32_t HardwareCpiStep(int index);  // index 0..15

std::uint32_t MaxCpiValue(std::uint32_t a, std::uint32_t b);
// The one of the two steps nearer to `value`; a tie goes to the lower one.
std::uint32_t NearestCpiStep(std::uint32_t lowerStep, std::uint32_t upperStep, std::uint32_t value);
// The hardware step for a level: 250 at or below 250, 4000 at or above 4000, else the nearer
// of the two steps around it (ties down).
std::uint32_t SnapToHardwareCpi(std::uint32_t value);
// Set level over hardware level in percent for levels 0..4; 0 where a hardware level is 0.
void CalcXYCpiRate(CPI_UNIT& unit);

// Rebuilds the whole table from the profile's first five CPI levels and the current level
// (`currentIndex` outside 0..10 goes out as 0).
void BuildCpiUnit(const TMOUSECONFIGINFO& config, std::int32_t currentIndex, CPI_UNIT& unit);

// One request to the filter driver, as DeviceRW of the filter-driver component does it:
// `buffer` is both input and output of `count` bytes.
using TDriverRequest =
    std::function<platform::WinError(std::uint8_t* buffer, std::int32_t count, std::uint32_t ioControlCode)>;

// Both copy into a buffer of their own, so what the driver writes back never reaches the
// caller's record. The result is the driver channel's.
platform::WinError SendCpiUnit(const TDriverRequest& driver, const CPI_UNIT& unit);
platform::WinError SendCurrentCpi(const TDriverRequest& driver, std::uint16_t level);

}  // namespace quorv
