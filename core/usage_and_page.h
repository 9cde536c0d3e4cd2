#pragma once
// The address of one top-level HID collection, and the program-wide default address that
// device commands use when their HID component names no collection of its own.
#include <cstdint>

namespace quorv {

struct USAGE_AND_PAGE {
  std::uint16_t Usage;
  std::uint16_t UsagePage;
};

// Where it travels as one 32-bit value, the usage is the low word and the page the high word.
constexpr std::uint32_t UsageAndPageToValue(USAGE_AND_PAGE address) {
  return static_cast<std::uint32_t>(address.UsagePage) << 16 | address.Usage;
}
constexpr USAGE_AND_PAGE UsageAndPageFromValue(std::uint32_t value) {
  return {static_cast<std::uint16_t>(value & 0xFFFF), static_cast<std::uint16_t>(value >> 16)};
}

// The mouse's vendor collection; the data module sets DefaultUsageAndPage to it at creation.
constexpr USAGE_AND_PAGE kVendorCollection{1, 0xFFA0};

// Main thread only, like everything that sends device commands.
extern USAGE_AND_PAGE DefaultUsageAndPage;

}  // namespace quorv
