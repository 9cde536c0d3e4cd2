#include "platform/hid_backends_setup.h"

#include <cstdlib>
#include <mutex>

#include "platform/hid_backend.h"
#include "platform/hidraw_backend.h"
#include "platform/virtual_hid_backend.h"

namespace quorv::platform {

std::vector<std::shared_ptr<HidBackend>> CreateDefaultHidBackends() {
  std::vector<std::shared_ptr<HidBackend>> backends{CreateVirtualHidBackend()};
  // The real mouse through the kernel's hidraw nodes, enumerated beside the virtual one.
  // Test runs leave it out, so no test ever writes to a mouse that happens to be plugged in.
  if (!std::getenv(kVirtualHidOnlyVariable)) backends.push_back(CreateHidrawBackend());
  return backends;
}

void InstallDefaultHidBackends() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (auto& backend : CreateDefaultHidBackends()) AddHidBackend(std::move(backend));
  });
}

}  // namespace quorv::platform
