#pragma once
// Installs the HID backends a program uses: called once at program start, before the
// first HID operation.
#include <memory>
#include <vector>

namespace quorv::platform {

class HidBackend;

// When this environment variable is set (the test mains set it), only the virtual mouse is
// installed and the hardware backends stay out.
inline constexpr const char* kVirtualHidOnlyVariable = "QUORV_HID_VIRTUAL_ONLY";

// Adds the virtual-mouse backend (and the hardware backends of this platform) to the
// process-wide set. A second call adds nothing.
void InstallDefaultHidBackends();

// The backends InstallDefaultHidBackends adds, as the environment says now.
std::vector<std::shared_ptr<HidBackend>> CreateDefaultHidBackends();

}  // namespace quorv::platform
