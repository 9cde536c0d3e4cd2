#include "platform/hid_backends_setup.h"

#include <mutex>

#include "platform/hid_backend.h"
#include "platform/virtual_hid_backend.h"

namespace quorv::platform {

void InstallDefaultHidBackends() {
  static std::once_flag once;
  std::call_once(once, [] { AddHidBackend(CreateVirtualHidBackend()); });
}

}  // namespace quorv::platform
