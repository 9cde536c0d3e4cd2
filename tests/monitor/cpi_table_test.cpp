// The CPI table for the filter driver: snapping, rates and the 238 bytes sent.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/factory_defaults.h"
#include "monitor/cpi_table.h"
#include "monitor/wheel_rules.h"

namespace quorv {
namespace {

// Each pair is a requested value and the step sent to the hardware: the nearest multiple of 250,
// kept within 250..4000. Halfway values go down: 375 gives 250 and 1125 gives 1000, while 376
// gives 500 and 1126 gives 1250.
TEST(CpiTable, SnapsToTheHardwareSteps) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 250},     {250, 250},   {251, 250},   {375, 250},   {376, 500},   {1100, 1000},
      {1125, 1000}, {1126, 1250}, {3999, 4000}, {4000, 4000}, {8200, 4000}, {65535, 4000},
  };
  for (const auto& [value, step] : cases) EXPECT_EQ(SnapToHardwareCpi(value), step) << value;
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Reads a little-endian value. The top byte is widened before the shift so that a byte of 128 or
// more does not shift into the sign bit of an int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

TEST(CpiTable, FactoryProfileTableByteByByte) {
  auto profile = std::make_unique<TMouseProfileInfo>();
  RestoreToDefaultCPISetting(*profile);
  const std::uint32_t levels[5] = {1000, 2000, 4000, 8200, 0};
  const std::uint8_t flags[5] = {1, 1, 1, 1, 0};
  CPI_UNIT unit{};
  // The 238 bytes are laid out as follows. An 18-byte header comes first. Then come ten 9-byte
  // hardware entries from offset 18 and ten 9-byte set entries from offset 108, each holding a
  // flag, X as a u32 and Y as a u32. Ten 4-byte rate pairs start at offset 198 and end exactly at
  // 238.
  BuildCpiUnit(profile->ConfigInfo, profile->ConfigInfo.CurrentCPIIndex, unit);
  std::uint8_t b[238];
  std::memcpy(b, &unit, sizeof b);

  EXPECT_EQ(U16(b + 0), 0x1499);
  EXPECT_EQ(U16(b + 2), 1);
  EXPECT_EQ(U16(b + 4), 8);
  EXPECT_EQ(b[6], 2);
  EXPECT_EQ(b[7], 3);
  EXPECT_EQ(b[8], 4);
  EXPECT_EQ(b[9], 5);
  EXPECT_EQ(U16(b + 10), 0);
  EXPECT_EQ(U16(b + 12), 0);
  EXPECT_EQ(U16(b + 14), 0);
  EXPECT_EQ(U16(b + 16), 1);
  const std::uint32_t hw[5] = {1000, 2000, 4000, 4000, 250};  // an unset level still gets the lowest step
  // The rate is the set level as a percentage of the hardware step. For example, 8200 on the 4000
  // step gives 8200 * 100 / 4000 = 205.
  const std::uint16_t rate[5] = {100, 100, 100, 205, 0};
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t* h = b + 18 + 9 * i;
    const std::uint8_t* s = b + 108 + 9 * i;
    const std::uint8_t* r = b + 198 + 4 * i;
    if (i < 5) {
      EXPECT_EQ(h[0], flags[i]) << i;
      EXPECT_EQ(U32(h + 1), hw[i]) << i;
      EXPECT_EQ(U32(h + 5), hw[i]) << i;
      EXPECT_EQ(s[0], flags[i]) << i;
      EXPECT_EQ(U32(s + 1), levels[i]) << i;
      EXPECT_EQ(U32(s + 5), levels[i]) << i;
      EXPECT_EQ(U16(r), rate[i]) << i;
      EXPECT_EQ(U16(r + 2), rate[i]) << i;
    } else {
      EXPECT_EQ(std::vector<std::uint8_t>(h, h + 9), std::vector<std::uint8_t>(9, 0)) << i;
      EXPECT_EQ(std::vector<std::uint8_t>(s, s + 9), std::vector<std::uint8_t>(9, 0)) << i;
      EXPECT_EQ(U32(r), 0u) << i;
    }
  }
}

