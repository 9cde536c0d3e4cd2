/*
 * Builds the CPI table that the filter driver uses and sends it, or only the current level,
 * through a driver request. For each level, BuildCpiUnit keeps the user's values, snaps the larger
 * axis to a sensor step and stores it on both axes. It then calls CalcXYCpiRate, which needs both
 * arrays filled first.
 */
#include "monitor/cpi_table.h"

#include <cstring>

namespace quorv {

std::uint32_t HardwareCpiStep(int index) { return kHardwareCpiStep * static_cast<std::uint32_t>(index + 1); }

std::uint32_t MaxCpiValue(std::uint32_t a, std::uint32_t b) { return a > b ? a : b; }

std::uint32_t NearestCpiStep(std::uint32_t lowerStep, std::uint32_t upperStep, std::uint32_t value) {
  // Callers pass lower <= value < upper, so neither unsigned difference wraps. For example, 1000,
  // 1250 and 1125 give 125 <= 125, so the result is 1000; a value of 1130 gives 1250.
  return value - lowerStep <= upperStep - value ? lowerStep : upperStep;
}

std::uint32_t SnapToHardwareCpi(std::uint32_t value) {
  const std::uint32_t lowest = HardwareCpiStep(0);
  const std::uint32_t highest = HardwareCpiStep(kHardwareCpiStepCount - 1);
  if (value <= lowest) return lowest;
  if (value >= highest) return highest;
  // Values strictly between the lowest and highest steps always fall into one bracket of adjacent
  // steps, and the first bracket found decides the result.
  for (int i = 0; i + 1 < kHardwareCpiStepCount; ++i) {
    const std::uint32_t lower = HardwareCpiStep(i), upper = HardwareCpiStep(i + 1);
    if (lower <= value && value < upper) return NearestCpiStep(lower, upper, value);
  }
  return highest;  // not reached: the steps cover (250, 4000)
}

void CalcXYCpiRate(CPI_UNIT& unit) {
  for (int i = 0; i < kCpiLevelCount; ++i) {
    const CPI_VALUE hw = unit.HWCpi[i], st = unit.STCpi[i];
    if (hw.X != 0 && hw.Y != 0) {
      // Levels are at most 65535 and steps at least 250, so the rate fits 16 bits.
      unit.XYCpiRate[i].X = static_cast<std::int16_t>(std::uint64_t{st.X} * 100 / hw.X);
      unit.XYCpiRate[i].Y = static_cast<std::int16_t>(std::uint64_t{st.Y} * 100 / hw.Y);
    } else {
      unit.XYCpiRate[i] = {0, 0};
    }
  }
}

void BuildCpiUnit(const TMOUSECONFIGINFO& config, std::int32_t currentIndex, CPI_UNIT& unit) {
  unit.password = kCpiUnitPassword;
  unit.NeedApplyNewCPI = 1;
  unit.ReportLength = 8;  // the mouse's movement report: X in bytes 2-3, Y in bytes 4-5
  unit.X_LowByte = 2;
  unit.X_HighByte = 3;
  unit.Y_LowByte = 4;
  unit.Y_HighByte = 5;
  unit.CurrentCpi = currentIndex >= 0 && currentIndex <= 10 ? static_cast<std::uint16_t>(currentIndex) : 0;
  for (int i = 0; i < kCpiLevelCount; ++i) {
    const TCPISTATE& level = config.CPIState[i];
    // Only the low byte of Enabled is kept, and the same flag marks the set level and the hardware
    // level.
    const auto flag = static_cast<std::uint8_t>(level.Enabled & 0xFF);
    unit.STCpi[i] = {flag, level.CPIX, level.CPIY};
    // One step for both axes: the driver keeps the sensor at one setting and scales each
    // axis by its own rate.
    const std::uint32_t hw = SnapToHardwareCpi(MaxCpiValue(level.CPIX, level.CPIY));
    // For example, CPIX 800 and CPIY 1600 give MaxCpiValue 1600, which snaps down to 1500.
    unit.HWCpi[i] = {flag, hw, hw};
  }
  CalcXYCpiRate(unit);
}

platform::WinError SendCpiUnit(const TDriverRequest& driver, const CPI_UNIT& unit) {
  std::uint8_t buffer[sizeof(CPI_UNIT)];
  std::memcpy(buffer, &unit, sizeof buffer);
  // An empty driver function is not called and gives ERROR_NOT_READY.
  return driver ? driver(buffer, sizeof buffer, IOCTL_SET_CPI_UNIT) : platform::ERROR_NOT_READY;
}

platform::WinError SendCurrentCpi(const TDriverRequest& driver, std::uint16_t level) {
  // The level is sent low byte first, matching the little-endian wire format.
  std::uint8_t buffer[2] = {static_cast<std::uint8_t>(level & 0xFF), static_cast<std::uint8_t>(level >> 8)};
  return driver ? driver(buffer, sizeof buffer, IOCTL_SET_CURRENT_CPI) : platform::ERROR_NOT_READY;
}

}  // namespace quorv
