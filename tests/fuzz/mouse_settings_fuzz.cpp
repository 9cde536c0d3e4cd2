// The system mouse settings are values of the per-user store, shared with the other program
// and open to anything that writes the user's files. Whatever bytes each value holds, the
// settings read back are ones the programs can use: an acceleration of stage 0..2 with
// thresholds of 0 or more, a pointer speed of 1..20, a double-click time above 0.
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/system_mouse_settings.h"
#include "tests/fuzz/fuzz_fields.h"
#include "tests/fuzz/fuzz_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv::platform;
  (void)quorv::fuzz::Sandbox();
  ::unsetenv("DISPLAY");  // nothing reaches an X server
  quorv::fuzz::Reset();
  quorv::fuzz::TFields fields(data, size);
  auto key = RegistryKey::Open(HKEY_CURRENT_USER, "Control Panel\\Mouse", true);
  if (!key) std::abort();
  for (const char* name : {"MouseThreshold1", "MouseThreshold2", "MouseSpeed", "MouseSensitivity", "WheelScrollLines",
                           "DoubleClickSpeed"}) {
    // A value the input leaves out stays missing, as on a first start.
    if (fields.Byte() & 1) {
      const auto bytes = fields.Next();
      if (!key->WriteBinary(name, bytes)) std::abort();
    }
  }
  const StoredMouseSettings settings;
  const MouseAcceleration acceleration = settings.Acceleration();
  if (acceleration.FirstThreshold < 0 || acceleration.SecondThreshold < 0 || acceleration.Acceleration < 0 ||
      acceleration.Acceleration > 2) {
    std::abort();
  }
  const std::int32_t speed = settings.PointerSpeed();
  if (speed < 1 || speed > 20) std::abort();
  if (settings.DoubleClickTime() == 0) std::abort();
  (void)settings.WheelScrollLines();
  (void)ToX11PointerControl(acceleration);
  (void)TakeUnreadableMouseSettings();
  return 0;
}
