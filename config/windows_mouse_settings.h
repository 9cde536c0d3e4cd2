#pragma once
// The pointer settings the configuration program hands to the system: the record Apply
// gives its worker and the acceleration triple of each level.
#include <array>
#include <cstdint>

#include "platform/system_mouse_settings.h"

namespace quorv {

// Five 32-bit values: pointer speed (1..20), wheel scroll lines, acceleration level (0..3),
// and two that stay 0.
struct TWindowsMouseSettings {
  std::int32_t PointerSpeed = 0;
  std::int32_t WheelScrollLines = 0;
  std::int32_t AccelerationLevel = 0;
  std::int32_t Reserved[2] = {0, 0};  // stay 0
};
static_assert(sizeof(TWindowsMouseSettings) == 20);

// The acceleration triple of each level (first threshold, second threshold, acceleration).
inline constexpr std::array<platform::MouseAcceleration, 4> kAccelerationTriples = {{
    {0, 0, 0},
    {7, 0, 1},
    {4, 6, 2},
    {4, 0, 1},
}};

}  // namespace quorv
