// The data module's program-wide HID address as one value, for code that also includes
// the HID component's own address type.
#include <cstdint>

#include "core/usage_and_page.h"

namespace quorv {

std::uint32_t DefaultUsageAndPageValue() {
  // Before a data module exists the address is 0; the mouse's vendor collection is meant.
  const std::uint32_t value = UsageAndPageToValue(DefaultUsageAndPage);
  return value != 0 ? value : UsageAndPageToValue(kVendorCollection);
}

}  // namespace quorv