TEST(CpiTable, OneHardwareStepForBothAxesAndTheRatesOfEach) {
  struct Case {
    std::uint16_t x, y;
    std::uint32_t hw;
    std::int16_t rx, ry;
  };
  // Both axes share one hardware step, and each axis gets its own rate. With X 1100 and Y 800 the
  // step is 1000, giving rates 110 and 80. With zero levels the step is still the lowest one, 250,
  // and both rates are 0.
  const Case cases[] = {{1100, 800, 1000, 110, 80}, {16400, 8200, 4000, 410, 205}, {0, 0, 250, 0, 0},
                        {16400, 16400, 4000, 410, 410}};
  for (const auto& c : cases) {
    TMOUSECONFIGINFO config{};
    config.CPIState[0] = {c.x, c.y, 0x0101, {0, 0}};
    CPI_UNIT unit{};
    BuildCpiUnit(config, 0, unit);
    // Copies: the packed fields cannot be bound to references.
    const CPI_VALUE hw = unit.HWCpi[0];
    const CPI_RATE rate = unit.XYCpiRate[0];
    EXPECT_EQ(std::uint32_t{hw.X}, c.hw);
    EXPECT_EQ(std::uint32_t{hw.Y}, c.hw);
    EXPECT_EQ(hw.Flag, 1);  // the low byte of Enabled
    EXPECT_EQ(std::int16_t{rate.X}, c.rx) << c.x;
    EXPECT_EQ(std::int16_t{rate.Y}, c.ry) << c.y;
  }
}

TEST(CpiTable, CurrentLevelOutsideTheTableGoesOutAsZero) {
  TMOUSECONFIGINFO config{};
  // An index from 0 to 10 is sent as it is. Index 11 and index -1 both go out as 0.
  for (const auto [index, sent] : {std::pair{10, 10}, {11, 0}, {-1, 0}, {3, 3}}) {
    CPI_UNIT unit{};
    BuildCpiUnit(config, index, unit);
    EXPECT_EQ(std::uint16_t{unit.CurrentCpi}, sent) << index;
  }
}

TEST(CpiTable, WhatTheDriverWritesBackNeverReachesTheRecord) {
  CPI_UNIT unit{};
  BuildCpiUnit(TMOUSECONFIGINFO{}, 1, unit);
  const CPI_UNIT before = unit;
  std::vector<std::uint32_t> codes;
  // This request fills whatever buffer it is given with 0xEE. The unit left unchanged afterwards
  // shows that the driver writes into a buffer of the sender's own, not into the caller's unit.
  const TDriverRequest scribbler = [&](std::uint8_t* buffer, std::int32_t count, std::uint32_t code) {
    codes.push_back(code);
    std::memset(buffer, 0xEE, static_cast<std::size_t>(count));
    return platform::ERROR_SUCCESS;
  };
  SendCpiUnit(scribbler, unit);
  SendCurrentCpi(scribbler, 3);
  EXPECT_EQ(std::memcmp(&before, &unit, sizeof unit), 0);
  // The CPI table goes out under one request code, and the current level goes out under another.
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x80008004, 0x8000800C}));
  // With no request function at all, nothing is sent and ERROR_NOT_READY is returned.
  EXPECT_EQ(SendCpiUnit(TDriverRequest{}, unit), platform::ERROR_NOT_READY);
}

TEST(WheelRules, OnlyChangedWheelDirectionsGetARule) {
  TMOUSECONFIGINFO config{};
  config.VWheelButtonFuncInfo[0].FunctionGroup = 1;
  config.VWheelButtonFuncInfo[0].FunctionIndex = 0;
  config.VWheelButtonFuncInfo[1].FunctionGroup = 1;
  config.VWheelButtonFuncInfo[1].FunctionIndex = 1;
  // Group 1 with index 0 for up and index 1 for down counts as unchanged, so no rule is built.
  EXPECT_TRUE(BuildWheelRules(config).empty());

  config.VWheelButtonFuncInfo[1].FunctionIndex = 28;
  const auto rules = BuildWheelRules(config);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].MouseButton, WHEELDOWN);
  EXPECT_EQ(rules[0].MouseStateSet, StateBit(MOUSEWHEEL));
  EXPECT_EQ(rules[0].ModifiedFunction, BUTTON_NONE);

  // Changing only the group of a direction is enough to give it a rule as well.
  config.VWheelButtonFuncInfo[0].FunctionGroup = 8;  // scroll up kept, but under another group
  EXPECT_EQ(BuildWheelRules(config).size(), 2u);
}

}  // namespace
}  // namespace quorv
