#pragma once
// The address of one top-level HID collection, and the program-wide default address that
// device commands use when their HID component names no collection of its own.
#include <cstdint>

namespace quorv {

// Where it travels as one 32-bit value, the usage is the low word and the usage page the
// high word: 0xFFA00001 is usage page 0xFFA0, usage 1.
struct USAGE_AND_PAGE {
  std::uint16_t Usage = 0;
  std::uint16_t UsagePage = 0;

  constexpr std::uint32_t AsUint32() const { return std::uint32_t{UsagePage} << 16 | Usage; }
  static constexpr USAGE_AND_PAGE FromUint32(std::uint32_t value) {
    return {static_cast<std::uint16_t>(value & 0xFFFF), static_cast<std::uint16_t>(value >> 16)};
  }
  friend constexpr bool operator==(const USAGE_AND_PAGE&, const USAGE_AND_PAGE&) = default;
};
static_assert(sizeof(USAGE_AND_PAGE) == 4);

constexpr std::uint32_t UsageAndPageToValue(USAGE_AND_PAGE address) { return address.AsUint32(); }
constexpr USAGE_AND_PAGE UsageAndPageFromValue(std::uint32_t value) { return USAGE_AND_PAGE::FromUint32(value); }

// The mouse's vendor collection; the data module sets DefaultUsageAndPage to it at creation.
constexpr USAGE_AND_PAGE kVendorCollection{1, 0xFFA0};

// Main thread only, like everything that sends device commands.
extern USAGE_AND_PAGE DefaultUsageAndPage;

}  // namespace quorv
