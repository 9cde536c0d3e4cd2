#include "platform/os_version.h"

namespace quorv::platform {

TOSVersionRecord CurrentOSVersionRecord() {
  TOSVersionRecord record;
  record.PlatformId = VER_PLATFORM_WIN32_NT;
  record.MajorVersion = 6;
  record.MinorVersion = 2;
#if defined(__x86_64__) || defined(__aarch64__)
  record.NativeArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#endif
  record.ProductType = VER_NT_WORKSTATION;
  return record;
}

}  // namespace quorv::platform
