#pragma once
// Installs the HID backends a program uses: called once at program start, before the
// first HID operation.
namespace quorv::platform {

// Adds the virtual-mouse backend (and the hardware backends of this platform) to the
// process-wide set. A second call adds nothing.
void InstallDefaultHidBackends();

}  // namespace quorv::platform
